/*
 * Feeds layouts, device messages, firmware news and application lists to the program's objects and
 * compares the request objects that come out at the service's end with the expected JSON. One
 * capture, connected once, serves the whole run, and reading its requests uses them up, so each
 * check sees only what came since the last read. The layout and the serial handler are shared
 * instances that keep their state from one test to the next. The layout tests therefore use uuids
 * of their own, and the link is put back to closed before each test.
 */
#include "AnalyticsCapture.h"
#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/System.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {

constexpr int kWaitMs = 10000;

// Text that is not a JSON object gives an empty object, not an error, so a typo in a literal shows
// up only in the later comparisons.
QJsonObject record(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonObject userProperties(const QJsonObject& metric)
{
    return metric.value(QStringLiteral("user_properties")).toObject();
}

QJsonObject eventProperties(const QJsonObject& metric)
{
    return metric.value(QStringLiteral("event_properties")).toObject();
}

} // namespace

// What the lower rooms report through the analytics interface, read as the frames the service
// receives from the real analytics client behind the real service client.
class TestAnalyticsReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void layoutReportsNewModulesAndUpdates();
    void layoutReportsDuplicates();
    void hostileLayoutIsBounded();
    void hardwareErrorReport();
    void firmwareVersionUserProperty();
    void installedApplicationsUserProperties();

private:
    // Each call moves the clock on by one second first, so no two link events carry the same time
    // and a later one is never older.
    void linkEvent(const char* state)
    {
        m_clock = m_clock.addSecs(1);
        SerialHandler::getInstance()->readData({{"state", state}}, m_clock);
    }

    std::unique_ptr<AnalyticsCapture> m_capture;
    // Starts a day back, so the stamps stay in the past however many seconds the tests add.
    QDateTime m_clock = QDateTime::currentDateTime().addDays(-1);
};

void TestAnalyticsReports::initTestCase()
{
    Logger::initPLogger();
    m_capture = std::make_unique<AnalyticsCapture>();
    QVERIFY(m_capture->connect(kWaitMs));
}

void TestAnalyticsReports::cleanupTestCase()
{
    m_capture.reset();
}

// Qt Test runs this before every test function. The closing of the link may itself report
// something, so the requests are read and dropped to let the test count from zero.
void TestAnalyticsReports::init()
{
    linkEvent("closed");
    m_capture->requests();
}

void TestAnalyticsReports::layoutReportsNewModulesAndUpdates()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    const QJsonObject first = record(R"({"u": "10", "t": 1, "i": 1, "c": [{"u": "0AB", "t": 1, "i": 2}, null, null]})");
    layout->buildFromJSON(first);
    QList<QJsonObject> requests = m_capture->requests();
    // Both modules are unknown until now, so one report lists the new modules and a second, sent
    // after it, carries the layout.
    QCOMPARE(requests.size(), 2);
    const QJsonObject added = requests.at(0).value(QStringLiteral("jsonEvent")).toObject();
    QCOMPARE(added.value(QStringLiteral("event_type")).toString(), QStringLiteral("Module Added"));
    QVariantList numbers = userProperties(added).value(QStringLiteral("Module UUIDs List")).toArray().toVariantList();
    // The order of the list is not part of the check, so the numbers are sorted before they are
    // compared.
    std::sort(numbers.begin(), numbers.end(), [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
    QCOMPARE(numbers, (QVariantList{85, 861}));
    const QJsonObject updated = requests.at(1).value(QStringLiteral("jsonEvent")).toObject();
    QCOMPARE(updated.value(QStringLiteral("event_type")).toString(), QStringLiteral("Layout Updated"));
    // The layout travels as JSON text inside a string property. Parsing it again compares content,
    // so spacing and member order do not matter.
    QCOMPARE(QJsonDocument::fromJson(eventProperties(updated).value(QStringLiteral("Layout")).toString().toUtf8()).object(),
             first);

    // The same record again changes nothing and reports nothing.
    layout->buildFromJSON(first);
    QCOMPARE(m_capture->requests().size(), 0);

    // A different layout of known modules: an update, no new modules.
    layout->buildFromJSON(record(R"({"u": "10", "t": 1, "i": 1})"));
    requests = m_capture->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().value(QStringLiteral("jsonEvent")).toObject().value(QStringLiteral("event_type")).toString(),
             QStringLiteral("Layout Updated"));
}

void TestAnalyticsReports::layoutReportsDuplicates()
{
    QuorvelLayout::getInstance()->buildFromJSON(
        record(R"({"u": "dupRoot", "t": 1, "i": 1, "c": [{"u": "twin", "t": 1, "i": 2}, null, {"u": "twin", "t": 1, "i": 3}]})"));
    const QList<QJsonObject> duplicates = m_capture->events(QStringLiteral("Duplicate Module UUID"));
    // Two modules share one uuid, and that makes one report, not one for each module.
    QCOMPARE(duplicates.size(), 1);
    const qint64 twin = QuorvelDefinitions::uuidConvertToDecimal(QStringLiteral("twin"));
    QCOMPARE(eventProperties(duplicates.first()), (QJsonObject{{"Duplicate UUID", twin}}));
    // Only membership is checked here, whereas the event's own properties must match exactly.
    QVERIFY(userProperties(duplicates.first())
                .value(QStringLiteral("Duplicate Module UUIDs List"))
                .toArray()
                .contains(QJsonValue(twin)));
}

