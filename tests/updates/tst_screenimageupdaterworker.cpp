#include "LogTail.h"
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"
#include "WorkerTestSupport.h"

#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "updates/ScreenImageUpdaterWorker.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kRecordSize = ScreenImageUpdaterWorker::RECORD_SIZE;
const QString kConnectionError = QStringLiteral(
    "A connection error has occurred. Please re-connect the Core module and\n try again from Vellacor Updates.");

// The three commands that write and show one record.
QList<QByteArray> recordCommands(int index, const QByteArray& record)
{
    const QByteArray i = QByteArray::number(index);
    return {R"({"core":{"screen_write":)" + i + "}}", R"({"screenPackData":")" + record.toHex() + "\"}",
            R"({"core":{"screen_display":)" + i + "}}"};
}

// Records whose bytes differ from record to record and from byte to byte.
QByteArray patternedPack(int size)
{
    QByteArray pack(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        pack[i] = static_cast<char>((i * 7 + i / kRecordSize * 31) & 0xff);
    return pack;
}


} // namespace

class TestScreenImageUpdaterWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void shippedPackReachesTheService();
    void packSizes_data();
    void packSizes();
    void linkLost_data();
    void linkLost();
    void endingMidUpload_data();
    void endingMidUpload();

private:
    QStringList run(ScreenImageUpdaterWorker& worker);
    void openLinkFromService();

    std::unique_ptr<ConnectedServiceLink> m_link;
    QTemporaryDir m_dir;
};

void TestScreenImageUpdaterWorker::initTestCase()
{
    Logger::initPLogger();
    m_link = std::make_unique<ConnectedServiceLink>();
    QVERIFY(m_link->connect(kWaitMs));
}

void TestScreenImageUpdaterWorker::cleanupTestCase()
{
    m_link.reset();
}

void TestScreenImageUpdaterWorker::init()
{
    SerialHandler::getInstance()->setProtectedWrite(false);
    SerialHandler::getInstance()->readData({{"state", "closed"}}, QDateTime::currentDateTime());
    QVERIFY(m_link->clear());
}

void TestScreenImageUpdaterWorker::openLinkFromService()
{
    m_link->serviceSide()->sendBinaryMessage(R"({"core": {"state": "open"}})");
    QTRY_COMPARE_WITH_TIMEOUT(SerialHandler::getInstance()->state.load(), int(SerialHandler::OPEN), kWaitMs);
}

QStringList TestScreenImageUpdaterWorker::run(ScreenImageUpdaterWorker& worker)
{
    WorkerEvents events;
    events.follow(&worker);
    connect(&worker, &ScreenImageUpdaterWorker::success, &events, [&events]() { events.events.append("success"); });
    connect(&worker, &ScreenImageUpdaterWorker::updateError, &events,
            [&events](const QString& text) { events.events.append("error " + text); });
    worker.start();
    if (!QTest::qWaitFor([&worker]() { return worker.isFinished(); }, kWaitMs))
        return {QStringLiteral("still running")};
    QCoreApplication::sendPostedEvents();
    return events.events;
}

void TestScreenImageUpdaterWorker::shippedPackReachesTheService()
{
    QFile pack(ScreenImageUpdaterWorker::PACK_PATH);
    QVERIFY(pack.open(QIODevice::ReadOnly));
    const QByteArray bytes = pack.readAll();
    QCOMPARE(bytes.size(), 23 * kRecordSize);
    openLinkFromService();
    Breadcrumbs breadcrumbs;
    LogTail log;

    ScreenImageUpdaterWorker worker;
    worker.setTiming({1, 1});
    const QStringList events = run(worker);

    QStringList expectedEvents{"connected"};
    QList<QByteArray> expectedCommands;
    QStringList expectedBreadcrumbs{"updating screen images"};
    for (int i = 0; i < 23; ++i) {
        expectedEvents.append(QStringLiteral("progress Image %1/23 %2").arg(i + 1).arg(i * 100 / 23));
        expectedCommands.append(recordCommands(i, bytes.mid(i * kRecordSize, kRecordSize)));
        expectedBreadcrumbs.append({"screen images - writing image", "screen images - displaying image"});
    }
    expectedEvents.append({"progress Done! 100", "success"});
    expectedBreadcrumbs.append("screen images update completed");
    QCOMPARE(events, expectedEvents);
    QCOMPARE(events.at(23), QStringLiteral("progress Image 23/23 95"));

    QList<QByteArray> sent;
    QVERIFY(takeDeviceCommands(*m_link, &sent));
    QCOMPARE(sent.size(), 69);
    QCOMPARE(sent, expectedCommands);
    // The payload is the record in lower-case hexadecimal, two digits a byte.
    QCOMPARE(sent.at(1).size(), int(QByteArray(R"({"screenPackData":""})").size() + 2 * kRecordSize));
    const QByteArray payload = sent.at(1).mid(int(qstrlen("{\"screenPackData\":\"")));
    QCOMPARE(payload, payload.toLower());

    QCOMPARE(breadcrumbs.about("screen images"), expectedBreadcrumbs);
    const QStringList lines = log.lines();
    QCOMPARE(lines.mid(0, 4), (QStringList{"Debug: ScreenImagesUpdaterWorker::run", "Debug: ScreenImageUpdaterWorker - Connected",
                                           "Debug: ScreenImageUpdaterWorker - Image count: 23", "Debug: Writing image 0"}));
    QVERIFY(!SerialHandler::getInstance()->isProtectedWrite());
}

