/*
 * Checks the JSON that AmplitudeAnalytics produces for its events and user properties, how it
 * behaves after clean-up, and how it limits a burst. AnalyticsCapture holds the client under test
 * and collects the requests it sends; a test makes a call, takes the captured requests and
 * compares their members with expected JSON. The tests share one capture, the application
 * settings, a list of breadcrumbs and several static members of QuorvelWindow. The settings, the
 * client and the breadcrumbs are renewed before each case, while the static members have to be set
 * by the test that reads them. The program has its own main function because the locale must be in
 * place before the application object is created.
 */
#include "AnalyticsCapture.h"
#include "TestEnvironment.h"

#include "platform/OperatingSystem.h"
#include "shell/Logger.h"
#include "shell/LogUtilities.h"
#include "shell/QuorvelTranslations.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"
#include "ui/QuorvelWindow.h"
#include "ui/WindowRunFacts.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QSettings>

#include <functional>

namespace {

using Call = std::function<void(AmplitudeAnalytics&)>;

// Parses a literal from the tables. Malformed text gives an empty object without any message, so a
// typing error in an expected value shows up as a mismatch against {}.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The members every event-form metric carries, which the shape tables leave out.
const QStringList kCommonMembers = {"time", "language", "ip", "os_name", "os_version", "app_version"};

// Takes the metric by value and so edits its own copy; the caller's object keeps all its members.
QJsonObject withoutCommonMembers(QJsonObject metric)
{
    for (const QString& member : kCommonMembers)
        metric.remove(member);
    return metric;
}

// Global because the observer is a plain function pointer, which cannot carry a reference to the
// test object.
QStringList g_breadcrumbs;
void recordBreadcrumb(const QString& state)
{
    g_breadcrumbs.append(state);
}

} // namespace

// Lets a callable be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Call)

class TestAmplitudeAnalytics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this before each data row as well as before each plain test, so rows do not see
    // each other's requests or breadcrumbs.
    void init();

    void environmentFacts();
    void hardwareIdMissing_data();
    void hardwareIdMissing();
    void requestShapes_data();
    void requestShapes();
    void perEventProperties_data();
    void perEventProperties();
    void firmwareEvent_data();
    void firmwareEvent();
    void crashEvent();
    void softwareUpdateEvent();
    void appStartedCountsDisconnections();
    void cleanUpStopsEventsButNotIdentification();
    void burstIsBounded();

private:
    std::unique_ptr<AnalyticsCapture> m_capture;
    // Makes one call and returns the jsonEvent part of the request that it caused.
    QJsonObject oneMetric(const Call& call);
};

void TestAmplitudeAnalytics::initTestCase()
{
    Logger::initPLogger();
    // The window's facts of the run, as the window hands them in when it starts.
    WindowRunFacts::install();
    // The observer is installed once for the whole run; only the list it appends to is emptied
    // between cases.
    SessionBreadcrumbs::setObserver(&recordBreadcrumb);
    m_capture = std::make_unique<AnalyticsCapture>();
    QVERIFY(m_capture->connect());
}

void TestAmplitudeAnalytics::cleanupTestCase()
{
    m_capture.reset();
}

void TestAmplitudeAnalytics::init()
{
    TestEnvironment::clearSettings();
    // Each case starts with a fresh client, and so with a whole request budget.
    m_capture->renewAnalytics();
    // The result is dropped on purpose: taking the requests empties the capture, so something left
    // from an earlier case cannot be counted in this one.
    m_capture->requests();
    g_breadcrumbs.clear();
}

// A wrong number of requests is only a warning here because the QVERIFY macros return without a
// value and cannot be used in a function that returns an object. With no request at all, value(0)
// gives an empty object, and the caller's comparison then fails instead of reading past the end of
// the list.
QJsonObject TestAmplitudeAnalytics::oneMetric(const Call& call)
{
    call(*m_capture->analytics);
    const QList<QJsonObject> requests = m_capture->requests();
    if (requests.size() != 1)
        qWarning("expected one request, got %d", int(requests.size()));
    return requests.value(0).value(QStringLiteral("jsonEvent")).toObject();
}

