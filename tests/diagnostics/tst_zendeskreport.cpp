/*
 * Tests the issue-report mailer from the composed HTML and its wire form, through the settings
 * file, to the dialogue with a relay over TLS. initTestCase() first installs fixed system facts
 * and has the openssl command make certificates, which the relay tests need. Those tests share one
 * path: build MailSettings, start a listener, call sendReport(), wait for feedbackSent, then
 * compare the outcome, the failure cause and what the relay received. A scripted relay lives in
 * the same thread as the mailer, so both advance only while the test waits in the event loop.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "diagnostics/IssueReportMessage.h"
#include "diagnostics/MailSettings.h"
#include "diagnostics/ZendeskReport.h"
#include "platform/SystemFacts.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <memory>

namespace {

// The .test domain is reserved for testing, so these addresses cannot belong to anyone.
const QString kSender = QStringLiteral("reports@vellacor.test");
const QString kRecipient = QStringLiteral("helpdesk@vellacor.test");
const QString kUser = QStringLiteral("relay-user");
// Distinctive enough that finding it in the log can mean nothing but that the credential was
// written there.
const QString kPassword = QStringLiteral("s3cret-Pa55word");

// Facts that do not depend on the machine the test runs on.
class FixedFacts : public SystemFactsSource
{
public:
    SystemFacts read() override
    {
        SystemFacts facts;
        // With 14 GiB free this leaves 2 GiB in use, which factSections() expects as 16384, 14336
        // and 2048 MB.
        facts.totalMemoryBytes = 16ull << 30;
        facts.freeMemoryBytes = 14ull << 30;
        // The markup characters are there so that the tests can see them escaped in the HTML.
        facts.cpuBrand = QStringLiteral("Test CPU <fast> & cool");
        facts.cpuFrequencyHz = 2600000000ull;
        facts.displayAdapters = QStringList{QStringLiteral("Adapter One"), QStringLiteral("Adapter Two")};
        return facts;
    }
};

// Returns what the program wrote to its standard output, or nothing if it did not start. A
// non-zero exit is logged but not reported to the caller, so callers have to judge by the result:
// the certificate code tries to load the files that should have been made.
QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return QByteArray();
    process.write(input);
    // Gives the program an end of file on its standard input; one that reads it to the end would
    // otherwise wait until the time-out.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// A throw-away certificate authority with two server certificates: one for "localhost", where the
// relays of the test listen, and one for another host.
struct Certificates
{
    // All paths are empty until make() has run; the two server pairs are filled in through the
    // pointers it passes to server().
    QString folder;
    QString caPath;
    QString localhostCert;
    QString localhostKey;
    QString otherHostCert;
    QString otherHostKey;

    // The authority has to come first, because server() signs each certificate with its key.
    // Success is judged by whether all three certificates can be loaded, not by openssl's exit
    // codes.
    bool make(const QString& where)
    {
        folder = where;
        QDir().mkpath(folder);
        caPath = folder + QStringLiteral("/ca.pem");
        const QString caKey = folder + QStringLiteral("/ca.key");
        const QString openssl = QStringLiteral("openssl");
        // `-x509` makes the certificate self-signed, and `-nodes` leaves the key without a
        // passphrase, so that openssl does not stop to ask for one.
        run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                      QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), caPath,
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Report Test CA")});
        return server(QStringLiteral("localhost"), &localhostCert, &localhostKey)
               && server(QStringLiteral("relay.elsewhere.test"), &otherHostCert, &otherHostKey)
               && !QSslCertificate::fromPath(caPath).isEmpty();
    }

    // Makes a key with a signing request, then has the authority sign the request. Both paths are
    // assigned before anything can fail, so on a false return they may name files that do not
    // exist.
    bool server(const QString& host, QString* cert, QString* key)
    {
        *cert = folder + QLatin1Char('/') + host + QStringLiteral(".pem");
        *key = folder + QLatin1Char('/') + host + QStringLiteral(".key");
        const QString request = folder + QLatin1Char('/') + host + QStringLiteral(".csr");
        const QString extensions = folder + QLatin1Char('/') + host + QStringLiteral(".ext");
        QFile ext(extensions);
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        // The host name is checked against this extension. It goes into a file of its own because
        // `openssl x509 -req` does not by default take extensions over from the request.
        ext.write("subjectAltName=DNS:" + host.toLatin1() + "\n");
        ext.close();
        const QString openssl = QStringLiteral("openssl");
        run(openssl, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), *key, QStringLiteral("-out"), request, QStringLiteral("-subj"),
                      QStringLiteral("/CN=") + host});
        // `-CAcreateserial` creates the authority's serial number file if there is none yet, so
        // the first call makes it and the second goes on from it.
        run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"), caPath,
                      QStringLiteral("-CAkey"), folder + QStringLiteral("/ca.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-out"), *cert, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                      extensions});
        return !QSslCertificate::fromPath(*cert).isEmpty();
    }
};

// Complete settings for a relay on this machine. Where a test wants no more than the encoded
// credential, it passes port 0 or an empty bundle, since neither is part of the credential.
MailSettings relaySettings(int port, const QString& caBundle)
{
    MailSettings settings;
    settings.host = QStringLiteral("localhost");
    settings.port = port;
    settings.greetingDomain = QStringLiteral("client.vellacor.test");
    settings.sender = kSender;
    settings.recipient = kRecipient;
    settings.user = kUser;
    settings.password = kPassword.toUtf8();
    settings.caBundle = caBundle;
    return settings;
}

// A relay that follows a script: each step is the reply to the greeting or to the next command,
// written in pieces (each piece its own TLS record, a moment apart); "CLOSE" ends the connection.
class ScriptedRelay : public QTcpServer
{
public:
    // The files are read here once, so the certificates must have been made before a relay is
    // constructed. The key is read as RSA, which is what openssl was asked for.
    ScriptedRelay(const QString& cert, const QString& key, const QList<QByteArrayList>& script)
        : m_script(script)
    {
        QFile certFile(cert);
        QFile keyFile(key);
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(&certFile, QSsl::Pem);
        m_key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    }

    // Holds every line received without its CRLF, the lines of the message and its closing period
    // included. Readers that want just the commands have to skip the message themselves.
    QByteArrayList commands;
    // Set when the socket disconnects, whichever side began it, so a "CLOSE" step in the script
    // sets it too.
    bool closedByPeer = false;

protected:
    // Replaces the default handling, which would wrap the descriptor in a plain QTcpSocket. TLS
    // starts with the first byte, without a STARTTLS command. Script position, unread bytes and
    // message state belong to the relay and not to the connection, so one relay serves one
    // connection.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // The greeting waits for the handshake to finish. A client that rejects the certificate
        // therefore uses up no step of the script.
        connect(socket, &QSslSocket::encrypted, this, [this, socket] { nextStep(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this] { closedByPeer = true; });
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            // One read may bring part of a line or several lines at once. Whatever follows the
            // last CRLF stays in the buffer: "MAIL FR" and then "OM:<x>\r\n" give one command, not
            // two.
            m_pending += socket->readAll();
            int end;
            while ((end = m_pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = m_pending.left(end);
                m_pending.remove(0, end + 2);
                commands.append(line);
                // The message's lines get no reply; its end and every command get the next step.
                if (m_inData && line != ".")
                    continue;
                // Turns true on "DATA" and false again on the lone period, the one line that gets
                // here while it is true. Both lines then take a step, so "DATA" gets the 354 and
                // the period gets the reply to the message.
                m_inData = !m_inData && line == "DATA";
                nextStep(socket);
            }
        });
        socket->startServerEncryption();
    }

private:
    // Takes the next reply from the script. Once the script is used up the relay stays silent but
    // keeps the connection open.
    void nextStep(QSslSocket* socket)
    {
        if (m_step >= m_script.size())
            return;
        const QByteArrayList pieces = m_script.at(m_step++);
        int delay = 0;
        for (const QByteArray& piece : pieces) {
            // The pieces leave after 0, 60, 120 ms and so on, each flushed by itself so that it is
            // not joined with the next. With the socket as context object, a timer that is still
            // pending is dropped when the socket is destroyed.
            QTimer::singleShot(delay, socket, [socket, piece] {
                if (piece == "CLOSE")
                    socket->disconnectFromHost();
                else
                    socket->write(piece), socket->flush();
            });
            delay += 60;
        }
    }

    QList<QByteArrayList> m_script;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_pending;
    int m_step = 0;
    bool m_inData = false;
};

// The replies by index: 0 greeting, 1 EHLO, 2 AUTH, 3 MAIL FROM, 4 RCPT TO, 5 DATA, 6 end of the
// message, 7 QUIT. The rows of scriptedRelay_data() replace single entries by these numbers, so
// inserting a step here would shift them all.
QList<QByteArrayList> happyScript()
{
    return {{"220 relay ready\r\n"}, {"250-relay\r\n250 AUTH PLAIN\r\n"}, {"235 ok\r\n"}, {"250 ok\r\n"},
            {"250 ok\r\n"}, {"354 go ahead\r\n"}, {"250 queued\r\n"}, {"221 bye\r\n"}};
}

// Two entries are there for the checks: the detail keyed "undefined" has to be left out of the
// mail, and the `&` in the URL has to arrive escaped.
QVariantMap issueReport()
{
    return {{QStringLiteral("type"), QStringLiteral("ISSUE")},
            {QStringLiteral("primary_issue"), QStringLiteral("cannot_control_software")},
            {QStringLiteral("secondary_issues"), QStringList{QStringLiteral("cannot_control_any_application"),
                                                             QStringLiteral("cannot_control_specific_app")}},
            {QStringLiteral("details"), QVariantMap{{QStringLiteral("problem_since_first_use"), QStringLiteral("Yes")},
                                                    {QStringLiteral("alternate_cable"), QStringLiteral("No")},
                                                    {QStringLiteral("undefined"), QStringLiteral("skip me")}}},
            {QStringLiteral("email"), QStringLiteral("user@example.test")},
            {QStringLiteral("aws_logs_url"), QStringLiteral("https://console.test/logs?a=1&b=2")}};
}

} // namespace

// The issue-report mailer: the mail it composes, its relay settings, and its dialogue with a real
// TLS mail relay (aiosmtpd) and with scripted relays that misbehave.
class TestZendeskReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void composition_data();
    void composition();
    void factSections();
    void wireFormKeepsLinesShortAndHeadersWhole();
    void mailSettings_data();
    void mailSettings();
    void withoutConfigurationAReportFailsAtOnce();
    void aRelayNobodyListensAtIsUnreachable();
    void reportReachesTheRelayIntact();
    void scriptedRelay_data();
    void scriptedRelay();
    void slowRelayMeetsTheReportDeadline();

private:
    // Installed by address as the source of system facts for the whole run, so it must stay alive
    // until cleanupTestCase() has taken it out.
    FixedFacts m_facts;
    Certificates m_certificates;
};

void TestZendeskReport::initTestCase()
{
    SystemFactsSource::setInstance(&m_facts);
    // Qt Test runs none of the test functions if this fails, so a machine without a working
    // openssl gets this one message instead of a failure per relay test.
    QVERIFY2(m_certificates.make(TestEnvironment::root() + QStringLiteral("/certificates")),
             "openssl could not make the test certificates");
}

void TestZendeskReport::cleanupTestCase()
{
    SystemFactsSource::setInstance(nullptr);
}

void TestZendeskReport::composition_data()
{
    // Each row gives the report data, the expected "kind: subject" text, pieces of HTML that have
    // to occur and pieces that must not. Matching pieces instead of whole bodies keeps a row
    // independent of the sections it is not about.
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList factHeadings = {QStringLiteral("<strong>Installed packages</strong>"),
                                      QStringLiteral("<strong>User Preferences</strong>"),
                                      QStringLiteral("<b>Session Disconnection Data:</b>"),
                                      QStringLiteral("<strong>Computer Specs</strong>")};
    // With no type at all the report counts as a crash. The labels stay with nothing behind them,
    // while the ticket, the description and the issue parts disappear altogether.
    QTest::newRow("empty map is a crash with empty values")
        << QVariantMap() << QStringLiteral("Crash: ")
        << (QStringList{QStringLiteral("<b>User Email: </b><br><b>Log File: </b><br>"),
                        QStringLiteral("<br><b>Crash: </b><br><br>")}
            + factHeadings)
        << QStringList{QStringLiteral("Ticket #"), QStringLiteral("User Description"), QStringLiteral("Reporter Email"),
                       QStringLiteral("Details")};

    // "Issue" is not "ISSUE": the comparison respects case, so this is a crash, and its
    // primary_issue has no effect on the subject.
    QTest::newRow("type other than ISSUE is a crash with its reason")
        << QVariantMap{{QStringLiteral("type"), QStringLiteral("Issue")}, {QStringLiteral("reason"), QStringLiteral("Using the console")},
                       {QStringLiteral("primary_issue"), QStringLiteral("other")}}
        << QStringLiteral("Crash: Using the console") << QStringList{QStringLiteral("<b>Crash: </b><br>Using the console<br>")}
        << QStringList{QStringLiteral("Details")};

    // The secondary issues and details are still in the data, which shows that "other" suppresses
    // them and not that they were missing.
    QVariantMap other = issueReport();
    other[QStringLiteral("primary_issue")] = QStringLiteral("other");
    QTest::newRow("other has no follow-up lines")
        << other << QStringLiteral("Issue: other") << QStringList{QStringLiteral("<b>Issue: </b><br>other<br>")}
        << QStringList{QStringLiteral("Details"), QStringLiteral("cannot_control_any_application")};

    // The details come out in ascending key order, alternate_cable before problem_since_first_use,
    // although the map above names them the other way round.
    QTest::newRow("issue lists choices and details in key order, without undefined")
        << issueReport() << QStringLiteral("Issue: cannot_control_software")
        << QStringList{QStringLiteral("cannot_control_any_application<br>cannot_control_specific_app<br><br><b>Details: </b><br>"
                                      "alternate_cable---No<br>problem_since_first_use---Yes<br><br><strong>Reporter Email:"),
                       QStringLiteral("<b>Log File: </b>https://console.test/logs?a=1&amp;b=2<br>")}
        << QStringList{QStringLiteral("undefined"), QStringLiteral("skip me")};

    // The details may arrive as a list instead of a map. The heading then stays, with no lines
    // below it.
    QVariantMap emptyDetails = issueReport();
    emptyDetails[QStringLiteral("details")] = QVariantList();
    QTest::newRow("details still an empty list")
        << emptyDetails << QStringLiteral("Issue: cannot_control_software")
        << QStringList{QStringLiteral("<b>Details: </b><br><br><strong>Reporter Email:")} << QStringList();

    // The ticket is present but empty, which has to count the same as no ticket. Line breaks in
    // the comment pass through unchanged; they are not turned into `<br>`.
    QVariantMap texts{{QStringLiteral("ticket"), QString()},
                      {QStringLiteral("comment"), QStringLiteral("<b>bold</b> \"quoted\"\n.\n.starts")},
                      {QStringLiteral("reason"), QStringLiteral("Other")}};
    QTest::newRow("empty ticket dropped, markup escaped")
        << texts << QStringLiteral("Crash: Other")
        << QStringList{QStringLiteral("<br><b>User Description: </b>&lt;b&gt;bold&lt;/b&gt; &quot;quoted&quot;\n.\n.starts<br>")}
        << QStringList{QStringLiteral("Ticket #"), QStringLiteral("<b>bold")};
}

void TestZendeskReport::composition()
{
    QFETCH(QVariantMap, data);
    QFETCH(QString, subject);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // Joined to the form "Crash: reason", so that one column of the table covers both functions.
    QCOMPARE(IssueReportMessage::kind(data) + QStringLiteral(": ") + IssueReportMessage::subjectText(data), subject);
    const QString html = IssueReportMessage::htmlBody(data, ZendeskReport::gatherFacts());
    QVERIFY(html.startsWith(QLatin1String("<html><body>")));
    QVERIFY(html.endsWith(QLatin1String("</body></html>")));
    for (const QString& text : present)
        QVERIFY2(html.contains(text), qPrintable(text));
    for (const QString& text : absent)
        QVERIFY2(!html.contains(text), qPrintable(text));
}

void TestZendeskReport::factSections()
{
    // Filled by hand instead of gathered, so that the content of both disconnection tables is
    // known exactly.
    IssueReportMessage::Facts facts;
    facts.system = m_facts.read();
    facts.firmwareVersion = QStringLiteral("0.0.0");
    facts.profileSkipMode = true;
    // 36 characters, well past the column width of ten, to show that a long key is neither cut nor
    // padded.
    const QString uuid36 = QStringLiteral("0123456789abcdef0123456789abcdef0123");
    // The blank in front of "ab" matters twice: it sorts the key before one that starts with a
    // digit, and it has to be gone from the output.
    facts.lifetimeDisconnections = {{uuid36, QVariantMap{{QStringLiteral("Dial"), 3}}},
                                    {QStringLiteral(" ab "), QVariantMap{{QStringLiteral("Core"), 12}}}};
    const QString html = IssueReportMessage::htmlBody({}, facts);

    // Bytes divided by 2^20: 16 GiB gives 16384 MB and 14 GiB gives 14336 MB, and the used amount
    // is their difference, 2048 MB.
    QVERIFY(html.contains(QLatin1String("<strong>Total RAM:</strong> 16384 MB<br><strong>Used RAM:</strong> 2048 MB<br>"
                                        "<strong>Free RAM:</strong> 14336 MB<br>")));
    // 2600000000 Hz divided by 10^9 gives 2.6, shown with two decimals.
    QVERIFY(html.contains(QLatin1String("<strong>CPU type:</strong> Test CPU &lt;fast&gt; &amp; cool<br>"
                                        "<strong>CPU Frequency:</strong> 2.60 GHz<br>")));
    QVERIFY(html.contains(QLatin1String("<strong>Display Adapter:</strong> Adapter One<br>"
                                        "<strong>Display Adapter:</strong> Adapter Two<br></body>")));
    QVERIFY(html.contains(QLatin1String("<strong>Skip Profile of Other Applications: </strong>true<br><br>")));
    const QString heading = QStringLiteral("      <strong>UUID                Type                Count</strong><br>");
    // The session table is empty: its two heading lines only.
    QVERIFY(html.contains(QLatin1String("      <b>Session Disconnection Data:</b><br>----------------------<br>") + heading
                          + QLatin1String("<br><br><b>Lifetime")));
    // Keys in ascending order (" ab " before the digits), trimmed and padded to ten; long ones whole.
    const QString gap(10, QLatin1Char(' '));
    // "ab" takes eight blanks to reach ten and "Core" takes six, each followed by a gap of ten
    // more. The count comes last and is not padded.
    QVERIFY(html.contains(heading + QStringLiteral("ab        ") + gap + QStringLiteral("Core      ") + gap
                          + QStringLiteral("12<br>") + uuid36 + gap + QStringLiteral("Dial      ") + gap
                          + QStringLiteral("3<br><br><strong>Computer Specs")));

    // Facts that could not be read keep their defaults. They print as zeros, and with no display
    // adapter the body ends straight after the CPU frequency.
    IssueReportMessage::Facts unreadable;
    const QString bare = IssueReportMessage::htmlBody({}, unreadable);
    QVERIFY(bare.contains(QLatin1String("<strong>Total RAM:</strong> 0 MB<br>")));
    QVERIFY(bare.contains(QLatin1String("<strong>CPU Frequency:</strong> 0.00 GHz<br></body>")));
}

void TestZendeskReport::wireFormKeepsLinesShortAndHeadersWhole()
{
    QVariantMap data;
    // The line break tries to end the subject and to start a header of its own; the umlaut forces
    // the subject to be encoded.
    data[QStringLiteral("reason")] = QStringLiteral("Über\r\nBcc: victim@example.test");
    // One trouble for each part of the encoding: a line far too long to send whole, a lone period,
    // a line that looks like the closing boundary, and characters outside ASCII.
    data[QStringLiteral("comment")] = QString(QString(3000, QLatin1Char('x')) + QStringLiteral("\n.\n--jFpoa878n8jnj--\nGrüße"));
    const QByteArray wire = IssueReportMessage::wireMessage(data, IssueReportMessage::Facts(), kSender, kRecipient);

    const QList<QByteArray> lines = wire.split('\n');
    // The last element is whatever follows the final line feed, not a line of its own, so the loop
    // leaves it out.
    for (int i = 0; i < lines.size() - 1; ++i) {
        QVERIFY2(lines.at(i).endsWith('\r'), "every line ends in CRLF");
        // The size still counts the carriage return, so a line may hold 77 characters of text.
        QVERIFY(lines.at(i).size() <= 78);
        // The first ten lines leave room for the headers and the opening delimiter. After them, a
        // line that begins like the boundary has to be the closing one.
        QVERIFY2(!lines.at(i).startsWith("--jFpoa878n8jnj") || i < 10 || lines.at(i) == "--jFpoa878n8jnj--\r",
                 "only the closing delimiter reads as the boundary");
        // In SMTP a line with nothing but a period ends the message, and the relay would read the
        // rest as commands.
        QVERIFY2(lines.at(i) != ".\r", "no line ends the data early");
    }
    for (const char c : wire)
        QVERIFY(uchar(c) < 0x80);
    // The subject stays one header: the line break in it does not start a "Bcc" header.
    QVERIFY(!wire.left(wire.indexOf("\r\n\r\n")).contains("\r\nBcc:"));
    // The encoded word carries the text as Base64, so the line break in the reason no longer
    // appears as one in the header.
    QVERIFY(wire.contains("Subject: =?UTF-8?B?"));
    QVERIFY(wire.contains("Content-Type: text/html; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"));
}

void TestZendeskReport::mailSettings_data()
{
    // The file's permissions as octal digits. An empty "logged" text means that the row does not
    // check for a log line.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("logged");

    QTest::newRow("0600") << 0600 << QStringLiteral("relay.test") << true << QString();
    QTest::newRow("0644 is refused") << 0644 << QStringLiteral("relay.test") << false
                                     << QStringLiteral("is not a regular file of this user with mode 0600");
    QTest::newRow("0660 is refused") << 0660 << QStringLiteral("relay.test") << false << QStringLiteral("mode 0600");
    // The mode is right here, so the refusal can come from the host alone. A line break in such a
    // value could otherwise add a command of its own to the dialogue.
    QTest::newRow("host with a blank") << 0600 << QStringLiteral("relay.test\r\nRCPT TO:<x>") << false
                                       << QStringLiteral("malformed value of relay/host");
}

void TestZendeskReport::mailSettings()
{
    QFETCH(int, mode);
    QFETCH(QString, host);
    QFETCH(bool, complete);
    QFETCH(QString, logged);

    const QString path = TestEnvironment::root() + QStringLiteral("/mail-under-test.conf");
    // The rows share one path; a file left by the row before would bring its permissions along.
    QFile::remove(path);
    {
        // The scope makes QSettings write the file before its permissions are set and it is
        // loaded. No port is stored, which lets the check below see the default.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(MailSettings::HOST_KEY, host);
        file.setValue(MailSettings::GREETING_DOMAIN_KEY, QStringLiteral("client.test"));
        file.setValue(MailSettings::SENDER_KEY, kSender);
        file.setValue(MailSettings::RECIPIENT_KEY, kRecipient);
        file.setValue(MailSettings::USER_KEY, kUser);
        file.setValue(MailSettings::PASSWORD_KEY, kPassword);
    }
    // Translates the octal digits bit by bit: 0644 gives read and write for the owner, plus read
    // for the group (0040) and for others (0004). Execute bits and write for others have no line
    // here, so a row that used them would need one.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                            | (mode & 0040 ? QFileDevice::ReadGroup : QFileDevice::Permissions())
                                            | (mode & 0020 ? QFileDevice::WriteGroup : QFileDevice::Permissions())
                                            | (mode & 0004 ? QFileDevice::ReadOther : QFileDevice::Permissions())));
    LogTail log;
    const MailSettings settings = MailSettings::load(path);
    QCOMPARE(settings.isComplete(), complete);
    if (complete) {
        QCOMPARE(settings.port, MailSettings::DEFAULT_PORT);
        // The PLAIN form of a credential is an authorization identity, the user and the password,
        // separated by zero bytes. The identity is left empty, so the value starts with a zero
        // byte.
        QCOMPARE(settings.plainCredential(), QByteArray('\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()));
    }
    if (!logged.isEmpty())
        QVERIFY(log.lines().join(QLatin1Char('\n')).contains(logged));
    // Checked for every row, because the file holds the password in the refused cases as well.
    QVERIFY(!LogTail::allText().contains(kPassword));
}

void TestZendeskReport::withoutConfigurationAReportFailsAtOnce()
{
    // Settings made by the default constructor, as if no configuration had been loaded.
    ZendeskReport mailer{MailSettings(), nullptr};
    QSignalSpy outcomes(&mailer, &ZendeskReport::feedbackSent);
    QSignalSpy statuses(&mailer, &ZendeskReport::status);
    mailer.sendReport(issueReport());
    // wait() sees just the signals that arrive while it runs. The failure must therefore be
    // reported from the event loop; a signal emitted inside sendReport() would be missed and fail
    // the test.
    QVERIFY(outcomes.wait(5000));
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).at(0).toBool(), false);
    QCOMPARE(statuses.at(0).at(0).toString(), QStringLiteral("Error received"));
    // Said as what it is: nothing to do with the connection.
    QCOMPARE(mailer.lastFailure(), ZendeskReport::NOT_CONFIGURED);
    QVERIFY(!mailer.failureReason().contains(QLatin1String("internet")));
    // Leaves time for a second outcome to turn up before counting again.
    QTest::qWait(100);
    QCOMPARE(outcomes.size(), 1);
}

void TestZendeskReport::aRelayNobodyListensAtIsUnreachable()
{
    quint16 port = 0;
    {
        // Listening for a moment obtains a free port from the system. Closing the listener leaves
        // a port number on which a connection is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    ZendeskReport mailer(relaySettings(port, m_certificates.caPath), nullptr);
    QSignalSpy outcomes(&mailer, &ZendeskReport::feedbackSent);
    QSignalSpy reasons(&mailer, &ZendeskReport::failureReasonChanged);
    mailer.sendReport(issueReport());
    QVERIFY(outcomes.wait(30000));
    QCOMPARE(outcomes.at(0).at(0).toBool(), false);
    QCOMPARE(mailer.lastFailure(), ZendeskReport::UNREACHABLE);
    // One notification for the whole attempt, even though the text had to go from empty to set.
    QCOMPARE(reasons.size(), 1);
    QVERIFY(!mailer.failureReason().isEmpty());
}

void TestZendeskReport::reportReachesTheRelayIntact()
{
    const QString outFolder = TestEnvironment::root() + QStringLiteral("/received");
    QDir().mkpath(outFolder);
    QProcess relay;
    // The relay's errors go straight to the test's own output, while its standard output stays
    // readable for the READY line.
    relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay.start(QStringLiteral(FABRANE_PYTHON),
                {QStringLiteral(FABRANE_TEST_DATA_DIR "/smtp_relay.py"), m_certificates.localhostCert,
                 m_certificates.localhostKey, outFolder, kUser, kPassword});
    QVERIFY(relay.waitForStarted(30000));
    // Runs on every way out, including the early return of a failed check, and before the QProcess
    // itself is destroyed. Closing the input asks the relay to end; it is killed if that takes
    // longer than ten seconds.
    auto stopRelay = qScopeGuard([&relay] {
        relay.closeWriteChannel();
        if (!relay.waitForFinished(10000))
            relay.kill(), relay.waitForFinished(5000);
    });
    // The relay picks its own port and announces it as "READY <port>". Connecting before that line
    // has arrived could find nobody listening.
    QTRY_VERIFY_WITH_TIMEOUT(relay.canReadLine(), 30000);
    const QByteArray ready = relay.readLine().trimmed();
    QVERIFY2(ready.startsWith("READY "), ready.constData());
    const int port = ready.mid(6).toInt();

    QVariantMap data = issueReport();
    data[QStringLiteral("ticket")] = QStringLiteral("4711");
    // The lone period and the leading one would be lost or end the mail early if periods were not
    // doubled on the way. The 2500 letters have to be wrapped for sending and joined again by the
    // reader.
    data[QStringLiteral("comment")] = QString(
        QStringLiteral("First line <b>not bold</b> & more\n.\n.leading period\nGrüße aus Köln ✓\n")
        + QString(2500, QLatin1Char('y')));
    ZendeskReport mailer(relaySettings(port, m_certificates.caPath), nullptr);
    QSignalSpy outcomes(&mailer, &ZendeskReport::feedbackSent);
    QSignalSpy statuses(&mailer, &ZendeskReport::status);
    LogTail log;
    mailer.sendReport(data);
    QVERIFY(outcomes.wait(30000));
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).at(0).toBool(), true);
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.at(0).at(0).toString(), QStringLiteral("Message sent"));

    QFile envelopeFile(outFolder + QStringLiteral("/1.json"));
    QVERIFY(envelopeFile.open(QIODevice::ReadOnly));
    const QJsonObject envelope = QJsonDocument::fromJson(envelopeFile.readAll()).object();
    QCOMPARE(envelope.value(QStringLiteral("from")).toString(), kSender);
    QCOMPARE(envelope.value(QStringLiteral("to")).toArray().at(0).toString(), kRecipient);

    // A separate program decodes the stored mail, so a mistake in the mailer's encoding cannot
    // cancel itself out in the check.
    const QJsonObject mail = QJsonDocument::fromJson(
        run(QStringLiteral(FABRANE_PYTHON), {QStringLiteral(FABRANE_TEST_DATA_DIR "/read_mail.py"),
                                            outFolder + QStringLiteral("/1.eml")})).object();
    QCOMPARE(mail.value(QStringLiteral("subject")).toString(), QStringLiteral("Issue: cannot_control_software"));
    QCOMPARE(mail.value(QStringLiteral("from")).toString(), kSender);
    QCOMPARE(mail.value(QStringLiteral("to")).toString(), kRecipient);
    QCOMPARE(mail.value(QStringLiteral("reply_to")).toString(), kSender);
    QVERIFY(mail.value(QStringLiteral("multipart")).toBool());
    QCOMPARE(mail.value(QStringLiteral("boundary")).toString(), QStringLiteral("jFpoa878n8jnj"));
    QCOMPARE(mail.value(QStringLiteral("defects")).toArray().size(), 0);
    // 998 characters is the limit that the mail standard sets for a line without its CRLF.
    QVERIFY(mail.value(QStringLiteral("longest_line")).toInt() <= 998);
    QCOMPARE(mail.value(QStringLiteral("bare_line_feeds")).toInt(), 0);
    const QJsonArray parts = mail.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 1);
    const QJsonObject part = parts.at(0).toObject();
    QCOMPARE(part.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
    QCOMPARE(part.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
    // The user's text arrives whole, escaped, with its periods and its own line breaks (sent as CRLF).
    const QString html = part.value(QStringLiteral("text")).toString().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QVERIFY2(html.contains(QStringLiteral("<br><b>User Description: </b>First line &lt;b&gt;not bold&lt;/b&gt; &amp; more\n.\n"
                                          ".leading period\nGrüße aus Köln ✓\n")
                           + QString(2500, QLatin1Char('y')) + QStringLiteral("<br>")),
             qPrintable(html.left(600)));
    QVERIFY(html.contains(QLatin1String("<br><b>Ticket #: </b>4711<br>")));
    QVERIFY(html.contains(QLatin1String("<strong>CPU Frequency:</strong> 2.60 GHz<br>")));
    QVERIFY(html.startsWith(QLatin1String("<html><body><b>User Email: </b>user@example.test<br>")));
    QVERIFY(html.trimmed().endsWith(QLatin1String("</body></html>")));

    // The credential appears nowhere in the log, neither as text nor as the Base64 that AUTH sends.
    const QString written = LogTail::allText();
    QVERIFY(!written.contains(kPassword));
    // The password cannot be recognised within the Base64 text, so that form needs a search of its
    // own.
    QVERIFY(!written.contains(QString::fromLatin1(relaySettings(port, QString()).plainCredential().toBase64())));
}

void TestZendeskReport::scriptedRelay_data()
{
    // Each row gives the relay's script, whether it shows the certificate for another host, and
    // what is expected: the outcome, the commands that reached the relay, and the failure cause.
    QTest::addColumn<QList<QByteArrayList>>("script");
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QByteArrayList>("commandsSeen");
    QTest::addColumn<ZendeskReport::FailureCause>("cause");

    const QByteArrayList all = {"EHLO", "AUTH PLAIN", "MAIL FROM", "RCPT TO", "DATA", "QUIT"};

    QList<QByteArrayList> split = happyScript();
    // The cuts fall inside a reply code, inside a word and between a code and the blank after it.
    // A mailer that took each read for a whole reply would see the code 22.
    split[0] = {"22", "0 relay ", "ready\r\n"};
    split[1] = {"250-relay\r\n250-AUTH PLA", "IN\r\n250", " OK\r\n"};
    split[6] = {"250 que", "ued\r\n"};
    QTest::newRow("replies split across records") << split << false << true << all << ZendeskReport::NO_FAILURE;

    QList<QByteArrayList> refused = happyScript();
    refused[2] = {"535 5.7.8 Authentication credentials invalid\r\n"};
    QTest::newRow("535 on AUTH") << refused << false << false << QByteArrayList{"EHLO", "AUTH PLAIN"}
                                 << ZendeskReport::REFUSED;

    QList<QByteArrayList> noData = happyScript();
    // 250 is a success code too, but after DATA only 354 allows the message to follow. The mailer
    // must stop there, and no QUIT is expected.
    noData[5] = {"250 ok\r\n"};
    QTest::newRow("250 instead of 354") << noData << false << false
                                        << QByteArrayList{"EHLO", "AUTH PLAIN", "MAIL FROM", "RCPT TO", "DATA"}
                                        << ZendeskReport::REFUSED;

    QList<QByteArrayList> quitRefused = happyScript();
    // By then the relay has accepted the message with reply 6, so a refusal of QUIT no longer
    // changes the outcome.
    quitRefused[7] = {"421 closing\r\n"};
    QTest::newRow("421 to QUIT still counts") << quitRefused << false << true << all << ZendeskReport::NO_FAILURE;

    QList<QByteArrayList> vanish = happyScript();
    // The connection ends within an unfinished reply. The expected cause is a refusal and not an
    // unreachable relay, since the dialogue had already begun.
    vanish[3] = {"250-half a re", "CLOSE"};
    QTest::newRow("relay vanishes mid-dialogue") << vanish << false << false
                                                 << QByteArrayList{"EHLO", "AUTH PLAIN", "MAIL FROM"}
                                                 << ZendeskReport::REFUSED;

    // The authority is the trusted one and just the name is wrong. No command may reach the relay,
    // least of all the credential.
    QTest::newRow("certificate for another host") << happyScript() << true << false << QByteArrayList()
                                                  << ZendeskReport::NOT_TRUSTED;

    // A relay that never ends its reply: the report fails once the reply is longer than any relay's,
    // by its lines or by its bytes, not when the relay's silence would time it out.
    QList<QByteArrayList> endlessLines = happyScript();
    // One line more than the limit, all in a single piece. The reply does end properly with "220
    // ready", so it is the number of lines that has to fail it.
    endlessLines[0] = {QByteArray("220-more\r\n").repeated(ZendeskReport::MAX_REPLY_LINES + 1) + "220 ready\r\n"};
    QTest::newRow("too many continuation lines") << endlessLines << false << false << QByteArrayList()
                                                 << ZendeskReport::REFUSED;
    QList<QByteArrayList> longLines = happyScript();
    // Each line holds an eighth of the byte limit and six bytes more, so the eighth line already
    // passes the limit. The closing "235 ok" comes too late to make it a success.
    const QByteArray longLine = QByteArray("235-") + QByteArray(ZendeskReport::MAX_REPLY_BYTES / 8, 'x') + "\r\n";
    longLines[2] = QByteArrayList();
    for (int i = 0; i < 10; ++i)
        longLines[2].append(longLine);
    longLines[2].append("235 ok\r\n");
    QTest::newRow("continuation lines past the byte bound") << longLines << false << false
                                                            << QByteArrayList{"EHLO", "AUTH PLAIN"}
                                                            << ZendeskReport::REFUSED;
}

void TestZendeskReport::scriptedRelay()
{
    QFETCH(QList<QByteArrayList>, script);
    QFETCH(bool, otherHost);
    QFETCH(bool, success);
    QFETCH(QByteArrayList, commandsSeen);
    QFETCH(ZendeskReport::FailureCause, cause);

    ScriptedRelay relay(otherHost ? m_certificates.otherHostCert : m_certificates.localhostCert,
                        otherHost ? m_certificates.otherHostKey : m_certificates.localhostKey, script);
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    ZendeskReport mailer(relaySettings(relay.serverPort(), m_certificates.caPath), nullptr);
    QSignalSpy outcomes(&mailer, &ZendeskReport::feedbackSent);
    QSignalSpy statuses(&mailer, &ZendeskReport::status);
    mailer.sendReport(issueReport());
    QVERIFY(outcomes.wait(30000));
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).at(0).toBool(), success);
    QCOMPARE(statuses.last().at(0).toString(), success ? QStringLiteral("Message sent") : QStringLiteral("Error received"));
    QCOMPARE(mailer.lastFailure(), cause);
    // A reason for the user exists exactly when the report failed.
    QCOMPARE(mailer.failureReason().isEmpty(), success);

    // Reduces the recorded lines to their verbs, leaving out the text of the message, where a line
    // might happen to start like a command.
    QByteArrayList verbs;
    bool inData = false;
    for (const QByteArray& command : relay.commands) {
        if (inData) {
            inData = command != ".";
            continue;
        }
        for (const QByteArray& verb : {"EHLO", "AUTH PLAIN", "MAIL FROM", "RCPT TO", "DATA", "QUIT"}) {
            if (command.startsWith(verb))
                verbs.append(verb);
        }
        // A message follows DATA only if the relay agreed to it. In a failed run whatever comes
        // next is read as commands, so that an unexpected one would show up in the list.
        inData = command == "DATA" && success;
    }
    QCOMPARE(verbs, commandsSeen);
    // The command after EHLO has to carry the whole credential in the same line, without waiting
    // for a prompt from the relay.
    if (!commandsSeen.isEmpty())
        QCOMPARE(relay.commands.at(1), "AUTH PLAIN " + relaySettings(0, QString()).plainCredential().toBase64());
    // A failed report leaves the connection closed; nothing more arrives afterwards.
    if (!success) {
        // A rejected certificate ends the attempt during the handshake, so for that row the relay
        // is not required to have noticed the close.
        QTRY_VERIFY_WITH_TIMEOUT(relay.closedByPeer || otherHost, 10000);
        QTest::qWait(200);
        QCOMPARE(outcomes.size(), 1);
    }
}

// A relay that answers every step well within its silence time-out, but slowly: the report ends at
// its deadline, before the dialogue is through.
void TestZendeskReport::slowRelayMeetsTheReportDeadline()
{
    QList<QByteArrayList> slow = happyScript();
    for (QByteArrayList& step : slow) {
        QByteArrayList pieces;
        // One piece per byte means 60 ms between bytes. The 17 bytes of the greeting take 960 ms
        // and the 27 of the EHLO reply take 1560 ms, so the dialogue cannot get past EHLO within
        // the deadline of 1500 ms.
        for (const char byte : step.join())
            pieces.append(QByteArray(1, byte));
        step = pieces;
    }
    ScriptedRelay relay(m_certificates.localhostCert, m_certificates.localhostKey, slow);
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    ZendeskReport mailer(relaySettings(relay.serverPort(), m_certificates.caPath), nullptr);
    // Has to be set before sendReport(), so that the deadline holds for the report that is about
    // to start.
    mailer.setReportDeadline(1500);
    QSignalSpy outcomes(&mailer, &ZendeskReport::feedbackSent);
    mailer.sendReport(issueReport());
    QVERIFY(outcomes.wait(30000));
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).at(0).toBool(), false);
    // The deadline cuts the dialogue off; the mailer does not go on to finish it in order after
    // reporting the failure.
    QVERIFY(!relay.commands.contains("QUIT"));
    QTRY_VERIFY_WITH_TIMEOUT(relay.closedByPeer, 10000);
}

FABRANE_TEST_MAIN(TestZendeskReport)
#include "tst_zendeskreport.moc"
