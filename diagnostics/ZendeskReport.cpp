/*
 * Mails a report by walking an SMTP dialogue one reply at a time, driven by socket signals and two
 * timers. sendReport composes the message, resets the reply state and connects; handleReadyRead
 * cuts the incoming bytes into lines, and actOnReply answers the last line of each reply with the
 * next command and moves `state` on. Success, refusal, socket errors, timeouts and a newer report
 * all end in finish, where `inTransit` lets only the first of them count. Nothing is locked, so
 * calls and signals have to stay on one thread.
 */
#include "diagnostics/ZendeskReport.h"

#include "platform/OperatingSystem.h"
#include "platform/SystemFacts.h"
#include "shell/Logger.h"
#include "shell/QuorvelTranslations.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"

#include <BuildSettings.h>

#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSysInfo>

ZendeskReport* ZendeskReport::_instance = nullptr;

namespace {

// Shared by all mailers and empty until the window sets it, so each hook is tested before it is
// called.
ZendeskReport::WindowHooks s_hooks;

const QString kErrorReceived = QStringLiteral("Error received");
const QString kMessageSent = QStringLiteral("Message sent");
const QString kUserIdKey = QStringLiteral("Analytics-cid");
const QString kLifetimeDisconnectionsKey = QStringLiteral("moduleDisconnectionInfoLifetime");
const QString kUnknownVersion = QStringLiteral("0.0.0");

} // namespace

void ZendeskReport::setWindowHooks(const WindowHooks& hooks)
{
    // Replaces both hooks at once; one left empty in `hooks` is switched off.
    s_hooks = hooks;
}

ZendeskReport* ZendeskReport::getInstance(QObject* parent)
{
    // `parent` matters only to the call that creates the mailer. One constructed directly
    // registers itself and is returned here too.
    if (!_instance)
        _instance = new ZendeskReport(parent);
    return _instance;
}

ZendeskReport::ZendeskReport(QObject* parent)
    : ZendeskReport(MailSettings::load(), parent)
{
}

ZendeskReport::ZendeskReport(const MailSettings& mailSettings, QObject* parent)
    : QObject(parent)
    , settings(mailSettings)
    , credential(mailSettings.plainCredential())
    , socket(new QSslSocket(this))
{
    if (!_instance)
        _instance = this;
    // No handler here ignores certificate errors, so a failed check ends the handshake and arrives
    // below as SslHandshakeFailedError.
    socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings.caBundle.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(settings.caBundle, QSsl::Pem);
        if (authorities.isEmpty())
            Logger::getStream() << Logger::WARNING << "ZendeskReport - no certificate in the relay's CA bundle "
                                << settings.caBundle << "; the relay cannot be verified" << Qt::endl;
        // The bundle replaces the system's authorities instead of adding to them. An unreadable
        // bundle therefore leaves no authority to trust, and the connection fails rather than
        // falling back to the system's list.
        QSslConfiguration configuration = socket->sslConfiguration();
        configuration.setCaCertificates(authorities);
        socket->setSslConfiguration(configuration);
    }
    replyTimer.setSingleShot(true);
    replyTimer.setInterval(REPLY_TIMEOUT_MS);
    connect(&replyTimer, &QTimer::timeout, this, [this] { finish(false, UNREACHABLE); });
    reportDeadline.setSingleShot(true);
    reportDeadline.setInterval(REPORT_DEADLINE_MS);
    connect(&reportDeadline, &QTimer::timeout, this, [this] { finish(false, UNREACHABLE); });
    connect(socket, &QSslSocket::readyRead, this, &ZendeskReport::handleReadyRead);
    // The relay closing the connection after its reply to QUIT is the normal end, not an error.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Sorts socket errors into the causes a user can act on. Whatever is not listed, such as
        // an unknown host or a refused connection, counts as unreachable. Errors that arrive after
        // the outcome change nothing, because finish returns at once then.
        switch (error) {
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError:
            finish(false, NOT_TRUSTED);
            break;
        case QAbstractSocket::RemoteHostClosedError:
            finish(false, REFUSED);
            break;
        default:
            finish(false, UNREACHABLE);
            break;
        }
    });
    // A relay that closes the connection before answering QUIT has not confirmed the report.
    connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(false, REFUSED); });
}

ZendeskReport::~ZendeskReport()
{
    // Cleared first, so that the disconnected signal raised by abort cannot report an outcome from
    // an object that is being destroyed.
    inTransit = false;
    if (socket->isOpen()) {
        socket->abort();
        socket->close();
    }
    // Another mailer may be the registered one; only the registered one clears the pointer, after
    // which getInstance builds a new one.
    if (_instance == this)
        _instance = nullptr;
}

