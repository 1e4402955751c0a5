
#include "AssignmentRecords.h"
#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/PreparedUpdate.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/ServiceUpdateMessage.h"
#include "servicelink/ServiceUpdateQueue.h"
#include "servicelink/ServiceUpdateRouter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>


namespace {

constexpr int kWaitMs = 8000;
// A burst as the service can send it: far more than one turn of the event loop can handle.
constexpr int kBurst = 3000;

// "key=value" for each update as it leaves the queue, dropped ones left out.
QStringList drain(ServiceUpdateQueue& queue)
{
    QStringList taken;
    while (!queue.isEmpty()) {
        const ServiceUpdateQueue::Entry entry = queue.takeFirst();
        if (entry.dropped)
            continue;
        const QString key = Brenix::UPDATE_KEY.key(entry.kind);
        const QJsonValue value = entry.value;
        const QString text = value.isObject()  ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                             : value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                                               : value.toVariant().toString();
        taken << key + QLatin1Char('=') + text;
    }
    return taken;
}

// Starts the application's service client with the stand-in service running `script`; returns the
// stand-in's report file.
QString startClientWithScript(const QTemporaryDir& folder, const QByteArray& script)
{
    QFile file(folder.filePath(QStringLiteral("burst.jsonl")));
    file.open(QIODevice::WriteOnly);
    file.write(script);
    file.close();
    const QString report = folder.filePath(QStringLiteral("report"));
    qputenv("FABRANE_SERVICE_SIM_SCRIPT", QFile::encodeName(file.fileName()));
    qputenv("FABRANE_SERVICE_SIM_REPORT", QFile::encodeName(report));
    Brenix::getInstance()->start();
    qunsetenv("FABRANE_SERVICE_SIM_SCRIPT");
    qunsetenv("FABRANE_SERVICE_SIM_REPORT");
    return report;
}

// How many bursts the stand-in service has sent to their end.
int burstsSent(const QString& report)
{
    QFile file(report);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count("burst-sent") : 0;
}

} // namespace

class TestServiceUpdateQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newestSnapshotWins_data();
    void newestSnapshotWins();
    void droppedReportsAreNeverApplied();
    void preparedFormFollowsTheValue();
    void replacementsParsedOnlyWhenTaken_data();
    void replacementsParsedOnlyWhenTaken();
    void newestParsableReplacementApplied_data();
    void newestParsableReplacementApplied();
    void realSnapshotsTakenWhole_data();
    void realSnapshotsTakenWhole();
    void messagesOverTheParseBudgetRefused_data();
    void messagesOverTheParseBudgetRefused();
    void everyRefusalLoggedWithItsKind();
    void burstEndsWithTheNewestAndAPromptQuit();
    void trickledBurstEndsWithTheNewest();
    void realProfileListTakenOverTheServiceLink();
};

void TestServiceUpdateQueue::initTestCase()
{
    TestEnvironment::clearSettings();
}

