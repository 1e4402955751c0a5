#include "TestEnvironment.h"
#include "TessaronTestSupport.h"

#include "QuorvelControlSurface.h"
#include "QuorvelSocketConnection.h"

#include <QApplication>
#include <QFile>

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

// A client that closes its socket when it goes.
struct Client {
    int fd = FakeHost::ConnectClient(kPort, kWaitMs);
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
