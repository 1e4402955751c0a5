#include "ServiceTestDoubles.h"
#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/SerialHandler.h"
#include "shell/UserPreferences.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Generous bounds: they only end a failing wait, they are not timing assertions.
constexpr int kConnectWaitMs = 8000;

// A listener that takes TCP connections and never answers the WebSocket handshake, so that every
// connection attempt hangs in the connecting state.
class HangingService : public QTcpServer
{
public:
    HangingService()
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++accepted;
                connect(socket, &QTcpSocket::disconnected, this, [this]() { ++closedByClient; });
            }
        });
    }
    bool listen() { return QTcpServer::listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT); }

    int accepted = 0;
    int closedByClient = 0;
};

// The service's end of the WebSocket written by hand, so that a test can send what no WebSocket
// library sends: a frame cut short. It answers each connection request; then the test writes frames
// to `connections`, and what the client sends is read and dropped.
class RawService : public QTcpServer
{
public:
    RawService()
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request]() {
                    if (connections.contains(socket)) {
                        socket->readAll();
                        return;
                    }
                    *request += socket->readAll();
                    const int end = request->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    QByteArray key;
                    for (const QByteArray& header : request->left(end).split('\n')) {
                        if (header.toLower().startsWith("sec-websocket-key:"))
                            key = header.mid(18).trimmed();
                    }
                    const QByteArray accept =
                        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                            .toBase64();
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: "
                                  + accept + "\r\n\r\n");
                    connections.append(socket);
                });
            }
        });
    }
    bool listen() { return QTcpServer::listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT); }

    // A binary frame that announces `announced` bytes of payload and carries `payload`.
    static QByteArray frame(const QByteArray& payload, quint64 announced)
    {
        QByteArray frame(1, char(0x82));
        if (announced < 126) {
            frame += char(announced);
        } else if (announced < 65536) {
            frame += char(126);
            for (int shift = 8; shift >= 0; shift -= 8)
                frame += char((announced >> shift) & 0xff);
        } else {
            frame += char(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                frame += char((announced >> shift) & 0xff);
        }
        return frame + payload;
    }
    static QByteArray frame(const QByteArray& payload) { return frame(payload, quint64(payload.size())); }

    QList<QTcpSocket*> connections;
};

// Holds back the events a client's router posts to itself from the threads that parse (the notice
// that a parse has ended), until let go.
class HeldParseNotices : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() < QEvent::User)
            return false;
        held.append(event->type());
        return true;
    }
    void letGo(QObject* router)
    {
        router->removeEventFilter(this);
        for (QEvent::Type type : qAsConst(held))
            QCoreApplication::postEvent(router, new QEvent(type));
        held.clear();
    }
    QList<QEvent::Type> held;
};

QString logText()
{
    return LogTail::allText();
}

int logCount(const QString& text)
{
    return logText().count(text);
}

QByteArray line(const char* json)
{
    return QByteArray(json) + "\r\n";
}

// What the preferences send at once on every connection, before anything else.
QList<QByteArray> preferenceSync()
{
    const UserPreferences* preferences = UserPreferences::getInstance();
    const auto update = [](const char* key, bool value) -> QByteArray {
        return QByteArray("{\"dispatch\":{\"type\":\"UPDATE_PREFERENCE\",\"update\":{\"type\":\"") + key
               + "\",\"value\":" + (value ? "true" : "false") + "}}}\r\n";
    };
    return {update("modeSwitchingEnabled", preferences->isModeSwitchingEnabled()),
            update("dynamicColorEnabled", preferences->isDynamicColorEnabled())};
}

// The test's socket table, which keeps the client's thread busy for `busyMs` right after the client
// has looked for the service's listener and opened its connection attempt, as a view being built
// would: the attempt's 1000 ms run out before the thread sees the service's answer.
class BusyAfterOpeningTable : public ServiceInTestProcessTable
{
public:
    QSet<quint64> socketInodesOf(qint64 pid) const override
    {
        if (busyMs > 0) {
            const int ms = busyMs;
            busyMs = 0;
            QTimer::singleShot(0, [ms]() { QThread::msleep(static_cast<unsigned long>(ms)); });
        }
        return ServiceInTestProcessTable::socketInodesOf(pid);
    }
    mutable int busyMs = 0;
};

// The test's socket table that counts every look-up of a datagram sender (by the address asked about)
// and every read of the whole UDP table, and that can be made to find no sender at all.
class CountingTable : public ServiceInTestProcessTable
{
public:
    bool udpSenderSocket(const QHostAddress& address, quint16 port, const QHostAddress& peerAddress, quint16 peerPort,
                         Socket* socket) const override
    {
        ++lookups;
        ++asked[address.toString()];
        return !refuse && ServiceInTestProcessTable::udpSenderSocket(address, port, peerAddress, peerPort, socket);
    }
    QVector<Socket> udpSockets() const override
    {
        ++tableReads;
        return ServiceInTestProcessTable::udpSockets();
    }
    mutable int lookups = 0;
    mutable QHash<QString, int> asked;
    mutable int tableReads = 0;
    bool refuse = false;
};

const QByteArray kSubscription = line("{\"actuationSubscribe\":{\"port\":59179}}");
const QByteArray kTopicRequest =
    line("{\"get\":[\"apps\",\"profiles\",\"layout\",\"runningApps\",\"preferences\",\"firmwareInfo\"]}");

} // namespace

class TestBrenix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void connectSequenceWireOrder();
    void applicationListChangesBecomeCommands();
    void eachInstanceHasItsOwnKey();
    void noConnectionAttemptBeforeStart();
    void firstAttemptCountsFromConstruction();
    void queueFlushedOldestFirstAfterFailedAttempts();
    void hangingAttemptAbandonedAndRetried();
    void acceptedAttemptOutlivesABusyThread();
    void lostConnectionReopened();
    void resetInTheMiddleOfAFrameLeavesTheNextConnectionClean();
    void readingPausedWhileMuchWaitsBehindAParse();
    void noRetryAfterProcessEnded();
    void processEnd_data();
    void processEnd();
    void serviceOutputLogged();
    void shutDownWhileConnected();
    void shutDownKillsServiceThatIgnoresTerminate();
    void commandBytes_data();
    void commandBytes();
    void standInServiceLaunchedConnectedAndStopped();
    void updatesInNameOrder_data();
    void updatesInNameOrder();
    void updateTimestamps_data();
    void updateTimestamps();
    void screenRotationFromPreferences_data();
    void screenRotationFromPreferences();
    void applicationUpdatesReachTheList();
    void actuationDatagrams();
    void deviceDataCutOffFromProxy();
    void datagramFloodBoundedPerTurn();
    void foreignDatagramWarningsLimited();
    void senderIsLookedAtAfterEveryTurn();
    void datagramsOnlyWhileTheServiceOfThisRunTalks();
    void datagramsOfAnotherUserDropped();
    void strangersFloodLeavesTheServiceTrusted_data();
    void strangersFloodLeavesTheServiceTrusted();
    void serviceDataTakenThroughAFlood();
    void strangerOnTheServicePairAfterItIsGone_data();
    void strangerOnTheServicePairAfterItIsGone();
    void takenActuationPortReplacedAndAnnounced();
    void connectsOnlyToTheServiceItStarted();
    void anotherUsersListenerGetsNeitherKeyNorCommands();
    void oversizedMessageRefused_data();
    void oversizedMessageRefused();
    void endlessHandshakeAnswerFailsTheAttempt();
    void deviceLinkUnknownWhileDisconnected();

private:
    // The connection that the command table writes through, made on its first row.
    std::unique_ptr<ScriptedService> m_tableProcess;
    std::unique_ptr<FakeService> m_tableService;
    std::unique_ptr<Brenix> m_tableClient;
};

void TestBrenix::initTestCase()
{
    Logger::initPLogger();
    qRegisterMetaType<QAbstractSocket::SocketState>();
    // The tests play the service's end of the link in this process beside a stand-in process.
    ServiceInTestProcessTable::install();
}

void TestBrenix::init()
{
    // The command table's connection holds the service port only while the table runs.
    if (qstrcmp(QTest::currentTestFunction(), "commandBytes") != 0)
        cleanupTestCase();
}

void TestBrenix::cleanupTestCase()
{
    m_tableClient.reset();
    m_tableService.reset();
    m_tableProcess.reset();
}