QString ZendeskReport::recipientAddress() const
{
    // The views need an address to show even when no relay is configured, so the built-in one
    // stands in.
    return settings.recipient.isEmpty() ? QStringLiteral(FABRANE_SUPPORT_EMAIL) : settings.recipient;
}

QString ZendeskReport::systemName() const
{
    return OperatingSystem::name();
}

QString ZendeskReport::failureReason() const
{
    // The cause stays until another report ends differently, so the text of an earlier failure is
    // still returned while the next report is under way.
    switch (failureCause) {
    case NO_FAILURE:
        break;
    case NOT_CONFIGURED:
        return tr("No mail relay is set up on this computer, so reports cannot be mailed from it.");
    case UNREACHABLE:
        return tr("The mail relay could not be reached. Please check your internet connection.");
    case NOT_TRUSTED:
        return tr("No secure connection to the mail relay could be made.");
    case REFUSED:
        return tr("The mail relay did not accept the report.");
    case SUPERSEDED:
        return tr("Another report was sent before this one was through.");
    }
    return QString();
}

IssueReportMessage::Facts ZendeskReport::gatherFacts()
{
    IssueReportMessage::Facts facts;
    VersionUtility::getCurrentVersions(&facts.packages);
    const QSettings store;
    if (store.contains(kUserIdKey))
        facts.userId = store.value(kUserIdKey).toString().trimmed();
    facts.operatingSystem = QSysInfo::prettyProductName();
    facts.system = SystemFactsSource::instance()->read();
    // Placeholders that remain in the report unless the window's hook overwrites them.
    facts.firmwareVersion = kUnknownVersion;
    facts.screenVersion = kUnknownVersion;
    facts.language = QuorvelTranslations::getInstance()->getCurrentLanguage();
    UserPreferences* preferences = UserPreferences::getInstance();
    facts.runAtLoad = preferences->isRunAtLoad();
    facts.closeToTray = preferences->isCloseToTray();
    facts.showNotifications = preferences->isShowNotifications();
    facts.showAnimations = preferences->showAnimations();
    facts.appListening = preferences->isAppListening();
    facts.lifetimeDisconnections = SettingsWriter::getInstance()->value(kLifetimeDisconnectionsKey).toMap();
    // Runs last, so that the window can replace any fact set above as well as add its own.
    if (s_hooks.addWindowFacts)
        s_hooks.addWindowFacts(&facts);
    return facts;
}

void ZendeskReport::sendReport(QVariantMap data)
{
    // A report still in transit ends here, so that it too gets its one outcome.
    finish(false, SUPERSEDED);

    if (!settings.isComplete()) {
        Logger::getStream() << Logger::WARNING
                            << "ZendeskReport::sendReport - the mail relay is not configured; the report is not sent"
                            << Qt::endl;
        // Set although nothing is sent, because finish ignores a report that is not in transit and
        // feedbackSent would not follow.
        inTransit = true;
        // After the caller's own steps, as a relay's answer would come.
        QMetaObject::invokeMethod(this, [this] { finish(false, NOT_CONFIGURED); }, Qt::QueuedConnection);
        return;
    }

    from = settings.sender;
    rcpt = settings.recipient;
    // Composed before connecting, so the report shows the facts at the time of the call, and
    // gathering them does not use up the relay's time.
    message = IssueReportMessage::wireMessage(data, gatherFacts(), from, rcpt);
    state = AWAIT_GREETING;
    // Leftovers of an earlier dialogue would otherwise be read as the new relay's greeting or
    // count towards its limits.
    replyBuffer.clear();
    replyLines = 0;
    replyBytes = 0;
    inTransit = true;
    recordState(QStringLiteral("connecting to smtp server"));
    // Started before connecting, so the first wait covers name lookup, the TLS handshake and the
    // greeting together. The deadline below is not restarted by replies and caps the sum of all
    // waits.
    replyTimer.start();
    reportDeadline.start();
    // The previous report's connection may still be closing.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->connectToHostEncrypted(settings.host, quint16(settings.port), QIODevice::ReadWrite,
                                   QAbstractSocket::AnyIPProtocol);
}