void TestAmplitudeAnalytics::environmentFacts()
{
    AmplitudeAnalytics& analytics = *m_capture->analytics;
    // The platform's facts, never another system's name.
    QCOMPARE(analytics.osName, OperatingSystem::name());
    QCOMPARE(analytics.osName, LogUtilities::getOsName());
    QVERIFY(analytics.osName != QLatin1String("Macintosh"));
    QCOMPARE(analytics.osVersion, OperatingSystem::version());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(analytics.screenResolution, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));

    // Taken before the call; together with the clock read after it, this brackets the time that
    // the event may carry without fixing an exact value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject metric = oneMetric([](AmplitudeAnalytics& a) { a.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {}); });
    const QJsonValue time = metric.value(QStringLiteral("time"));
    // The time must be a JSON number, since a string would convert to 0 and hide the reason for a
    // failure.
    QVERIFY(time.isDouble());
    QVERIFY(qint64(time.toDouble()) >= before && qint64(time.toDouble()) <= QDateTime::currentMSecsSinceEpoch());
    // Converting to an integer and back must change nothing, so the time is in whole milliseconds
    // without a fraction.
    QCOMPARE(time.toDouble(), double(qint64(time.toDouble())));
    // The test runs with LC_ALL=de_DE (main below).
    QCOMPARE(metric.value(QStringLiteral("language")).toString(), QStringLiteral("de-de"));
    // The address is sent as this fixed word and not as one found on the machine.
    QCOMPARE(metric.value(QStringLiteral("ip")).toString(), QStringLiteral("$remote"));
    QCOMPARE(metric.value(QStringLiteral("os_name")).toString(), analytics.osName);
    QCOMPARE(metric.value(QStringLiteral("os_version")).toString(), analytics.osVersion);
    QCOMPARE(metric.value(QStringLiteral("app_version")).toString(), analytics.appVersion);

    // A property written from QML changes what later requests carry.
    QVERIFY(analytics.setProperty("osVersion", QStringLiteral("9.9")));
    const QJsonObject later = oneMetric([](AmplitudeAnalytics& a) { a.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {}); });
    QCOMPARE(later.value(QStringLiteral("os_version")).toString(), QStringLiteral("9.9"));
}

void TestAmplitudeAnalytics::hardwareIdMissing_data()
{
    // Only an empty serial and exactly "0" count as missing. The row "00" fixes that the text is
    // compared as it stands and is not read as a number.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("missing");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("zero") << QStringLiteral("0") << true;
    QTest::newRow("two zeros") << QStringLiteral("00") << false;
    QTest::newRow("serial") << QStringLiteral("C02XK1ZJJG5J") << false;
}

void TestAmplitudeAnalytics::hardwareIdMissing()
{
    QFETCH(QString, serial);
    QFETCH(bool, missing);
    QCOMPARE(AmplitudeAnalytics::isHardwareIdMissing(serial), missing);

    // The start-up report goes out only for a missing id.
    m_capture->analytics->hardwareIdMissing = missing;
    // The flag is set by hand above because the report goes by the stored member and does not take
    // the serial as an argument.
    m_capture->analytics->reportMissingHardwareId();
    const QList<QJsonObject> events = m_capture->events(QStringLiteral("Hardware Id Null"));
    // Looks for the event by name, so the row with a present id also proves that the event is
    // absent, not merely different.
    QCOMPARE(events.size(), missing ? 1 : 0);
    if (missing)
        QCOMPARE(events.first().value(QStringLiteral("event_properties")).toObject(),
                 json(R"({"Event Action": "Failed", "Event Label": "", "Screen Name": "", "Event Value": 0})"));
}