void TestAnalyticsReports::hostileLayoutIsBounded()
{
    // As many modules as a kit holds, each uuid carried twice.
    QJsonArray children;
    // For an even limit N this makes N/2 - 1 pairs, so N - 2 children and, with the root, N - 1
    // modules. The indexes stay distinct: k = 0 gives 10 and 11, k = 1 gives 12 and 13, and the
    // root has 1.
    for (int k = 0; k < QuorvelLayout::MAX_KIT_MODULES / 2 - 1; ++k) {
        const QString uuid = QStringLiteral("h%1").arg(k);
        children.append(QJsonObject{{"u", uuid}, {"t", 1}, {"i", 2 * k + 10}});
        children.append(QJsonObject{{"u", uuid}, {"t", 1}, {"i", 2 * k + 11}});
    }
    QuorvelLayout::getInstance()->buildFromJSON(QJsonObject{{"u", "host"}, {"t", 1}, {"i", 1}, {"c", children}});
    // Looked at straight after the build and before the requests are read, to bound what a single
    // record can queue at once.
    QVERIFY(m_capture->analytics->pendingRequests() <= AmplitudeAnalytics::BURST_LIMIT);
    const QList<QJsonObject> requests = m_capture->requests();
    int duplicates = 0;
    for (const QJsonObject& request : requests) {
        const QJsonObject metric = request.value(QStringLiteral("jsonEvent")).toObject();
        if (metric.value(QStringLiteral("event_type")).toString() == QLatin1String("Duplicate Module UUID")) {
            ++duplicates;
            QVERIFY(userProperties(metric).value(QStringLiteral("Duplicate Module UUIDs List")).toArray().size()
                    <= AmplitudeAnalytics::MAX_MODULE_NUMBERS);
        }
    }
    // A few reports name the fault; the rest of the record costs nothing more.
    QVERIFY2(duplicates >= 1 && duplicates <= 3, qPrintable(QString::number(duplicates)));
    // With three duplicate reports this leaves room for two other requests, however many pairs the
    // record holds.
    QVERIFY(requests.size() <= 5);
}

void TestAnalyticsReports::hardwareErrorReport()
{
    // The error is sent over an open link. What the opening reports is dropped first.
    linkEvent("open");
    m_capture->requests();
    SerialHandler::getInstance()->readData({{"error", QJsonObject{{"err_id", 16}, {"info", 3}}}}, m_clock);
    const QList<QJsonObject> errors = m_capture->events(QStringLiteral("Hardware Reported Error"));
    QCOMPARE(errors.size(), 1);
    // The numbers 16 and 3 arrive as the texts "16" and "3", with a description added.
    QCOMPARE(eventProperties(errors.first()),
             (QJsonObject{{"err_id", "16"},
                          {"info", "3"},
                          {"Description", "Screen module connection error or unexpected reset happened in screen"}}));
}

void TestAnalyticsReports::firmwareVersionUserProperty()
{
    // From the service, as a real update.
    const QByteArray update = R"({"firmwareInfo": {"currentVersion": "2.1.0", "latestVersion": "2.2.0"}})";
    QWebSocket* service = m_capture->link.serviceSide();
    QVERIFY(service);
    service->sendBinaryMessage(update);
    // The message crosses a real socket, so the requests are read only after the client shows the
    // new version.
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->link.client()->currentFirmwareVersion(), QStringLiteral("2.1.0"), kWaitMs);
    QList<QJsonObject> requests = m_capture->requests();
    QCOMPARE(requests.size(), 1);
    // The whole request is compared, so the latest version, 2.2.0, must not appear in it.
    QCOMPARE(requests.first(), QJsonDocument::fromJson(R"({"reqType": "UpdateUserProperty",
        "jsonEvent": {"user_properties": {"Firmware Version": "2.1.0"}}})").object());

    // The same version again: nothing new to tell.
    service->sendBinaryMessage(R"({"firmwareInfo": {"currentVersion": "2.1.0", "latestVersion": "2.3.0"}})");
    // Only the latest version differs in this message. Waiting for 2.3.0 proves that it was
    // handled; without that, a count of zero could just mean it had not arrived yet.
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->link.client()->latestFirmwareVersion(), QStringLiteral("2.3.0"), kWaitMs);
    QCOMPARE(m_capture->requests().size(), 0);
}

void TestAnalyticsReports::installedApplicationsUserProperties()
{
    // Two entries fit "Lightroom", and 13.1 is the version reported. Of the two for "Audition CC",
    // the first has no version, so 24.0 comes from the second, whose name differs in case.
    // "Photoshop CC" fits none and gets no property. The log therefore counts 2 reported
    // applications, not 4 entries.
    const QList<System::Application> apps = {{"Adobe Lightroom Classic", "/a", "13.1", {}},
                                             {"Adobe Lightroom", "/b", "12.0", {}},
                                             {"Adobe Audition CC 2024", "/c", "", {}},
                                             {"Adobe audition cc", "/d", "24.0", {}}};
    LogTail log;
    System::reportInstalledVersions(apps, {"Lightroom", "Audition CC", "Photoshop CC"});
    QCOMPARE(log.lines().filter(QStringLiteral("installed")),
             QStringList{QStringLiteral("Info: Sent installed Adobe application report (2 apps).")});
    const QList<QJsonObject> requests = m_capture->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first(), QJsonDocument::fromJson(R"({"reqType": "UpdateUserProperty",
        "jsonEvent": {"user_properties": {"Lightroom Version": "13.1", "Audition CC Version": "24.0"}}})").object());

    // Nothing installed: nothing reported, nothing logged.
    log.reset();
    System::reportInstalledVersions({}, {"Lightroom"});
    QCOMPARE(m_capture->requests().size(), 0);
    QVERIFY(log.lines().filter(QStringLiteral("installed")).isEmpty());
}

FABRANE_TEST_MAIN(TestAnalyticsReports)
#include "tst_analyticsreports.moc"