void TestBrenix::connectSequenceWireOrder()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());

    Brenix client(nullptr, process.program());
    client.send(Brenix::GET, QJsonValue(QStringLiteral("first")));
    client.send(Brenix::RELOAD, QJsonValue(QStringLiteral("second")));
    client.start();

    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 6, kConnectWaitMs);
    const QList<QByteArray> expected = preferenceSync()
                                       + QList<QByteArray>{kSubscription, kTopicRequest, line("{\"get\":\"first\"}"),
                                                           line("{\"reload\":\"second\"}")};
    QCOMPARE(service.events, expected);

    // The same key goes to the process after "--useAuth" and into the "parentkey" header.
    const QStringList arguments = process.arguments();
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(arguments.at(0), QStringLiteral("--useAuth"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                .match(arguments.at(1))
                .hasMatch());
    QCOMPARE(arguments.mid(2), (QStringList{QStringLiteral("--buildType"), QStringLiteral("external")}));
    QCOMPARE(service.parentKeys, QList<QByteArray>{arguments.at(1).toLatin1()});
    QCOMPARE(process.read(QStringLiteral("cwd")).trimmed(), QDir(process.folder()).canonicalPath());
    QVERIFY(logCount(QStringLiteral("Info: Brenix process started.")) >= 1);
}

void TestBrenix::applicationListChangesBecomeCommands()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    client.start();
    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 4, kConnectWaitMs);

    AppModel* apps = AppModel::getInstance();
    emit apps->appAdded(QStringLiteral("/opt/integrations/a"));
    emit apps->appRemoved(QStringLiteral("/opt/integrations/b"));
    emit apps->requestReload();
    emit apps->requestClearCustom();
    // The list's own request leaves the same way.
    apps->requestSecondary();

    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 10, kConnectWaitMs);
    const QList<QByteArray> expected = {
        line("{\"dispatch\":{\"path\":\"/opt/integrations/a\",\"type\":\"ADD_APP\"}}"),
        line("{\"get\":\"apps\"}"),
        line("{\"dispatch\":{\"path\":\"/opt/integrations/b\",\"type\":\"REMOVE_APP\"}}"),
        line("{\"reload\":\"apps\"}"),
        line("{\"dispatch\":{\"type\":\"REMOVE_ALL_CUSTOM_APPS\"}}"),
        line("{\"get\":[\"runningApps\"]}")};
    QCOMPARE(service.events.mid(4), expected);
}

void TestBrenix::eachInstanceHasItsOwnKey()
{
    ScriptedService first(QStringLiteral("exit 0"));
    ScriptedService second(QStringLiteral("exit 0"));
    Brenix one(nullptr, first.program());
    Brenix two(nullptr, second.program());
    one.start();
    two.start();
    QTRY_VERIFY_WITH_TIMEOUT(first.arguments().size() == 4 && second.arguments().size() == 4, kConnectWaitMs);
    QVERIFY(first.arguments().at(1) != second.arguments().at(1));
}

void TestBrenix::noConnectionAttemptBeforeStart()
{
    FakeService service;
    QVERIFY(service.listen());
    {
        // Long enough for the first attempt that an earlier design made 500 ms after creation.
        Brenix client(nullptr, QStringLiteral("/nonexistent/Vellacor Service"));
        QTest::qWait(1500);
        QCOMPARE(service.parentKeys.size(), 0);

        // A service that cannot be started leaves nobody of ours listening: still no attempt.
        client.start();
        QTest::qWait(1500);
        QCOMPARE(service.parentKeys.size(), 0);
        QVERIFY(logText().contains(QStringLiteral("Critical: Brenix process error! Code: 0")));
    }
}

void TestBrenix::firstAttemptCountsFromConstruction()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    const QString attempt = QStringLiteral("Brenix::handleSocketStateChanged: Connecting");
    const int attemptsBefore = logCount(attempt);
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);

    // The main window starts the service a moment after the client exists; the attempt keeps to the
    // client's own schedule rather than waiting a full delay from the start.
    QTimer startLater;
    startLater.setSingleShot(true);
    QSignalSpy started(&startLater, &QTimer::timeout);
    startLater.start(300);
    QVERIFY(started.wait(kConnectWaitMs));
    client.start();
    int attemptsWhenStartsDelayEnded = -1;
    QTimer::singleShot(500, &client, [&]() { attemptsWhenStartsDelayEnded = logCount(attempt) - attemptsBefore; });
    QTRY_VERIFY_WITH_TIMEOUT(attemptsWhenStartsDelayEnded >= 0, kConnectWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kConnectWaitMs);
    // Made before start's own delay was over, and that delay's end opened no second one.
    QCOMPARE(attemptsWhenStartsDelayEnded, 1);
    QCOMPARE(logCount(attempt) - attemptsBefore, 1);
    QCOMPARE(service.parentKeys.size(), 1);
}

void TestBrenix::queueFlushedOldestFirstAfterFailedAttempts()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    Brenix client(nullptr, process.program());
    const QString notOurs = QStringLiteral("is not held by the service this run started; not connecting yet");
    const int checksBefore = logCount(notOurs);
    client.send(Brenix::GET, QJsonValue(QStringLiteral("a")));
    client.start();
    client.send(Brenix::GET, QJsonValue(QStringLiteral("b")));

    // Nobody listens, so nobody gets the key: no attempt is made, and the port is looked at again
    // a second later (the retry after a socket error waits 3 s: taking that one would fail here).
    QTRY_VERIFY_WITH_TIMEOUT(logCount(notOurs) >= checksBefore + 1, kConnectWaitMs);
    QElapsedTimer retried;
    retried.start();
    QTRY_VERIFY_WITH_TIMEOUT(logCount(notOurs) >= checksBefore + 2, kConnectWaitMs);
    QVERIFY2(qAbs(retried.elapsed() - 1000) < 400, qPrintable(QString::number(retried.elapsed())));
    QVERIFY(logText().contains(QStringLiteral("Info: Brenix::Brenix retrying socket connection")));
    client.send(Brenix::GET, QJsonValue(QStringLiteral("c")));

    FakeService service;
    QVERIFY(service.listen());
    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 7, kConnectWaitMs);
    const QList<QByteArray> expected = preferenceSync()
                                       + QList<QByteArray>{kSubscription, kTopicRequest, line("{\"get\":\"a\"}"),
                                                           line("{\"get\":\"b\"}"), line("{\"get\":\"c\"}")};
    QCOMPARE(service.events, expected);
    // The queue is emptied: a later command goes out alone.
    client.send(Brenix::GET, QJsonValue(QStringLiteral("d")));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 8, kConnectWaitMs);
    QCOMPARE(service.events.last(), line("{\"get\":\"d\"}"));
}

void TestBrenix::hangingAttemptAbandonedAndRetried()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    HangingService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    client.start();

    QTRY_VERIFY_WITH_TIMEOUT(service.accepted >= 1, kConnectWaitMs);
    QElapsedTimer abandoned;
    abandoned.start();
    // About 1 s later the hanging attempt is aborted and a new one made (the retry after an error
    // waits 3 s: swapping the two would fail here).
    QTRY_VERIFY_WITH_TIMEOUT(service.accepted >= 2, 4000);
    QVERIFY2(qAbs(abandoned.elapsed() - 1000) < 400, qPrintable(QString::number(abandoned.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(service.closedByClient >= 1, 4000);
    QVERIFY(logText().contains(QStringLiteral("Info: Brenix::Brenix retrying socket connection")));
    QVERIFY(logText().contains(QStringLiteral(
        "Info: Brenix::handleSocketStateChanged: Connecting (times out in 1 second if connection not established)")));
}

void TestBrenix::acceptedAttemptOutlivesABusyThread()
{
    // The service (here on the same busy thread) has accepted the connection when the wait ends:
    // the attempt goes on and connects; it is neither abandoned nor made again.
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    BusyAfterOpeningTable table;
    table.busyMs = 2500;
    Brenix::useSocketTable(&table);
    const auto restoreTable = std::shared_ptr<void>(nullptr, [](void*) { ServiceInTestProcessTable::install(); });
    const int retriesBefore = logCount(QStringLiteral("Brenix::Brenix retrying socket connection"));

    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 1, kConnectWaitMs);
    // Long enough for a wrongly abandoned attempt to be made again.
    QTest::qWait(1500);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(service.parentKeys.size(), 1);
    QCOMPARE(logCount(QStringLiteral("Brenix::Brenix retrying socket connection")), retriesBefore);
}

void TestBrenix::lostConnectionReopened()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 1, kConnectWaitMs);

    // The service drops the connection while it keeps running: the whole sequence runs again.
    service.lastClient()->close();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, kConnectWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 2, kConnectWaitMs);
}

// A reset while a large frame is on its way leaves nothing of it behind: the next connection's
// messages are its own, and it is not cut short by a wait for the rest of the old frame.
void TestBrenix::resetInTheMiddleOfAFrameLeavesTheNextConnectionClean()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    RawService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    QStringList installed;
    connect(&client, &Brenix::appInstalled, this, [&installed](const QString& path) { installed << path; });
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.connections.size(), 1, kConnectWaitMs);

    // The first 64 KiB of a frame of 1 MiB, then the reset.
    QTcpSocket* first = service.connections.first();
    first->write(RawService::frame(QByteArray(64 * 1024, ' '), 1024 * 1024));
    first->flush();
    QTest::qWait(300);
    first->abort();

    // One-off updates on the next connection, at once and after the old frame's wait would have run
    // out: both arrive, and the connection stays.
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, kConnectWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.connections.size(), 2, kConnectWaitMs);
    QTcpSocket* second = service.connections.last();
    second->write(RawService::frame(R"({"appInstalled": "/at/once"})"));
    QTRY_COMPARE_WITH_TIMEOUT(installed, QStringList{"/at/once"}, kConnectWaitMs);
    QTest::qWait(6000);
    second->write(RawService::frame(R"({"appInstalled": "/later"})"));
    QTRY_COMPARE_WITH_TIMEOUT(installed, (QStringList{"/at/once", "/later"}), kConnectWaitMs);
    QCOMPARE(connected.count(), 2);
}