void TestAmplitudeAnalytics::requestShapes_data()
{
    // A row holds the call to make and the whole request it should produce, without the common
    // members. The call is stored and not run here, because the client is renewed before each row.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QJsonObject>("expected");
    using D = QuorvelDefinitions;

    // Identification form: nothing but the user properties.
    QTest::newRow("firmware without entry")
        << Call([](AmplitudeAnalytics& a) { a.sendUserProperties(D::FIRMWARE_ANALYTICS_INFO, {}); })
        << json(R"({"reqType": "UpdateUserProperty", "jsonEvent": {"user_properties": {"Firmware Version": ""}}})");
    // Only the entry "firmware_user_property" is read, and it is sent under the name "Firmware
    // Version"; the entry "other" is dropped.
    QTest::newRow("firmware")
        << Call([](AmplitudeAnalytics& a) {
               a.sendUserProperties(D::FIRMWARE_ANALYTICS_INFO, {{"firmware_user_property", "2.1.0"}, {"other", "x"}});
           })
        << json(R"({"reqType": "UpdateUserProperty", "jsonEvent": {"user_properties": {"Firmware Version": "2.1.0"}}})");
    // Here, unlike in the firmware rows, the given names and values are passed on unchanged.
    QTest::newRow("system information")
        << Call([](AmplitudeAnalytics& a) {
               a.sendUserProperties(D::SYSTEM_INFO, {{"Lightroom Version", "13.1"}, {"Audition CC Version", "24.0"}});
           })
        << json(R"({"reqType": "UpdateUserProperty", "jsonEvent": {"user_properties":
                    {"Lightroom Version": "13.1", "Audition CC Version": "24.0"}}})");
    // A type with no user properties of its own still sends a request, with an empty object, even
    // though the map holds an entry that the firmware type would use.
    QTest::newRow("another type")
        << Call([](AmplitudeAnalytics& a) { a.sendUserProperties(D::APP_STARTED, {{"firmware_user_property", "1"}}); })
        << json(R"({"reqType": "UpdateUserProperty", "jsonEvent": {"user_properties": {}}})");

    // Event form (the members every event carries are checked by environmentFacts).
    QTest::newRow("modules, blanks ignored")
        << Call([](AmplitudeAnalytics& a) { a.sendModuleUuids({QStringLiteral("0AB ")}); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "Module Added",
                    "user_properties": {"screenResolution": "%S", "Module UUIDs List": [861]}}})");
    // The same uuid text gives the same number in the list and in the single field, so the two can
    // be matched in the report.
    QTest::newRow("duplicate")
        << Call([](AmplitudeAnalytics& a) { a.sendDuplicateModuleUuids({QStringLiteral("10")}, QStringLiteral("10")); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "Duplicate Module UUID",
                    "user_properties": {"screenResolution": "%S", "Duplicate Module UUIDs List": [85]},
                    "event_properties": {"Duplicate UUID": 85}}})");
    // With no duplicate named the member is still sent, with the value 0, and is not left out.
    QTest::newRow("duplicate, none named")
        << Call([](AmplitudeAnalytics& a) { a.sendDuplicateModuleUuids({QStringLiteral("10")}, QString()); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "Duplicate Module UUID",
                    "user_properties": {"screenResolution": "%S", "Duplicate Module UUIDs List": [85]},
                    "event_properties": {"Duplicate UUID": 0}}})");
    // An empty other-store name leaves the member "Other Store" out altogether, while an empty
    // "Store" is still sent as an empty text. The next row shows both filled in.
    QTest::newRow("user information, no other store")
        << Call([](AmplitudeAnalytics& a) { a.sendUserInfo("Ana", "ana@example.com", "", ""); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "User Information",
                    "user_properties": {"screenResolution": "%S", "Name": "Ana", "E-mail": "ana@example.com",
                                        "Store": "", "%VERSIONS": 0}}})");
    QTest::newRow("user information, other store")
        << Call([](AmplitudeAnalytics& a) { a.sendUserInfo("Bo", "bo@example.com", "Other", "Corner Shop"); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "User Information",
                    "user_properties": {"screenResolution": "%S", "Name": "Bo", "E-mail": "bo@example.com",
                                        "Store": "Other", "Other Store": "Corner Shop", "%VERSIONS": 0}}})");
    // The event properties appear as an empty object even when the caller gives none.
    QTest::newRow("map event, empty maps")
        << Call([](AmplitudeAnalytics& a) { a.sendEventObject(D::ISSUE_REPORT, {}); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "Issue Report Complete",
                    "user_properties": {"screenResolution": "%S"}, "event_properties": {}}})");
    // A screen resolution from the caller wins over the one the client gathered: "1x1" has to
    // survive. The nested list and map check that values keep their JSON types and are not turned
    // into text.
    QTest::newRow("map event, values and own screen size")
        << Call([](AmplitudeAnalytics& a) {
               a.sendEventObject(D::FEATURE_TOGGLING,
                                 {{"Feature", "SOFTWARE_UPDATE"}, {"On", true}, {"Count", 3},
                                  {"List", QVariantList{1, "a"}}, {"Map", QVariantMap{{"k", "v"}}}},
                                 {{"screenResolution", "1x1"}});
           })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "Feature Toggling",
                    "user_properties": {"screenResolution": "1x1"},
                    "event_properties": {"Feature": "SOFTWARE_UPDATE", "On": true, "Count": 3,
                                         "List": [1, "a"], "Map": {"k": "v"}}}})");
    // SYSTEM_INFO has no event name, and the event is still sent with an empty event_type.
    QTest::newRow("map event, type without a name")
        << Call([](AmplitudeAnalytics& a) { a.sendEventObject(D::SYSTEM_INFO, {{"x", 1}}); })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"event_type": "",
                    "user_properties": {"screenResolution": "%S"}, "event_properties": {"x": 1}}})");
    // A value outside the enumeration takes the event form, not the identification form. As
    // sendMetric is called directly, no screen resolution or other user property is added.
    QTest::newRow("request type 7 is an event")
        << Call([](AmplitudeAnalytics& a) {
               a.sendMetric(static_cast<AmplitudeAnalytics::RequestType>(7), QJsonObject{{"k", 1}});
           })
        << json(R"({"reqType": "AnalyticsEvent", "jsonEvent": {"k": 1}})");
}