void TestServiceUpdateQueue::newestSnapshotWins_data()
{
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<QStringList>("applied");

    // Each update as "key=JSON value", in the order the service sent them.
    QTest::newRow("snapshots of one kind: the newest, in the first one's place")
        << QStringList{"apps={\"n\":1}", "notification={\"n\":2}", "apps={\"n\":3}", "apps={\"n\":4}"}
        << QStringList{"apps={\"n\":4}", "notification={\"n\":2}"};
    QTest::newRow("every snapshot kind keeps its own place")
        << QStringList{"profiles=[1]", "preferences={\"screenRotation\":90}", "availableAppsUpdate=[1]",
                       "profiles=[2]", "availableAppsUpdate=[2]", "preferences={\"screenRotation\":180}"}
        << QStringList{"profiles=[2]", "preferences={\"screenRotation\":180}", "availableAppsUpdate=[2]"};
    QTest::newRow("per-message updates all stay, in order")
        << QStringList{"animationUpdate={\"n\":1}", "app={\"n\":2}", "animationUpdate={\"n\":3}",
                       "firmwareUpdate={\"n\":4}", "firmwareUpdate={\"n\":5}"}
        << QStringList{"animationUpdate={\"n\":1}", "app={\"n\":2}", "animationUpdate={\"n\":3}",
                       "firmwareUpdate={\"n\":4}", "firmwareUpdate={\"n\":5}"};
    QTest::newRow("layouts replace a waiting layout")
        << QStringList{"core={\"l\":{\"u\":\"A\"}}", "core={\"l\":{\"u\":\"B\"}}", "core={\"l\":{\"u\":\"C\"}}"}
        << QStringList{"core={\"l\":{\"u\":\"C\"}}"};
    // A layout after an unplug must be built after it, or the unplug would clear it.
    QTest::newRow("a link state ends a waiting layout's chance")
        << QStringList{"core={\"l\":{\"u\":\"A\"}}", "core={\"state\":\"closed\"}", "core={\"l\":{\"u\":\"B\"}}",
                       "core={\"l\":{\"u\":\"C\"}}"}
        << QStringList{"core={\"l\":{\"u\":\"A\"}}", "core={\"state\":\"closed\"}", "core={\"l\":{\"u\":\"C\"}}"};
    QTest::newRow("a hardware error too")
        << QStringList{"core={\"l\":{\"u\":\"A\"}}", "core={\"error\":{}}", "core={\"l\":{\"u\":\"B\"}}"}
        << QStringList{"core={\"l\":{\"u\":\"A\"}}", "core={\"error\":{}}", "core={\"l\":{\"u\":\"B\"}}"};
    // The link state decides what the message is, so this is no layout to be replaced.
    QTest::newRow("state and layout in one message")
        << QStringList{"core={\"l\":{\"u\":\"A\"},\"state\":\"open\"}", "core={\"l\":{\"u\":\"B\"}}"}
        << QStringList{"core={\"l\":{\"u\":\"A\"},\"state\":\"open\"}", "core={\"l\":{\"u\":\"B\"}}"};
    // Ignored when applied, so they must not take the place of a real list.
    QTest::newRow("lists that are not lists replace nothing")
        << QStringList{"profiles=[1]", "profiles={}", "availableAppsUpdate=[1]", "availableAppsUpdate=7"}
        << QStringList{"profiles=[1]", "profiles={}", "availableAppsUpdate=[1]", "availableAppsUpdate=7"};
}

void TestServiceUpdateQueue::newestSnapshotWins()
{
    QFETCH(QStringList, updates);
    QFETCH(QStringList, applied);

    ServiceUpdateQueue queue;
    for (const QString& update : updates) {
        const int at = update.indexOf(QLatin1Char('='));
        const QJsonDocument value = QJsonDocument::fromJson("{\"v\":" + update.mid(at + 1).toUtf8() + "}");
        QVERIFY2(value.isObject(), qPrintable(update));
        queue.add(Brenix::UPDATE_KEY.value(update.left(at)), value.object().value(QStringLiteral("v")),
                  QDateTime::currentDateTime());
    }
    QCOMPARE(drain(queue), applied);

    // Emptied, it starts afresh: nothing waits to be replaced.
    queue.add(Brenix::APPS, QJsonObject{{"n", 5}}, QDateTime());
    queue.add(Brenix::NOTIFICATION, QJsonObject{}, QDateTime());
    queue.add(Brenix::APPS, QJsonObject{{"n", 6}}, QDateTime());
    QCOMPARE(drain(queue), (QStringList{"apps={\"n\":6}", "notification={}"}));
}

void TestServiceUpdateQueue::droppedReportsAreNeverApplied()
{
    ServiceUpdateQueue queue;
    queue.add(Brenix::FIRMWARE_UPDATE_STATUS, QJsonObject{{"status", "flash"}}, QDateTime());
    queue.add(Brenix::APPS, QJsonObject{}, QDateTime());
    queue.add(Brenix::FIRMWARE_UPDATE_STATUS, QJsonObject{{"status", "flash"}}, QDateTime());
    queue.drop(Brenix::FIRMWARE_UPDATE_STATUS);
    QCOMPARE(drain(queue), QStringList{"apps={}"});
}