// A service that sends faster than its large messages are parsed is held back by TCP, not by the GUI
// thread: beyond the bound of what may wait behind a parse, the socket is not read until the parse
// has ended. The pause outlasts the WebSocket's own wait for the rest of a frame (the parse's notice
// is held for that long) without losing the connection, and every message arrives in its order.
void TestBrenix::readingPausedWhileMuchWaitsBehindAParse()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    QList<int> applied;
    connect(&client, &Brenix::animationDataReceived, this,
            [&applied](const QVariantMap& data) { applied << data.value(QStringLiteral("n")).toInt(); });
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 1, kConnectWaitMs);
    auto* router = client.findChild<ServiceUpdateRouter*>();
    QVERIFY(router);
    HeldParseNotices notices;
    router->installEventFilter(&notices);

    // Three times what may wait, in messages that are each parsed on a thread of their own.
    constexpr int kMessages = 24;
    QWebSocket* serviceSide = service.lastClient();
    for (int n = 1; n <= kMessages; ++n)
        serviceSide->sendBinaryMessage(largeMessage(R"("animationUpdate": {"n": )" + QByteArray::number(n) + "}"));
    QTRY_VERIFY_WITH_TIMEOUT(router->isReadingPaused(), 60000);
    QTest::qWait(7000);
    QVERIFY(applied.isEmpty());
    QVERIFY(serviceSide->bytesToWrite() > 0);
    QCOMPARE(connected.count(), 1);

    notices.letGo(router);
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), kMessages, 180000);
    QList<int> expected;
    for (int n = 1; n <= kMessages; ++n)
        expected << n;
    QCOMPARE(applied, expected);
    QVERIFY(!router->isReadingPaused());
    QCOMPARE(connected.count(), 1);
}

void TestBrenix::noRetryAfterProcessEnded()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    HangingService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    QSignalSpy crashed(&client, &Brenix::brenixProcessCrashed);
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(service.accepted >= 1, kConnectWaitMs);

    ::kill(process.pid(), SIGKILL);
    QVERIFY(crashed.wait(kConnectWaitMs));
    // Let an attempt that was already under way arrive, then expect no more.
    QTest::qWait(300);
    const int attempts = service.accepted;
    QTest::qWait(2500);
    QCOMPARE(service.accepted, attempts);
}

void TestBrenix::processEnd_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("normal end") << "exit 0" << false << 0;
    QTest::newRow("error code") << "exit 3" << true << 3;
    QTest::newRow("killed by a signal") << "kill -KILL $$" << true << int(SIGKILL);
}

void TestBrenix::processEnd()
{
    QFETCH(QString, body);
    QFETCH(bool, crash);
    QFETCH(int, exitCode);

    ScriptedService process(body);
    Brenix client(nullptr, process.program());
    QSignalSpy crashed(&client, &Brenix::brenixProcessCrashed);
    const int finishedBefore = logCount(QStringLiteral("Info: BRENIX process finished"));
    const int errorsBefore = logCount(QStringLiteral("Critical: Brenix error!"));
    client.start();
    QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Info: BRENIX process finished")), finishedBefore + 1,
                              kConnectWaitMs);
    QTest::qWait(100);

    QCOMPARE(crashed.count(), crash ? 1 : 0);
    QCOMPARE(logCount(QStringLiteral("Critical: Brenix error!")), errorsBefore + (crash ? 1 : 0));
    if (crash) {
        QCOMPARE(crashed.first().first().toInt(), exitCode);
        QVERIFY(logText().contains(QStringLiteral("Critical: ") + process.program()
                                   + QStringLiteral(" failed with error code ") + QString::number(exitCode)));
        QVERIFY(logText().contains(QStringLiteral("Fatal: Quitting app due to unexpected Brenix crash")));
    }
}

void TestBrenix::serviceOutputLogged()
{
    ScriptedService process(QStringLiteral("printf 'out one\\n\\nout two\\r\\n'; sleep 0.3; printf 'no line end';"
                                           " printf 'err line\\n' >&2; exec sleep 60"));
    Brenix client(nullptr, process.program());
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Info: [BRENIX] err line\n")), kConnectWaitMs);
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral("Info: [BRENIX] out one\n")));
    // A carriage return stays part of the line; the empty line between adds nothing.
    QVERIFY(log.contains(QStringLiteral("Info: [BRENIX] out two\r\n")));
    QVERIFY(log.contains(QStringLiteral("Info: [BRENIX] no line end\n")));
    QCOMPARE(log.count(QStringLiteral("Info: [BRENIX] \n")), 0);
}

void TestBrenix::shutDownWhileConnected()
{
    // A service that ends on SIGTERM, noting whether the close of the connection had reached it.
    ScriptedService process(QStringLiteral(
        "trap 'if [ -e closeSeen ]; then echo seen > order; else echo unseen > order; fi; exit 0' TERM\n"
        "while :; do sleep 0.05; done"));
    FakeService service;
    QVERIFY(service.listen());
    auto* client = new Brenix(nullptr, process.program());
    QSignalSpy crashed(client, &Brenix::brenixProcessCrashed);
    QSignalSpy connected(client, &Brenix::connected);
    client->start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 4, kConnectWaitMs);
    connect(service.lastClient(), &QWebSocket::aboutToClose, this, [&process]() {
        QFile(process.folder() + QStringLiteral("/closeSeen")).open(QIODevice::WriteOnly);
    });

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    delete client;
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // The process has ended by the time the client is gone, without counting as a crash, and the
    // close had reached the service before it was asked to end.
    QVERIFY(!process.isAlive());
    QCOMPARE(crashed.count(), 0);
    QCOMPARE(process.read(QStringLiteral("order")), QStringLiteral("seen\n"));
    // The wait for the close is bounded (the 3 s kill is the other bound).
    QVERIFY(after - before < Brenix::CLOSE_WAIT_MS + 3000);

    // The exit command, then the close frame with the normal-closure code.
    QTRY_COMPARE_WITH_TIMEOUT(service.events.size(), 6, kConnectWaitMs);
    const QRegularExpressionMatch exit =
        QRegularExpression(QStringLiteral("^\\{\"exit\":(\\d{13})\\}\r\n$")).match(QString::fromLatin1(service.events.at(4)));
    QVERIFY2(exit.hasMatch(), service.events.at(4).constData());
    QVERIFY(exit.captured(1).toLongLong() >= before && exit.captured(1).toLongLong() <= after);
    QCOMPARE(service.events.at(5), QByteArray("closed:1000"));
}

void TestBrenix::shutDownKillsServiceThatIgnoresTerminate()
{
    ScriptedService process(QStringLiteral("trap '' TERM\nwhile :; do sleep 0.1; done"));
    auto* client = new Brenix(nullptr, process.program());
    client->start();
    QTRY_VERIFY_WITH_TIMEOUT(process.hasStarted(), kConnectWaitMs);
    QVERIFY(process.isAlive());
    // Disconnected: the exit command only joins the queue, and termination is ignored, so the
    // shut-down ends with a kill.
    delete client;
    QVERIFY(!process.isAlive());
}

