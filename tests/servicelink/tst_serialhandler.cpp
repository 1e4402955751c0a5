/*
 * Drives the SerialHandler singleton from both ends: device messages are fed in through
 * readData(), and the JSON documents it sends are read back from a ConnectedServiceLink. The tests
 * compare the handler's state, its signals and the exact order of what went out, with the link
 * open or closed and with the protected-write flag up or down. The handler, the layout and the
 * autoload flag outlive a single test, so init() lowers the flag, closes the link and clears the
 * recorded output beforehand. A test that expects output therefore has to open the link itself.
 */
#include "LogTail.h"
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"

#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

// Upper limit for a wait, not a fixed delay: the waiting checks return as soon as their condition
// holds.
constexpr int kWaitMs = 8000;

// A worker thread as the older core's updaters run one: it looks at the link state directly and
// hands everything it sends to the proxy through blocking queued calls by name.
class UpdaterThread : public QThread
{
public:
    // Runs in the worker thread while the handler's slots run in the handler's own thread, so that
    // thread must be processing events or the first blocking call never returns. The state and the
    // flag are accessed directly, without going through the queue.
    void run() override
    {
        SerialHandler* handler = SerialHandler::getInstance();
        sawOpenLink = handler->state == SerialHandler::OPEN;
        handler->setProtectedWrite(true);
        // A blocking call returns after the slot has run, so the three steps arrive in order and
        // all of them finish before the flag is lowered. The && chain stops at the first name or
        // argument list that cannot be invoked. The explicit length 3 is needed because the data
        // begins with a zero byte.
        allInvoked = QMetaObject::invokeMethod(handler, "prepareScreenWrite", Qt::BlockingQueuedConnection, Q_ARG(int, 5))
                     && QMetaObject::invokeMethod(handler, "sendScreenpackData", Qt::BlockingQueuedConnection,
                                                  Q_ARG(QByteArray, QByteArray("\x00\x7f\xff", 3)))
                     && QMetaObject::invokeMethod(handler, "setScreenIndex", Qt::BlockingQueuedConnection, Q_ARG(int, 5));
        handler->setProtectedWrite(false);
        // Sent after the flag is down, since write() drops its document while an upload is
        // protected.
        allInvoked = allInvoked
                     && QMetaObject::invokeMethod(handler, "write", Qt::BlockingQueuedConnection,
                                                  Q_ARG(QJsonDocument, QJsonDocument(QJsonObject{{"boot", 1}})));
    }

    // Both results start as false, so a run that never reaches the calls fails the test. The test
    // reads them after the thread has finished.
    bool sawOpenLink = false;
    bool allInvoked = false;
};

} // namespace

// Qt Test runs the private slots in declaration order, calls init() before every test function and
// data row, and feeds readData() from readData_data() by its name suffix.
class TestSerialHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void readData_data();
    void readData();
    void protectedWriteRules();
    void layoutHeldBackDuringUploadIsAskedForAfter();
    void documentsOnlyWhileLinkOpen();
    void clearHardwareSettingsOnce();
    void hardwareErrorsAreLogged();
    void workerThreadCallsThroughBlockingQueuedInvocations();

private:
    // Every device-state message gets a later time than the one before, as the service's do.
    QDateTime nextTime()
    {
        m_clock = m_clock.addSecs(1);
        return m_clock;
    }
    // Goes through readData() like a real message, so it also emits the matching signal; create
    // spies after calling it. Any value other than OPEN closes the link.
    void setLink(int state)
    {
        SerialHandler::getInstance()->readData({{"state", state == SerialHandler::OPEN ? "open" : "closed"}},
                                               nextTime());
    }

    std::unique_ptr<ConnectedServiceLink> m_link;
    QDateTime m_clock = QDateTime::currentDateTime();
};

void TestSerialHandler::initTestCase()
{
    Logger::initPLogger();
    m_link = std::make_unique<ConnectedServiceLink>();
    // A failure here makes Qt Test skip all test functions, so they can rely on a connected link.
    QVERIFY(m_link->connect(kWaitMs));
}

void TestSerialHandler::cleanupTestCase()
{
    m_link.reset();
}

void TestSerialHandler::init()
{
    // Ends an upload that the previous test or row may have left open. Clearing the recorded
    // output comes last, after the steps that may still cause some.
    SerialHandler::getInstance()->setProtectedWrite(false);
    setLink(SerialHandler::CLOSED);
    QVERIFY(m_link->clear());
}