void TestAmplitudeAnalytics::requestShapes()
{
    QFETCH(Call, call);
    QFETCH(QJsonObject, expected);

    // Placeholders: "%S" the gathered screen size, "%VERSIONS" one property per component package.
    QJsonObject metric = expected.value(QStringLiteral("jsonEvent")).toObject();
    QJsonObject users = metric.value(QStringLiteral("user_properties")).toObject();
    // Replaces exact placeholders only, so the row that supplies "1x1" keeps its own value.
    if (users.value(QStringLiteral("screenResolution")) == QJsonValue(QStringLiteral("%S")))
        users.insert(QStringLiteral("screenResolution"), m_capture->analytics->screenResolution);
    if (users.contains(QStringLiteral("%VERSIONS"))) {
        users.remove(QStringLiteral("%VERSIONS"));
        // The versions depend on the component packages of this build, so they are read at run
        // time. A component named "X" at "1.2" would become the property "X Version" with the text
        // "1.2".
        const QVariantMap versions = VersionUtility::getAllVersionsAsQMap();
        // An empty map would let the user information rows pass without checking a single version.
        QVERIFY(!versions.isEmpty());
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            users.insert(it.key() + QStringLiteral(" Version"), it.value().toString());
    }
    // Put back only where the row had the member; otherwise the row for request type 7 would gain
    // an empty object and fail.
    if (metric.contains(QStringLiteral("user_properties")))
        metric.insert(QStringLiteral("user_properties"), users);
    // JSON objects are values, so the changes made to `metric` reach `expected` only through this
    // insert.
    expected.insert(QStringLiteral("jsonEvent"), metric);

    call(*m_capture->analytics);
    const QList<QJsonObject> requests = m_capture->requests();
    // Exactly one request is required before first() is used, which is undefined on an empty list.
    QCOMPARE(requests.size(), 1);
    QJsonObject request = requests.first();
    request.insert(QStringLiteral("jsonEvent"), withoutCommonMembers(request.value(QStringLiteral("jsonEvent")).toObject()));
    // The whole request is compared, so the request type is checked too, and a member that is
    // neither expected nor common fails the row.
    QCOMPARE(request, expected);
}

void TestAmplitudeAnalytics::perEventProperties_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("value");
    QTest::addColumn<QVariantMap>("dimensions");
    QTest::addColumn<QJsonObject>("events");
    QTest::addColumn<QJsonObject>("users");
    using D = QuorvelDefinitions;

    // Types with properties of their own; those that read the run's facts have tests of their own
    // (firmware, software update, crash, start).
    const QSet<int> ownTests = {D::FIRMWARE_UPDATING, D::SOFTWARE_UPDATING, D::CRASH_DETECTED, D::APP_STARTED};
    // Keeps the table in plain literals; the texts become QString and QJsonObject values when the
    // rows are added below.
    struct Row
    {
        int type;
        const char* name;
        const char* action;
        const char* label;
        const char* screen;
        int value;
        const char* events;
        const char* users;
    };
    // The preset rows fix how the name is cut out of the path: the part after the last slash, up
    // to its first dot. "/Presets/MyKit.2.json" gives "MyKit", "dir/x.y.z" gives "x", and in
    // "a.b/c" the dot before the slash does not count, so the name is "c". The value argument 1
    // becomes "In New Tab": true and 0 becomes false. For hardware errors, an unknown or
    // non-numeric code leaves the description empty, but the event keeps both arguments.
    const Row rows[] = {
        {D::QUICK_START_PROFILE_LOADED, "preset path", "/Presets/MyKit.2.json", "Kit", "Photo", 1,
         R"({"Preset Path": "/Presets/MyKit.2.json", "Preset Name": "MyKit", "Preset Kit Type": "Kit",
             "Preset Profile Type": "Photo", "In New Tab": true})", "{}"},
        {D::QUICK_START_PROFILE_LOADED, "dots before the slash", "a.b/c", "", "", 0,
         R"({"Preset Path": "a.b/c", "Preset Name": "c", "Preset Kit Type": "", "Preset Profile Type": "",
             "In New Tab": false})", "{}"},
        {D::QUICK_START_PROFILE_LOADED, "several dots", "dir/x.y.z", "", "", 0,
         R"({"Preset Path": "dir/x.y.z", "Preset Name": "x", "Preset Kit Type": "", "Preset Profile Type": "",
             "In New Tab": false})", "{}"},
        {D::QUICK_START_PROFILE_LOADED, "empty action", "", "", "", 0,
         R"({"Preset Path": "", "Preset Name": "", "Preset Kit Type": "", "Preset Profile Type": "",
             "In New Tab": false})", "{}"},
        {D::CRASH_UPLOAD_FAILED, "upload failed", "Host not found", "x", "y", 4, R"({"Reason": "Host not found"})", "{}"},
        {D::HARDWARE_ERROR, "known code", "16", "3", "", 0,
         R"({"err_id": "16", "info": "3",
             "Description": "Screen module connection error or unexpected reset happened in screen"})", "{}"},
        {D::HARDWARE_ERROR, "unknown code", "99", "0", "", 0, R"({"err_id": "99", "info": "0", "Description": ""})", "{}"},
        {D::HARDWARE_ERROR, "code not a number", "x1", "", "", 0, R"({"err_id": "x1", "info": "", "Description": ""})", "{}"},
        {D::CORE_CONNECTED, "connected", "3", "", "", 0, R"({"Modules Connected": "3"})", "{}"},
        {D::CORE_DISCONNECTED, "disconnected", "2", "", "", 0, R"({"Modules Connected": "2"})", "{}"},
        {D::EXTENSION_DISCONNECTED_CLICKED, "extension clicked", "", "", "", 0, R"({"Profile Type": ""})", "{}"},
        {D::EXTENSION_INSTALLED, "extension installed", "Photoshop", "Success", "", 0,
         R"({"Adobe Application:": "Photoshop", "Result:": "Success"})", "{}"},
        {D::EXTENSION_INSTALL_FAILED, "extension failed", "com.adobe.photoshop", "Fail", "", 0,
         R"({"Adobe Application:": "com.adobe.photoshop", "Result:": "Fail"})", "{}"},
        {D::CORE_DETECTION_ERROR, "core detection", "a", "b", "c", 1, "{}", "{}"},
        {D::REMOTE_NOTIFICATION, "notice", "Clicked", "New", "https://vellacor.example/n", 42,
         R"({"Action": "Clicked", "Title": "New", "URL": "https://vellacor.example/n", "ID": 42})", "{}"},
    };
    QSet<int> covered;
    for (const Row& row : rows) {
        // Remembers the types that have a row of their own, so the loop below does not also expect
        // generic properties from them.
        covered.insert(row.type);
        // The type number is part of the row name, so a failure shows which type it concerns.
        QTest::addRow("%d %s", row.type, row.name)
            << row.type << row.action << row.label << row.screen << row.value << QVariantMap() << json(row.events)
            << json(row.users);
    }
    // Every other type, and one outside the table, has the generic properties.
    for (int type = 0; type <= 40; ++type) {
        // The loop covers types up to 37 and then 40, which stands for a number outside the table;
        // 38 and 39 are skipped. A new type with its own properties must get a row above or an
        // entry in `ownTests`, or it is expected to be generic here.
        if (covered.contains(type) || ownTests.contains(type) || (type > 37 && type != 40))
            continue;
        QTest::addRow("%d generic", type)
            << type << "act" << "lab" << "scr" << 5 << QVariantMap()
            << json(R"({"Event Action": "act", "Event Label": "lab", "Screen Name": "scr", "Event Value": 5})")
            << json("{}");
    }
    // Custom dimensions follow, in key order; one outside 1 to 6 gets the empty name.
    QTest::addRow("dimensions")
        << int(D::CORE_DETECTION_ERROR) << "" << "" << "" << 0
        << QVariantMap{{"1", "true"}, {"6", "Lightroom"}, {"9", "odd"}}
        << json(R"({"Launch At Startup": "true", "Linked App Name": "Lightroom", "": "odd"})") << json("{}");
}