void TestBrenix::commandBytes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("command");
    // The payload as the one element of a JSON array, so that texts and numbers fit as well.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");

    const auto send = [](const char* name, Brenix::Command command, const char* payload, const char* expected) {
        QTest::newRow(name) << QStringLiteral("send") << int(command) << QByteArray(payload) << line(expected);
    };
    send("get topics", Brenix::GET, R"([["apps","profiles","layout","runningApps","preferences","firmwareInfo"]])",
         R"({"get":["apps","profiles","layout","runningApps","preferences","firmwareInfo"]})");
    send("get one topic as text", Brenix::GET, R"(["apps"])", R"({"get":"apps"})");
    send("reload", Brenix::RELOAD, R"(["apps"])", R"({"reload":"apps"})");
    send("core", Brenix::CORE_COMMAND, R"([{"flip":{"m":1,"i":3}}])", R"({"core":{"flip":{"i":3,"m":1}}})");
    send("connectTo", Brenix::CONNECT_TO, R"(["com.example.app"])", R"({"connectTo":"com.example.app"})");
    send("assign empty object", Brenix::ASSIGN, R"([{}])", R"({"assign":{}})");
    send("dispatch", Brenix::DISPATCH, R"([{"type":"NEXT_PROFILE"}])", R"({"dispatch":{"type":"NEXT_PROFILE"}})");
    send("sendAnalytics", Brenix::SEND_ANALYTICS, R"([{"event_type":"App Started","event_properties":{}}])",
         R"({"sendAnalytics":{"event_properties":{},"event_type":"App Started"}})");
    send("screenPackData", Brenix::SCREEN_PACK_DATA, R"(["00ff1a"])", R"({"screenPackData":"00ff1a"})");
    send("setAppBundlePaths", Brenix::SET_APP_BUNDLE_PATHS, "[null]", R"({"setAppBundlePaths":null})");
    send("actuationSubscribe", Brenix::ACTUATION_SUBSCRIBE, R"([{"port":59179}])",
         R"({"actuationSubscribe":{"port":59179}})");
    send("actuationUnsubscribe", Brenix::ACTUATION_UNSUBSCRIBE, "[null]", R"({"actuationUnsubscribe":null})");
    send("installApp", Brenix::INSTALL_APP, R"(["/x/y/config.json"])", R"({"installApp":"/x/y/config.json"})");
    send("forceInstallApp", Brenix::FORCE_INSTALL_APP, R"(["/x/y/config.json"])",
         R"({"forceInstallApp":"/x/y/config.json"})");
    send("signPackage", Brenix::SIGN_PACKAGE, R"([["/pkg","/key.pem"]])", R"({"signPackage":["/pkg","/key.pem"]})");
    send("saveProfile members sorted", Brenix::SAVE_PROFILE,
         R"([{"tabId":"t1","fileName":"/p/a.vellacor","flipData":["u1","u2"]}])",
         R"({"saveProfile":{"fileName":"/p/a.vellacor","flipData":["u1","u2"],"tabId":"t1"}})");
    send("loadProfile", Brenix::LOAD_PROFILE, R"([{"fileName":"/p/a.vellacor","flipData":[]}])",
         R"({"loadProfile":{"fileName":"/p/a.vellacor","flipData":[]}})");
    send("loadQuickStart", Brenix::LOAD_QUICKSTART_PROFILE, "[null]", R"({"loadQuickStart":null})");
    send("setProfileIcon", Brenix::SET_PROFILE_ICON, R"([{"profileId":"p1","iconPath":"/i.png"}])",
         R"({"setProfileIcon":{"iconPath":"/i.png","profileId":"p1"}})");
    send("feedback non-ASCII in UTF-8", Brenix::FEEDBACK, "[{\"text\":\"Gr\xc3\xbc\xc3\x9f\xe2\x82\xac\"}]",
         "{\"feedback\":{\"text\":\"Gr\xc3\xbc\xc3\x9f\xe2\x82\xac\"}}");
    send("firmwareUpdate empty text", Brenix::FIRMWARE_UPDATE, R"([""])", R"({"firmwareUpdate":""})");
    send("installWindowsDrivers", Brenix::INSTALL_WINDOWS_DRIVERS, "[null]", R"({"installWindowsDrivers":null})");
    send("exit integral milliseconds", Brenix::EXIT, "[1700000000123]", R"({"exit":1700000000123})");
    send("quotes and control characters escaped", Brenix::CONNECT_TO, R"(["a\"b\\c\n"])",
         R"({"connectTo":"a\"b\\c\n"})");

    QTest::newRow("text form from QML equals GET")
        << QStringLiteral("sendText") << int(Brenix::GET) << QByteArray(R"([["firmwareInfo"]])")
        << line(R"({"get":["firmwareInfo"]})");
    QTest::newRow("variant form") << QStringLiteral("sendVariant") << int(Brenix::FEEDBACK)
                                  << QByteArray(R"([{"flag":true,"list":["a"]}])")
                                  << line(R"({"feedback":{"flag":true,"list":["a"]}})");

    const auto dispatch = [](const char* name, const char* action, const char* expected) {
        QTest::newRow(name) << QStringLiteral("dispatch") << int(Brenix::DISPATCH)
                            << QByteArray("[") + action + "]" << line(expected);
    };
    dispatch("UPDATE_PREFERENCE", R"({"type":"UPDATE_PREFERENCE","update":{"type":"dynamicColorEnabled","value":false}})",
             R"({"dispatch":{"type":"UPDATE_PREFERENCE","update":{"type":"dynamicColorEnabled","value":false}}})");
    dispatch("ADD_APP", R"({"type":"ADD_APP","path":"/apps/x"})", R"({"dispatch":{"path":"/apps/x","type":"ADD_APP"}})");
    dispatch("REMOVE_APP", R"({"type":"REMOVE_APP","path":"/apps/x"})",
             R"({"dispatch":{"path":"/apps/x","type":"REMOVE_APP"}})");
    dispatch("REMOVE_ALL_CUSTOM_APPS", R"({"type":"REMOVE_ALL_CUSTOM_APPS"})",
             R"({"dispatch":{"type":"REMOVE_ALL_CUSTOM_APPS"}})");
    dispatch("ACTIVATE_PROFILE", R"({"type":"ACTIVATE_PROFILE","profileId":"p1"})",
             R"({"dispatch":{"profileId":"p1","type":"ACTIVATE_PROFILE"}})");
    dispatch("NEXT_PROFILE", R"({"type":"NEXT_PROFILE"})", R"({"dispatch":{"type":"NEXT_PROFILE"}})");
    dispatch("PREVIOUS_PROFILE", R"({"type":"PREVIOUS_PROFILE"})", R"({"dispatch":{"type":"PREVIOUS_PROFILE"}})");
    dispatch("REORDER_PROFILES", R"({"type":"REORDER_PROFILES","order":["p2","p1"]})",
             R"({"dispatch":{"order":["p2","p1"],"type":"REORDER_PROFILES"}})");
    dispatch("ADD_PROFILE", R"({"type":"ADD_PROFILE"})", R"({"dispatch":{"type":"ADD_PROFILE"}})");
    dispatch("CLOSE_PROFILE", R"({"type":"CLOSE_PROFILE","profileId":"p1"})",
             R"({"dispatch":{"profileId":"p1","type":"CLOSE_PROFILE"}})");
    dispatch("ASSIGN_TO_ALL_APP_PROFILES", R"({"type":"ASSIGN_TO_ALL_APP_PROFILES","uuid":"Ab12"})",
             R"({"dispatch":{"type":"ASSIGN_TO_ALL_APP_PROFILES","uuid":"Ab12"}})");
    dispatch("UPDATE_PROFILE title", R"({"type":"UPDATE_PROFILE","profileId":"p1","title":"Mine"})",
             R"({"dispatch":{"profileId":"p1","title":"Mine","type":"UPDATE_PROFILE"}})");
    dispatch("UPDATE_PROFILE app of a running application",
             R"({"type":"UPDATE_PROFILE","profileId":"p1","app":{"name":"N","bundle":["n"]},"title":"N","icon":"/i.png"})",
             R"({"dispatch":{"app":{"bundle":["n"],"name":"N"},"icon":"/i.png","profileId":"p1","title":"N","type":"UPDATE_PROFILE"}})");
    dispatch("ASSIGN_MODULE", R"({"type":"ASSIGN_MODULE","uuid":"Ab12::dial1","assignment":{"settings":{"label":"L"},"preset":"p"}})",
             R"({"dispatch":{"assignment":{"preset":"p","settings":{"label":"L"}},"type":"ASSIGN_MODULE","uuid":"Ab12::dial1"}})");
    dispatch("CLEAR_MODULE", R"({"type":"CLEAR_MODULE","uuid":"Ab12"})",
             R"({"dispatch":{"type":"CLEAR_MODULE","uuid":"Ab12"}})");
    dispatch("CLEAR_ALL_MODULES", R"({"type":"CLEAR_ALL_MODULES"})", R"({"dispatch":{"type":"CLEAR_ALL_MODULES"}})");
    dispatch("ROTATE_SCREEN", R"({"type":"ROTATE_SCREEN"})", R"({"dispatch":{"type":"ROTATE_SCREEN"}})");

    QTest::newRow("updatePreference") << QStringLiteral("updatePreference") << int(Brenix::DISPATCH)
                                      << QByteArray(R"(["modeSwitchingEnabled",true])")
                                      << line(R"({"dispatch":{"type":"UPDATE_PREFERENCE","update":{"type":"modeSwitchingEnabled","value":true}}})");
    QTest::newRow("sendAnalytics") << QStringLiteral("sendAnalytics") << int(Brenix::SEND_ANALYTICS)
                                   << QByteArray(R"([{"user_properties":{"a":"b"}}])")
                                   << line(R"({"sendAnalytics":{"user_properties":{"a":"b"}}})");
    QTest::newRow("startConnecting") << QStringLiteral("startConnecting") << int(Brenix::CONNECT_TO)
                                     << QByteArray(R"(["com.example.app"])")
                                     << line(R"({"connectTo":"com.example.app"})");
}

