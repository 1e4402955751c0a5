/*
 * Checks how an application action finds its label and how it is built, converted and cloned. The
 * labels come from the shared AppModel, which init fills with three applications before each test
 * row and cleanup deletes after it, so a test may sync its own list without touching the next. A
 * setting looks its input up in its own application and then in the default one, the application
 * with the empty id. The full label is the whole dotted path, and the automatic label is the part
 * after the last dot.
 */
#include "TestEnvironment.h"

#include "assignments/AppSetting.h"
#include "profiles/AppModel.h"

#include <QApplication>
#include <QJsonDocument>

namespace {

// Text that does not parse ends up as an empty map without any error, so a typo in a row's JSON
// shows as a setting without attributes.
QVariantMap fromJson(const char* json)
{
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

QVariantMap record(const QString& path, const QString& id, const QString& name, const char* inputs)
{
    return {{"path", path}, {"id", id}, {"name", name}, {"inputs", fromJson(inputs)}};
}

// The application of the worked examples, one whose only entry has no label, and the default
// application.
const QVariantList kApps{
    record("/apps/photo", "com.photo", "Photo",
           R"({"exposure": {"name": "exposure", "label": "Develop.Exposure", "reset": 0},
               "first": {"name": "dup", "label": "First.Dup"},
               "second": {"name": "dup", "label": "Second.Dup"}})"),
    record("/apps/bare", "com.bare", "Bare", R"({"zoom": {"name": "zoomIn"}})"),
    record("/apps/universal", "", "Universal", R"({"zoomIn": {"name": "zoomIn", "label": "View.Zoom In"}})"),
};

} // namespace

class TestAppSetting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labels_data();
    void labels();
    void withoutDefaultApplication();
    void emptyIdMeansTheDefaultApplication();
    void constructionAndClone();
};

// QtTest runs this before each row of labels as well, not just once per slot.
void TestAppSetting::init()
{
    AppModel::getInstance()->sync(kApps, {});
}

void TestAppSetting::cleanup()
{
    // The next init calls getInstance again and relies on getting a usable model after this
    // delete.
    delete AppModel::_instance;
}

void TestAppSetting::labels_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("fullLabel");
    QTest::addColumn<QString>("autoLabel");

    QTest::newRow("input without action") << "com.photo" << R"({"input": "exposure"})" << "Develop.Exposure"
                                          << "Exposure";
    // The exposure entry has a "reset" key, so the action is known: "Reset " and the short label
    // are appended as one more path part. "toggle" in the next row is no key of the entry and is
    // ignored.
    QTest::newRow("derived action") << "com.photo" << R"({"input": "exposure", "action": "reset"})"
                                    << "Develop.Exposure.Reset Exposure"
                                    << "Reset Exposure";
    QTest::newRow("action the input lacks") << "com.photo" << R"({"input": "exposure", "action": "toggle"})"
                                            << "Develop.Exposure"
                                            << "Exposure";
    // com.photo has no zoomIn, so the search goes on to the default application. An input found in
    // neither is its own label, cut at the last dot like any other: "Tools.Brush" gives "Brush",
    // "Tools." gives an empty text.
    QTest::newRow("from the default application") << "com.photo" << R"({"input": "zoomIn"})" << "View.Zoom In"
                                                  << "Zoom In";
    QTest::newRow("listed nowhere") << "com.photo" << R"({"input": "scrub"})" << "scrub"
                                    << "scrub";
    QTest::newRow("dotted name listed nowhere") << "com.photo" << R"({"input": "Tools.Brush"})" << "Tools.Brush"
                                                << "Brush";
    QTest::newRow("name ending in a dot") << "com.photo" << R"({"input": "Tools."})" << "Tools."
                                          << "";
    QTest::newRow("number as input") << "com.photo" << R"({"input": 42})" << "42"
                                     << "42";
    // Maps from JSON are sorted by key, so the entry under "first" is met before the one under
    // "second", whatever their order in the text.
    QTest::newRow("earlier of two matches") << "com.photo" << R"({"input": "dup"})" << "First.Dup"
                                            << "Dup";
    // com.bare lists zoomIn without a label. The match counts all the same, and the default
    // application's "View.Zoom In" is not used.
    QTest::newRow("match without label ends the search") << "com.bare" << R"({"input": "zoomIn"})" << ""
                                                         << "";
    // An application the model does not know gives no label at all: neither the default
    // application nor the input's own name steps in.
    QTest::newRow("unknown application") << "com.unknown" << R"({"input": "zoomIn"})" << ""
                                         << "";
    QTest::newRow("no input") << "com.photo" << R"({"action": "reset"})" << ""
                              << "";
    QTest::newRow("input that is no text") << "com.photo" << R"({"input": {"name": "exposure"}})" << ""
                                           << "";
    QTest::newRow("empty id uses the default application") << "" << R"({"input": "zoomIn"})" << "View.Zoom In"
                                                           << "Zoom In";
    // With the empty id the default application is the one searched; the exposure of com.photo is
    // not found, so the input's name remains.
    QTest::newRow("empty id, input of another application") << "" << R"({"input": "exposure"})" << "exposure"
                                                            << "exposure";
}