void TestServiceUpdateQueue::preparedFormFollowsTheValue()
{
    // A prepared list handed on with another list's value would show records that are gone.
    const auto prepared = [](int n) {
        return std::make_shared<const PreparedUpdate>(PreparedUpdate::prepare(Brenix::PROFILES, QJsonArray{QJsonObject{{"id", n}}}));
    };
    const auto firstId = [](const ServiceUpdateQueue::Entry& entry) {
        return entry.prepared ? entry.prepared->records.first().toMap().value("id").toInt() : 0;
    };
    const QDateTime receivedAt = QDateTime::currentDateTime();

    ServiceUpdateQueue queue;
    queue.add(Brenix::PROFILES, QJsonArray{QJsonObject{{"id", 1}}}, QDateTime(), prepared(1));
    queue.add(Brenix::PROFILES, QJsonArray{QJsonObject{{"id", 2}}}, QDateTime(), prepared(2));
    QCOMPARE(firstId(ServiceUpdateQueue(queue).takeFirst()), 2);
    // Replaced by a value prepared when applied, or by a message parsed when taken: nothing prepared.
    queue.add(Brenix::PROFILES, QJsonArray{QJsonObject{{"id", 3}}}, QDateTime());
    QCOMPARE(firstId(ServiceUpdateQueue(queue).takeFirst()), 0);
    queue.add(Brenix::PROFILES, QJsonArray{QJsonObject{{"id", 4}}}, QDateTime(), prepared(4));
    QVERIFY(queue.replaceUnparsed(R"({"profiles": [{"id": 5}]})", receivedAt));
    const ServiceUpdateQueue::Entry entry = queue.takeFirst();
    QCOMPARE(entry.value.toArray().first().toObject().value("id").toInt(), 5);
    QCOMPARE(firstId(entry), 0);
}

void TestServiceUpdateQueue::replacementsParsedOnlyWhenTaken_data()
{
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("time");

    // A list of applications waits, {"n":1} without a time, or a layout; a notification behind it.
    const QString apps = QStringLiteral("apps={\"n\":1}");
    QTest::newRow("one snapshot of the waiting kind, with its time")
        << apps << QByteArray(R"( {"timestamp": "2026-01-02T03:04:05.006", "apps": {"n": 2, "s": "a \"}, {"}} )")
        << true << QStringLiteral("apps={\"n\":2,\"s\":\"a \\\"}, {\"}") << QStringLiteral("2026-01-02T03:04:05.006");
    QTest::newRow("taken, but it does not parse: the waiting one is applied")
        << apps << QByteArray(R"({"apps": {"n": [2,]}})") << true << apps << QString();
    QTest::newRow("two updates in one message are parsed as they come")
        << apps << QByteArray(R"({"apps": {"n": 2}, "preferences": {}})") << false << apps << QString();
    QTest::newRow("a kind that does not wait") << apps << QByteArray(R"({"preferences": {}})") << false << apps << QString();
    QTest::newRow("a list that is not a list") << apps << QByteArray(R"({"profiles": {}})") << false << apps << QString();
    QTest::newRow("a layout replaces no list") << apps << QByteArray(R"({"core": {"l": {}}})") << false << apps << QString();
    QTest::newRow("an escape in a name") << apps << QByteArray(R"({"app\u0073": {"n": 2}})") << false << apps << QString();
    QTest::newRow("no object") << apps << QByteArray(R"(["apps"])") << false << apps << QString();
    QTest::newRow("something after the object")
        << apps << QByteArray(R"({"apps": {"n": 2}} x)") << false << apps << QString();

    // A layout is told from a link state by the names inside the device-state message, as the
    // parsed message tells it: a link state, at any place, makes it no layout.
    const QString layout = QStringLiteral("core={\"l\":{\"u\":\"A\"}}");
    QTest::newRow("a layout, with its time")
        << layout << QByteArray(R"({"core": {"l": {"u": "B", "c": [{"state": 1}]}}, "timestamp": "2026-01-02T03:04:05.006"})")
        << true << QStringLiteral("core={\"l\":{\"c\":[{\"state\":1}],\"u\":\"B\"}}")
        << QStringLiteral("2026-01-02T03:04:05.006");
    QTest::newRow("a layout with a hardware error")
        << layout << QByteArray(R"({"timestamp": "2026-01-02T03:04:05.007", "core": {"error": {"err_id": 1}, "l": {"u": "B"}}})")
        << true << QStringLiteral("core={\"error\":{\"err_id\":1},\"l\":{\"u\":\"B\"}}")
        << QStringLiteral("2026-01-02T03:04:05.007");
    QTest::newRow("a link state before the layout")
        << layout << QByteArray(R"({"core": {"state": "open", "l": {"u": "B"}}})") << false << layout << QString();
    QTest::newRow("a link state after the layout")
        << layout << QByteArray(R"({"core": {"l": {"u": "B"}, "state": "open"}})") << false << layout << QString();
    QTest::newRow("a link state alone") << layout << QByteArray(R"({"core": {"state": "closed"}})") << false << layout
                                        << QString();
    QTest::newRow("a hardware error alone") << layout << QByteArray(R"({"core": {"error": {}}})") << false << layout
                                            << QString();
    QTest::newRow("an escape in an inner name")
        << layout << QByteArray(R"({"core": {"st\u0061te": "open", "l": {"u": "B"}}})") << false << layout << QString();
    QTest::newRow("device state that is no object") << layout << QByteArray(R"({"core": ["l"]})") << false << layout
                                                    << QString();
    QTest::newRow("taken, but the device state does not parse")
        << layout << QByteArray(R"({"core": {"l": {"u": "B",}}})") << true << layout << QString();
}