void TestScreenImageUpdaterWorker::packSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("records");

    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one byte short of a record") << kRecordSize - 1 << 0;
    // The bytes after the last whole record are never sent.
    QTest::newRow("two records and 100 bytes") << 2 * kRecordSize + 100 << 2;
    QTest::newRow("missing") << -1 << 0;
}

void TestScreenImageUpdaterWorker::packSizes()
{
    QFETCH(int, size);
    QFETCH(int, records);

    const QString path = m_dir.filePath(QStringLiteral("pack-%1.bin").arg(size));
    const QByteArray bytes = size >= 0 ? patternedPack(size) : QByteArray();
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    openLinkFromService();
    Breadcrumbs breadcrumbs;
    LogTail log;

    ScreenImageUpdaterWorker worker;
    worker.setTiming({1, 1});
    worker.setPackPath(path);
    const QStringList events = run(worker);

    QList<QByteArray> sent;
    QVERIFY(takeDeviceCommands(*m_link, &sent));
    QList<QByteArray> expectedCommands;
    QStringList expectedEvents{"connected"};
    for (int i = 0; i < records; ++i) {
        expectedCommands.append(recordCommands(i, bytes.mid(i * kRecordSize, kRecordSize)));
        expectedEvents.append(QStringLiteral("progress Image %1/%2 %3").arg(i + 1).arg(records).arg(i * 100 / records));
    }
    QCOMPARE(sent, expectedCommands);
    if (size < 0) {
        QCOMPARE(events, (QStringList{"connected", "error The images could not be opened. Please contact Vellacor "
                                                   "support if the issue persists."}));
        QCOMPARE(breadcrumbs.about("screen images"), QStringList{"updating screen images"});
        QVERIFY(log.lines().contains("Debug: ScreenImageUpdaterWorker - Error: Cannot open " + path));
    } else {
        QCOMPARE(events, (expectedEvents + QStringList{"progress Done! 100", "success"}));
        QVERIFY(log.lines().contains(QStringLiteral("Debug: ScreenImageUpdaterWorker - Image count: %1").arg(records)));
    }
    QVERIFY(!SerialHandler::getInstance()->isProtectedWrite());
}

void TestScreenImageUpdaterWorker::linkLost_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("breadcrumb");

    QTest::newRow("never open") << "never" << 0 << QStringList{"not detected"} << "screen images error - no connection";
    // Between the link check and the first record: nothing at all reaches the core.
    QTest::newRow("before the writes") << "before" << 0 << QStringList{"connected", "error " + kConnectionError}
                                       << "screen images error - write screen";
    // The service reports the core gone once the second record is written: it is never shown.
    QTest::newRow("during the writes") << "during" << 5
                                       << QStringList{"connected", "progress Image 1/3 0", "progress Image 2/3 33",
                                                      "error " + kConnectionError}
                                       << "screen images error - show screen";
}

void TestScreenImageUpdaterWorker::linkLost()
{
    QFETCH(QString, when);
    QFETCH(int, commands);
    QFETCH(QStringList, events);
    QFETCH(QString, breadcrumb);

    const QString path = m_dir.filePath(QStringLiteral("pack-three.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(patternedPack(3 * kRecordSize));
    file.close();

    ScreenImageUpdaterWorker worker;
    worker.setPackPath(path);
    worker.setLinkCheck({5, 20});
    if (when != QLatin1String("never"))
        openLinkFromService();
    if (when == QLatin1String("before")) {
        // Right after the check, on the worker's thread, before it takes the link.
        connect(&worker, &ScreenImageUpdaterWorker::connected, &worker,
                []() { SerialHandler::getInstance()->state = SerialHandler::CLOSED; }, Qt::DirectConnection);
    } else if (when == QLatin1String("during")) {
        // Long enough for the service's report to arrive before the record is shown.
        worker.setTiming({1000, 1});
        auto records = std::make_shared<int>(0);
        connect(m_link->serviceSide(), &QWebSocket::binaryMessageReceived, &worker,
                [this, records](const QByteArray& message) {
                    if (message.startsWith(R"({"screenPackData":)") && ++*records == 2)
                        m_link->serviceSide()->sendBinaryMessage(R"({"core": {"state": "closed"}})");
                });
    }
    Breadcrumbs breadcrumbs;

    QCOMPARE(run(worker), events);
    QCOMPARE(breadcrumbs.about("screen images").last(), breadcrumb);
    QList<QByteArray> sent;
    QVERIFY(takeDeviceCommands(*m_link, &sent));
    QCOMPARE(sent.size(), commands);
    QVERIFY(!SerialHandler::getInstance()->isProtectedWrite());
}

void TestScreenImageUpdaterWorker::endingMidUpload_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("the application quits") << true;
    QTest::newRow("the owner deletes the worker") << false;
}

void TestScreenImageUpdaterWorker::endingMidUpload()
{
    QFETCH(bool, quit);
    openLinkFromService();
    auto worker = std::make_unique<ScreenImageUpdaterWorker>();
    // No pauses: the worker is nearly always waiting for the GUI thread in a blocking call.
    worker->setTiming({0, 0});
    WorkerEvents events;
    events.follow(worker.get());
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(events.events.size() >= 3, kWaitMs);

    if (quit) {
        // By the time the event loop has ended, so has the worker.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(worker->isFinished());
    } else {
        worker.reset();
    }
    // The link is not left held by an upload that is gone.
    QVERIFY(!SerialHandler::getInstance()->isProtectedWrite());
}

FABRANE_TEST_MAIN(TestScreenImageUpdaterWorker)
#include "tst_screenimageupdaterworker.moc"