void TestAppSetting::labels()
{
    QFETCH(QString, appId);
    QFETCH(QString, attributes);
    QFETCH(QString, fullLabel);
    QFETCH(QString, autoLabel);

    const AppSetting setting(appId, QJsonDocument::fromJson(attributes.toUtf8()).toVariant().toMap());
    QCOMPARE(setting.fullLabel(), fullLabel);
    QCOMPARE(setting.autoLabel(), autoLabel);
    // The "label" property, as QML reads it, is the automatic label and not the full one.
    QCOMPARE(setting.property("label").toString(), autoLabel);
}

void TestAppSetting::withoutDefaultApplication()
{
    // The service need not list a default application.
    AppModel::getInstance()->sync({kApps.at(0)}, {});
    QVERIFY(!AppModel::getInstance()->getSharedDefault());
    // A known application falls back to the input's name, while the empty id without a default
    // application behaves like an unknown application.
    QCOMPARE(AppSetting("com.photo", QVariantMap{{"input", "zoomIn"}}).fullLabel(), QStringLiteral("zoomIn"));
    QCOMPARE(AppSetting(QString(), QVariantMap{{"input", "zoomIn"}}).fullLabel(), QString());
}

void TestAppSetting::emptyIdMeansTheDefaultApplication()
{
    // Another integration without an id (one the service could not read fully) may come first in
    // path order; settings of the default application still take its labels.
    QVariantList apps = kApps;
    apps.prepend(record("/apps/broken", "", "Broken", "{}"));
    AppModel::getInstance()->sync(apps, {});
    // A lookup by the empty id returns the first such record, Broken, which has no inputs. The
    // label below must therefore come from the real default application and not from this lookup.
    QCOMPARE(AppModel::getInstance()->getById(QString())->name(), QStringLiteral("Broken"));
    QCOMPARE(AppSetting(QString(), QVariantMap{{"input", "zoomIn"}}).fullLabel(), QStringLiteral("View.Zoom In"));
}

void TestAppSetting::constructionAndClone()
{
    const AppSetting empty;
    QCOMPARE(empty.type(), Setting::NOOP);
    QVERIFY(empty.attributes().isEmpty());
    QCOMPARE(empty.appId(), QString());

    const QVariantMap attributes{{"input", "exposure"}, {"range", QVariantList{0, 1}}};
    // The source is an empty action by type, yet its "input" key makes the result an application
    // action with the attributes taken over whole, the list under "range" included.
    const AppSetting converted("com.photo", Setting(Setting::NOOP, attributes));
    QCOMPARE(converted.type(), Setting::APP);
    QCOMPARE(converted.attributes(), attributes);
    QCOMPARE(converted.appId(), QStringLiteral("com.photo"));

    // Only the "input" key decides, not the source's type.
    const AppSetting notConverted("com.photo", Setting(Setting::APP, {{"key", "a"}}));
    QCOMPARE(notConverted.type(), Setting::NOOP);
    QVERIFY(notConverted.attributes().isEmpty());
    // A refused conversion drops the given application id too.
    QCOMPARE(notConverted.appId(), QString());

    QObject owner;
    // The copy is a child of owner, which deletes it at the end of the slot.
    Setting* copy = converted.clone(&owner);
    QCOMPARE(copy->parent(), &owner);
    QCOMPARE(copy->metaObject()->className(), "AppSetting");
    QCOMPARE(copy->type(), Setting::APP);
    QCOMPARE(copy->attributes(), attributes);
    // The class name checked above is what makes this static_cast valid.
    QCOMPARE(static_cast<AppSetting*>(copy)->appId(), QStringLiteral("com.photo"));
    QCOMPARE(copy->fullLabel(), QStringLiteral("Develop.Exposure"));
    // Application actions clear other inputs by the same table as the base class.
    QCOMPARE(copy->equivalentTypes(), Setting().equivalentTypes());
}

FABRANE_TEST_MAIN(TestAppSetting)
#include "tst_appsetting.moc"