void TestBrenix::commandBytes()
{
    QFETCH(QString, call);
    QFETCH(int, command);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);

    if (!m_tableClient) {
        m_tableProcess = std::make_unique<ScriptedService>(QStringLiteral("exec sleep 60"));
        m_tableService = std::make_unique<FakeService>();
        QVERIFY(m_tableService->listen());
        m_tableClient = std::make_unique<Brenix>(nullptr, m_tableProcess->program());
        m_tableClient->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_tableService->events.size(), 4, kConnectWaitMs);
    }
    Brenix& client = *m_tableClient;
    const QJsonArray arguments = QJsonDocument::fromJson(payload).array();
    QVERIFY(!arguments.isEmpty());
    const QJsonValue data = arguments.first();
    const auto wireName = Brenix::COMMAND_NAME.value(static_cast<Brenix::Command>(command));

    const int before = m_tableService->events.size();
    if (call == QLatin1String("send"))
        client.send(static_cast<Brenix::Command>(command), data);
    else if (call == QLatin1String("sendText"))
        client.send(wireName, data);
    else if (call == QLatin1String("sendVariant"))
        client.send(wireName, data.toVariant());
    else if (call == QLatin1String("dispatch"))
        client.dispatch(data.toObject().toVariantMap());
    else if (call == QLatin1String("updatePreference"))
        client.updatePreference(data.toString(), arguments.at(1).toVariant());
    else if (call == QLatin1String("sendAnalytics"))
        client.sendAnalytics(data.toObject());
    else if (call == QLatin1String("startConnecting"))
        client.startConnecting(data.toString());

    QTRY_COMPARE_WITH_TIMEOUT(m_tableService->events.size(), before + 1, kConnectWaitMs);
    QCOMPARE(m_tableService->events.last(), expected);
}

void TestBrenix::standInServiceLaunchedConnectedAndStopped()
{
    // The stand-in service is built beside this test, where the application finds the service; the
    // machine's own socket table finds the port among its sockets.
    const std::shared_ptr<void> machineTable = ServiceInTestProcessTable::useMachineTable();
    Brenix* client = Brenix::getInstance();
    QCOMPARE(Brenix::getInstance(), client);
    QSignalSpy connected(client, &Brenix::connected);
    connect(client, &Brenix::connected, client, [client]() {
        client->updatePreference(QStringLiteral("modeSwitchingEnabled"), true);
    });
    client->start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Info: [BRENIX] service-sim: dispatch UPDATE_PREFERENCE")),
                             kConnectWaitMs);
    QVERIFY(logText().contains(QStringLiteral("Info: [BRENIX] service-sim: application connected")));

    Brenix::stop();
    QCOMPARE(Brenix::_instance, nullptr);
    // The service has ended and given its ports back.
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT),
                             kConnectWaitMs);
}

void TestBrenix::updatesInNameOrder_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<int>>("updates");

    QTest::newRow("only a timestamp") << QByteArray(R"({"timestamp": "2024-05-01T10:00:00"})") << QList<int>{};
    QTest::newRow("apps before profiles") << QByteArray(R"({"profiles": [], "apps": {}})")
                                          << QList<int>{Brenix::APPS, Brenix::PROFILES};
    QTest::newRow("by name, character by character")
        << QByteArray(R"({"profiles": [], "preview": true, "profileqvp": {}, "preferences": {}, "other": 1})")
        << QList<int>{Brenix::PREFERENCES, Brenix::PREVIEW, Brenix::PROFILEQVP, Brenix::PROFILES};
    QTest::newRow("every key") << QByteArray(R"({"core": 0, "profiles": 0, "profileqvp": 0, "apps": 0, "app": 0,
        "appInstalled": 0, "appNotInstalled": 0, "availableAppsUpdate": 0, "feedbackSent": 0, "preferences": 0,
        "preview": 0, "notification": 0, "firmwareInfo": 0, "firmwareUpdate": 0, "animationUpdate": 0,
        "installWindowsDriversExitCode": 0})")
        << QList<int>{Brenix::ANIMATION_UPDATE, Brenix::APP, Brenix::APP_INSTALLED, Brenix::APP_NOT_INSTALLED,
                      Brenix::APPS, Brenix::AVAILABLE_APPS_UPDATE, Brenix::CORE_UPDATE, Brenix::FEEDBACK_SENT,
                      Brenix::FIRMWARE_INFO, Brenix::FIRMWARE_UPDATE_STATUS,
                      Brenix::INSTALL_WINDOWS_DRIVERS_EXIT_CODE, Brenix::NOTIFICATION, Brenix::PREFERENCES,
                      Brenix::PREVIEW, Brenix::PROFILEQVP, Brenix::PROFILES};
    QTest::newRow("names are case-sensitive") << QByteArray(R"({"Core": {}})") << QList<int>{};
    QTest::newRow("not JSON") << QByteArray("core") << QList<int>{};
    QTest::newRow("not an object") << QByteArray(R"([{"core": {}}])") << QList<int>{};
}

void TestBrenix::updatesInNameOrder()
{
    QFETCH(QByteArray, message);
    QFETCH(QList<int>, updates);
    Brenix client;
    QSignalSpy spy(&client, &Brenix::update);
    client.handleBinaryMessage(message);
    QList<int> kinds;
    for (const QList<QVariant>& arguments : qAsConst(spy))
        kinds.append(arguments.at(0).toInt());
    QCOMPARE(kinds, updates);

    // Text messages are read the same way.
    spy.clear();
    client.handleTextMessage(QString::fromUtf8(message));
    QCOMPARE(spy.count(), updates.size());
}

void TestBrenix::updateTimestamps_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QDateTime>("timestamp");
    QTest::addColumn<QJsonObject>("data");

    // Stands for the time of reception.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(0);
    QTest::newRow("time of reception") << QByteArray(R"({"core": {"state": "open"}})") << now
                                       << QJsonObject{{"state", "open"}};
    QTest::newRow("the message's time") << QByteArray(R"({"core": {}, "timestamp": "2024-05-01T10:00:00.250"})")
                                        << QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250)) << QJsonObject();
    QTest::newRow("a number is no time") << QByteArray(R"({"core": {}, "timestamp": 1714557600})")
                                         << QDateTime() << QJsonObject();
    QTest::newRow("not an object") << QByteArray(R"({"core": [1]})") << now << QJsonObject();
    QTest::newRow("the last of a repeated key") << QByteArray(R"({"core": {"state": "open"}, "core": {"state": "closed"}})")
                                                << now << QJsonObject{{"state", "closed"}};
}

void TestBrenix::updateTimestamps()
{
    QFETCH(QByteArray, message);
    QFETCH(QDateTime, timestamp);
    QFETCH(QJsonObject, data);
    Brenix client;
    // The device-state proxy must not see these.
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    const QDateTime before = QDateTime::currentDateTime();
    client.handleBinaryMessage(message);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toJsonObject(), data);
    const QDateTime received = spy.first().at(1).toDateTime();
    if (timestamp == QDateTime::fromMSecsSinceEpoch(0))
        QVERIFY(received >= before && received <= QDateTime::currentDateTime());
    else
        QCOMPARE(received, timestamp);
}

void TestBrenix::screenRotationFromPreferences_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("rotation");
    QTest::newRow("rotation") << QByteArray(R"({"preferences": {"screenRotation": 270, "other": true}})") << 270;
    QTest::newRow("negative") << QByteArray(R"({"preferences": {"screenRotation": -90}})") << -90;
    QTest::newRow("absent") << QByteArray(R"({"preferences": {}})") << 0;
    QTest::newRow("not integral") << QByteArray(R"({"preferences": {"screenRotation": 90.5}})") << 0;
    QTest::newRow("text") << QByteArray(R"({"preferences": {"screenRotation": "90"}})") << 0;
}

void TestBrenix::screenRotationFromPreferences()
{
    QFETCH(QByteArray, message);
    QFETCH(int, rotation);
    Brenix client;
    QSignalSpy spy(&client, &Brenix::screenRotationChanged);
    client.handleBinaryMessage(message);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), rotation);
}

