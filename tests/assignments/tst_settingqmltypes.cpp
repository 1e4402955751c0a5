/*
 * Builds settings from QML source text, as an editor would, and checks that what arrives in C++
 * agrees with what QML sees. The types must be registered and an application lookup installed
 * before a component is loaded, so both happen once, ahead of the test functions. One test is
 * driven by a table that supplies type name, enumeration name, attributes, number and label; the
 * other edits the attributes of a living object and follows its label.
 */
#include "TestEnvironment.h"

#include "assignments/ApplicationLookup.h"
#include "assignments/Setting.h"
#include "assignments/SettingQmlTypes.h"
#include "shell/LocalOnlyNetworkAccess.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// The application list before the service's first list: the default application alone, without
// inputs of its own.
class DefaultApplicationOnly : public ApplicationLookup
{
public:
    Application applicationById(const QString&) const override { return {}; }
    Application defaultApplication() const override
    {
        // The inputs function answers every string with an empty list, so no input gets its label
        // from here; the AppSetting row therefore expects the raw "zoomIn".
        return {true, {}, [](const QString&) { return QVariantList(); }};
    }
};

} // namespace

class TestSettingQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creatable_data();
    void creatable();
    void attributesWrittenFromQml();
};

void TestSettingQmlTypes::initTestCase()
{
    SettingQmlTypes::registerQmlTypes();
    // Static, because its address is handed on and must stay valid after this function returns,
    // while the later tests run.
    static DefaultApplicationOnly applications;
    ApplicationLookup::install(&applications);
}

void TestSettingQmlTypes::creatable_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<QString>("attributes");
    // The number is kept beside the enumeration name on purpose: renumbering the enumeration would
    // still satisfy the comparison in QML, but not this column.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");

    QTest::newRow("Setting") << "Setting" << "NOOP" << "{}" << 0 << "";
    // Made in QML it belongs to no application: the default application's list or the input names it.
    QTest::newRow("AppSetting") << "AppSetting" << "NOOP" << R"({"input": "zoomIn"})" << 0 << "zoomIn";
    QTest::newRow("KeystrokeSetting") << "KeystrokeSetting" << "KEYSTROKE"
                                      << R"({"key": "k", "modifiers": ["control"]})" << 2 << "^K";
    QTest::newRow("MidiNoteSetting") << "MidiNoteSetting" << "MIDI_NOTE" << R"({"midi": "note", "note": 60})" << 7
                                     << "C4";
    QTest::newRow("MidiCCSetting") << "MidiCCSetting" << "MIDI_CC" << R"({"midi": "cc", "cc": 7})" << 8 << "CC 7";
    QTest::newRow("MidiPCSetting") << "MidiPCSetting" << "MIDI_PC" << R"({"midi": "pc", "pc": 9})" << 9 << "PC 9";
    QTest::newRow("MidiPressureSetting") << "MidiPressureSetting" << "MIDI_CHANNEL_PRESSURE"
                                         << R"({"midi": "pressure", "channel": 1})" << 10 << "Channel Pressure 1";
    QTest::newRow("MidiPitchBendSetting") << "MidiPitchBendSetting" << "MIDI_PITCH_BEND"
                                          << R"({"midi": "pitchbend", "channel": 2})" << 15 << "Pitch Bend 2";
    // Button 0 is a valid index and must show as "B0", not be taken for a missing value.
    QTest::newRow("JoystickButtonSetting") << "JoystickButtonSetting" << "JOYSTICK_BUTTON"
                                           << R"({"joystick": "button", "button": 0})" << 11 << "Joystick B0";
    QTest::newRow("JoystickAxisSetting") << "JoystickAxisSetting" << "JOYSTICK_AXIS"
                                         << R"({"joystick": "axis", "axis": 5})" << 12 << "Joystick A5";
}

// Runs once per row, filling the row's strings into a small document. The parentheses around %2
// matter: without them the "{}" of the Setting row would be read as an empty block of statements
// instead of an empty object.
void TestSettingQmlTypes::creatable()
{
    QFETCH(QString, typeName);
    QFETCH(QString, enumName);
    QFETCH(QString, attributes);
    QFETCH(int, type);
    QFETCH(QString, label);

    // The editors declare template objects like this one and compare their type with the enumeration.
    const QString source = QStringLiteral("import QtQml 2.15\nimport QuorvelDefinitions 1.0\n"
                                          "QtObject {\n"
                                          "  property var setting: %1 { attributes: (%2) }\n"
                                          "  property bool typeMatches: setting.type === Setting.%3\n"
                                          "  property string shown: setting.label\n"
                                          "}\n")
                               .arg(typeName, attributes, enumName);
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl());
    // Declared after the engine, so the created object is destroyed before it. A document that
    // does not compile gives null here, and the next check prints the reason.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    // The conversion gives null when the property holds no Setting, so it is checked before use.
    auto* setting = object->property("setting").value<Setting*>();
    QVERIFY(setting);
    QCOMPARE(setting->metaObject()->className(), qPrintable(typeName));
    QCOMPARE(int(setting->type()), type);
    // An enumeration name unknown to QML reads as undefined, which makes the strict comparison
    // false and fails here.
    QVERIFY(object->property("typeMatches").toBool());
    QCOMPARE(object->property("shown").toString(), label);
}

void TestSettingQmlTypes::attributesWrittenFromQml()
{
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport QuorvelDefinitions 1.0\n"
                      "QtObject {\n"
                      "  property var setting: MidiCCSetting { attributes: {\"midi\": \"cc\", \"cc\": 1} }\n"
                      "  property string shown: setting.label\n"
                      "  property int changes: 0\n"
                      "  property var watcher: Connections {\n"
                      "    target: setting\n"
                      "    function onAttributesChanged(attributes) { changes += 1 }\n"
                      "  }\n"
                      "  function edit() { setting.attributes = {\"midi\": \"cc\", \"cc\": 64} }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("shown").toString(), QStringLiteral("CC 1"));

    // The call runs directly, as the object lives in this thread, so the results can be compared
    // without an event loop. If it failed, the label would stay "CC 1".
    QMetaObject::invokeMethod(object.data(), "edit");
    // The label is bound to the attributes through their change signal.
    QCOMPARE(object->property("shown").toString(), QStringLiteral("CC 64"));
    // Exactly one: a repeated signal for the single write would fail, and so would the initial
    // attributes reaching the watcher.
    QCOMPARE(object->property("changes").toInt(), 1);
}

FABRANE_TEST_MAIN(TestSettingQmlTypes)
#include "tst_settingqmltypes.moc"