void TestServiceUpdateQueue::replacementsParsedOnlyWhenTaken()
{
    QFETCH(QString, waiting);
    QFETCH(QByteArray, message);
    QFETCH(bool, taken);
    QFETCH(QString, applied);
    QFETCH(QString, time);

    ServiceUpdateQueue queue;
    const QDateTime receivedAt = QDateTime::currentDateTime();
    // Nothing waits: nothing to replace.
    QVERIFY(!queue.replaceUnparsed(message, receivedAt));
    const int at = waiting.indexOf(QLatin1Char('='));
    queue.add(Brenix::UPDATE_KEY.value(waiting.left(at)),
              QJsonDocument::fromJson("{\"v\":" + waiting.mid(at + 1).toUtf8() + "}").object().value("v"), QDateTime());
    queue.add(Brenix::NOTIFICATION, QJsonObject{}, QDateTime());
    QCOMPARE(queue.replaceUnparsed(message, receivedAt), taken);

    const ServiceUpdateQueue::Entry entry = ServiceUpdateQueue(queue).takeFirst();
    QCOMPARE(entry.timestamp, time.isEmpty() ? QDateTime() : QDateTime::fromString(time, Qt::ISODateWithMs));
    QCOMPARE(drain(queue), (QStringList{applied, "notification={}"}));
}

void TestServiceUpdateQueue::newestParsableReplacementApplied_data()
{
    QTest::addColumn<int>("replacements");
    QTest::addColumn<QList<int>>("broken");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("applied");

    // A list of applications {"n": 0} waits; replacements {"n": 1}, {"n": 2}, ... follow, unparsed.
    // A broken one is balanced, so it is taken, but does not parse.
    QTest::newRow("the last of 2000 is broken") << 2000 << QList<int>{2000} << 0 << 1999;
    QTest::newRow("the last two are broken") << 2000 << QList<int>{1999, 2000} << 0 << 1998;
    QTest::newRow("one in the middle is broken") << 5 << QList<int>{3} << 0 << 5;
    QTest::newRow("all are broken: the parsed one") << 3 << QList<int>{1, 2, 3} << 0 << 0;
    // Big ones are settled as they come; what is applied is the same.
    QTest::newRow("big ones, the last broken") << 4 << QList<int>{4} << 7 * 1024 * 1024 << 3;
    QTest::newRow("big ones, the third broken") << 4 << QList<int>{3, 4} << 7 * 1024 * 1024 << 2;
}