void TestBrenix::applicationUpdatesReachTheList()
{
    QTemporaryDir integration;
    const QByteArray path = integration.path().toUtf8();
    Brenix client;
    AppModel* apps = AppModel::getInstance();
    LogTail log;

    client.handleBinaryMessage(R"({"apps": {"list": [{"path": ")" + path
                               + R"(", "id": "demo.app", "name": "Demo"}], "bundleErrors": {}}})");
    const QSharedPointer<App> app = apps->getById(QStringLiteral("demo.app"));
    QVERIFY(app);
    QVERIFY(log.lines().contains(QStringLiteral("Info: Brenix::handleUpdate received apps list")));

    client.handleBinaryMessage(R"({"app": {"id": "demo.app", "status": "connected"}})");
    QCOMPARE(app->status(), App::CONNECTED);
    client.handleBinaryMessage(R"({"app": {"id": "demo.app", "status": "Connected"}})");
    QCOMPARE(app->status(), App::DISCONNECTED);
    client.handleBinaryMessage(R"({"app": {"id": "nobody", "status": "connected"}})");
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: Brenix::handleUpdate could not find app in app model with ID nobody")));

    // Running applications come only as an array; anything else is ignored.
    client.handleBinaryMessage(R"({"availableAppsUpdate": [{"title": "Notes", "executableName": "notes"}]})");
    QVERIFY(apps->getSecondaryByExe(QStringLiteral("notes")));
    const int lines = log.lines().size();
    client.handleBinaryMessage(R"({"availableAppsUpdate": {"title": "Other", "executableName": "other"}})");
    QVERIFY(apps->getSecondaryByExe(QStringLiteral("notes")));
    QVERIFY(!apps->getSecondaryByExe(QStringLiteral("other")));
    QCOMPARE(log.lines().size(), lines);
}

void TestBrenix::actuationDatagrams()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));

    // Only the service's port is listened to. (Once the service's socket is known, the kernel keeps
    // every other sender's datagram away.)
    stranger.writeDatagram(R"({"state": "closed"})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    const QString warning = QStringLiteral("Warning: Brenix::handleReadReady Invalid; received 19 bytes from  address "
                                           "127.0.0.1:%1").arg(stranger.localPort());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(warning), kConnectWaitMs);
    QCOMPARE(spy.count(), 0);

    service.writeDatagram(R"({"l": {"u": "a"}})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    service.writeDatagram("not json", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, kConnectWaitMs);
    QCOMPARE(spy.at(0).at(0).toJsonObject(), (QJsonObject{{"l", QJsonObject{{"u", "a"}}}}));
    QVERIFY(spy.at(0).at(1).toDateTime().isValid());
    QCOMPARE(spy.at(1).at(0).toJsonObject(), QJsonObject());
}

void TestBrenix::deviceDataCutOffFromProxy()
{
    Brenix client;
    Brenix::_instance = &client;
    SerialHandler* handler = SerialHandler::getInstance();
    client.handleBinaryMessage(R"({"core": {"state": "open"}})");
    QCOMPARE(int(handler->state), 1);

    client.disconnectSerialPortSignals();
    QSignalSpy rotation(&client, &Brenix::screenRotationChanged);
    client.handleBinaryMessage(R"({"core": {"state": "closed"}, "preferences": {"screenRotation": 90}})");
    QCOMPARE(int(handler->state), 1);
    // Every other update still works.
    QCOMPARE(rotation.count(), 1);
    Brenix::_instance = nullptr;
}

void TestBrenix::datagramFloodBoundedPerTurn()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));

    // More datagrams than one turn takes, all waiting before the client looks.
    constexpr int count = 150;
    const auto flood = [&service](const QByteArray& head, const QByteArray& tail) {
        for (int k = 0; k < count; ++k)
            service.writeDatagram(head + QByteArray::number(k) + tail, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
        QTest::qSleep(200);
    };
    flood(R"({"x": ")", R"("})");
    client.handleActuationReadyRead();
    QVERIFY2(spy.count() > 0 && spy.count() <= Brenix::DATAGRAMS_PER_TURN, qPrintable(QString::number(spy.count())));
    // The rest follow in later turns, in order, the newest last.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), count, kConnectWaitMs);
    QCOMPARE(spy.last().at(0).toJsonObject().value("x").toString(), QString::number(count - 1));

    // Layouts are snapshots: those that come while one waits take its place, and the newest is the
    // last one delivered.
    spy.clear();
    flood(R"({"l": {"u": ")", R"("}})");
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty()
                                 && spy.last().at(0).toJsonObject().value("l").toObject().value("u").toString()
                                        == QString::number(count - 1),
                             kConnectWaitMs);
    QVERIFY2(spy.count() < count / 2, qPrintable(QString::number(spy.count())));
}

void TestBrenix::foreignDatagramWarningsLimited()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    LogTail log;

    constexpr int count = 150;
    for (int k = 0; k < count; ++k)
        stranger.writeDatagram("{}", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    const QString warning = QStringLiteral("Brenix::handleReadReady Invalid");
    QTRY_COMPARE_WITH_TIMEOUT(log.lines().filter(warning).size(), 10, kConnectWaitMs);
    QTest::qWait(100);
    QCOMPARE(log.lines().filter(warning).size(), 10);

    // The next warning after the quiet time tells how many were left out.
    QTest::qWait(1000);
    stranger.writeDatagram("{}", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QTRY_COMPARE_WITH_TIMEOUT(log.lines().filter(warning).size(), 11, kConnectWaitMs);
    QVERIFY2(log.lines().filter(warning).last().endsWith(QStringLiteral(" (140 similar lines not logged)")),
             qPrintable(log.lines().filter(warning).last()));

    // The service's datagram after the flood keeps its meaning.
    service.writeDatagram(R"({"state": "open"})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QVERIFY(spy.wait(kConnectWaitMs));
    QCOMPARE(spy.count(), 1);
}

// A datagram of the service's pair counts only on a look at the pair made after it came: once the
// service's socket no longer holds the pair, the very next datagram from it is refused, and the
// sender is found again once the service's socket holds it again.
void TestBrenix::senderIsLookedAtAfterEveryTurn()
{
    CountingTable table;
    ConnectedServiceLink link;
    Brenix::useSocketTable(&table);
    const std::shared_ptr<void> restore(nullptr, [](void*) { ServiceInTestProcessTable::install(); });
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    LogTail log;
    const auto send = [&service]() {
        service.writeDatagram(R"({"state": "open"})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    };

    send();
    QVERIFY(spy.wait(kConnectWaitMs));
    const int lookups = table.lookups;

    // The pair is somebody else's now: refused at once, not after a while.
    table.refuse = true;
    send();
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(QStringLiteral("dropped device data from 127.0.0.1:59178")).isEmpty(),
                             kConnectWaitMs);
    QCOMPARE(spy.count(), 1);
    QVERIFY(table.lookups > lookups);

    table.refuse = false;
    send();
    QVERIFY(spy.wait(kConnectWaitMs));
    QCOMPARE(spy.count(), 2);
}

void TestBrenix::oversizedMessageRefused_data()
{
    QTest::addColumn<int>("frameSize");
    QTest::newRow("one frame") << int(Brenix::MAX_INCOMING_MESSAGE_SIZE) * 2;
    QTest::newRow("fragments") << 64 * 1024;
}

void TestBrenix::oversizedMessageRefused()
{
    QFETCH(int, frameSize);
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    QSignalSpy updates(&client, &Brenix::update);
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    LogTail log;

    // One byte over the cap: refused, logged, and the connection opened again.
    QByteArray message(int(Brenix::MAX_INCOMING_MESSAGE_SIZE) + 1, ' ');
    message.replace(0, 12, R"({"apps": 1 })");
    service.lastClient()->setOutgoingFrameSize(quint64(frameSize));
    service.lastClient()->sendBinaryMessage(message);
    message.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(QStringLiteral("Warning: Brenix: refused a message larger than %1 bytes")
                                                     .arg(Brenix::MAX_INCOMING_MESSAGE_SIZE)).isEmpty(),
                             kConnectWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, kConnectWaitMs);
    QCOMPARE(updates.count(), 0);

    // The service repeats it on the new connection: refused again, but not logged again.
    QByteArray again(int(Brenix::MAX_INCOMING_MESSAGE_SIZE) + 1, ' ');
    again.replace(0, 12, R"({"apps": 2 })");
    service.lastClient()->setOutgoingFrameSize(quint64(frameSize));
    service.lastClient()->sendBinaryMessage(again);
    again.clear();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 3, kConnectWaitMs);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(log.lines().filter(QStringLiteral("Warning: Brenix: refused a message larger than")).size(), 1);
}

void TestBrenix::endlessHandshakeAnswerFailsTheAttempt()
{
    // A listener that answers the connection request with a header that never ends, as long as the
    // client reads.
    ScriptedService process(QStringLiteral("exec sleep 60"));
    HangingService service;
    QVERIFY(service.listen());
    const QByteArray headerLine = "X-Padding: " + QByteArray(1000, 'a') + "\r\n";
    QList<QTcpSocket*> answering;
    connect(&service, &QTcpServer::newConnection, this, [&]() {
        const QList<QTcpSocket*> sockets = service.findChildren<QTcpSocket*>();
        for (QTcpSocket* socket : sockets) {
            if (answering.contains(socket))
                continue;
            answering.append(socket);
            socket->write("HTTP/1.1 101 Switching Protocols\r\n");
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket, headerLine]() {
                if (socket->bytesToWrite() < 64 * 1024)
                    for (int k = 0; k < 64; ++k)
                        socket->write(headerLine);
            });
        }
    });
    Brenix client(nullptr, process.program());
    QSignalSpy connected(&client, &Brenix::connected);
    LogTail log;
    client.start();

    // The attempt fails once the answer passes the bound, and is made again; the refusal is
    // logged once.
    const QString refusal = QStringLiteral("Warning: Brenix: the service's answer to the connection request exceeds %1 bytes")
                                .arg(Brenix::MAX_HANDSHAKE_HEADER_SIZE);
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(refusal).isEmpty(), kConnectWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(service.closedByClient >= 2, 2 * kConnectWaitMs);
    QCOMPARE(log.lines().filter(refusal).size(), 1);
    QCOMPARE(connected.count(), 0);
}