void TestSerialHandler::readData_data()
{
    // States are plain numbers, 0 for closed and 1 for open. The "closed" row reads: start at 1,
    // no upload, then expect state 0, no connected signal, one lost signal, no error signal and no
    // layout.
    QTest::addColumn<int>("stateBefore");
    QTest::addColumn<bool>("protectedWrite");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("connectedSignals");
    QTest::addColumn<int>("lostSignals");
    QTest::addColumn<int>("errorSignals");
    QTest::addColumn<bool>("layoutBuilt");

    QTest::newRow("open") << 0 << false << QByteArray(R"({"state": "open"})") << 1 << 1 << 0 << 0 << false;
    QTest::newRow("open again repeats the signal") << 1 << false << QByteArray(R"({"state": "open"})") << 1 << 1 << 0 << 0 << false;
    // An unknown state word is ignored: the state stays as it was and nothing is emitted.
    QTest::newRow("state words are case-sensitive") << 0 << false << QByteArray(R"({"state": "Open"})") << 0 << 0 << 0 << 0 << false;
    QTest::newRow("closed") << 1 << false << QByteArray(R"({"state": "closed"})") << 0 << 0 << 1 << 0 << false;
    QTest::newRow("error closes without a loss signal") << 1 << false << QByteArray(R"({"state": "error"})") << 0 << 0 << 0 << 1 << false;
    // The layout rows use different "u" values because the modules are looked up in a shared
    // QuorvelLayout; a reused id could be found there from another row.
    QTest::newRow("state wins over a layout") << 1 << false << QByteArray(R"({"state": "closed", "l": {"u": "SH-A", "t": 1, "c": [null, null, null]}})")
                                              << 0 << 0 << 1 << 0 << false;
    QTest::newRow("layout wins over an error") << 1 << false << QByteArray(R"({"l": {"u": "SH-B", "t": 1, "c": [null, null, null]}, "error": {"err_id": 16}})")
                                               << 1 << 0 << 0 << 0 << true;
    QTest::newRow("no known key") << 1 << false << QByteArray(R"({"other": 1})") << 1 << 0 << 0 << 0 << false;
    // An unplug during an upload must be seen, so the state is applied even then.
    QTest::newRow("closed during an upload") << 1 << true << QByteArray(R"({"state": "closed"})") << 0 << 0 << 1 << 0 << false;
    // The row ends with the flag still up and a layout held back; the next init() ends that
    // upload.
    QTest::newRow("no layout during an upload") << 1 << true << QByteArray(R"({"l": {"u": "SH-C", "t": 1, "c": [null, null, null]}})")
                                                << 1 << 0 << 0 << 0 << false;
}

void TestSerialHandler::readData()
{
    QFETCH(int, stateBefore);
    QFETCH(bool, protectedWrite);
    QFETCH(QByteArray, message);
    QFETCH(int, stateAfter);
    QFETCH(int, connectedSignals);
    QFETCH(int, lostSignals);
    QFETCH(int, errorSignals);
    QFETCH(bool, layoutBuilt);

    SerialHandler* handler = SerialHandler::getInstance();
    // Done before the spies exist, so the signal from this preparation is not counted. With
    // stateBefore 1 it would otherwise add a connected signal.
    setLink(stateBefore);
    handler->setProtectedWrite(protectedWrite);
    QSignalSpy connected(handler, &SerialHandler::dataResourceConnected);
    QSignalSpy lost(handler, &SerialHandler::dataResourceLost);
    QSignalSpy error(handler, &SerialHandler::deviceError);
    // Receivers read the new state when the signal arrives.
    int stateSeenByReceiver = -1;
    // Catches the state at the moment of emission. In the "closed" row it must be 0; a 1 would
    // mean that the signal was sent before the state changed.
    const auto recordState = [&]() { stateSeenByReceiver = handler->state; };
    QMetaObject::Connection c1 = connect(handler, &SerialHandler::dataResourceConnected, this, recordState);
    QMetaObject::Connection c2 = connect(handler, &SerialHandler::dataResourceLost, this, recordState);

    const QDateTime time = nextTime();
    handler->readData(QJsonDocument::fromJson(message).object(), time);
    // The lambda refers to local variables while the connections belong to the test object, which
    // lives on. They are cut before the first QCOMPARE because a failing one returns from the
    // function at once.
    disconnect(c1);
    disconnect(c2);

    QCOMPARE(int(handler->state), stateAfter);
    QCOMPARE(connected.count(), connectedSignals);
    QCOMPARE(lost.count(), lostSignals);
    QCOMPARE(error.count(), errorSignals);
    if (connectedSignals + lostSignals > 0) {
        QCOMPARE(stateSeenByReceiver, stateAfter);
        // No row expects both signals, so whichever spy has an entry is checked. Its first
        // argument must be the time passed to readData().
        QCOMPARE((connected.isEmpty() ? lost : connected).first().at(0).toDateTime(), time);
    }
    if (errorSignals > 0) {
        QCOMPARE(error.first().at(0).toString(),
                 QStringLiteral("Please unplug your console, wait at least 5 seconds and then plug it back in."));
        QCOMPARE(error.first().at(1).toDateTime(), time);
    }
    // Missing keys give empty values, so rows without a layout end up with an empty string and
    // skip the module check.
    const QString uuid = QJsonDocument::fromJson(message).object().value("l").toObject().value("u").toString();
    if (!uuid.isEmpty())
        QCOMPARE(QuorvelLayout::getInstance()->getModule(uuid) != nullptr, layoutBuilt);
}