void TestServiceUpdateQueue::newestParsableReplacementApplied()
{
    QFETCH(int, replacements);
    QFETCH(QList<int>, broken);
    QFETCH(int, padding);
    QFETCH(int, applied);

    ServiceUpdateQueue queue;
    queue.add(Brenix::APPS, QJsonObject{{"n", 0}}, QDateTime());
    const QByteArray pad = R"(, "pad": ")" + QByteArray(padding, 'x') + '"';
    for (int n = 1; n <= replacements; ++n) {
        const QByteArray value = broken.contains(n) ? "[" + QByteArray::number(n) + ",]" : QByteArray::number(n);
        QVERIFY(queue.replaceUnparsed(R"({"apps": {"n": )" + value + (padding ? pad : QByteArray()) + "}}",
                                      QDateTime::currentDateTime()));
    }
    const ServiceUpdateQueue::Entry entry = queue.takeFirst();
    QCOMPARE(entry.value.toObject().value("n").toInt(-1), applied);
    QVERIFY(entry.unparsed.empty());
}

void TestServiceUpdateQueue::realSnapshotsTakenWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("spaced");

    // A thousand profiles (the most the list takes) of sixteen modules, each module holding the
    // record; compact, each costs up to ten times its size parsed (thirteen for the macros of
    // application actions).
    for (const auto& entry : AssignmentRecords::everyKind(QString()))
        QTest::newRow(qPrintable(entry.first + QStringLiteral(", compact"))) << entry.first << 1000 << 16 << false;
    // Spaced, the same lists cost less than three times their size; as many profiles as fit the
    // size limit.
    QTest::newRow("keystroke, spaced") << "keystroke" << 700 << 16 << true;
    QTest::newRow("MIDI control change, spaced") << "MIDI control change" << 1000 << 16 << true;
    QTest::newRow("written macro example, spaced") << "written macro example" << 500 << 16 << true;
    QTest::newRow("eight-note run, spaced") << "eight-note run" << 200 << 16 << true;
    // Real records filling the size limit.
    QTest::newRow("eight-note runs up to the size limit") << "eight-note run" << 1000 << 22 << false;
    QTest::newRow("application macros up to the size limit") << "macro of application actions" << 1000 << 38 << false;
}

void TestServiceUpdateQueue::realSnapshotsTakenWhole()
{
    QFETCH(QString, kind);
    QFETCH(int, profiles);
    QFETCH(int, modules);
    QFETCH(bool, spaced);
    const QString appId = QStringLiteral("com.vellacor.demo.soundmix");
    QByteArray message =
        AssignmentRecords::profileList(profiles, modules, AssignmentRecords::everyKindRecord(kind, appId), appId,
                                       spaced ? QJsonDocument::Indented : QJsonDocument::Compact);
    QVERIFY(message.size() <= Brenix::MAX_INCOMING_MESSAGE_SIZE);
    const ServiceUpdateMessage update(message);
    message.clear();
    QVERIFY(!update.refused());
    const QJsonArray list = update.members().value("profiles").toArray();
    QCOMPARE(list.size(), profiles);
    QCOMPARE(list.last().toObject().value("assignments").toObject().size(), modules);
}