void TestBrenix::deviceLinkUnknownWhileDisconnected()
{
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    auto* client = new Brenix(nullptr, process.program());
    Brenix::_instance = client;
    SerialHandler* handler = SerialHandler::getInstance();
    QSignalSpy lost(handler, &SerialHandler::dataResourceLost);
    QSignalSpy connected(client, &Brenix::connected);
    client->start();
    QVERIFY(connected.wait(kConnectWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 1, kConnectWaitMs);
    client->handleBinaryMessage(R"({"core": {"state": "open"}})");
    QCOMPARE(int(handler->state), int(SerialHandler::OPEN));

    // The connection drops: the link counts as closed, so device documents are not kept for later.
    service.lastClient()->close();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kConnectWaitMs);
    QCOMPARE(int(handler->state), int(SerialHandler::CLOSED));
    for (int k = 0; k < 100; ++k)
        handler->write(QJsonDocument(QJsonObject{{"flip", k}}));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, kConnectWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.events.count(kTopicRequest), 2, kConnectWaitMs);
    QTest::qWait(200);
    for (const QByteArray& event : qAsConst(service.events))
        QVERIFY2(!event.contains("flip"), event.constData());

    delete client;
    Brenix::_instance = nullptr;
}

void TestBrenix::datagramsOnlyWhileTheServiceOfThisRunTalks()
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    const QByteArray open = R"({"state": "open"})";
    const QString dropped = QStringLiteral("Warning: Brenix: dropped device data from 127.0.0.1:59178");
    {
        // No service, no link: an "open" state from the service's port is anyone's.
        Brenix client;
        client.disconnectSerialPortSignals();
        QSignalSpy spy(&client, &Brenix::coreDataReceived);
        LogTail log;
        sender.writeDatagram(open, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
        QTRY_VERIFY_WITH_TIMEOUT(log.lines().filter(dropped).size() == 1, kConnectWaitMs);
        QCOMPARE(spy.count(), 0);
    }

    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService service;
    QVERIFY(service.listen());
    Brenix client(nullptr, process.program());
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QSignalSpy connected(&client, &Brenix::connected);
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    sender.writeDatagram(open, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QVERIFY(spy.wait(kConnectWaitMs));

    {
        // The connection ends while the service runs on: until it is open again, an "open" state
        // (which would make the layout queue its flips for the core) is dropped too.
        LogTail log;
        service.stopListening();
        service.lastClient()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(QStringLiteral("Brenix::handleSocketStateChanged: 0")).isEmpty(),
                                 kConnectWaitMs);
        sender.writeDatagram(open, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
        QTRY_VERIFY_WITH_TIMEOUT(log.lines().filter(dropped).size() == 1, kConnectWaitMs);
        QCOMPARE(spy.count(), 1);
    }

    // The service ends during a firmware update: the update counts as failed, not as running on.
    client.handleFirmwareUpdateStatus({{"status", "flash"}, {"progress", 0.5}});
    QVERIFY(client.firmwareIsUpdating());
    QSignalSpy crashed(&client, &Brenix::brenixProcessCrashed);
    ::kill(process.pid(), SIGKILL);
    QVERIFY(crashed.wait(kConnectWaitMs));
    QVERIFY(!client.firmwareIsUpdating());
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_ERROR_NOT_SPECIFIED);
    QVERIFY(!client.firmwareUpdateError().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!service.events.isEmpty() && service.events.last().startsWith("closed:"),
                             kConnectWaitMs);
    LogTail log;
    sender.writeDatagram(open, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QTRY_VERIFY_WITH_TIMEOUT(log.lines().filter(dropped).size() == 1, kConnectWaitMs);
    QCOMPARE(spy.count(), 1);
}

namespace {

// A node program run as the user nobody (uid 65534); skipped in the caller when this is not root.
std::unique_ptr<QProcess> startAsAnotherUser(const QString& script)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                               QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/node"),
                                               QStringLiteral("-e"), script});
    return process;
}

bool anotherUserIsAvailable()
{
    return ::getuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/bin/node"));
}

} // namespace

void TestBrenix::datagramsOfAnotherUserDropped()
{
    if (!anotherUserIsAvailable())
        QSKIP("sending as another user needs root and node");
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    LogTail log;

    // Another user takes the service's sending port (ours is free here) and sends while the link is up.
    auto other = startAsAnotherUser(QStringLiteral(
        "const s = require('dgram').createSocket('udp4');"
        "s.bind(59178, '127.0.0.1', () => s.send('{\"state\": \"open\"}', 59179, '127.0.0.1', () => s.close()));"));
    QVERIFY(other->waitForFinished(kConnectWaitMs));
    QVERIFY2(other->exitCode() == 0, other->readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(QStringLiteral("dropped device data from 127.0.0.1:59178")).isEmpty(),
                             kConnectWaitMs);
    QCOMPARE(spy.count(), 0);
}

void TestBrenix::strangersFloodLeavesTheServiceTrusted_data()
{
    QTest::addColumn<bool>("anotherUid");
    QTest::newRow("another user") << true;
    QTest::newRow("another process of this user") << false;
}

// A stranger floods the device-data port from the service's port on another loopback address: its
// socket is looked up once, not per datagram, the service's datagrams still count, and once the
// service's socket is known no stranger's datagram is looked up at all.
void TestBrenix::strangersFloodLeavesTheServiceTrusted()
{
    QFETCH(bool, anotherUid);
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/node")))
        QSKIP("the stranger is a node program");
    if (anotherUid && !anotherUserIsAvailable())
        QSKIP("sending as another user needs root");
    CountingTable table;
    ConnectedServiceLink link;
    Brenix::useSocketTable(&table);
    const std::shared_ptr<void> restore(nullptr, [](void*) { ServiceInTestProcessTable::install(); });
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    LogTail log;
    const QString stranger = QStringLiteral("127.0.0.2");

    constexpr int kDatagrams = 3000;
    const QString script = QStringLiteral("const s = require('dgram').createSocket('udp4');"
                                          "s.bind(59178, '127.0.0.2', () => { let n = 0; const next = () => {"
                                          "  if (++n > %1) { s.close(); return; }"
                                          "  s.send('{\"state\": \"closed\"}', 59179, '127.0.0.1', next); }; next(); });")
                               .arg(kDatagrams);
    const auto flood = [&]() {
        std::unique_ptr<QProcess> other;
        if (anotherUid) {
            other = startAsAnotherUser(script);
        } else {
            other = std::make_unique<QProcess>();
            other->start(QStringLiteral("/usr/bin/node"), {QStringLiteral("-e"), script});
        }
        return other->waitForFinished(kConnectWaitMs) && other->exitCode() == 0;
    };
    const auto deliver = [&](const QByteArray& datagram) {
        const int before = spy.count();
        for (int attempt = 0; attempt < 80 && spy.count() == before; ++attempt) {
            service.writeDatagram(datagram, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
            spy.wait(100);
        }
        return spy.count() > before && spy.last().at(0).toJsonObject() == QJsonDocument::fromJson(datagram).object();
    };
    const QString dropped = QStringLiteral("dropped device data from 127.0.0.2:59178");

    // Before the service has sent anything.
    QVERIFY(flood());
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(dropped).isEmpty(), kConnectWaitMs);
    QVERIFY(deliver(R"({"state": "open"})"));
    const int strangerLookups = table.asked.value(stranger);
    QVERIFY2(strangerLookups >= 1 && strangerLookups < 20, qPrintable(QString::number(strangerLookups)));

    // The service's socket is known: the next flood costs no look-up, and the service's datagram after
    // it, taken in order behind the flood, counts.
    QVERIFY(flood());
    QVERIFY(deliver(R"({"state": "open", "after": "flood"})"));
    QCOMPARE(table.asked.value(stranger), strangerLookups);
    // Where the kernel answers for one socket, the whole table is never read.
    SocketTable::Socket probe;
    if (SocketTable::askKernelForUdpSocket(QHostAddress(QHostAddress::LocalHost), Brenix::DEVICE_DATA_PORT,
                                           QHostAddress(QHostAddress::LocalHost), Brenix::ACTUATION_PORT, &probe)
        != SocketTable::KernelAnswer::Unavailable)
        QCOMPARE(table.tableReads, 0);
}

