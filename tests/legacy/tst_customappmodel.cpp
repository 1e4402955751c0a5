/*
 * Tests CustomAppModel against an in-process AppModel and the settings store. Before each test,
 * and before each row of a data-driven one, the settings are emptied and one known application
 * with English translations is listed; afterwards the registered models and then the AppModel are
 * deleted. Presets go in as JSON, come out as function records that describe() flattens to text,
 * and are also written to the settings, from which a newly made model rebuilds the same records.
 * Models come from the registry through getInstanceFor() or straight from the constructor, which
 * allows a second model for the same id when reloading is tested.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "legacy/CustomAppModel.h"
#include "profiles/AppModel.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>

using AppFunction = AppSocketModel::AppFunction;

namespace {

// init() lists only kAppId; kOtherId stays unknown until a test lists it, so it stands for an
// unknown application.
const QString kAppId = QStringLiteral("com.example.custom");
const QString kOtherId = QStringLiteral("com.example.other");

// Malformed JSON, or JSON whose top level is not an object, gives an empty object, so a typing
// mistake in a test literal behaves like "{}" instead of failing at once.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Integrations as the service lists them; the custom one carries English translations.
void listApplications(const QString& customName = QStringLiteral("My Tool"))
{
    // Dotted keys are covered in both forms: "help.undo" is one flat key, while "menu.open" is
    // reached through the nested map. "folder" ends in a slash and "same" translates to itself, as
    // edge cases for translateLabel().
    const QVariantMap translations{{"undo", "Edit/Undo"},
                                   {"plain", "Plain Words"},
                                   {"folder", "Menu/"},
                                   {"same", "same"},
                                   {"help.undo", "Undoes the last step"},
                                   {"menu", QVariantMap{{"open", "File/Open"}}}};
    // The list given to sync() replaces the previous one. A repeated call with another customName
    // therefore renames the application under the same id.
    AppModel::getInstance()->sync({QVariantMap{{"path", "/apps/custom"},
                                               {"id", kAppId},
                                               {"name", customName},
                                               {"translations", QVariantMap{{"en", translations}}}}},
                                  {});
}

// One text per record: kind|key|label|shortLabel|presetLabel|info|sensitivity|range as JSON.
QStringList describe(const QList<AppFunction>& functions)
{
    // An empty range leaves the last column empty, so such a text ends in a bar: 1|b|b|b|b||9| is
    // a button whose info, the column before the 9, is empty too.
    QStringList result;
    for (const AppFunction& f : functions) {
        // QJsonObject keeps its keys sorted, so the text does not depend on the order of the map.
        QJsonObject range;
        for (auto it = f.rangeMap.cbegin(); it != f.rangeMap.cend(); ++it)
            range.insert(it.key(), it.value());
        // All types of a record are joined by commas, so an unexpected second type shows up as a
        // mismatch.
        QStringList kinds;
        for (QuorvelDefinitions::ModuleType type : f.moduleTypes)
            kinds.append(QString::number(type));
        result.append(QStringList{kinds.join(','), f.key, f.label, f.shortLabel, f.presetLabel, f.info,
                                  QString::number(f.sensitivity),
                                  range.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(range).toJson(QJsonDocument::Compact))}
                          .join('|'));
    }
    return result;
}

// Gives the raw bytes rather than parsed JSON, so that tests can compare the exact formatting. A
// missing entry gives no bytes at all, which differs from the "[\n]\n" stored for an empty cache.
QByteArray storedCache(const QString& appId, const QString& key)
{
    return QSettings().value(QStringLiteral("cachedFunctions/%1/%2").arg(appId, key)).toByteArray();
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, and init() and cleanup() run around each row of that table.
class TestCustomAppModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registryHandsOutOneModelPerKnownApplication();
    void registryForgetsADestroyedModel();
    void unknownApplicationGivesAnEmptyCustomModel();
    void presets_data();
    void presets();
    void cachesAreStoredAsIndentedJsonAndReloaded();
    void unreadableStoredCacheReadsEmpty();
    void translateLabel_data();
    void translateLabel();
    void nameFollowsTheApplicationList();
};

void TestCustomAppModel::initTestCase()
{
    Logger::initPLogger();
}

// The settings are emptied before a model exists, because a model reads its stored caches while it
// is constructed.
void TestCustomAppModel::init()
{
    TestEnvironment::clearSettings();
    listApplications();
}

// Also runs after a failed test, so a model left behind by an early return cannot reach the next
// one. The loop ends only because a deleted model leaves the registry; otherwise first() would
// return the same pointer again.
void TestCustomAppModel::cleanup()
{
    // Each model takes itself out of the registry as it goes.
    while (!CustomAppModel::_instances.isEmpty())
        delete CustomAppModel::_instances.first();
    // Goes last, after the models that ask it for names and translations.
    delete AppModel::getInstance();
}

void TestCustomAppModel::registryHandsOutOneModelPerKnownApplication()
{
    // An unknown id gives null and leaves no entry behind, so that the same id can still get a
    // model once it is listed.
    QCOMPARE(CustomAppModel::getInstanceFor(kOtherId, nullptr), nullptr);
    QVERIFY(!CustomAppModel::_instances.contains(kOtherId));

    QObject first;
    QObject second;
    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, &first);
    QVERIFY(model);
    // The second call finds the existing model and ignores the parent passed with it: the model
    // stays a child of first.
    QCOMPARE(CustomAppModel::getInstanceFor(kAppId, &second), model);
    QCOMPARE(model->parent(), &first);
    QCOMPARE(model->profileType(), QuorvelDefinitions::CUSTOM_APP);
    QCOMPARE(model->appId(), kAppId);
    // The same presets as every host-extension model.
    QCOMPARE(model->rangePresets(), AppSocketModel().rangePresets());
    // first is a local object and would delete its child at the end of the scope; without a parent
    // the model lives until cleanup() deletes it.
    model->setParent(nullptr);

    // Once the list knows the application, the next call makes its model.
    AppModel::getInstance()->sync({QVariantMap{{"path", "/apps/other"}, {"id", kOtherId}, {"name", "Other"}}}, {});
    QVERIFY(CustomAppModel::getInstanceFor(kOtherId, nullptr));
}

void TestCustomAppModel::registryForgetsADestroyedModel()
{
    auto* parent = new QObject;
    // QPointer turns null when its object is destroyed, so the model can still be checked after
    // its parent has deleted it.
    QPointer<CustomAppModel> model = CustomAppModel::getInstanceFor(kAppId, parent);
    QVERIFY(model);
    delete parent;
    QVERIFY(model.isNull());
    QVERIFY(!CustomAppModel::_instances.contains(kAppId));

    // A stale registry entry would hand out the destroyed model here.
    CustomAppModel* fresh = CustomAppModel::getInstanceFor(kAppId, nullptr);
    QVERIFY(fresh);
    QCOMPARE(fresh->appName(), QStringLiteral("My Tool"));

    // A model made outside the registry leaves the registered one in place when it goes.
    delete new CustomAppModel(kAppId, nullptr);
    // This holds only if a dying model checks that the entry points to itself; removal by id alone
    // would drop fresh as well.
    QCOMPARE(CustomAppModel::_instances.value(kAppId), fresh);
}

void TestCustomAppModel::unknownApplicationGivesAnEmptyCustomModel()
{
    // The stored button shows that the empty lists below come from the id being unknown, not from
    // there being nothing to load.
    QSettings().setValue(QStringLiteral("cachedFunctions/%1/button").arg(kOtherId), QByteArray(R"([{"label": "x"}])"));
    CustomAppModel model(kOtherId, nullptr);
    QCOMPARE(model.appName(), QStringLiteral("Custom"));
    QCOMPARE(model.property("appName").toString(), QStringLiteral("Custom"));
    QVERIFY(model.functions().isEmpty());
    QVERIFY(model.cachedButtonFunctions().isEmpty());
    QCOMPARE(model.translateText(QStringLiteral("undo")), QStringLiteral("undo"));
}

// Each row holds the presets, the records expected in the form of describe(), and the expected log
// lines. Records begin with 1 for a button, 2 for a dial and 3 for a slider.
void TestCustomAppModel::presets_data()
{
    QTest::addColumn<QByteArray>("presets");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("empty") << QByteArray("{}") << QStringList() << QStringList();
    // "undo" translates to "Edit/Undo", which gives the label Edit.Undo and the short label Undo,
    // while key and preset label keep the untranslated text. The unknown kind adds a log line and
    // no record, and the buttons are still read.
    QTest::newRow("two buttons and an unknown kind")
        << QByteArray(R"({"button": [{"label": "undo", "info": "help.undo"}, {"label": "plain"}], "Knob": [{}]})")
        << QStringList{"1|undo|Edit.Undo|Undo|undo|Undoes the last step|9|", "1|plain|Plain Words|Plain Words|plain||9|"}
        << QStringList{"Warning: CustomAppModel::brenixReceiveFunction received function for unknown module type Knob"};
    QTest::newRow("a kind differing in case is unknown")
        << QByteArray(R"({"Button": [{"label": "a"}]})") << QStringList()
        << QStringList{"Warning: CustomAppModel::brenixReceiveFunction received function for unknown module type Button"};
    QTest::newRow("buttons, then dials, then sliders")
        << QByteArray(R"({"slider": [{"label": "s"}], "dial": [{"label": "d"}], "button": [{"label": "b"}]})")
        << QStringList{"1|b|b|b|b||9|", "2|d|d|d|d||9|", "3|s|s|s|s||9|"} << QStringList();
    // A missing sensitivity becomes 9 and a number is taken as it is, but a number written as text
    // gives 0, not the default.
    QTest::newRow("dial sensitivity")
        << QByteArray(R"({"dial": [{"label": "a"}, {"label": "b", "sensitivity": 4}, {"label": "c", "sensitivity": "4"}]})")
        << QStringList{"2|a|a|a|a||9|", "2|b|b|b|b||4|", "2|c|c|c|c||0|"} << QStringList();
    // The two bounds are spread over six entries plus the range flag, all held as strings.
    QTest::newRow("slider range")
        << QByteArray(R"({"slider": [{"label": "v", "pose": {"min": 0, "max": 100}}]})")
        << QStringList{R"(3|v|v|v|v||9|{"defaultMax":"100","defaultMin":"0","max":"100","min":"0","range":"true","trueMax":"100","trueMin":"0"})"}
        << QStringList();
    // Qt's default number formatting would write 1000000 as 1e+06. The minimum lies above the
    // maximum here and both are kept as given.
    QTest::newRow("slider bounds never in exponent form, ends not compared")
        << QByteArray(R"({"slider": [{"label": "v", "pose": {"min": 1000000, "max": 127.5}}]})")
        << QStringList{R"(3|v|v|v|v||9|{"defaultMax":"127.5","defaultMin":"1000000","max":"127.5","min":"1000000","range":"true","trueMax":"127.5","trueMin":"1000000"})"}
        << QStringList();
    QTest::newRow("small and negative slider bounds")
        << QByteArray(R"({"slider": [{"label": "v", "pose": {"min": -0.000001, "max": 0.06}}]})")
        << QStringList{R"(3|v|v|v|v||9|{"defaultMax":"0.06","defaultMin":"-0.000001","max":"0.06","min":"-0.000001","range":"true","trueMax":"0.06","trueMin":"-0.000001"})"}
        << QStringList();
    // A range needs both bounds as numbers. With one missing, one given as text, or a pose that is
    // no object, the slider still gets its record, only without a range.
    QTest::newRow("slider without a usable pose")
        << QByteArray(R"({"slider": [{"label": "a", "pose": {"min": 0}}, {"label": "b", "pose": 5},
                                     {"label": "c", "pose": {"min": "0", "max": 1}}, {"label": "d"}]})")
        << QStringList{"3|a|a|a|a||9|", "3|b|b|b|b||9|", "3|c|c|c|c||9|", "3|d|d|d|d||9|"} << QStringList();
    // Each non-object element still counts as a button with empty texts, while a kind that is not
    // an array is skipped without a log line.
    QTest::newRow("elements that are not objects, a kind that is not an array")
        << QByteArray(R"({"button": [5, "x"], "dial": {"label": "d"}})") << QStringList{"1||||||9|", "1||||||9|"}
        << QStringList();
}

void TestCustomAppModel::presets()
{
    QFETCH(QByteArray, presets);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, log);

    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, nullptr);
    // The old button must be gone afterwards, even in the "empty" row: a kind missing from new
    // presets is cleared, not kept.
    model->brenixReceiveAppPresets(object(R"({"button": [{"label": "old"}]})"));
    LogTail tail;
    model->brenixReceiveAppPresets(object(presets.constData()));

    QCOMPARE(describe(model->functions()), functions);
    QCOMPARE(tail.lines(), log);
    // The store holds what the model holds, and a model made from it rebuilds the same records.
    for (const QString& key : {QStringLiteral("button"), QStringLiteral("dial"), QStringLiteral("slider")}) {
        const QJsonArray cache = key == QLatin1String("button") ? model->cachedButtonFunctions()
                                 : key == QLatin1String("dial") ? model->cachedDialFunctions()
                                                                 : model->cachedSliderFunctions();
        // toJson() indents by default, so this compares the formatting as well as the content.
        QCOMPARE(storedCache(kAppId, key), QJsonDocument(cache).toJson());
    }
    // Built directly, since the registry would return the model already in memory and nothing
    // would be read from the settings.
    CustomAppModel reloaded(kAppId, nullptr);
    QCOMPARE(describe(reloaded.functions()), functions);
}

void TestCustomAppModel::cachesAreStoredAsIndentedJsonAndReloaded()
{
    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, nullptr);
    model->brenixReceiveAppPresets(
        object(R"({"button": [{"label": "undo", "icon": "u.png", "extra": {"z": 1, "a": [true]}}]})"));

    // Members the model does not read survive, in the indented form with sorted keys.
    QCOMPARE(storedCache(kAppId, "button"), QByteArray("[\n    {\n        \"extra\": {\n            \"a\": [\n"
                                                       "                true\n            ],\n            \"z\": 1\n"
                                                       "        },\n        \"icon\": \"u.png\",\n"
                                                       "        \"label\": \"undo\"\n    }\n]\n"));
    // A kind the presets did not mention is stored as an empty array, not left out.
    QCOMPARE(storedCache(kAppId, "dial"), QByteArray("[\n]\n"));

    // Without this the registry would return the same object and the reload would go untested.
    delete model;
    CustomAppModel* next = CustomAppModel::getInstanceFor(kAppId, nullptr);
    QCOMPARE(describe(next->functions()), QStringList{"1|undo|Edit.Undo|Undo|undo||9|"});
    // The icon has no column in the record text, so it is looked up in the cache itself.
    QCOMPARE(next->cachedButtonFunctions().at(0).toObject().value("icon").toString(), QStringLiteral("u.png"));

    // Clearing also writes the empty arrays to the settings, so a later model would not bring the
    // functions back.
    next->clearCachedFunctions();
    QVERIFY(next->cachedButtonFunctions().isEmpty());
    QCOMPARE(storedCache(kAppId, "button"), QByteArray("[\n]\n"));
    // Clearing the caches leaves the records until they are rebuilt.
    QCOMPARE(next->functions().size(), 1);
    next->updateFromCache();
    QVERIFY(next->functions().isEmpty());
}

void TestCustomAppModel::unreadableStoredCacheReadsEmpty()
{
    // The entries are written before the model is made, since construction is when they are read.
    // Dial holds valid JSON of the wrong shape and slider holds broken JSON; neither keeps the
    // button from loading.
    QSettings settings;
    settings.setValue(QStringLiteral("cachedFunctions/%1/button").arg(kAppId), QByteArray(R"([{"label": "plain"}])"));
    settings.setValue(QStringLiteral("cachedFunctions/%1/dial").arg(kAppId), QByteArray(R"({"label": "an object"})"));
    settings.setValue(QStringLiteral("cachedFunctions/%1/slider").arg(kAppId), QByteArray("[{not json"));
    settings.sync();

    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, nullptr);
    QCOMPARE(describe(model->functions()), QStringList{"1|plain|Plain Words|Plain Words|plain||9|"});
    QVERIFY(model->cachedDialFunctions().isEmpty());
    QVERIFY(model->cachedSliderFunctions().isEmpty());
}

void TestCustomAppModel::translateLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("menuPath");
    QTest::addColumn<QString>("lastSegment");

    // In a translation each slash becomes a dot, and the text after the last slash is the last
    // segment: "Edit/Undo" gives "Edit.Undo" and "Undo".
    QTest::newRow("path") << "undo" << "Edit.Undo" << "Undo";
    QTest::newRow("no slash") << "plain" << "Plain Words" << "Plain Words";
    QTest::newRow("ending in a slash") << "folder" << "Menu." << "";
    QTest::newRow("nested key") << "menu.open" << "File.Open" << "Open";
    // Without a translation the label is returned twice as it is, so its own slash is neither
    // replaced nor used for splitting.
    QTest::newRow("no translation") << "a/b" << "a/b" << "a/b";
    QTest::newRow("translation equal to the label") << "same" << "same" << "same";
}

void TestCustomAppModel::translateLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, menuPath);
    QFETCH(QString, lastSegment);

    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, nullptr);
    QCOMPARE(model->translateLabel(label), qMakePair(menuPath, lastSegment));
    // An application that is not listed has no translations, so even "undo" comes back unchanged
    // in both places.
    CustomAppModel unknown(kOtherId, nullptr);
    QCOMPARE(unknown.translateLabel(label), qMakePair(label, label));
}

void TestCustomAppModel::nameFollowsTheApplicationList()
{
    CustomAppModel* model = CustomAppModel::getInstanceFor(kAppId, nullptr);
    const QString before = model->appName();
    QCOMPARE(before, QStringLiteral("My Tool"));

    listApplications(QStringLiteral("Renamed"));
    // The name is looked up on each call, so the existing model shows the new name without being
    // rebuilt.
    QCOMPARE(model->appName(), QStringLiteral("Renamed"));
    QCOMPARE(before, QStringLiteral("My Tool"));

    // Once the list drops the application, the model answers with the name it was made with.
    const QString last = model->appName();
    AppModel::getInstance()->sync({}, {});
    // The fallback is the name from construction, not "Renamed", the last one the list gave.
    QCOMPARE(model->appName(), QStringLiteral("My Tool"));
    QCOMPARE(last, QStringLiteral("Renamed"));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class would have no meta-object to link against.
FABRANE_TEST_MAIN(TestCustomAppModel)
#include "tst_customappmodel.moc"