void TestSerialHandler::protectedWriteRules()
{
    SerialHandler* handler = SerialHandler::getInstance();
    setLink(SerialHandler::OPEN);
    QVERIFY(m_link->clear());

    handler->setProtectedWrite(true);
    // Dropped, not postponed: this text must not turn up after the flag is lowered either.
    handler->write(QJsonDocument(QJsonObject{{"screen_string", "held back"}}));
    handler->prepareScreenWrite(3);
    handler->sendScreenpackData(QByteArray("\x01\xAB", 2));
    handler->setScreenIndex(3);
    handler->setProtectedWrite(false);
    // Pack data belongs to an upload only.
    handler->sendScreenpackData(QByteArray("\x02", 1));
    // Also serves as an end marker: had the stray byte 02 gone out, it would stand before this
    // document and break the comparison.
    handler->write(QJsonDocument(QJsonObject{{"screen_string", "sent"}}));

    // write() and the screen calls wrap their content in "core", while pack data goes out at the
    // top level as lowercase hex, bytes 01 AB becoming "01ab".
    const QList<QByteArray> expected = {R"({"core":{"screen_write":3}})", R"({"screenPackData":"01ab"})",
                                        R"({"core":{"screen_display":3}})", R"({"core":{"screen_string":"sent"}})"};
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), expected, kWaitMs);
}

void TestSerialHandler::layoutHeldBackDuringUploadIsAskedForAfter()
{
    SerialHandler* handler = SerialHandler::getInstance();
    setLink(SerialHandler::OPEN);
    QVERIFY(m_link->clear());
    // Ends an upload and gives what went out because of it; the request is queued to the GUI thread.
    const auto endUpload = [&]() {
        // Lowering the flag merely queues the request, so events must be processed before the
        // output is taken. A failed take returns a marker text, because an empty list would pass
        // the checks that expect no output.
        handler->setProtectedWrite(false);
        QCoreApplication::processEvents();
        QList<QByteArray> sent;
        return m_link->take(&sent) ? sent : QList<QByteArray>{"take failed"};
    };

    // An upload without a layout record asks for nothing when it ends.
    handler->setProtectedWrite(true);
    QCOMPARE(endUpload(), QList<QByteArray>());

    handler->setProtectedWrite(true);
    handler->readData(QJsonDocument::fromJson(R"({"l": {"u": "SH-held", "t": 1, "c": [null, null, null]}})").object(),
                      nextTime());
    // The held-back layout is discarded rather than stored, which is why it has to be requested
    // again when the upload ends.
    QCOMPARE(QuorvelLayout::getInstance()->getModule(QStringLiteral("SH-held")), nullptr);
    QCOMPARE(endUpload(), QList<QByteArray>{R"({"get":["layout"]})"});
    // Asked once only.
    QCOMPARE(endUpload(), QList<QByteArray>());

    // Not at all when the link closed meanwhile: the next open asks anyway.
    handler->setProtectedWrite(true);
    handler->readData(QJsonDocument::fromJson(R"({"l": {"u": "SH-held2"}})").object(), nextTime());
    // The state message takes effect although the flag is up, so the link is already closed when
    // the upload ends.
    setLink(SerialHandler::CLOSED);
    QCOMPARE(endUpload(), QList<QByteArray>());
}

void TestSerialHandler::documentsOnlyWhileLinkOpen()
{
    SerialHandler* handler = SerialHandler::getInstance();
    // init() left the link closed, so these calls must vanish; a queued one would show up ahead of
    // the two documents expected at the end.
    handler->write(QJsonDocument(QJsonObject{{"boot", 1}}));
    handler->prepareScreenWrite(1);
    handler->setScreenIndex(1);
    // Pack data is refused outside an upload anyway. With the flag up, the closed link is the one
    // reason left for dropping it.
    handler->setProtectedWrite(true);
    handler->sendScreenpackData(QByteArray("\x01", 1));
    handler->setProtectedWrite(false);

    setLink(SerialHandler::OPEN);
    // The firmware update ends its bootloader request with the empty document.
    handler->write(QJsonDocument());
    handler->write(QJsonDocument(QJsonArray{1, 2}));

    // The parentheses around the list keep the macro from splitting it at its commas.
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(false), (QList<QByteArray>{R"({"core":null})", R"({"core":[1,2]})"}), kWaitMs);
}