// Another user floods the device-data port from 40 loopback addresses, on the service's port, from
// before the service's first datagram to after its last: the service's datagrams still nearly all
// count (the kernel keeps the flood out of the queue once the service's socket is known), and no
// stranger's ever does.
void TestBrenix::serviceDataTakenThroughAFlood()
{
    if (!anotherUserIsAvailable())
        QSKIP("sending as another user needs root and node");
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    Brenix& client = *link.client();
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));

    auto flood = startAsAnotherUser(QStringLiteral(
        "const dgram = require('dgram'); let bound = 0;"
        "const message = Buffer.from('{\"state\": \"closed\", \"stranger\": true}');"
        "for (let k = 2; k < 42; ++k) {"
        "  const s = dgram.createSocket('udp4');"
        "  s.bind(59178, '127.0.0.' + k, () => {"
        "    const next = () => s.send(message, 59179, '127.0.0.1', next); next();"
        "    if (++bound === 40) console.log('flooding'); });"
        "}"
        "setTimeout(() => process.exit(0), 6000);"));
    QVERIFY(flood->waitForReadyRead(kConnectWaitMs));
    QVERIFY2(flood->readAllStandardOutput().contains("flooding"), flood->readAllStandardError().constData());
    QTest::qWait(300);

    constexpr int kDatagrams = 1000;
    for (int k = 0; k < kDatagrams; ++k) {
        service.writeDatagram(QByteArray(R"({"n": )") + QByteArray::number(k) + "}", QHostAddress::LocalHost,
                              Brenix::ACTUATION_PORT);
        QTest::qWait(2);
    }
    QTest::qWait(300);
    const bool floodStillRan = flood->state() == QProcess::Running;
    QSet<int> taken;
    for (const QList<QVariant>& emission : qAsConst(spy)) {
        const QJsonObject data = emission.at(0).toJsonObject();
        QVERIFY2(!data.contains(QStringLiteral("stranger")), "a stranger's datagram was taken");
        taken.insert(data.value(QStringLiteral("n")).toInt(-1));
    }
    flood->waitForFinished(kConnectWaitMs);
    qInfo("taken %d of the service's %d datagrams", int(taken.size()), kDatagrams);
    QVERIFY2(floodStillRan, "the flood ended before the service's last datagram");
    QVERIFY2(taken.size() >= kDatagrams * 95 / 100, qPrintable(QString::number(taken.size())));
}

void TestBrenix::strangerOnTheServicePairAfterItIsGone_data()
{
    QTest::addColumn<bool>("processEnds");
    QTest::newRow("the service's socket goes") << false;
    QTest::newRow("the service ends") << true;
}

// The service's socket goes (its process with it, or alone) and another user binds its pair the moment
// it is free and sends at once: none of that counts, though the client has not yet seen the end; and
// a socket the service binds later is found again.
void TestBrenix::strangerOnTheServicePairAfterItIsGone()
{
    QFETCH(bool, processEnds);
    if (!anotherUserIsAvailable())
        QSKIP("sending as another user needs root and node");
    ScriptedService process(QStringLiteral("exec sleep 60"));
    FakeService fakeService;
    QVERIFY(fakeService.listen());
    Brenix client(nullptr, process.program());
    client.disconnectSerialPortSignals();
    QSignalSpy spy(&client, &Brenix::coreDataReceived);
    QSignalSpy connected(&client, &Brenix::connected);
    client.start();
    QVERIFY(connected.wait(kConnectWaitMs));
    auto service = std::make_unique<QUdpSocket>();
    QVERIFY(service->bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    service->writeDatagram(R"({"state": "open"})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
    QVERIFY(spy.wait(kConnectWaitMs));

    // The stranger tries the pair until it is free, then sends 2000 datagrams at once.
    auto stranger = startAsAnotherUser(QStringLiteral(
        "const dgram = require('dgram'); let told = false;"
        "const message = Buffer.from('{\"state\": \"closed\", \"stranger\": true}');"
        "const attempt = () => { const s = dgram.createSocket('udp4');"
        "  s.on('error', () => { s.close(); if (!told) { told = true; console.log('waiting'); } setImmediate(attempt); });"
        "  s.bind(59178, '127.0.0.1', () => { let n = 0;"
        "    const next = () => { if (++n > 2000) { s.close(); return; } s.send(message, 59179, '127.0.0.1', next); };"
        "    next(); }); };"
        "attempt();"));
    QVERIFY(stranger->waitForReadyRead(kConnectWaitMs));
    QVERIFY2(stranger->readAllStandardOutput().contains("waiting"), stranger->readAllStandardError().constData());
    if (processEnds)
        ::kill(process.pid(), SIGKILL);
    service.reset();
    QVERIFY(stranger->waitForFinished(kConnectWaitMs));
    QCOMPARE(stranger->exitCode(), 0);
    QTest::qWait(300);
    QCOMPARE(spy.count(), 1);
    if (processEnds)
        return;

    // The service sends from a socket of its own again, on another address: it counts.
    QUdpSocket again;
    QVERIFY(again.bind(QHostAddress(QStringLiteral("127.0.0.3")), Brenix::DEVICE_DATA_PORT));
    for (int attempt = 0; attempt < 80 && spy.count() == 1; ++attempt) {
        again.writeDatagram(R"({"state": "open"})", QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
        spy.wait(100);
    }
    QCOMPARE(spy.count(), 2);
}

void TestBrenix::takenActuationPortReplacedAndAnnounced()
{
    // Someone holds the device-data port before the application starts.
    QUdpSocket squatter;
    QVERIFY(squatter.bind(QHostAddress(QHostAddress::LocalHost), Brenix::ACTUATION_PORT));
    LogTail log;
    ConnectedServiceLink link;
    QVERIFY(link.connect(kConnectWaitMs));
    QCOMPARE(log.lines().filter(QStringLiteral("Warning: Brenix: UDP port 59179 is taken (")).size(), 1);

    // The subscription names the port the client has instead, and device data arrives there.
    const QByteArray subscription = link.subscription();
    const quint16 port = quint16(QJsonDocument::fromJson(subscription)
                                     .object()
                                     .value(QStringLiteral("actuationSubscribe"))
                                     .toObject()
                                     .value(QStringLiteral("port"))
                                     .toInt());
    QVERIFY2(port != 0 && port != Brenix::ACTUATION_PORT, subscription.constData());
    QUdpSocket service;
    QVERIFY(service.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT));
    link.client()->disconnectSerialPortSignals();
    QSignalSpy spy(link.client(), &Brenix::coreDataReceived);
    QSignalSpy squatted(&squatter, &QUdpSocket::readyRead);
    service.writeDatagram(R"({"state": "open"})", QHostAddress::LocalHost, port);
    QVERIFY(spy.wait(kConnectWaitMs));
    QCOMPARE(squatted.count(), 0);
}

void TestBrenix::connectsOnlyToTheServiceItStarted()
{
    // Whoever listens on the service's port first, here this test rather than the started process,
    // gets no connection, no key and no command: the machine's socket table tells them apart.
    const std::shared_ptr<void> machineTable = ServiceInTestProcessTable::useMachineTable();
    ScriptedService process(QStringLiteral("exec sleep 60"));
    HangingService impostor;
    QVERIFY(impostor.listen());
    LogTail log;
    Brenix client(nullptr, process.program());
    client.send(Brenix::GET, QJsonValue(QStringLiteral("apps")));
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter(QStringLiteral("is not held by the service this run started")).isEmpty(),
                             kConnectWaitMs);
    QTest::qWait(2500);
    QCOMPARE(impostor.accepted, 0);
}

void TestBrenix::anotherUsersListenerGetsNeitherKeyNorCommands()
{
    if (!anotherUserIsAvailable())
        QSKIP("listening as another user needs root and node");
    const std::shared_ptr<void> machineTable = ServiceInTestProcessTable::useMachineTable();
    auto other = startAsAnotherUser(QStringLiteral(
        "const server = require('net').createServer((c) => { console.log('connection'); c.on('data', (d) => "
        "process.stdout.write(d)); });"
        "server.listen(59177, '127.0.0.1', () => console.log('listening'));"
        "setTimeout(() => process.exit(0), 4000);"));
    QVERIFY(other->waitForReadyRead(kConnectWaitMs));
    QCOMPARE(other->readLine().trimmed(), QByteArray("listening"));

    ScriptedService process(QStringLiteral("exec sleep 60"));
    Brenix client(nullptr, process.program());
    client.start();
    QVERIFY(other->waitForFinished(kConnectWaitMs));
    const QByteArray seen = other->readAll();
    QVERIFY2(!seen.contains("connection") && !seen.contains("parentkey"), seen.constData());
}

FABRANE_TEST_MAIN(TestBrenix)
#include "tst_brenix.moc"