void TestAmplitudeAnalytics::perEventProperties()
{
    QFETCH(int, type);
    QFETCH(QString, action);
    QFETCH(QString, label);
    QFETCH(QString, screen);
    QFETCH(int, value);
    QFETCH(QVariantMap, dimensions);
    QFETCH(QJsonObject, events);
    QFETCH(QJsonObject, users);

    // The dimensions are carried in the data row as a map with text keys and become enumeration
    // values here: "6" turns into dimension 6. The cast also lets through 9, which no dimension
    // uses, so the fallback for an unknown one can be reached. The row uses a type that has no
    // event properties, which leaves the dimensions alone in the expected object.
    QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> customDimensions;
    for (auto it = dimensions.cbegin(); it != dimensions.cend(); ++it)
        customDimensions.insert(static_cast<QuorvelDefinitions::AnalyticsDimensionType>(it.key().toInt()),
                                it.value().toString());
    const QJsonObject metric = oneMetric([&](AmplitudeAnalytics& a) {
        a.sendEvent(static_cast<QuorvelDefinitions::AnalyticsEventType>(type), action, label, screen, value,
                    customDimensions);
    });
    // The expected name comes from the same lookup the application offers, so this checks that the
    // right type was sent and not how the name is spelled.
    QCOMPARE(metric.value(QStringLiteral("event_type")).toString(),
             QuorvelDefinitions::getEventTypeName(static_cast<QuorvelDefinitions::AnalyticsEventType>(type)));
    QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(), events);
    // The screen size is known only at run time and so is added here instead of in the table rows.
    users.insert(QStringLiteral("screenResolution"), m_capture->analytics->screenResolution);
    QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(), users);
    // Each event leaves its two breadcrumbs.
    QCOMPARE(g_breadcrumbs, (QStringList{"Amplitude start sending", "Amplitude finish sending"}));
}

void TestAmplitudeAnalytics::firmwareEvent_data()
{
    // The comparison with "Success" ignores letter case but needs the whole word: "SUCCESS"
    // counts, "Successful" does not. User properties about the firmware are sent only for a
    // success.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("userProperties");
    QTest::newRow("Success") << QStringLiteral("Success") << true;
    QTest::newRow("any letter case") << QStringLiteral("SUCCESS") << true;
    QTest::newRow("longer word") << QStringLiteral("Successful") << false;
    QTest::newRow("failure") << QStringLiteral("Failed") << false;
}

