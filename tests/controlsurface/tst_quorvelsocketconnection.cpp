#include "TestEnvironment.h"
#include "TessaronTestSupport.h"

#include "QuorvelControlSurface.h"
#include "QuorvelSocketConnection.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>

#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Generous: the listener looks for clients once a second, and a loaded machine can be slow to schedule it.
const int kWaitMs = 10000;
const uint16_t kPort = QuorvelSocketConnection::kPremiereProPort;

// A frame whose text the dispatcher reports whole, so that delivery can be seen.
QByteArray frame(const QByteArray& text)
{
    return char(uchar(text.size())) + text;
}

std::string unrecognised(const QByteArray& text)
{
    return "Message not recognized: " + text.toStdString();
}

bool send(int socket, const QByteArray& bytes)
{
    return FakeHost::SendBytes(socket, bytes.toStdString());
}

const char kHello[] = "K//hello";

// A client that closes its socket when it goes. Like the service, it begins with a message of ours
// unless it is told to say nothing.
struct Client {
    int fd = FakeHost::ConnectClient(kPort, kWaitMs);
    explicit Client(bool hello = true)
    {
        if (hello && fd >= 0 && !FakeHost::SendFrame(fd, kHello))
            close();
    }
    ~Client() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

} // namespace

// The listener on real loopback sockets: framing byte by byte, clients coming and going.
class TestQuorvelSocketConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> mHost;
    std::unique_ptr<QuorvelControlSurface> mSurface;
    std::unique_ptr<QuorvelSocketConnection> mConnection;

    // Sends a marker message through a fresh client and waits until it is handled: everything the
    // listener received before it has been handled too.
    bool flushWithNewClient(const QByteArray& marker)
    {
        Client client;
        return client.fd >= 0 && send(client.fd, frame(marker)) && ReportLog::waitFor(unrecognised(marker), kWaitMs);
    }

