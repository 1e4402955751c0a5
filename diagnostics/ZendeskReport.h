#pragma once

#include "diagnostics/IssueReportMessage.h"
#include "diagnostics/MailSettings.h"

#include <QByteArray>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

// The issue-report mailer: composes each issue or crash report as one mail and sends it to the help
// desk through the mail relay, over TLS from the first byte with the relay's certificate checked
// against its host name, authenticating with AUTH PLAIN. Each report ends in exactly one
// feedbackSent. Runs on the GUI thread; nothing of the dialogue blocks it.
class ZendeskReport : public QObject
{
    Q_OBJECT
    // The help-desk address the views name when a report fails.
    Q_PROPERTY(QString recipientAddress READ recipientAddress CONSTANT)
    // The name of this operating system, as the views ask about its updates.
    Q_PROPERTY(QString systemName READ systemName CONSTANT)
    // Why the last report did not go out, in the user's words; empty while none has failed.
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY failureReasonChanged)

public:
    enum SmtpState { AWAIT_GREETING, AWAIT_EHLO, AWAIT_AUTH, AWAIT_MAIL, AWAIT_RCPT, AWAIT_DATA, AWAIT_BODY, AWAIT_QUIT };
    Q_ENUM(SmtpState)

    // What kept a report from going out. A user can act on each differently: a missing relay
    // configuration is no connection problem.
    enum FailureCause {
        NO_FAILURE,
        // No complete mail configuration on this computer.
        NOT_CONFIGURED,
        // No connection to the relay, or the relay stopped answering.
        UNREACHABLE,
        // The TLS handshake failed, the relay's certificate among others.
        NOT_TRUSTED,
        // The relay answered a step with a refusal or closed the connection before the end.
        REFUSED,
        // A newer report took the mailer over before this one was through.
        SUPERSEDED,
    };
    Q_ENUM(FailureCause)

    // A relay that stays silent this long after a command fails the report.
    static constexpr int REPLY_TIMEOUT_MS = 60000;
    // The longest a whole report may take: a relay that answers each step just in time would
    // otherwise hold the dialog for eight such waits.
    static constexpr int REPORT_DEADLINE_MS = 120000;
    // A reply line longer than this without its line end is no relay's, and neither is a whole
    // reply, its continuation lines together, that is longer.
    static constexpr int MAX_REPLY_BYTES = 64 * 1024;
    // A reply of more lines than this is no relay's either (a greeting or the extension list of EHLO
    // takes a few dozen at most).
    static constexpr int MAX_REPLY_LINES = 100;

    // What the main window adds to a report and records of its progress. The window sets them when
    // it builds its main view; without them the report states the defaults of the facts.
    struct WindowHooks
    {
        std::function<void(IssueReportMessage::Facts*)> addWindowFacts;
        std::function<void(const QString&)> recordState;
    };
    static void setWindowHooks(const WindowHooks& hooks);

    static ZendeskReport* _instance;
    static ZendeskReport* getInstance(QObject* parent = nullptr);

    // Takes the relay settings from the user's mail configuration file.
    explicit ZendeskReport(QObject* parent = nullptr);
    ZendeskReport(const MailSettings& settings, QObject* parent);
    ~ZendeskReport() override;

    QString recipientAddress() const;
    QString systemName() const;
    FailureCause lastFailure() const { return failureCause; }
    QString failureReason() const;

    // Gathers the facts, composes the mail and opens the connection; the outcome follows as
    // feedbackSent. Without a complete mail configuration the report fails at once.
    Q_INVOKABLE void sendReport(QVariantMap data);

    // The facts of the computer, the components and the preferences, as a report states them.
    static IssueReportMessage::Facts gatherFacts();

    // Reports a failure as the status text "Error received".
    void notifyError();

    SmtpState dialogueState() const { return state; }
    void setReportDeadline(int milliseconds) { reportDeadline.setInterval(milliseconds); }
    bool isInTransit() const { return inTransit; }

signals:
    void status(QString statusMessage);
    void feedbackSent(bool success);
    void failureReasonChanged();

public slots:
    void handleReadyRead();

private:
    void actOnReply(const QByteArray& line);
    void writeCommand(const QByteArray& command);
    void finish(bool success, FailureCause cause = NO_FAILURE);
    void recordState(const QString& state) const;

    MailSettings settings;
    QByteArray credential;
    QString from;
    QByteArray message;
    QString rcpt;
    QSslSocket* socket = nullptr;
    SmtpState state = AWAIT_GREETING;
    // Reply bytes that do not yet end a reply.
    QByteArray replyBuffer;
    // The lines and bytes of the reply under way that came before its last line.
    int replyLines = 0;
    qint64 replyBytes = 0;
    bool inTransit = false;
    FailureCause failureCause = NO_FAILURE;
    QTimer replyTimer;
    QTimer reportDeadline;
};