void TestAmplitudeAnalytics::firmwareEvent()
{
    QFETCH(QString, action);
    QFETCH(bool, userProperties);
    // The version shipped with this build is read at run time, so the test does not have to change
    // with a new firmware.
    VersionUtility::VersionNumber shippedNumber;
    VersionUtility::getXmlFirmwareVersion(&shippedNumber);
    const QString shipped = VersionUtility::versionToString(shippedNumber);

    // Two versions are tried with each action: the shipped one and one that differs from it.
    for (const QString& version : {shipped, QStringLiteral("0.0.0")}) {
        const QJsonObject metric = oneMetric([&](AmplitudeAnalytics& a) {
            a.sendEvent(QuorvelDefinitions::FIRMWARE_UPDATING, action, version, QString(), 0, {});
        });
        QJsonObject events{{"Action", action}, {"Version", version}};
        // The member is present only for a version other than the shipped one; for the shipped
        // version it is left out and not sent as false.
        if (version != shipped)
            events.insert(QStringLiteral("Custom Firmware Installation"), true);
        QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(), events);
        QJsonObject users{{"screenResolution", m_capture->analytics->screenResolution}};
        if (userProperties) {
            users.insert(QStringLiteral("Firmware Version"), version);
            // This value is tied to "0.0.0" and not to the shipped version, so it does not follow
            // the event member above. A successful shipped version gives true here without the
            // event member, and "0.0.0" gives false here with the event member set.
            users.insert(QStringLiteral("Custom Firmware Installed"), version != QLatin1String("0.0.0"));
        }
        QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(), users);
    }
}

void TestAmplitudeAnalytics::crashEvent()
{
    // Stands in for what the window normally records about the previous run. These are static
    // members that init() does not assign, so the test sets the ones it reads.
    QuorvelWindow::lastState = QStringLiteral("closing open dialogs");
    // One millisecond short of two minutes. The report uses whole minutes, rounded down: 119999 /
    // 60000 gives 1.
    QuorvelWindow::m_lastSessionTIme = 119999;
    QuorvelWindow::appClosingStartedPrevSession = true;
    LogUtilities::setDiagFileExists(true);
    // Written to the settings, from which the event takes the lifetime crash count of 3 expected
    // below. init() has just cleared them, so no other test's count gets in.
    QSettings().setValue(QStringLiteral("crashCount"), 3);
    UserPreferences* preferences = QuorvelWindow::getUserPreferences();
    // The two preferences get opposite values so that swapped members in the event would be
    // noticed.
    preferences->setCloseToTray(true);
    preferences->setAnimations(false);

    // The consent view's cancel: no arguments.
    QJsonObject metric = oneMetric([](AmplitudeAnalytics& a) { a.sendEvent(QuorvelDefinitions::CRASH_DETECTED); });
    QCOMPARE(metric.value(QStringLiteral("event_type")).toString(), QStringLiteral("Crash Detected"));
    // Both texts from the user read "Did not enter" because no arguments were passed. Preferences
    // appear as the words "true" and "false", not as JSON booleans, whereas the diagnostic file
    // and closing members are real booleans.
    const QJsonObject expected = json(R"({"Last State": "closing open dialogs", "Logs Address": "",
        "Diagnostic File Present": true, "Reason From User": "Did not enter", "Description": "Did not enter",
        "App Closing Started": true, "Last Session Time": 1, "Launch At Startup": "false",
        "Close To Menu Bar": "true", "Show Module Animations": "false", "Auto Profile Switching": "%L",
        "Show Notifications": "%N"})");
    QJsonObject events = expected;
    // This preference and the next are not set by the test, so their current values are read and
    // put in place of "%L" and "%N".
    events.insert(QStringLiteral("Auto Profile Switching"), preferences->isAppListening() ? "true" : "false");
    events.insert(QStringLiteral("Show Notifications"), preferences->isShowNotifications() ? "true" : "false");
    QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(), events);
    QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(),
             (QJsonObject{{"screenResolution", m_capture->analytics->screenResolution},
                          {"Lifetime Crash Count", 3},
                          {"Crash Folders Directory", ""}}));

    // The start-up check's action, and a caller's dimension replaces the operation's own.
    metric = oneMetric([](AmplitudeAnalytics& a) {
        // The action takes the place of the default reason. The dimension uses the same name as
        // the "Close To Menu Bar" value taken from the preferences, so "mine" must replace the
        // "true" of the first event.
        a.sendEvent(QuorvelDefinitions::CRASH_DETECTED, QStringLiteral("Closing the app - detected on start"),
                    QString(), QString(), 0, {{QuorvelDefinitions::CLOSE_TO_MENU_BAR, QStringLiteral("mine")}});
    });
    events = metric.value(QStringLiteral("event_properties")).toObject();
    QCOMPARE(events.value(QStringLiteral("Reason From User")).toString(),
             QStringLiteral("Closing the app - detected on start"));
    QCOMPARE(events.value(QStringLiteral("Close To Menu Bar")).toString(), QStringLiteral("mine"));
    // The flag outlives this test, so it is set back for the ones that follow.
    LogUtilities::setDiagFileExists(false);
}