private slots:
    void initTestCase() { ReportLog::install(); }

    void init()
    {
        ReportLog::clear();
        mHost.reset(new FakeHost());
        mSurface.reset(new QuorvelControlSurface(kADOBESDK_HostPremierePro, mHost->BasicSuite(), mHost->StringSuite()));
        mConnection.reset(new QuorvelSocketConnection(mSurface.get(), mHost->StringSuite()));
    }

    void cleanup()
    {
        mConnection.reset();
        mSurface.reset();
        mHost.reset();
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<bool>("tooLong");

        const QByteArray hundred = "X//" + QByteArray(97, 'a');
        QTest::newRow("one message") << frame("T//Play//0") << QStringList{"Transport: Play"} << false;
        QTest::newRow("empty frame skipped") << QByteArray(1, '\0') + frame("X//ab")
                                             << QStringList{QString::fromStdString(unrecognised("X//ab"))} << false;
        QTest::newRow("longest frame") << frame(hundred) << QStringList{QString::fromStdString(unrecognised(hundred))}
                                       << false;
        QTest::newRow("back to back") << frame("X//1") + frame("X//2")
                                      << QStringList{QString::fromStdString(unrecognised("X//1")),
                                                     QString::fromStdString(unrecognised("X//2"))}
                                      << false;
        QTest::newRow("non-ASCII text") << frame("X//\xc3\xa4")
                                        << QStringList{QString::fromStdString(unrecognised("X//\xc3\xa4"))} << false;
        QTest::newRow("101 is too long") << QByteArray(1, char(101)) + QByteArray(101, 'a') << QStringList() << true;
        QTest::newRow("128 is too long") << QByteArray(1, char(128)) + QByteArray(20, 'a') << QStringList() << true;
        QTest::newRow("255 is too long") << QByteArray(1, char(255)) + QByteArray(20, 'a') << QStringList() << true;
    }
    void frames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, delivered);
        QFETCH(bool, tooLong);

        {
            Client client;
            QVERIFY(client.fd >= 0);
            QVERIFY(send(client.fd, bytes));
            if (tooLong)
                QVERIFY(ReportLog::waitFor("Message is too long!", kWaitMs));
            else
                QVERIFY(send(client.fd, frame("X//end")) && ReportLog::waitFor(unrecognised("X//end"), kWaitMs));
        }
        // A dropped client's next bytes are never read; a new client is accepted.
        QVERIFY(flushWithNewClient("X//next"));
        QStringList got = ReportLog::all().filter(QRegularExpression("^(Transport|Message not)"));
        got.removeAll(QString::fromStdString(unrecognised("X//end")));
        got.removeAll(QString::fromStdString(unrecognised("X//next")));
        QCOMPARE(got, delivered);
    }

    // Only a client whose very first frame is one of ours is served: anything else closes it before its
    // next frame is read, so a frame of ours behind it runs nothing.
    void firstFrames_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("served");

        QTest::newRow("a message of ours") << frame(kHello) << true;
        QTest::newRow("empty frame") << QByteArray(1, '\0') << false;
        QTest::newRow("two empty frames") << QByteArray(2, '\0') << false;
        QTest::newRow("unknown text") << frame("GET / HTTP/1.1") << false;
        QTest::newRow("prefix without its text") << frame("T/") << false;
    }
    void firstFrames()
    {
        QFETCH(QByteArray, first);
        QFETCH(bool, served);

        mSurface->SetControlSurfaceHost(mHost->Host());
        {
            Client client(false);
            QVERIFY(client.fd >= 0);
            QVERIFY(send(client.fd, first + frame("T//Play//0")));
            if (served)
                QVERIFY(ReportLog::waitFor("Transport: Play", kWaitMs));
            else
                QVERIFY(ReportLog::waitFor("Client dropped: its first message is not ours", kWaitMs));
        }
        QVERIFY(flushWithNewClient("X//after"));
        QCOMPARE(ReportLog::count("Transport: Play"), served ? 1 : 0);
        QCOMPARE(mHost->Calls("transport").empty(), !served);
        mSurface->SetControlSurfaceHost(nullptr);
        QCOMPARE(QString::fromStdString(mHost->LedgerProblems()), QString());
    }

    // A text that arrives in two TCP segments is delivered once, whole.
    void textInTwoSegments()
    {
        Client client;
        QVERIFY(client.fd >= 0);
        const QByteArray bytes = frame("X//split message");
        QVERIFY(send(client.fd, bytes.left(6)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QVERIFY(send(client.fd, bytes.mid(6)));
        QVERIFY(send(client.fd, frame("X//end")) && ReportLog::waitFor(unrecognised("X//end"), kWaitMs));
        QCOMPARE(ReportLog::count(unrecognised("X//split message")), 1);
    }

    // A client that goes in the middle of a text: nothing is delivered, and the next client's first byte
    // is a length byte again.
    void clientGoesMidText()
    {
        {
            Client client;
            QVERIFY(client.fd >= 0);
            QVERIFY(send(client.fd, QByteArray(1, char(20)) + "X//ab"));
            QVERIFY(ReportLog::waitFor("Try read", kWaitMs));
        }
        QVERIFY(ReportLog::waitFor("Disconnected", kWaitMs));
        QVERIFY(flushWithNewClient("X//after"));
        QVERIFY(ReportLog::all().filter("X//ab").isEmpty());
    }

    // A quiet client stays connected through receive timeouts; a second client waits in the backlog
    // until the first is gone.
    void quietClientAndBacklog()
    {
        Client first;
        QVERIFY(first.fd >= 0);
        QVERIFY(ReportLog::waitFor("Connected", kWaitMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        QCOMPARE(ReportLog::count("Disconnected"), 0);

        Client second;
        QVERIFY(second.fd >= 0);
        QVERIFY(send(second.fd, frame("X//second")));
        QVERIFY(send(first.fd, frame("X//first")) && ReportLog::waitFor(unrecognised("X//first"), kWaitMs));
        QCOMPARE(ReportLog::count(unrecognised("X//second")), 0);
        first.close();
        QVERIFY(ReportLog::waitFor(unrecognised("X//second"), kWaitMs));
    }

    // Stopping leaves no socket open, idle or with a client.
    void stopClosesEverything()
    {
        {
            Client client;
            QVERIFY(client.fd >= 0);
            QVERIFY(ReportLog::waitFor("Connected", kWaitMs));
            mConnection.reset();
        }
        QVERIFY(ReportLog::all().contains("Thread joined"));
        QVERIFY(FakeHost::PortClosed(kPort));
    }

    // A dial turn that runs a host command many times stops between runs when the connection is
    // asked to stop, so that disconnecting never waits for the whole series.
    void stopEndsARepeatedCommand()
    {
        mConnection.reset();
        mSurface->SetControlSurfaceHost(mHost->Host());
        mHost->WithState([](FakeHost::State& state) { state.commandDelayMs = 20; });
        mConnection.reset(new QuorvelSocketConnection(mSurface.get(), mHost->StringSuite()));
        Client client;
        QVERIFY(client.fd >= 0);
        QVERIFY(send(client.fd, frame("C//cyclePanels//1//1//0//0//0//100")));
        QVERIFY(mHost->WaitFor([](const std::vector<FakeHost::Call>& calls) {
            return std::count_if(calls.begin(), calls.end(),
                                 [](const FakeHost::Call& c) { return c.function == "ExecuteCommand"; }) >= 3;
        }, kWaitMs));
        mConnection.reset();
        QVERIFY(mHost->Calls("command").size() < 100);
        mSurface->SetControlSurfaceHost(nullptr);
        QCOMPARE(QString::fromStdString(mHost->LedgerProblems()), QString());
    }

    // Any web page can make a browser send a request to a loopback port. Its first bytes read as a
    // frame of junk, and a command frame may follow; the listener closes such a client at its first
    // frame, so nothing it sends reaches the host.
    void httpRequestRunsNothing()
    {
        mSurface->SetControlSurfaceHost(mHost->Host());
        QVERIFY(ReportLog::waitFor("Accept failed", kWaitMs)); // listening
        // "GET /": 'G' is a length of 71, so the command frame's length byte is the path's 68th byte.
        const QByteArray command = "C//openedByAWebPage//0//global//cmd.file.save";
        const QByteArray path = QByteArray(67, 'A') + char(command.size()) + command;
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl("http://127.0.0.1:" + QString::number(kPort) + "/"
                                                                + QString::fromLatin1(path))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(ReportLog::count("Client dropped: its first message is not ours") >= 1);
        QVERIFY(flushWithNewClient("X//after"));
        QVERIFY(ReportLog::all().filter("Command:").isEmpty());
        QVERIFY(mHost->Calls("command").empty());
        delete reply;
        mSurface->SetControlSurfaceHost(nullptr);
        QCOMPARE(QString::fromStdString(mHost->LedgerProblems()), QString());
    }

    // A client that completes no frame within the idle limit goes, and the service's connection that
    // waited behind it is served. The service, once known, may be quiet for longer: it goes only when
    // another client waits.
    void quietClientsAndTheIdleLimit()
    {
        mConnection.reset();
        QuorvelSocketConnection::Limits limits;
        limits.idleLimitMs = 300;
        mConnection.reset(new QuorvelSocketConnection(mSurface.get(), mHost->StringSuite(), limits));

        Client stranger(false);
        QVERIFY(stranger.fd >= 0);
        QVERIFY(ReportLog::waitFor("Connected", kWaitMs));
        Client service;
        QVERIFY(service.fd >= 0);
        QVERIFY(ReportLog::waitFor("Client dropped: no message in time", kWaitMs));
        QVERIFY(ReportLog::waitFor("Marker: hello", kWaitMs));

        // Quiet for several limits with nobody waiting: still served.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        QVERIFY(send(service.fd, frame("X//still here")) && ReportLog::waitFor(unrecognised("X//still here"), kWaitMs));
        QCOMPARE(ReportLog::count("Client dropped: quiet while another client waits"), 0);

        Client next;
        QVERIFY(next.fd >= 0);
        QVERIFY(ReportLog::waitFor("Client dropped: quiet while another client waits", kWaitMs));
        QVERIFY(ReportLog::waitFor("Marker: hello", kWaitMs, 2));
    }

    // A client that waits while the quiet service is served makes it go only with a first frame of
    // ours: one that says nothing, says something else, or belongs to another user never does.
    void waitingClientWithoutKnownFrameKeepsTheService_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("silent") << "silent" << "Client dropped: no message in time";
        QTest::newRow("unknown first frame") << "unknown" << "Client dropped: its first message is not ours";
        QTest::newRow("empty first frame") << "empty" << "Client dropped: its first message is not ours";
        QTest::newRow("frame too long") << "too long" << "Client dropped: its first message is not ours";
        QTest::newRow("another user") << "another user" << "Client refused: it belongs to another user";
    }
    void waitingClientWithoutKnownFrameKeepsTheService()
    {
        QFETCH(QString, waiting);
        QFETCH(QString, outcome);
        if (waiting == "another user" && ::geteuid() != 0)
            QSKIP("running a client as another user needs root");
        mConnection.reset();
        QuorvelSocketConnection::Limits limits;
        limits.idleLimitMs = 300;
        mConnection.reset(new QuorvelSocketConnection(mSurface.get(), mHost->StringSuite(), limits));

        Client service;
        QVERIFY(service.fd >= 0);
        QVERIFY(ReportLog::waitFor("Marker: hello", kWaitMs));

        std::unique_ptr<Client> stranger;
        QProcess otherUser;
        if (waiting == "another user") {
            // Connects and holds its connection open for a while without sending anything.
            const QString script = QString("exec 3<>/dev/tcp/127.0.0.1/%1 || exit 2; timeout 5 cat <&3 >/dev/null; exit 0")
                                       .arg(kPort);
            otherUser.start("setpriv", {"--reuid", "65534", "--regid", "65534", "--clear-groups", "bash", "-c", script});
            QVERIFY(otherUser.waitForStarted(kWaitMs));
        } else {
            stranger = std::make_unique<Client>(false);
            QVERIFY(stranger->fd >= 0);
            if (waiting == "unknown")
                QVERIFY(send(stranger->fd, frame("GET / HTTP/1.1")));
            else if (waiting == "empty")
                QVERIFY(send(stranger->fd, QByteArray(1, '\0') + frame(kHello)));
            else if (waiting == "too long")
                QVERIFY(send(stranger->fd, QByteArray(1, char(101)) + QByteArray(101, 'a')));
        }
        QVERIFY(ReportLog::waitFor(outcome.toStdString(), kWaitMs));

        // The service was never dropped and is still the one served.
        QVERIFY(send(service.fd, frame("X//still served")));
        QVERIFY(ReportLog::waitFor(unrecognised("X//still served"), kWaitMs));
        QCOMPARE(ReportLog::count("Client dropped: quiet while another client waits"), 0);
        QCOMPARE(ReportLog::count("Marker: hello"), 1);
        if (otherUser.state() != QProcess::NotRunning) {
            otherUser.kill();
            otherUser.waitForFinished(kWaitMs);
        }
    }

    // On Linux a peer whose socket belongs to another user is refused before anything it sent is read.
    void peerOfAnotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("running a client as another user needs root");
        mSurface->SetControlSurfaceHost(mHost->Host());
        QVERIFY(ReportLog::waitFor("Accept failed", kWaitMs)); // listening
        // The stranger sends a command and waits for the listener to close its connection (5 s at most).
        // The listener may close it before the command is even written, so a broken pipe is no failure.
        const QString script = QString("trap '' PIPE; exec 3<>/dev/tcp/127.0.0.1/%1 || exit 2; "
                                       "printf '\\012T//Play//0' >&3 2>/dev/null; "
                                       "timeout 5 cat <&3 >/dev/null; test $? -ne 124")
                                   .arg(kPort);
        QProcess stranger;
        stranger.start("setpriv", {"--reuid", "65534", "--regid", "65534", "--clear-groups", "bash", "-c", script});
        QVERIFY(stranger.waitForFinished(kWaitMs));
        QCOMPARE(stranger.exitCode(), 0);
        QVERIFY(ReportLog::count("Client refused: it belongs to another user") >= 1);
        QVERIFY(flushWithNewClient("X//after"));
        QVERIFY(mHost->Calls("transport").empty());
        mSurface->SetControlSurfaceHost(nullptr);
    }

    // The listener is bound to the loopback address only.
    void listensOnLoopbackOnly()
    {
        QVERIFY(ReportLog::waitFor("Accept failed", kWaitMs));
        QFile table("/proc/net/tcp");
        QVERIFY(table.open(QIODevice::ReadOnly));
        const QString port = QString("%1").arg(kPort, 4, 16, QChar('0')).toUpper();
        QStringList listening;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QStringList columns = QString::fromLatin1(line).simplified().split(' ');
            if (columns.size() > 3 && columns[1].endsWith(":" + port) && columns[3] == "0A")
                listening << columns[1];
        }
        QCOMPARE(listening, QStringList{"0100007F:" + port});
    }
};

FABRANE_TEST_MAIN(TestQuorvelSocketConnection)
#include "tst_quorvelsocketconnection.moc"