void TestServiceUpdateQueue::messagesOverTheParseBudgetRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("refusedUpdates");

    // Whatever the size: what counts is what the values would take once parsed.
    const int size = 4 * 1024 * 1024;
    const int limit = int(Brenix::MAX_INCOMING_MESSAGE_SIZE) - 64;
    QByteArray zeros = R"({"apps": [)";
    zeros.reserve(size + 64);
    while (zeros.size() < size)
        zeros += "0,";
    zeros += "0]}";
    QTest::newRow("an array of zeros") << zeros << QStringList();
    // The same commas inside a text are no values.
    QTest::newRow("commas in a text") << QByteArray(R"({"apps": ")" + QByteArray(size, ',') + R"("})") << QStringList();
    // An escaped quote does not end the text.
    QTest::newRow("escaped quote") << QByteArray(R"({"apps": "\")" + QByteArray(size, ',') + R"("})") << QStringList();
    // A layout record of a thousand modules, with their empty ports: within the budget (the layout
    // refuses it for its count of modules).
    QByteArray layout = R"({"core": {"l": {"u": "C", "t": 25, "i": 0, "c": [)";
    for (int port = 0; port < 1000; ++port)
        layout += R"({"u": "B)" + QByteArray::number(port) + R"(", "t": 1, "i": 1, "c": [null, null, null]},)";
    layout += "null]}}}";
    QTest::newRow("a large layout") << layout << QStringList();
    // Empty objects and lists are kept inline.
    QByteArray emptyRecords = R"({"profiles": [)";
    emptyRecords.reserve(size + 64);
    while (emptyRecords.size() < size)
        emptyRecords += R"({"first member": [], "second member": { }},)";
    emptyRecords += "{}]}";
    QTest::newRow("objects of empty members") << emptyRecords << QStringList();
    QTest::newRow("small messages always") << QByteArray("[" + QByteArray(16000, ',') + "]") << QStringList();

    // Each object or list costs its own blocks once parsed, many times the bytes of one short member
    // or one number: the size limit filled with them costs twenty and more times its size.
    // Reserved at once: appending a built piece grows the array only to the size it needs, so each
    // append would copy the whole message again.
    QByteArray tinyRecords = R"({"timestamp": "2026-01-01T00:00:00.000Z", "apps": {"list": [)";
    tinyRecords.reserve(limit + 64);
    while (tinyRecords.size() < limit - 16)
        tinyRecords += R"({"a": 1},)";
    tinyRecords += "{}]}}";
    QTest::newRow("objects of one short member") << tinyRecords << QStringList{"apps"};
    QByteArray numberLists = R"({"profiles": [)";
    numberLists.reserve(limit + 64);
    while (numberLists.size() < limit - 16)
        numberLists += "[1],";
    numberLists += R"([]], "notification": {}})";
    QTest::newRow("lists of one number") << numberLists << QStringList{"profiles", "notification"};
}

void TestServiceUpdateQueue::messagesOverTheParseBudgetRefused()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, refusedUpdates);
    const ServiceUpdateMessage update(message);
    QCOMPARE(update.refused(), !refusedUpdates.isEmpty());
    QCOMPARE(update.refusedUpdates(), refusedUpdates);
    if (update.refused())
        QVERIFY(update.members().isEmpty());
}

void TestServiceUpdateQueue::everyRefusalLoggedWithItsKind()
{
    // A refused snapshot is told each time, with what it held: the first of a run is no more telling
    // than the next, which may be of another kind. A flood is cut to ten lines a second.
    QByteArray tinyRecords;
    tinyRecords.reserve(int(Brenix::MAX_INCOMING_MESSAGE_SIZE));
    while (tinyRecords.size() < int(Brenix::MAX_INCOMING_MESSAGE_SIZE) - 64)
        tinyRecords += R"({"a": 1},)";
    tinyRecords += "{}";
    int applied = 0;
    ServiceUpdateRouter router(
        [&applied](ServiceWire::Update, const QJsonValue&, const QDateTime&, const PreparedUpdate*) { ++applied; });
    LogTail log;
    router.handleMessageNow(R"({"profiles": [)" + tinyRecords + "]}");
    router.handleMessageNow(R"({"apps": {"list": [)" + tinyRecords + "]}}");
    router.handleMessageNow(R"({"profiles": [)" + tinyRecords + "]}");
    const QStringList refusals = log.lines().filter(QStringLiteral("Warning: Brenix: refused a message of "));
    QCOMPARE(refusals.size(), 3);
    QVERIFY2(refusals.at(0).contains(QStringLiteral(" holding profiles: ")), qPrintable(refusals.at(0)));
    QVERIFY2(refusals.at(1).contains(QStringLiteral(" holding apps: ")), qPrintable(refusals.at(1)));
    QVERIFY2(refusals.at(2).contains(QStringLiteral(" holding profiles: ")), qPrintable(refusals.at(2)));
    QCOMPARE(applied, 0);
}