void TestAmplitudeAnalytics::softwareUpdateEvent()
{
    // The preferences object is shared with the crash test, which leaves the opposite values
    // behind, so both are set explicitly.
    UserPreferences* preferences = QuorvelWindow::getUserPreferences();
    preferences->setCloseToTray(false);
    preferences->setAnimations(true);
    const QJsonObject metric = oneMetric([](AmplitudeAnalytics& a) {
        a.sendEvent(QuorvelDefinitions::SOFTWARE_UPDATING, QStringLiteral("Updated"), QStringLiteral("all 1.0"),
                    QString(), 0, {});
    });
    // The event itself carries only action and version; the preferences and component versions
    // travel as user properties.
    QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(),
             json(R"({"Action": "Updated", "Version": "all 1.0"})"));
    // Preferences are reported as "On" and "Off" here, unlike in the crash event, which uses
    // "true" and "false". Those the test did not set are read from the preferences object to build
    // the expected text.
    QJsonObject expected{{"screenResolution", m_capture->analytics->screenResolution},
                         {"Launch at startup", preferences->isRunAtLoad() ? "On" : "Off"},
                         {"Close to menubar/systray", "Off"},
                         {"Show notifications", preferences->isShowNotifications() ? "On" : "Off"},
                         {"Show module animations", "On"},
                         {"App switcher", preferences->isAppListening() ? "On" : "Off"},
                         {"Skip profiles of other apps", "On"},
                         {"App Language", QuorvelTranslations::getInstance()->getCurrentLanguage()},
                         {"Release Branch", "release-fabrane-for-sierra-4.1.12"}};
    const QVariantMap versions = VersionUtility::getAllVersionsAsQMap();
    // One property per component package, named as in the user information event.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        expected.insert(it.key() + QStringLiteral(" Version"), it.value().toString());
    QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(), expected);
}

void TestAmplitudeAnalytics::appStartedCountsDisconnections()
{
    // One millisecond below a minute is reported as 0 minutes; 60000 further down is the first
    // value reported as 1.
    QuorvelWindow::m_lastSessionTIme = 59999;
    // Both maps are static and are emptied first, so the first event shows that no disconnect
    // member is sent when nothing was counted.
    QuorvelWindow::m_moduleDisconnectionDataLifetime = {};
    QuorvelWindow::m_moduleDisconnectionDataLastSession = {};
    QJsonObject metric = oneMetric([](AmplitudeAnalytics& a) {
        a.sendEvent(QuorvelDefinitions::APP_STARTED, QStringLiteral("-"), QString(), QString(), 0, {});
    });
    // The action "-" is passed on as the value of "Enabled Features", and no list of counts
    // appears in either object.
    QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(), json(R"({"Last Session Time": 0})"));
    QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(),
             (QJsonObject{{"screenResolution", m_capture->analytics->screenResolution}, {"Enabled Features", "-"}}));

    // Builds the value of one uuid's entry: a map from the module type to how often it was
    // disconnected.
    auto counted = [](const char* type, int count) { return QVariantMap{{QLatin1String(type), count}}; };
    QuorvelWindow::m_lastSessionTIme = 60000;
    // Lifetime: two cores (the uuid that sorts last wins), dials and a slider in uuid order, a
    // type that is not counted and an empty entry.
    QuorvelWindow::m_moduleDisconnectionDataLifetime = {
        {"b", counted("Core", 2)}, {"a", counted("Core", 7)}, {"d2", counted("Dial", 4)}, {"d1", counted("Dial", 1)},
        {"s", counted("Slider", 3)}, {"x", counted("Dial3x", 9)}, {"e", QVariantMap()}};
    // The previous run: only a type that is not counted.
    QuorvelWindow::m_moduleDisconnectionDataLastSession = {{"x", counted("Dial3x", 1)}, {"k", counted("Button", 5)}};
    metric = oneMetric([](AmplitudeAnalytics& a) {
        a.sendEvent(QuorvelDefinitions::APP_STARTED, QStringLiteral("SOFTWARE_UPDATE"), QString(), QString(), 0, {});
    });
    // Counts from the previous run go into the event properties and lifetime counts into the user
    // properties. "Dial3x" is not a counted type, so only the button's 5 appears here.
    QCOMPARE(metric.value(QStringLiteral("event_properties")).toObject(),
             json(R"({"Last Session Time": 1, "Button Disconnects": [5]})"));
    // Cores give a single number, the other types a list. Going through the uuids in order, core
    // "a" sets 7 and "b" then replaces it with 2, while the dials "d1" and "d2" are appended as 1
    // and 4.
    QCOMPARE(metric.value(QStringLiteral("user_properties")).toObject(),
             (QJsonObject{{"screenResolution", m_capture->analytics->screenResolution},
                          {"Enabled Features", "SOFTWARE_UPDATE"},
                          {"Core Disconnects", 2},
                          {"Dial Disconnects", QJsonArray{1, 4}},
                          {"Slider Disconnects", QJsonArray{3}}}));
    // Emptied again so that the counts do not reach a later start event in the same process.
    QuorvelWindow::m_moduleDisconnectionDataLifetime = {};
    QuorvelWindow::m_moduleDisconnectionDataLastSession = {};
}