void TestSerialHandler::clearHardwareSettingsOnce()
{
    SerialHandler* handler = SerialHandler::getInstance();
    setLink(SerialHandler::OPEN);
    QVERIFY(m_link->clear());

    // Not before the tabs' profiles have been loaded (the window says so once it has).
    QVERIFY(!SerialHandler::isAutoloadingTabsComplete());
    // Must send nothing, or the expected list would begin with a second set of empty maps. The
    // autoload flag set next is static and is not reset here, so tests running later see it as
    // true.
    handler->clearHardwareSettings();
    SerialHandler::setAutoloadingTabsComplete(true);

    handler->clearHardwareSettings();
    // An empty map again keeps the settings cleared, so the next clearing does nothing ...
    handler->write(QJsonDocument(QJsonObject{{"hidmap", QJsonArray()}}));
    handler->clearHardwareSettings();
    // ... until another document was written.
    handler->write(QJsonDocument(QJsonObject{{"led", QJsonArray()}}));
    setLink(SerialHandler::CLOSED);
    handler->clearHardwareSettings();

    // The first four entries come from the first effective clearing, the next two from the
    // explicit writes, and the last from clearing on the closed link. The clearing between the two
    // writes adds nothing.
    const QList<QByteArray> expected = {
        R"({"core":{"hidmap":[]}})", R"({"core":{"joymap":[]}})", R"({"core":{"midimap":[]}})", R"({"assign":{}})",
        R"({"core":{"hidmap":[]}})", R"({"core":{"led":[]}})",
        // The maps are dropped on the closed link; the service still hears to assign again.
        R"({"assign":{}})"};
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(false), expected, kWaitMs);

    // Nothing went out on the closed link, so the maps do not count as cleared: the next clearing on
    // an open link sends them.
    QVERIFY(m_link->clear());
    setLink(SerialHandler::OPEN);
    handler->clearHardwareSettings();
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(false),
                              (QList<QByteArray>{R"({"core":{"hidmap":[]}})", R"({"core":{"joymap":[]}})",
                                                 R"({"core":{"midimap":[]}})", R"({"assign":{}})"}),
                              kWaitMs);

    // A written document ends the cleared state, so that no later test inherits it.
    handler->write(QJsonDocument(QJsonObject{{"boot", 1}}));
}

void TestSerialHandler::hardwareErrorsAreLogged()
{
    SerialHandler* handler = SerialHandler::getInstance();
    setLink(SerialHandler::OPEN);
    LogTail log;
    handler->readData(QJsonDocument::fromJson(R"({"error": {"err_id": 16, "info": "sensor stalled"}})").object(),
                      QDateTime::currentDateTime());
    // The whole log is compared, so any extra line fails the test as well as a changed wording.
    QCOMPARE(log.lines(), QStringList{"Warning: SerialHandler::readData hardware error 16: sensor stalled"});
    // Unlike the state word "error", which closes the link, a hardware error leaves it open.
    QCOMPARE(int(handler->state), int(SerialHandler::OPEN));

    // A core that reports errors without end fills no log.
    for (int k = 0; k < 1000; ++k)
        handler->readData(QJsonDocument::fromJson(R"({"error": {"err_id": 17}})").object(), QDateTime::currentDateTime());
    // This is a ceiling for a thousand repeats, not an exact count, so the way the handler limits
    // its logging can change within it.
    QVERIFY(log.lines().size() <= 10);
}

void TestSerialHandler::workerThreadCallsThroughBlockingQueuedInvocations()
{
    setLink(SerialHandler::OPEN);
    QVERIFY(m_link->clear());

    UpdaterThread thread;
    // Created before the start so that a thread that finishes quickly is not missed.
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    // The wait runs an event loop in this thread, and that loop delivers the worker's blocking
    // calls. QThread::wait() here would block both threads on each other.
    QVERIFY(finished.wait(kWaitMs));
    QVERIFY(thread.sawOpenLink);
    QVERIFY(thread.allInvoked);
    QVERIFY(!SerialHandler::getInstance()->isProtectedWrite());

    // The leading 00 in "007fff" shows that the zero byte survived the queued call.
    const QList<QByteArray> expected = {R"({"core":{"screen_write":5}})", R"({"screenPackData":"007fff"})",
                                        R"({"core":{"screen_display":5}})", R"({"core":{"boot":1}})"};
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), expected, kWaitMs);
}

// The Q_OBJECT class is defined in this .cpp, so the generated moc code has to be included after
// it.
FABRANE_TEST_MAIN(TestSerialHandler)
#include "tst_serialhandler.moc"