void ZendeskReport::handleReadyRead()
{
    replyBuffer += socket->readAll();
    // A reply is acted on once its last line (three digits and a blank, or the code alone) is
    // complete; the lines before it only say more.
    while (inTransit) {
        // One read may hold part of a line or several lines. An unfinished line stays in the
        // buffer for the next call.
        const int end = replyBuffer.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = replyBuffer.left(end);
        replyBuffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Text from the first NUL on is dropped; a line that begins with one becomes empty, which
        // actOnReply refuses.
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        // "250-SIZE" announces more lines and is skipped, while "250 OK" or a bare "250" ends the
        // reply. Skipped lines do not restart the reply timer.
        if (line.size() >= 4 && line.at(3) == '-') {
            // A relay that keeps a reply going never ends it: the report fails now, not after the
            // relay's silence would have timed it out.
            replyBytes += end + 1;
            // The hundred-and-first continuation line, or the one that takes the sum past 64 KiB,
            // ends the report. finish clears the buffer and `inTransit`, so the loop stops at its
            // next test.
            if (++replyLines > MAX_REPLY_LINES || replyBytes > MAX_REPLY_BYTES)
                finish(false, REFUSED);
            continue;
        }
        replyLines = 0;
        replyBytes = 0;
        actOnReply(line);
    }
    // The loop has taken every complete line by now, so what is left is a single line without its
    // end.
    if (inTransit && replyBuffer.size() > MAX_REPLY_BYTES)
        finish(false, REFUSED);
}

void ZendeskReport::actOnReply(const QByteArray& line)
{
    // Whatever the relay answers to QUIT counts as success, since it already accepted the mail in
    // its reply to the body.
    if (state == AWAIT_QUIT) {
        finish(true);
        return;
    }
    // Only the first digit decides: DATA is answered by an intermediate 3xx such as 354, every
    // other step by a 2xx such as 220, 235 or 250.
    const char expected = state == AWAIT_DATA ? '3' : '2';
    if (line.isEmpty() || line.at(0) != expected) {
        finish(false, REFUSED);
        return;
    }
    // Each accepted reply gives the relay a full new interval for the next step.
    replyTimer.start();
    switch (state) {
    case AWAIT_GREETING:
        // MailSettings::load lets only printable ASCII through for the domain and addresses, so
        // toLatin1 loses nothing from loaded settings.
        writeCommand("EHLO " + settings.greetingDomain.toLatin1() + "\r\n");
        state = AWAIT_EHLO;
        break;
    case AWAIT_EHLO:
        writeCommand("AUTH PLAIN " + credential.toBase64() + "\r\n");
        state = AWAIT_AUTH;
        break;
    case AWAIT_AUTH:
        writeCommand("MAIL FROM:<" + from.toLatin1() + ">\r\n");
        state = AWAIT_MAIL;
        break;
    case AWAIT_MAIL:
        writeCommand("RCPT TO:<" + rcpt.toLatin1() + ">\r\n");
        state = AWAIT_RCPT;
        break;
    case AWAIT_RCPT:
        writeCommand("DATA\r\n");
        state = AWAIT_DATA;
        break;
    case AWAIT_DATA:
        // The lone period ends the data. wireMessage has already doubled the periods that begin a
        // line, so the text cannot end the data early.
        writeCommand(message + "\r\n.\r\n");
        state = AWAIT_BODY;
        break;
    case AWAIT_BODY:
        writeCommand("QUIT\r\n");
        // The status text comes one step ahead of feedbackSent(true), which waits for the reply to
        // QUIT.
        emit status(kMessageSent);
        state = AWAIT_QUIT;
        break;
    // Handled before the switch; listed so that the switch names every state.
    case AWAIT_QUIT:
        break;
    }
}

void ZendeskReport::writeCommand(const QByteArray& command)
{
    socket->write(command);
    // write only queues the bytes. flush sends what the socket takes without blocking, and the
    // event loop sends the rest of a long message.
    socket->flush();
}

void ZendeskReport::finish(bool success, FailureCause cause)
{
    if (!inTransit)
        return;
    // Cleared before anything else, because closing the socket below emits disconnected, whose
    // handler calls finish again.
    inTransit = false;
    const FailureCause previous = failureCause;
    failureCause = success ? NO_FAILURE : cause;
    // Before the outcome, so that a view reading the reason as it learns of the failure finds this one.
    if (failureCause != previous)
        emit failureReasonChanged();
    replyTimer.stop();
    reportDeadline.stop();
    replyBuffer.clear();
    message.clear();
    if (success) {
        recordState(QStringLiteral("crash report sent"));
        emit feedbackSent(true);
        // A graceful close still sends pending bytes, whereas abort in the failure branch drops
        // them, so a half-sent mail goes no further.
        socket->disconnectFromHost();
    } else {
        notifyError();
        emit feedbackSent(false);
        socket->abort();
    }
}

void ZendeskReport::notifyError()
{
    // Emits only the status text; it changes neither the failure cause nor the report in transit.
    emit status(kErrorReceived);
}

void ZendeskReport::recordState(const QString& state) const
{
    // The parameter hides the member `state`: the hook receives a progress text, not the
    // dialogue's step.
    if (s_hooks.recordState)
        s_hooks.recordState(state);
}