void TestAmplitudeAnalytics::cleanUpStopsEventsButNotIdentification()
{
    AmplitudeAnalytics& analytics = *m_capture->analytics;
    // Admitted before the clean-up: still delivered.
    analytics.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {});
    analytics.cleanUp();
    // The first event was made before the clean-up, so any breadcrumbs it left are dropped; what
    // is in the list afterwards comes from the calls below.
    g_breadcrumbs.clear();

    // The three ways to send an event are tried in turn: with single texts, with one map and with
    // separate maps. All of them are dropped after cleanUp().
    analytics.sendEvent(QuorvelDefinitions::LOAD_PROFILE, QStringLiteral("a"), QString(), QString(), 0, {});
    analytics.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {{"x", 1}});
    analytics.sendEvent(QuorvelDefinitions::LAYOUT_UPDATED, QVariantMap{{"Layout", "{}"}}, QVariantMap());
    // No breadcrumb for an event that is never sent: it would name the wrong last step of the run.
    QCOMPARE(g_breadcrumbs, QStringList());

    // These calls describe the user and the modules and still go out after the clean-up, even
    // though two of them use the event form.
    analytics.sendModuleUuids({QStringLiteral("10")});
    analytics.sendUserProperties(QuorvelDefinitions::FIRMWARE_ANALYTICS_INFO, {{"firmware_user_property", "1"}});
    analytics.sendUserInfo("a", "b", "c", "d");
    QStringList types;
    for (const QJsonObject& request : m_capture->requests())
        types.append(request.value(QStringLiteral("jsonEvent")).toObject().value(QStringLiteral("event_type")).toString());
    // The first entry is the event admitted before the clean-up. The empty one is the user
    // property request, which has no event_type. The three refused events leave no trace, and the
    // order is that of the calls.
    QCOMPARE(types, (QStringList{"Profile Saved", "Module Added", "", "User Information"}));
}

void TestAmplitudeAnalytics::burstIsBounded()
{
    AmplitudeAnalytics& analytics = *m_capture->analytics;
    // Started before the burst, so that each refill that can have happened during the test falls
    // inside the measured time.
    QElapsedTimer elapsed;
    elapsed.start();
    // The loop never returns to the event loop, so nothing can be sent between the calls, and far
    // more is offered than the budget admits. The surplus is dropped and not queued, which keeps
    // the queue at BURST_LIMIT.
    for (int i = 0; i < 10000; ++i)
        analytics.sendDuplicateModuleUuids({QString::number(i)}, QString::number(i));
    // Nothing is handed over inside the caller's turn; what was admitted waits for the event loop.
    QCOMPARE(analytics.pendingRequests(), int(AmplitudeAnalytics::BURST_LIMIT));
    // One turn hands over at most its share.
    QCoreApplication::processEvents();
    // A lower bound only, because a turn may hand over fewer than SENDS_PER_TURN.
    QVERIFY(analytics.pendingRequests() >= AmplitudeAnalytics::BURST_LIMIT - AmplitudeAnalytics::SENDS_PER_TURN);

    const QList<QJsonObject> requests = m_capture->requests();
    // Read after the requests were collected, so the count of refills is not too low for what was
    // delivered. The division drops a started interval, and the bound below adds 1 for it: after
    // 2.5 intervals `refills` is 2 and up to BURST_LIMIT + 3 requests are accepted.
    const int refills = int(elapsed.elapsed() / AmplitudeAnalytics::REFILL_INTERVAL_MS);
    // The lower bound shows that what was admitted is also delivered; the upper one shows that the
    // surplus did not come through later. The message prints the actual number, which the bare
    // condition would not.
    QVERIFY2(requests.size() >= AmplitudeAnalytics::BURST_LIMIT
                 && requests.size() <= AmplitudeAnalytics::BURST_LIMIT + refills + 1,
             qPrintable(QString::number(requests.size())));

    // Then one request per refill interval.
    analytics.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {});
    // The condition is evaluated again at each poll, and the comma operator makes each evaluation
    // first offer another event and then look at the queue. While the budget is used up the offer
    // is refused and nothing is pending; once an interval has passed one is admitted and the wait
    // ends. Three intervals leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT((analytics.sendEventObject(QuorvelDefinitions::SAVE_PROFILE, {}),
                              analytics.pendingRequests() > 0),
                             3 * AmplitudeAnalytics::REFILL_INTERVAL_MS);
}

// Written out instead of using a test macro because the environment must be prepared before
// QApplication exists: Qt reads the locale from these variables, and setting them later could
// leave the earlier language in place.
int main(int argc, char** argv)
{
    TestEnvironment::prepare("TestAmplitudeAnalytics");
    // The system locale that the "language" member reports.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // Set to the same locale as LC_ALL, so that code which looks at LANG alone also finds German.
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestEnvironment::setApplicationIdentity();
    // Created after the application object and so destroyed before it, together with the capture
    // it owns.
    TestAmplitudeAnalytics tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_amplitudeanalytics.moc"