void TestServiceUpdateQueue::burstEndsWithTheNewestAndAPromptQuit()
{
    // The stand-in service, a process of its own as the real one is, sends the bursts: each message
    // holds every snapshot kind, each one new.
    QTemporaryDir folder;
    const QString message = QStringLiteral(
        R"({"core": {"l": {"u": "Core%n", "t": 25, "i": 0, "c": [null, null, null, null, null, null, null]}},)"
        R"("apps": {"list": [{"path": "%1", "id": "com.example.burst", "builtIn": true, "name": "Burst %n"}], "bundleErrors": {}},)"
        R"("profiles": [{"id": "burst-profile", "app": "com.example.burst", "title": "Profile %n", "lastActivated": "%N", "assignments": {}}],)"
        R"("availableAppsUpdate": [{"path": "/usr/bin/burst", "title": "Running %n", "icon": ""}],)"
        R"("preferences": {"screenRotation": "%N"}})")
                                .arg(folder.path());
    auto* client = Brenix::getInstance();
    QSignalSpy updates(client, &Brenix::update);
    QSignalSpy rotations(client, &Brenix::screenRotationChanged);
    const QString report = startClientWithScript(
        folder,
        QStringLiteral(R"({"delay": 500, "burst": {"count": %1, "update": %2}})"
                       "\n"
                       R"({"delay": 3000, "burst": {"count": %1, "update": {"preferences": {"screenRotation": 1}, "animationUpdate": {"uuid": "x"}}}})"
                       "\n")
            .arg(kBurst)
            .arg(message)
            .toUtf8());
    auto reported = [&report]() { return burstsSent(report); };
    QTRY_COMPARE_WITH_TIMEOUT(reported(), 1, kWaitMs);

    const QString newest = QString::number(kBurst);
    QTRY_VERIFY_WITH_TIMEOUT(!rotations.isEmpty() && rotations.last().at(0).toInt() == kBurst, 60000);
    // Every kind of the last message of the burst is shown in the end (the kinds of one message may be
    // applied over a few turns of the event loop), and nothing older after it.
    auto layoutShown = []() {
        const auto modules = QuorvelLayout::getInstance()->getModules();
        return modules.size() == 1 ? modules.first()->uuid : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(layoutShown(), "Core" + newest, kWaitMs);
    auto appShown = []() {
        const QSharedPointer<App> app = AppModel::getInstance()->getById(QStringLiteral("com.example.burst"));
        return app ? app->name() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(appShown(), "Burst " + newest, kWaitMs);
    auto profilesShown = []() {
        QStringList titles;
        for (const auto& profile : ProfileModel::getInstance()->profiles())
            titles << profile->title();
        return titles;
    };
    QTRY_COMPARE_WITH_TIMEOUT(profilesShown(), QStringList{"Profile " + newest}, kWaitMs);
    auto runningShown = []() {
        QStringList names;
        for (const QSharedPointer<App>& each : AppModel::getInstance()->all()) {
            if (each->isSecondary())
                names << each->name();
        }
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(runningShown(), QStringList{"Running " + newest}, kWaitMs);
    QCOMPARE(layoutShown(), "Core" + newest);
    QCOMPARE(appShown(), "Burst " + newest);
    // Snapshots that waited were replaced, not applied one after the other.
    QVERIFY2(updates.count() < 5 * kBurst / 2, qPrintable(QString::number(updates.count())));

    // Another burst, and the client is shut down while it still comes in.
    QTRY_COMPARE_WITH_TIMEOUT(reported(), 2, kWaitMs);
    QElapsedTimer quitTimer;
    quitTimer.start();
    Brenix::stop();
    // The shut-down's own bounds are half a second for the close and three for the service; a
    // client that worked through the burst first would take far longer.
    QVERIFY2(quitTimer.elapsed() < 15000, qPrintable(QString::number(quitTimer.elapsed())));
}

void TestServiceUpdateQueue::trickledBurstEndsWithTheNewest()
{
    // The copies come one by one, each in a turn of the event loop of its own, not back to back; the
    // list keeps its one integration, renamed by every copy.
    constexpr int kTrickle = 400;
    QTemporaryDir folder;
    const QString message =
        QStringLiteral(
            R"({"apps": {"list": [{"path": "%1", "id": "com.example.trickle", "builtIn": true, "name": "Trickle %n"}], "bundleErrors": {}},)"
            R"("preferences": {"screenRotation": "%N"}})")
            .arg(folder.path());
    auto* client = Brenix::getInstance();
    QSignalSpy updates(client, &Brenix::update);
    QSignalSpy rotations(client, &Brenix::screenRotationChanged);
    AppModel* apps = AppModel::getInstance();
    QSignalSpy rowsInserted(apps, &AppModel::rowsInserted);
    QSignalSpy resets(apps, &AppModel::modelReset);
    const QString report = startClientWithScript(
        folder, QStringLiteral(R"({"delay": 500, "burst": {"count": %1, "update": %2, "interval": 2}})"
                               "\n"
                               R"({"delay": 500, "burst": {"count": %1, "update": %2, "interval": 2}})"
                               "\n")
                    .arg(kTrickle)
                    .arg(message)
                    .toUtf8());

    // A timer of the event loop keeps its pace while the copies come in.
    int ticksDuringBurst = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&]() {
        if (!updates.isEmpty() && burstsSent(report) == 0)
            ++ticksDuringBurst;
    });
    ticker.start(10);

    QTRY_VERIFY_WITH_TIMEOUT(!rotations.isEmpty() && rotations.last().at(0).toInt() == kTrickle, 60000);
    QCOMPARE(burstsSent(report), 1);
    QVERIFY(ticksDuringBurst > 0);
    // Each kind keeps its own pace: the newest list may still wait out its interval when the newest
    // preferences are in.
    const auto trickleName = [apps]() {
        const QSharedPointer<App> app = apps->getById(QStringLiteral("com.example.trickle"));
        return app ? app->name() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(trickleName(), QStringLiteral("Trickle %1").arg(kTrickle), 5000);
    const QSharedPointer<App> app = apps->getById(QStringLiteral("com.example.trickle"));
    // Copies that came while an earlier one of their kind had just been applied waited, and the newer
    // ones took their place.
    int listsApplied = 0;
    for (const QList<QVariant>& update : qAsConst(updates))
        listsApplied += update.at(0).value<Brenix::Update>() == Brenix::APPS ? 1 : 0;
    QVERIFY2(listsApplied < kTrickle / 2, qPrintable(QString::number(listsApplied)));
    // The one integration got one row and one object, renamed in place by every list after the first.
    const int rowsBefore = rowsInserted.count() + resets.count();
    QVERIFY(rowsBefore > 0);

    // The second trickle, and the client is shut down while it still comes in.
    QTRY_VERIFY_WITH_TIMEOUT(rotations.last().at(0).toInt() < kTrickle, 60000);
    QCOMPARE(apps->getById(QStringLiteral("com.example.trickle")), app);
    QCOMPARE(rowsInserted.count() + resets.count(), rowsBefore);
    QElapsedTimer quitTimer;
    quitTimer.start();
    Brenix::stop();
    QVERIFY2(quitTimer.elapsed() < 15000, qPrintable(QString::number(quitTimer.elapsed())));
}

void TestServiceUpdateQueue::realProfileListTakenOverTheServiceLink()
{
    // The stand-in service sends, once the application has its first profiles, a thousand profiles
    // of eight modules, each holding the service's own MIDI record of its kit's triple dial: the
    // compact list is taken whole, over the socket and the parse on a thread of its own.
    QTemporaryDir folder;
    const QString appId = QStringLiteral("com.vellacor.demo.soundmix");
    const QByteArray profiles = AssignmentRecords::profileList(
        1000, 8, AssignmentRecords::everyKindRecord(QStringLiteral("MIDI control change"), appId), appId,
        QJsonDocument::Compact);
    QVERIFY(profiles.size() > ServiceUpdateRouter::BACKGROUND_PARSE_SIZE);
    startClientWithScript(folder, R"({"await": "profiles"})"
                                  "\n"
                                  R"({"update": )"
                                      + profiles + "}\n");
    ProfileModel* model = ProfileModel::getInstance();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1000, 30000);
    QCOMPARE(model->profiles().last()->title(), QStringLiteral("Profile 999"));
    Brenix::stop();
}

FABRANE_TEST_MAIN(TestServiceUpdateQueue)
#include "tst_serviceupdatequeue.moc"
