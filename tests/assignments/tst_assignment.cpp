/*
 * Pins down how an assignment turns stored profile data into actions for the inputs of a module
 * and back. A record goes in through overrideWithProfileData, which finds the preset in the
 * AppModel, or directly through reset; exportSettings and toVariant give back the normalised form.
 * The edits are checked for their result, the signals they send and who owns the settings
 * afterwards. The model is filled once in initTestCase and is shared by the slots, so none of them
 * may sync another list. Most comparisons are made on compact JSON text.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "assignments/AppSetting.h"
#include "assignments/Assignment.h"
#include "assignments/KeystrokeSetting.h"
#include "assignments/MidiNoteSetting.h"
#include "assignments/Setting.h"
#include "profiles/AppModel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include "../profiles/SignalRecorder.h"
#include "shell/LocalOnlyNetworkAccess.h"

namespace {

QVariant fromJson(const QByteArray& json)
{
    // Wrapped, so that a bare text, number or null parses too.
    return QJsonDocument::fromJson("[" + json + "]").array().first().toVariant();
}

// A value that is no object gives an empty map, so broken JSON in a row looks like an assignment
// without settings.
QVariantMap objectFromJson(const QByteArray& json)
{
    return fromJson(json).toMap();
}

// Compact JSON with sorted keys: the form in which two records are compared.
QByteArray toJson(const QVariant& value)
{
    // The value is wrapped in an array because a document cannot hold a bare value, then the two
    // brackets are cut off: [7] becomes 7. A missing value is written as null, which is how a row
    // can expect that an input has no entry.
    return QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// The views reach the copy through the meta-object, as QML does: the call is not public C++.
Setting* settingForQml(Assignment& assignment, const QString& input, int index = 0)
{
    // Stays null if the call by name fails. What comes back has no parent, so the C++ caller has
    // to delete it.
    Setting* copy = nullptr;
    QMetaObject::invokeMethod(&assignment, "getSettingForQML", Q_RETURN_ARG(Setting*, copy), Q_ARG(QString, input),
                              Q_ARG(int, index));
    return copy;
}

// Presets are grouped by module type, here "button". The undo input is listed in both
// applications, so its label "Edit.Undo" can be found from either.
QVariantMap appRecord(const QString& id, const QString& name, const QByteArray& presets)
{
    const QString folder = id.isEmpty() ? QStringLiteral("universal") : id;
    return {{"path", QString(QStringLiteral("/apps/") + folder)},
            {"id", id},
            {"name", name},
            {"inputs", objectFromJson(R"({"undo": {"name": "undo", "label": "Edit.Undo"}})")},
            {"presets", objectFromJson(presets)}};
}

// The profile's application and the default application share the preset name "Zoom"; "Undo" is
// offered twice by the profile's application, "Pan" only by the default one.
const QVariantList kApps{
    appRecord("com.photo", "Photo", R"({"button": [
        {"name": "Zoom", "label": "View.Zoom", "info": "photo zoom", "press": {"input": "zoomIn"}},
        {"name": "Undo", "label": "Edit.Undo", "press": {"input": "undo"}},
        {"name": "Undo", "label": "Edit.Second Undo", "press": {"input": "undo2"}}]})"),
    appRecord("", "Universal", R"({"button": [
        {"name": "Zoom", "label": "View.Zoom", "info": "default zoom", "press": {"input": "zoom"}},
        {"name": "Pan", "label": "Pan", "turn": {"input": "pan"}}]})"),
};

} // namespace

class TestAssignment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void colorLookup_data();
    void colorLookup();
    void colorModelForQml();

    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void actionKinds_data();
    void actionKinds();
    void recordForms_data();
    void recordForms();
    void invalidRecordsLeaveTheAssignment();

    void presetLookupOrder_data();
    void presetLookupOrder();
    void unmatchedPresetKeepsTheStoredSettings_data();
    void unmatchedPresetKeepsTheStoredSettings();

    void resetSignals();
    void resetRebuildsOnlyOnChange();
    void applicationActionsTakeTheNewAppId();
    void loadingOwnExportChangesNothing();

    void exportFillsFromPreset();
    void recordKeys();

    void queries();
    void readsByIndexStayInsideTheList();
    void containsHardwareAction_data();
    void containsHardwareAction();
    void conflictsAndEmptiness();
    void sensitivities();

    void setSettingClearsByTable_data();
    void setSettingClearsByTable();
    void setSettingPositions_data();
    void setSettingPositions();
    void setSettingOwnership();
    void setSettingDropsThePreset();
    void macroSteps();
    void setPresetKeepsOnlyTheColour();
    void clearSignals();
    void basicSettingEditsKeepThePreset();
    void setColor();

    void autoLabel_data();
    void autoLabel();
    void macroLabels();
    void userLabel();
};

// Filling the model once is enough because the slots of this class only read it.
void TestAssignment::initTestCase()
{
    AppModel::getInstance()->sync(kApps, {});
}

void TestAssignment::cleanupTestCase()
{
    delete AppModel::_instance;
}

// Only the exact stored text of a colour matches. Another letter case, a missing #, the short form
// and the value meant for the screen all fall back to white.
void TestAssignment::colorLookup_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");

    QTest::newRow("orange") << "#ff4000" << int(Assignment::ORANGE);
    QTest::newRow("black") << "#000000" << int(Assignment::BLACK);
    QTest::newRow("upper case") << "#FF4000" << int(Assignment::WHITE);
    QTest::newRow("without #") << "ff4000" << int(Assignment::WHITE);
    QTest::newRow("three digits") << "#f40" << int(Assignment::WHITE);
    QTest::newRow("display value") << "#ffa500" << int(Assignment::WHITE);
    QTest::newRow("empty") << "" << int(Assignment::WHITE);
}

void TestAssignment::colorLookup()
{
    QFETCH(QString, value);
    QFETCH(int, type);
    const Assignment::LedColor& row = Assignment::colorFromValue(value);
    QCOMPARE(int(row.type), type);
    // A miss returns defaultLedColor itself, hence the comparison of addresses. "#ffffff" is
    // exempt because white is stored under that value.
    if (type == Assignment::WHITE && value != "#ffffff")
        QCOMPARE(&row, &Assignment::defaultLedColor);

    // The same value as a stored setting: only table values survive decoding.
    Assignment assignment(QVariantMap{{"color", value}});
    QCOMPARE(int(assignment.color()), type);
    // An unknown colour is lost on decoding: "#f40" is exported as "#ffffff". Reading the row by
    // at(type) works because the rows stand in the order of the enum.
    QCOMPARE(assignment.exportSettings().value("color").toString(), Assignment::LED_COLOR_MODEL.at(type).value);
}

void TestAssignment::colorModelForQml()
{
    const QVariantList model = Assignment::ledColorModel();
    QCOMPARE(model.size(), 14);
    QCOMPARE(toJson(model.at(3)), QByteArray(R"({"displayValue":"#ed217c","name":"Hot Pink","type":3,"value":"#ff0040"})"));

    QStringList sameOnScreen;
    for (int i = 0; i < model.size(); ++i) {
        const QVariantMap row = model.at(i).toMap();
        // The type doubles as the row's index. A colour inserted in the middle of the table
        // without renumbering the enum would break each lookup by position.
        QCOMPARE(row.value("type").toInt(), i);
        if (row.value("value") == row.value("displayValue"))
            sameOnScreen.append(row.value("name").toString());
    }
    // The other eight colours are shown in another tone than the one stored for the LED; hot pink,
    // for one, is stored as #ff0040 and shown as #ed217c.
    QCOMPARE(sameOnScreen, QStringList({"Magenta", "Red", "Yellow", "Blue", "Green", "Black"}));

    Assignment plain;
    QCOMPARE(plain.color(), Assignment::WHITE);
    // White is stored as #ffffff but drawn as #bde5ee, so a comparison with the display value
    // cannot tell the stored colour.
    QCOMPARE(plain.displayColor().name(), QStringLiteral("#bde5ee"));
    Assignment orange(QVariantMap{{"color", "#ff4000"}});
    QCOMPARE(orange.color(), Assignment::ORANGE);
    QCOMPARE(orange.displayColor().name(), QStringLiteral("#ffa500"));
}

void TestAssignment::settingsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("exported");

    // This is already the form that export writes, so it has to come back unchanged, zero values
    // such as "cc":0 and "note":0 included.
    QTest::newRow("written form stays") << QByteArray(R"({"color":"#ff0000","label":"Undo","press":{"input":"Undo"},"turn":{"interval":50,"macro":[{"cc":0,"channel":1,"midi":"cc"},{"channel":1,"midi":"note","note":0}]}})")
                                        << QByteArray(R"({"color":"#ff0000","label":"Undo","press":{"input":"Undo"},"turn":{"interval":50,"macro":[{"cc":0,"channel":1,"midi":"cc"},{"channel":1,"midi":"note","note":0}]}})");
    // A bare text or number is shorthand for an application action with that input; the number
    // stays a number and does not become text.
    QTest::newRow("text action") << QByteArray(R"({"press":"Undo"})") << QByteArray(R"({"press":{"input":"Undo"}})");
    QTest::newRow("number action") << QByteArray(R"({"press":7})") << QByteArray(R"({"press":{"input":7}})");
    // The first two elements of an array are the input and its action, and further ones are
    // dropped. One element is too few, which leaves an empty action, but the entry for press
    // survives as {}.
    QTest::newRow("array action") << QByteArray(R"({"press":["Edit","Undo","x"]})")
                                  << QByteArray(R"({"press":{"action":"Undo","input":"Edit"}})");
    QTest::newRow("short array") << QByteArray(R"({"press":["Edit"]})") << QByteArray(R"({"press":{}})");
    // A marker with an unknown value yields an empty action and loses its attributes. Attributes
    // without any marker, as in the "unknown kind kept" row, come back whole.
    QTest::newRow("unknown midi") << QByteArray(R"({"press":{"midi":"channel"}})") << QByteArray(R"({"press":{}})");
    QTest::newRow("unknown joystick") << QByteArray(R"({"press":{"joystick":"hat"}})") << QByteArray(R"({"press":{}})");
    QTest::newRow("null action") << QByteArray(R"({"press":null})") << QByteArray(R"({"press":{}})");
    QTest::newRow("unknown kind kept") << QByteArray(R"({"press":{"level":3}})") << QByteArray(R"({"press":{"level":3}})");
    QTest::newRow("macro without interval") << QByteArray(R"({"press":{"macro":[{"key":"a"},{"input":"Undo"}]}})")
                                            << QByteArray(R"({"press":{"interval":50,"macro":[{"key":"a"},{"input":"Undo"}]}})");
    // One step is no macro: it is written as a plain action and the interval of 200 is lost. With
    // two steps the interval is written, and it is 50 when none was given.
    QTest::newRow("macro of one") << QByteArray(R"({"press":{"interval":200,"macro":[{"key":"a"}]}})")
                                  << QByteArray(R"({"press":{"key":"a"}})");
    // A list without steps removes the input from the export altogether, unlike an empty action,
    // which is still written as {}.
    QTest::newRow("empty macro") << QByteArray(R"({"press":{"interval":200,"macro":[]}})") << QByteArray("{}");
    QTest::newRow("macro that is no array") << QByteArray(R"({"press":{"interval":120,"macro":"x"}})") << QByteArray("{}");
    // The "macro" key is looked at before the action markers, so the "input" beside it is dropped.
    QTest::newRow("macro wins over input") << QByteArray(R"({"press":{"input":"Undo","macro":[{"key":"a"},{"key":"b"}]}})")
                                           << QByteArray(R"({"press":{"interval":50,"macro":[{"key":"a"},{"key":"b"}]}})");
    // The array is read as input and action, not as steps. Its elements are objects that have no
    // text form, so both values come out empty.
    QTest::newRow("array is no macro") << QByteArray(R"({"press":[{"key":"a"},{"key":"b"}]})")
                                       << QByteArray(R"({"press":{"action":"","input":""}})");
    // #bde5ee is how white looks on screen, not a stored colour; it is unknown to the lookup and
    // becomes white, as does the upper-case red below.
    QTest::newRow("colours normalised") << QByteArray(R"({"color":"#bde5ee"})") << QByteArray(R"({"color":"#ffffff"})");
    QTest::newRow("upper-case colour") << QByteArray(R"({"color":"#FF0000"})") << QByteArray(R"({"color":"#ffffff"})");
    QTest::newRow("basic keys unchanged") << QByteArray(R"({"label":"","mode":"fine","sensitivity":7,"temporary":true})")
                                          << QByteArray(R"({"label":"","mode":"fine","sensitivity":7,"temporary":true})");
    QTest::newRow("null basic dropped") << QByteArray(R"({"mode":null})") << QByteArray("{}");
    // "PRESS" and "Press" are no inputs, so their values are kept as plain settings. The text
    // under "Press" shows it: as an action it would have been exported as {"input":"x"}.
    QTest::newRow("input names are exact") << QByteArray(R"({"PRESS":{"key":"a"},"Press":"x","press":{"key":"b"}})")
                                           << QByteArray(R"({"PRESS":{"key":"a"},"Press":"x","press":{"key":"b"}})");
}

void TestAssignment::settingsRoundTrip()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, exported);

    Assignment assignment;
    assignment.reset(QString(), {}, objectFromJson(settings));
    QCOMPARE(toJson(assignment.exportSettings()), exported);

    // What was exported loads back into the same export.
    Assignment again(objectFromJson(exported));
    // The export has to be a fixed point. If it changed again on loading, a reload of unchanged
    // data would look like an edit.
    QCOMPARE(toJson(again.exportSettings()), exported);
}

// Where several markers are present the order is input, key, midi, joystick. The first key found
// decides, even when its value is unknown, as the "midi before joystick" row shows.
void TestAssignment::actionKinds_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");

    QTest::newRow("input and key") << QByteArray(R"({"input":"Undo","key":"a"})") << int(Setting::APP) << "AppSetting";
    QTest::newRow("key and midi") << QByteArray(R"({"key":"a","midi":"note"})") << int(Setting::KEYSTROKE)
                                  << "KeystrokeSetting";
    QTest::newRow("note") << QByteArray(R"({"midi":"note","note":60})") << int(Setting::MIDI_NOTE) << "MidiNoteSetting";
    QTest::newRow("cc") << QByteArray(R"({"midi":"cc"})") << int(Setting::MIDI_CC) << "MidiCCSetting";
    QTest::newRow("pc") << QByteArray(R"({"midi":"pc"})") << int(Setting::MIDI_PC) << "MidiPCSetting";
    QTest::newRow("pressure") << QByteArray(R"({"midi":"pressure"})") << int(Setting::MIDI_CHANNEL_PRESSURE)
                              << "MidiPressureSetting";
    QTest::newRow("pitch bend") << QByteArray(R"({"midi":"pitchbend"})") << int(Setting::MIDI_PITCH_BEND)
                                << "MidiPitchBendSetting";
    QTest::newRow("midi before joystick") << QByteArray(R"({"joystick":"axis","midi":"x"})") << int(Setting::NOOP)
                                          << "Setting";
    QTest::newRow("joystick button") << QByteArray(R"({"button":3,"joystick":"button"})")
                                     << int(Setting::JOYSTICK_BUTTON) << "JoystickButtonSetting";
    QTest::newRow("joystick axis") << QByteArray(R"({"axis":1,"joystick":"axis"})") << int(Setting::JOYSTICK_AXIS)
                                   << "JoystickAxisSetting";
    // A bare boolean is treated like a bare text or number and becomes an application action.
    QTest::newRow("boolean") << QByteArray("true") << int(Setting::APP) << "AppSetting";
}

void TestAssignment::actionKinds()
{
    QFETCH(QByteArray, action);
    QFETCH(int, type);
    QFETCH(QString, className);

    Assignment assignment(QStringLiteral("com.photo"), {}, QVariantMap{{"press", fromJson(action)}});
    // The caller names the parent, but the application id of an application action comes from the
    // assignment that decodes it.
    Setting* setting = assignment.decodeSettingData(fromJson(action), &assignment);
    QCOMPARE(int(setting->type()), type);
    QCOMPARE(QString::fromLatin1(setting->metaObject()->className()), className);
    QCOMPARE(setting->parent(), &assignment);
    if (type == Setting::APP)
        QCOMPARE(qobject_cast<AppSetting*>(setting)->appId(), QStringLiteral("com.photo"));
    // Shorthand values are expanded and an unknown marker's attributes are dropped, so the
    // comparison is limited to maps of a known kind.
    if (fromJson(action).type() == QVariant::Map && type != Setting::NOOP)
        QCOMPARE(toJson(setting->attributes()), action);
    // The decoded setting is a child of the assignment but none of its actions; the export that
    // follows must not miss it.
    delete setting;

    // Inside an assignment the same value keeps every attribute on its way back.
    const QVariantMap exported = assignment.exportSettings();
    if (type != Setting::NOOP && fromJson(action).type() == QVariant::Map)
        QCOMPARE(toJson(exported.value("press")), action);
}

// A record may be a bare preset name, an array of name and settings, or an object with "preset"
// and "settings". The expected settings leave out the preset's name, which the test adds itself.
void TestAssignment::recordForms_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("presetName");
    QTest::addColumn<QByteArray>("settings");

    QTest::newRow("text") << QByteArray(R"("Undo")") << "Undo" << QByteArray(R"({"press":{"input":"undo"}})");
    QTest::newRow("array of one") << QByteArray(R"(["Undo"])") << "Undo" << QByteArray(R"({"press":{"input":"undo"}})");
    QTest::newRow("array of two") << QByteArray(R"(["Undo",{"label":"Mine"}])") << "Undo"
                                  << QByteArray(R"({"label":"Mine","press":{"input":"undo"}})");
    QTest::newRow("empty array") << QByteArray("[]") << "" << QByteArray("{}");
    QTest::newRow("object without preset") << QByteArray(R"({"settings":{"press":{"key":"a"}}})") << ""
                                           << QByteArray(R"({"press":{"key":"a"}})");
    QTest::newRow("object without settings") << QByteArray(R"({"preset":"Undo"})") << "Undo"
                                             << QByteArray(R"({"press":{"input":"undo"}})");
    // Settings of the wrong type count as none, and the record still applies.
    QTest::newRow("settings not an object") << QByteArray(R"({"settings":[1,2]})") << "" << QByteArray("{}");
    // An empty name means no preset: nothing is looked up and the assignment ends up empty.
    QTest::newRow("empty text") << QByteArray(R"("")") << "" << QByteArray("{}");
}

void TestAssignment::recordForms()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, presetName);
    QFETCH(QByteArray, settings);

    // Starts with content that no row expects, so an override that merged with the old settings
    // instead of replacing them would fail.
    Assignment assignment(QVariantMap{{"press", "before"}, {"color", "#ff0000"}});
    assignment.overrideWithProfileData(QStringLiteral("com.photo"), QStringLiteral("button"), fromJson(record));
    QCOMPARE(assignment.preset().value("name").toString(), presetName);
    QCOMPARE(assignment.appId(), QStringLiteral("com.photo"));
    // The first of two presets of one name wins; its name and input entry fill the export.
    QVariantMap expected = objectFromJson(settings);
    // The preset's name goes into the exported settings as well, under "name". Its label does not.
    if (!presetName.isEmpty())
        expected.insert("name", presetName);
    QCOMPARE(toJson(assignment.exportSettings()), toJson(expected));
}

void TestAssignment::invalidRecordsLeaveTheAssignment()
{
    Assignment assignment(QStringLiteral("com.photo"), {}, QVariantMap{{"press", "before"}});
    const QByteArray before = toJson(assignment.toVariant());
    // Takes down the names of the assignment's signals in the order they come, so an empty list
    // proves that nothing was announced.
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);
    LogTail log;

    // A valid record is refused as well when the module type is empty, since presets are grouped
    // by type.
    assignment.overrideWithProfileData(QStringLiteral("com.photo"), QString(), QStringLiteral("Undo"));
    // A number or a boolean is valid shorthand for an action but not for a whole record. Each of
    // the three must warn once and change nothing.
    for (const QVariant& record : {QVariant(7), QVariant(true), fromJson("null")})
        assignment.overrideWithProfileData(QStringLiteral("com.photo"), QStringLiteral("button"), record);

    QCOMPARE(toJson(assignment.toVariant()), before);
    QVERIFY(emitted.names().isEmpty());
    QCOMPARE(log.lines(),
             QStringList({"Warning: Assignment::fromProfileData cannot get preset for empty module type",
                          "Warning: Assignment::fromProfileData invalid assignment data, return empty preset",
                          "Warning: Assignment::fromProfileData invalid assignment data, return empty preset",
                          "Warning: Assignment::fromProfileData invalid assignment data, return empty preset"}));
}

void TestAssignment::presetLookupOrder_data()
{
    QTest::addColumn<QString>("presetName");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QByteArray>("press");

    // Both applications offer "Zoom" to a button; the info text tells which one was taken.
    QTest::newRow("own application first") << "Zoom" << "com.photo" << "photo zoom" << QByteArray(R"({"input":"zoomIn"})");
    QTest::newRow("first of one name") << "Undo" << "com.photo" << "" << QByteArray(R"({"input":"undo"})");
    // A preset found in the default application moves the assignment there, so its id changes from
    // com.photo to the empty one. "Pan" acts on turn alone, hence no press in the export.
    QTest::newRow("default application") << "Pan" << "" << "" << QByteArray("null");
}

void TestAssignment::presetLookupOrder()
{
    QFETCH(QString, presetName);
    QFETCH(QString, appId);
    QFETCH(QString, info);
    QFETCH(QByteArray, press);

    Assignment assignment;
    QSignalSpy presetChanged(&assignment, &Assignment::presetChanged);
    // The colour comes from the record and the press from the preset, so both sources have to meet
    // in one export.
    assignment.overrideWithProfileData(QStringLiteral("com.photo"), QStringLiteral("button"),
                                       QVariantMap{{"preset", presetName}, {"settings", QVariantMap{{"color", "#0000ff"}}}});
    QCOMPARE(assignment.preset().value("name").toString(), presetName);
    QCOMPARE(assignment.appId(), appId);
    QCOMPARE(assignment.info(), info);
    // Preset and settings are put in place together: a listener hears of the new preset once, not
    // of a cleared one first.
    QCOMPARE(presetChanged.count(), 1);
    QCOMPARE(toJson(assignment.exportSettings().value("press")), press);
    QCOMPARE(assignment.color(), Assignment::BLUE);

    const QVariantMap record = assignment.toVariant().toMap();
    QCOMPARE(record.value("preset").toString(), presetName);
    // The empty id is not written, so a record without "app" belongs to the default application.
    QCOMPARE(record.contains("app"), !appId.isEmpty());
}

// The warning tells a preset missing from a known application from an application that is missing
// itself. The stored settings are kept either way.
void TestAssignment::unmatchedPresetKeepsTheStoredSettings_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("warning");

    QTest::newRow("preset found nowhere") << "com.photo"
                                          << R"(Warning: Assignment::fromProfileData could not find built-in button preset named "Gone" in com.photo)";
    QTest::newRow("found nowhere, default application")
        << "" << R"(Warning: Assignment::fromProfileData could not find built-in button preset named "Gone" in )";
    QTest::newRow("unknown application") << "com.unknown"
                                         << R"(Warning: Assignment::fromProfileData cannot get preset from undefined app "com.unknown")";
}

void TestAssignment::unmatchedPresetKeepsTheStoredSettings()
{
    QFETCH(QString, appId);
    QFETCH(QString, warning);

    // The "name" inside the settings is what keeps the preset's name alive while the preset itself
    // cannot be found.
    const QVariantMap stored = objectFromJson(R"({"info":"Zooms","name":"Gone","press":{"key":"z"},"sensitivity":6})");
    Assignment assignment(appId, {}, QVariantMap{{"press", "before"}});
    LogTail log;
    assignment.overrideWithProfileData(appId, QStringLiteral("button"), QVariantMap{{"preset", "Gone"}, {"settings", stored}});

    QCOMPARE(log.lines(), QStringList{warning});
    QCOMPARE(assignment.appId(), appId);
    // What the service stored is what goes back with the next edit, preset name included.
    QCOMPARE(toJson(assignment.exportSettings()), toJson(stored));
    // No preset is loaded here, so the "preset" key of the record is taken from the stored name.
    QCOMPARE(assignment.toVariant().toMap().value("preset").toString(), QStringLiteral("Gone"));
    assignment.setSensitivity(7);
    // The edit changes one value and must leave the stored press action in place.
    QCOMPARE(assignment.exportSettings().value("press").toMap().value("key").toString(), QStringLiteral("z"));
    QCOMPARE(assignment.exportSettings().value("sensitivity").toInt(), 7);

    // Settings without the preset's name lose the name: there is nothing to carry it.
    assignment.overrideWithProfileData(appId, QStringLiteral("button"),
                                       QVariantMap{{"preset", "Gone"}, {"settings", QVariantMap{{"mode", "x"}}}});
    QVERIFY(!assignment.toVariant().toMap().contains("preset"));
    QCOMPARE(toJson(assignment.exportSettings()), QByteArray(R"({"mode":"x"})"));
}

// The order is fixed: application id, preset, data. Each signal comes only if its part changed,
// and the first reset keeps com.photo and so sends no appIdChanged.
void TestAssignment::resetSignals()
{
    Assignment assignment(QStringLiteral("com.photo"), QVariantMap{{"name", "P"}}, QVariantMap{{"press", "x"}});
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    assignment.reset(QStringLiteral("com.photo"), {}, {});
    QCOMPARE(emitted.names(), QList<QByteArray>({"presetChanged", "dataChanged"}));
    QVERIFY(assignment.isEmpty());

    emitted.clear();
    assignment.reset(QString(), QVariantMap{{"name", "P"}}, QVariantMap{{"press", "x"}});
    QCOMPARE(emitted.names(), QList<QByteArray>({"appIdChanged", "presetChanged", "dataChanged"}));

    // Without dataChanged the other two still come.
    emitted.clear();
    // The last argument holds back dataChanged and nothing else, for a caller that wants to
    // announce the data itself.
    assignment.reset(QStringLiteral("com.other"), {}, QVariantMap{{"press", "x"}}, false);
    QCOMPARE(emitted.names(), QList<QByteArray>({"appIdChanged", "presetChanged"}));
}

void TestAssignment::resetRebuildsOnlyOnChange()
{
    Assignment assignment;
    const QVariantMap exported = objectFromJson(R"({"color":"#ff0000","press":{"key":"a"}})");
    QSignalSpy dataChanged(&assignment, &Assignment::dataChanged);

    // The settings are in export form and the assignment takes them over as they are, which is the
    // precondition for the comparison in the next reset to match.
    assignment.reset(QString(), {}, exported);
    QCOMPARE(dataChanged.count(), 1);
    const Setting* built = assignment.findChild<Setting*>();
    QVERIFY(built);

    assignment.reset(QString(), {}, exported);
    QCOMPARE(dataChanged.count(), 1);
    // The same object is still there, so an equal reset does not replace the settings under anyone
    // who holds a pointer to them.
    QCOMPARE(assignment.findChild<Setting*>(), built);

    // A form that exports differently never compares equal: each reset rebuilds.
    assignment.reset(QString(), {}, QVariantMap{{"press", "Undo"}});
    // New settings are compared with the current export. "Undo" is exported as {"input":"Undo"},
    // so the shorthand differs even from itself, and two resets add two signals to the first one.
    assignment.reset(QString(), {}, QVariantMap{{"press", "Undo"}});
    QCOMPARE(dataChanged.count(), 3);
    // Each rebuild has to delete the settings it replaces; otherwise they would pile up as
    // children.
    QCOMPARE(assignment.findChildren<Setting*>().size(), 1);
}

void TestAssignment::applicationActionsTakeTheNewAppId()
{
    Assignment assignment(QStringLiteral("com.photo"), {}, QVariantMap{{"press", "undo"}});
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    // A copy taken before the reset. It does not belong to the assignment, so it outlives the
    // rebuild and is deleted at the end of the slot.
    Setting* before = settingForQml(assignment, QStringLiteral("press"));
    QCOMPARE(qobject_cast<AppSetting*>(before)->appId(), QStringLiteral("com.photo"));

    // The press is the same as in the current export, so the extra "x" is what makes the settings
    // differ and brings on a rebuild, in which the action takes the new application id.
    assignment.reset(QStringLiteral("com.video"), {}, QVariantMap{{"press", QVariantMap{{"input", "undo"}}}, {"x", 1}});
    std::unique_ptr<Setting> after(settingForQml(assignment, QStringLiteral("press")));
    QCOMPARE(qobject_cast<AppSetting*>(after.get())->appId(), QStringLiteral("com.video"));
    delete before;
}

void TestAssignment::loadingOwnExportChangesNothing()
{
    Assignment assignment;
    assignment.overrideWithProfileData(QStringLiteral("com.photo"), QStringLiteral("button"),
                                       QVariantMap{{"preset", "Zoom"},
                                                   {"settings", objectFromJson(R"({"color":"#ff4000","turn":{"macro":[{"key":"a"},{"key":"b"}],"interval":80}})")}});
    // The exported record holds more than was loaded: the preset's press and info have been filled
    // in. It must still count as unchanged when it comes back.
    const QVariant record = assignment.toVariant();
    const QList<Setting*> settings = assignment.findChildren<Setting*>();

    SignalRecorder emitted(&assignment, QObject::staticMetaObject);
    assignment.overrideWithProfileData(QStringLiteral("com.photo"), QStringLiteral("button"), record);
    QVERIFY(emitted.names().isEmpty());
    // Comparing the pointers shows that the settings were neither rebuilt nor reordered.
    QCOMPARE(assignment.findChildren<Setting*>(), settings);
    QCOMPARE(toJson(assignment.toVariant()), toJson(record));
    QCOMPARE(assignment.macroInterval(QStringLiteral("turn")), 80);
}

// Export lays the assignment's own settings over the preset's. A preset action is added only where
// the assignment has none of its own and no action of its own excludes that input.
void TestAssignment::exportFillsFromPreset()
{
    const QVariantMap preset = objectFromJson(R"({"name":"P","label":"Group.P","info":"i","color":"#00ff00",
        "press":{"input":"presetPress"},"turn":{"input":"presetTurn"},"pose":{"input":"presetPose"},
        "poseX":{"input":"presetPoseX"}})");

    // The user's press wins; the pose action excludes turn (base table), not poseX; the label and
    // the preset's colour only fill what is missing.
    Assignment assignment(QStringLiteral("com.photo"), preset,
                          objectFromJson(R"({"press":{"key":"a"},"pose":{"input":"mine"}})"));
    QCOMPARE(toJson(assignment.exportSettings()),
             QByteArray(R"({"color":"#00ff00","info":"i","name":"P","pose":{"input":"mine"},"poseX":{"input":"presetPoseX"},"press":{"key":"a"}})"));

    // Without own actions nothing stands in the way of the preset's turn, although the preset
    // holds a pose too: exclusion is judged by the assignment's own actions.
    assignment.reset(QStringLiteral("com.photo"), preset, QVariantMap{{"color", "#ff0000"}, {"label", "Mine"}});
    const QVariantMap exported = assignment.exportSettings();
    QCOMPARE(exported.value("color").toString(), QStringLiteral("#ff0000"));
    QCOMPARE(exported.value("label").toString(), QStringLiteral("Mine"));
    QCOMPARE(exported.value("turn").toMap().value("input").toString(), QStringLiteral("presetTurn"));

    // A preset without a name still fills the settings but names nothing in the record.
    QVariantMap unnamed = preset;
    // The name is what links a record to its preset. Without it the "preset" key is left out,
    // while the info text is still filled in.
    unnamed.remove("name");
    assignment.reset(QString(), unnamed, {});
    const QVariantMap record = assignment.toVariant().toMap();
    QVERIFY(!record.contains("preset"));
    QVERIFY(!record.contains("app"));
    QCOMPARE(record.value("settings").toMap().value("info").toString(), QStringLiteral("i"));
    // The preset's label is not exported even when nothing else names it; a "label" in the
    // settings is the user's own.
    QVERIFY(!record.value("settings").toMap().contains("label"));
}

void TestAssignment::recordKeys()
{
    Assignment empty;
    // "settings" is written even when empty, "app" and "preset" only when there is something to
    // say.
    QCOMPARE(toJson(empty.toVariant()), QByteArray(R"({"settings":{}})"));

    // The name is a number here and has to stay one in both places instead of turning into text.
    Assignment assignment(QStringLiteral("com.photo"), QVariantMap{{"name", 12}}, QVariantMap{{"press", "undo"}});
    QCOMPARE(toJson(assignment.toVariant()),
             QByteArray(R"({"app":"com.photo","preset":12,"settings":{"name":12,"press":{"input":"undo"}}})"));
}

void TestAssignment::queries()
{
    // The three inputs cover a single action, an empty macro and a macro of two. The preset adds a
    // macro without steps on press.
    Assignment assignment(QString(), QVariantMap{{"press", QVariantMap{{"macro", QVariantList()}}}},
                          objectFromJson(R"({"press":{"key":"a","virtual":true},"turn":{"macro":[],"interval":30},
                              "pressAndHold":{"macro":[{"input":"undo"},{"midi":"note","note":60}],"interval":70}})"));

    // An entry reads its own interval, or 50 if none was given; an input without an entry reads 1.
    // The empty macro on turn keeps its 30 in memory although export would drop the entry.
    QCOMPARE(assignment.macroInterval("press"), 50);
    QCOMPARE(assignment.macroInterval("turn"), 30);
    QCOMPARE(assignment.macroInterval("tilt"), 1);
    QCOMPARE(assignment.macroInterval("pressAndHold"), 70);

    // Without an index the question is whether the input has an entry; with one, whether there is
    // a step at that position. The empty macro on turn separates the two.
    QVERIFY(assignment.hasSettingAt("turn"));
    QVERIFY(!assignment.hasSettingAt("turn", 0));
    QVERIFY(!assignment.hasSettingAt("tilt"));
    QVERIFY(assignment.hasSettingAt("pressAndHold", 1));
    QVERIFY(!assignment.hasSettingAt("pressAndHold", 2));

    QCOMPARE(assignment.getNumMacros("pressAndHold"), 2);
    QCOMPARE(assignment.getNumMacros("turn"), 0);
    QCOMPARE(assignment.getNumMacros("tilt"), 0);
    QVERIFY(assignment.isMacro("pressAndHold"));
    // One action, but the preset plays a macro there.
    QVERIFY(assignment.isMacro("press"));
    QVERIFY(!assignment.isMacro("turn"));

    // The inverted reading the views rely on: true when the first action is set.
    QVERIFY(assignment.isSettingEmpty("press"));
    QVERIFY(!assignment.isSettingEmpty("turn"));
    QVERIFY(!assignment.isSettingEmpty("tilt"));
    // An empty action is present but not set, so it reads the same as an input without any action.
    assignment.reset(QString(), {}, objectFromJson(R"({"pressAndHold":{}})"));
    QVERIFY(!assignment.isSettingEmpty("pressAndHold"));

    // An entry exists as soon as the input was named, even if its one action is empty.
    QVERIFY(assignment.containsSettingType("pressAndHold"));
    QVERIFY(!assignment.isTurnVelocity());
    assignment.reset(QString(), {}, objectFromJson(R"({"turnVelocity":{"joystick":"axis","axis":2}})"));
    QVERIFY(assignment.isTurnVelocity());
}

void TestAssignment::readsByIndexStayInsideTheList()
{
    Assignment assignment(QStringLiteral("com.photo"), {}, objectFromJson(R"({"press":{"macro":[{"input":"undo"},{"key":"a"}]}})"));

    // The full label is returned, not the short one. A keystroke is no application action and
    // gives an empty text, the same as a position outside the list.
    QCOMPARE(assignment.inputAt("press", 0), QStringLiteral("Edit.Undo"));
    QCOMPARE(assignment.inputAt("press", 1), QString());
    // The list has two steps, so 2 is the first position past the end, and the negative ones must
    // not reach in front of it.
    for (int index : {-1, -2, 2}) {
        QCOMPARE(assignment.inputAt("press", index), QString());
        std::unique_ptr<Setting> copy(settingForQml(assignment, "press", index));
        // Outside the list the caller gets an empty action instead of null, so a view can read its
        // properties without a check.
        QCOMPARE(copy->type(), Setting::NOOP);
        QVERIFY(copy->attributes().isEmpty());
        // The script engine has to own the copy, or each call from a view would leave an object
        // behind. The empty action is no exception.
        QCOMPARE(QQmlEngine::objectOwnership(copy.get()), QQmlEngine::JavaScriptOwnership);
    }

    // Every call gives a fresh copy that the assignment does not hold.
    std::unique_ptr<Setting> first(settingForQml(assignment, "press", 1));
    std::unique_ptr<Setting> second(settingForQml(assignment, "press", 1));
    QVERIFY(first.get() != second.get());
    // A parent would tie the copy's life to that object; without one it depends on its owner
    // alone.
    QVERIFY(!first->parent());
    QCOMPARE(first->type(), Setting::KEYSTROKE);
    QCOMPARE(first->attributes(), QVariantMap({{"key", "a"}}));
    QVERIFY(!assignment.findChildren<Setting*>().contains(first.get()));
}

void TestAssignment::containsHardwareAction_data()
{
    QTest::addColumn<QByteArray>("press");
    QTest::addColumn<bool>("hardware");

    QTest::newRow("keystroke, not virtual") << QByteArray(R"({"key":"a","virtual":false})") << true;
    // Only an explicit "virtual": false makes a keystroke a hardware action. The next row shows
    // that leaving the key out counts as virtual.
    QTest::newRow("keystroke, virtual") << QByteArray(R"({"key":"a","virtual":true})") << false;
    QTest::newRow("keystroke, unsaid") << QByteArray(R"({"key":"a"})") << false;
    QTest::newRow("midi note") << QByteArray(R"({"midi":"note"})") << true;
    QTest::newRow("joystick axis") << QByteArray(R"({"joystick":"axis"})") << true;
    // Pitch bend is the exception among the MIDI kinds listed here: it does not count as a
    // hardware action.
    QTest::newRow("pitch bend") << QByteArray(R"({"midi":"pitchbend"})") << false;
    QTest::newRow("application action") << QByteArray(R"({"input":"undo"})") << false;
    // One hardware step is enough, wherever it stands in the macro.
    QTest::newRow("in a macro") << QByteArray(R"({"macro":[{"input":"undo"},{"midi":"cc"}]})") << true;
    QTest::newRow("empty macro") << QByteArray(R"({"macro":[],"interval":5})") << false;
}

void TestAssignment::containsHardwareAction()
{
    QFETCH(QByteArray, press);
    QFETCH(bool, hardware);
    Assignment assignment(QVariantMap{{"press", fromJson(press)}});
    QCOMPARE(assignment.containsHardwareAction("press"), hardware);
    QVERIFY(!assignment.containsHardwareAction("turn"));
}

void TestAssignment::conflictsAndEmptiness()
{
    // A hardware keystroke on press excludes the press-and-turn inputs; an emulated one does not.
    Assignment hardware(objectFromJson(R"({"press":{"key":"a","virtual":false}})"));
    QVERIFY(hardware.conflicts("pressAndTurn"));
    QVERIFY(!hardware.conflicts("pressAndHold"));
    Assignment emulated(objectFromJson(R"({"press":{"key":"a","virtual":true},"turn":{"input":"x"}})"));
    QVERIFY(!emulated.conflicts("pressAndTurn"));
    // It is the application action on turn that excludes pose, by the base table; the emulated
    // keystroke has no part in it. Input names are compared exactly, so "Pose" is no input and
    // meets no conflict.
    QVERIFY(emulated.conflicts("pose"));
    QVERIFY(!emulated.conflicts("Pose"));

    Assignment colourOnly(QVariantMap{{"color", "#ff0000"}});
    // A colour alone makes the assignment count as filled, but hasSettings asks for actions, and
    // an empty action is none.
    QVERIFY(!colourOnly.isEmpty());
    QVERIFY(!colourOnly.hasSettings());
    QVERIFY(!colourOnly.hasPreset());
    Assignment emptyAction(objectFromJson(R"({"press":{}})"));
    QVERIFY(!emptyAction.hasSettings());
    QVERIFY(emulated.hasSettings());
    QVERIFY(Assignment().isEmpty());
}

// The fallback depends on the key: 9 for the plain sensitivity, 0 for the two turn velocity keys
// that are missing here. A value that is present but no number reads 0, as "x" does.
void TestAssignment::sensitivities()
{
    Assignment assignment(objectFromJson(R"({"tiltSensitivity":3,"turnVelocityDecayRate":-2,"turnSensitivity":"x"})"));
    QCOMPARE(assignment.sensitivity(), 9);
    QCOMPARE(assignment.sensitivity("tiltSensitivity"), 3);
    QCOMPARE(assignment.sensitivity("turnVelocityDecayRate"), -2);
    QCOMPARE(assignment.sensitivity("turnVelocitySensitivityPreset"), 0);
    QCOMPARE(assignment.sensitivity("turnVelocitySensitivityRaw"), 0);
    QCOMPARE(assignment.sensitivity("turnSensitivity"), 0);
    // The name differs from "sensitivity" by its capital letter and is not stored, yet the answer
    // is 9 and not 0.
    QCOMPARE(assignment.sensitivity("Sensitivity"), 9);
}

void TestAssignment::setSettingClearsByTable_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QStringList>("remaining");

    // Only the table of the new action counts, under the input that receives it.
    QTest::newRow("hardware keystroke on press") << "press" << QByteArray(R"({"key":"a","virtual":false})")
                                                 << QStringList({"leftTurn", "pose", "posePsi", "poseX", "press",
                                                                 "rightTurn", "turnVelocity"});
    QTest::newRow("emulated keystroke on press") << "press" << QByteArray(R"({"key":"a","virtual":true})")
                                                 << QStringList({"leftTurn", "pose", "posePsi", "poseX", "press",
                                                                 "pressAndLeftTurn", "pressAndTurn", "rightTurn",
                                                                 "turnVelocity"});
    // Turn takes out pose, posePsi, turnVelocity, leftTurn and rightTurn, five of the eight; poseX
    // and the press-and-turn inputs are compatible with it.
    QTest::newRow("base table on turn") << "turn" << QByteArray(R"({"input":"scroll"})")
                                        << QStringList({"poseX", "pressAndLeftTurn", "pressAndTurn", "turn"});
}

void TestAssignment::setSettingClearsByTable()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, remaining);

    // Loading does not apply the tables: pose and leftTurn stand side by side here although
    // setting a left turn clears a pose. Clearing is part of setSetting.
    Assignment assignment(objectFromJson(R"({"pose":"a","posePsi":"b","poseX":"c","turnVelocity":"d","leftTurn":"e",
        "rightTurn":"f","pressAndTurn":"g","pressAndLeftTurn":"h"})"));
    QSignalSpy dataChanged(&assignment, &Assignment::dataChanged);
    // Decoded without a parent, the setting belongs to nobody until the assignment takes it over.
    assignment.setSetting(input, assignment.decodeSettingData(fromJson(action), nullptr));
    // The keys of the export are sorted with capitals before small letters, so posePsi comes
    // before poseX, and the expected lists have to follow that order.
    QCOMPARE(assignment.exportSettings().keys(), remaining);
    // Several inputs may be cleared in one edit, but listeners are told once.
    QCOMPARE(dataChanged.count(), 1);
}

void TestAssignment::setSettingPositions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("press");

    // The result when "n" is appended to the steps a and b. Position 5 gives it too: the new step
    // moves up to the end and no gap is filled with empty steps.
    const QByteArray steps = R"({"interval":70,"macro":[{"key":"a"},{"key":"b"},{"key":"n"}]})";
    QTest::newRow("past the end") << 5 << steps;
    QTest::newRow("at the end") << 2 << steps;
    QTest::newRow("negative appends") << -1 << steps;
    QTest::newRow("far negative appends") << -100 << steps;
    // Inside the list the step is replaced, not pushed along, so the macro keeps two steps and its
    // interval of 70.
    QTest::newRow("replaces the second") << 1 << QByteArray(R"({"interval":70,"macro":[{"key":"a"},{"key":"n"}]})");
    QTest::newRow("replaces the first") << 0 << QByteArray(R"({"interval":70,"macro":[{"key":"n"},{"key":"b"}]})");
}

void TestAssignment::setSettingPositions()
{
    QFETCH(int, index);
    QFETCH(QByteArray, press);

    Assignment assignment(objectFromJson(R"({"press":{"macro":[{"key":"a"},{"key":"b"}],"interval":70}})"));
    // The assignment takes the new object over; the test must not delete it.
    assignment.setSetting(QStringLiteral("press"), new KeystrokeSetting(QVariantMap{{"key", "n"}}), index);
    QCOMPARE(toJson(assignment.exportSettings().value("press")), press);
    // A removed step is deleted later, with the event loop; the rest at once by the rebuild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(assignment.findChildren<Setting*>().size(), assignment.getNumMacros("press"));

    // An input without an entry gets one of the new action, whatever the position.
    assignment.setSetting(QStringLiteral("turn"), new KeystrokeSetting(QVariantMap{{"key", "t"}}), index);
    QCOMPARE(assignment.getNumMacros("turn"), 1);
    // The interval of 70 belongs to press; an entry made for the new input starts with 50.
    QCOMPARE(assignment.macroInterval("turn"), 50);
}

void TestAssignment::setSettingOwnership()
{
    Assignment assignment;
    LogTail log;
    // A null setting is refused with a warning before anything is changed.
    assignment.setSetting(QStringLiteral("press"), nullptr);
    QCOMPARE(log.lines(), QStringList{"Warning: Assignment::setSetting given null setting"});
    QVERIFY(assignment.isEmpty());

    // A setting that the script engine owns stays the caller's: the assignment stores a copy.
    auto* scripted = new KeystrokeSetting(QVariantMap{{"key", "q"}});
    QQmlEngine::setObjectOwnership(scripted, QQmlEngine::JavaScriptOwnership);
    QPointer<Setting> watch(scripted);
    assignment.setSetting(QStringLiteral("press"), scripted);
    // The QPointer turns null when its object dies, so this shows that the assignment did not
    // delete what the script engine owns.
    QVERIFY(watch);
    QVERIFY(!scripted->parent());
    QCOMPARE(assignment.exportSettings().value("press").toMap().value("key").toString(), QStringLiteral("q"));
    const QList<Setting*> own = assignment.findChildren<Setting*>();
    QCOMPARE(own.size(), 1);
    // The stored copy must belong to C++: one left to the script engine could be collected while
    // the assignment still uses it.
    QCOMPARE(QQmlEngine::objectOwnership(own.first()), QQmlEngine::CppOwnership);
    // Nobody else will delete it: the assignment kept a copy and no engine runs in this slot.
    delete scripted;

    // Any other setting is taken over, and replaced by the rebuild.
    QPointer<Setting> handedOver(new MidiNoteSetting(QVariantMap{{"midi", "note"}, {"note", 60}}));
    assignment.setSetting(QStringLiteral("press"), handedOver, 1);
    // After setSetting the pointer handed over is dead, because the rebuild makes new objects from
    // the settings. A caller that needs the action again has to ask the assignment for it.
    QVERIFY(!handedOver);
    QCOMPARE(assignment.getNumMacros("press"), 2);
    // Note 60 is labelled C4. Position 1 was the end of a list of one, so the note became the
    // second step.
    QCOMPARE(assignment.getMacroLabel("press", 1), QStringLiteral("C4"));
}

void TestAssignment::setSettingDropsThePreset()
{
    const QVariantMap preset = objectFromJson(R"({"name":"P","label":"Group.P","press":{"input":"undo"},
        "turn":{"input":"scroll"},"pose":{"input":"spin"}})");
    Assignment assignment(QStringLiteral("com.photo"), preset, {});
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    // The last argument keeps dataChanged back, but the loss of the preset is announced all the
    // same.
    assignment.setSetting(QStringLiteral("leftTurn"), new AppSetting(QString(), QVariantMap{{"input", "back"}}), 0,
                          false);
    QCOMPARE(emitted.names(), QList<QByteArray>({"presetChanged"}));
    QVERIFY(!assignment.hasPreset());
    // The preset's entries that no action excludes became the assignment's own; the preset's turn
    // and pose are excluded by the new left turn.
    QCOMPARE(toJson(assignment.exportSettings()),
             QByteArray(R"({"leftTurn":{"input":"back"},"name":"P","press":{"input":"undo"}})"));
    QCOMPARE(assignment.appId(), QStringLiteral("com.photo"));

    emitted.clear();
    assignment.setSetting(QStringLiteral("rightTurn"), new AppSetting(QString(), QVariantMap{{"input", "next"}}));
    // The preset went with the first edit, so there is no second presetChanged.
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged"}));
}

void TestAssignment::macroSteps()
{
    Assignment assignment(objectFromJson(R"({"press":{"key":"a"}})"));
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    // Position 1 is the end of the list, so an empty step is appended as a placeholder. It is
    // written as {} to keep its position in the macro, and "---" is its label.
    assignment.setEmptySetting(QStringLiteral("press"), 1);
    QCOMPARE(assignment.getNumMacros("press"), 2);
    QVERIFY(assignment.isMacro("press"));
    QCOMPARE(assignment.getMacroLabel("press", 1), QStringLiteral("---"));
    QCOMPARE(toJson(assignment.exportSettings().value("press")),
             QByteArray(R"({"interval":50,"macro":[{"key":"a"},{}]})"));
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged"}));

    // Removing works in place and keeps the entry, also when its list runs empty.
    emitted.clear();
    // Taken from the back, since removing step 0 first would move the second step to position 0.
    assignment.removeSetting(QStringLiteral("press"), 1);
    assignment.removeSetting(QStringLiteral("press"), 0, false);
    QVERIFY(assignment.containsSettingType("press"));
    QCOMPARE(assignment.getNumMacros("press"), 0);
    // The entry is still there in memory, but an entry without steps is left out of the export.
    QVERIFY(!assignment.exportSettings().contains("press"));
    // One signal for two removals: the second call asked for silence.
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged"}));

    // Positions outside the list remove nothing but still announce when asked.
    assignment.removeSetting(QStringLiteral("press"), -1);
    assignment.removeSetting(QStringLiteral("press"), 3);
    assignment.removeSetting(QStringLiteral("tilt"), 0);
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged", "dataChanged", "dataChanged"}));

    // The interval changes in place and silently; the next edit carries it.
    emitted.clear();
    assignment.setSetting(QStringLiteral("turn"), new KeystrokeSetting(QVariantMap{{"key", "x"}}));
    assignment.setEmptySetting(QStringLiteral("turn"), 1);
    // Discards the signals of the two edits that set up the macro on turn, so the check below sees
    // the interval changes alone.
    emitted.clear();
    assignment.setMacroInterval(QStringLiteral("turn"), 200);
    // Naming an input without an entry creates one, with an interval of 1 when none is passed.
    assignment.setMacroInterval(QStringLiteral("tilt"));
    QVERIFY(emitted.names().isEmpty());
    QCOMPARE(assignment.macroInterval("turn"), 200);
    QCOMPARE(assignment.macroInterval("tilt"), 1);
    QVERIFY(assignment.containsSettingType("tilt"));
    assignment.setSensitivity(6);
    // The sensitivity edit rebuilds the assignment from its settings, so an interval changed in
    // place has to be part of them by then.
    QCOMPARE(assignment.exportSettings().value("turn").toMap().value("interval").toInt(), 200);
}

void TestAssignment::setPresetKeepsOnlyTheColour()
{
    Assignment assignment(QStringLiteral("com.photo"), {},
                          objectFromJson(R"({"color":"#ff4000","label":"Mine","sensitivity":5,"press":{"key":"a"}})"));
    const QVariantMap preset = objectFromJson(R"({"name":"Undo","label":"Edit.Undo","press":{"input":"undo"}})");
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    // The user's label, sensitivity and press give way to the preset, and only the colour is
    // carried over. The empty id moves the assignment to the default application, hence
    // appIdChanged.
    assignment.setPreset(QString(), preset);
    QCOMPARE(emitted.names(), QList<QByteArray>({"appIdChanged", "presetChanged", "dataChanged"}));
    QCOMPARE(toJson(assignment.exportSettings()),
             QByteArray(R"({"color":"#ff4000","name":"Undo","press":{"input":"undo"}})"));
    // label() is the user's own text and is empty now. The automatic label is the preset's short
    // name, and presetLabel is its full path.
    QCOMPARE(assignment.label(), QString());
    QCOMPARE(assignment.autoLabel(), QStringLiteral("Undo"));
    QCOMPARE(assignment.presetLabel(), QStringLiteral("Edit.Undo"));

    Assignment plain;
    plain.setPreset(QStringLiteral("com.photo"), preset);
    // No colour was stored, so none may be invented: writing white here would hide a colour that
    // the preset brings.
    QVERIFY(!plain.exportSettings().contains("color"));
}

void TestAssignment::clearSignals()
{
    Assignment assignment(QStringLiteral("com.photo"), QVariantMap{{"name", "P"}}, QVariantMap{{"press", "x"}});
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);
    // Clearing drops the preset and the settings but not the application. False leaves out the
    // settingsCleared signal.
    assignment.clear(false);
    QCOMPARE(emitted.names(), QList<QByteArray>({"presetChanged", "dataChanged"}));
    QVERIFY(assignment.isEmpty());
    QCOMPARE(assignment.appId(), QStringLiteral("com.photo"));

    emitted.clear();
    // The assignment is already empty, so neither preset nor data changes, and settingsCleared is
    // the single signal.
    assignment.clear();
    QCOMPARE(emitted.names(), QList<QByteArray>({"settingsCleared"}));

    // The manual entry replaces everything and drops the preset.
    assignment.reset(QStringLiteral("com.photo"), QVariantMap{{"name", "P"}}, {});
    emitted.clear();
    assignment.setCompleteSettings(objectFromJson(R"({"press":{"key":"z"}})"));
    QCOMPARE(emitted.names(), QList<QByteArray>({"presetChanged", "dataChanged"}));
    // The property gives the export, preset parts included, and not the raw text that was entered.
    QCOMPARE(assignment.property("completeSettings").toMap(), assignment.exportSettings());
}

void TestAssignment::basicSettingEditsKeepThePreset()
{
    const QVariantMap preset = objectFromJson(R"({"name":"Zoom","label":"View.Zoom","turn":{"input":"zoom"}})");
    Assignment assignment(QStringLiteral("com.photo"), preset, {});
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    assignment.setSensitivity(5);
    QCOMPARE(assignment.sensitivity(), 5);
    // The key is the second argument and defaults to "sensitivity". Negative values are kept as
    // they are.
    assignment.setSensitivity(-2, QStringLiteral("turnVelocityDecayRate"));
    QCOMPARE(assignment.sensitivity("turnVelocityDecayRate"), -2);
    // An edit of a basic setting leaves the preset in place, whereas setting an action drops it.
    QCOMPARE(assignment.preset(), preset);
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged", "dataChanged"}));
    // The same value again changes nothing.
    assignment.setSensitivity(5);
    QCOMPARE(emitted.names().size(), 2);
}

void TestAssignment::setColor()
{
    const QVariantMap preset = objectFromJson(R"({"name":"Zoom","color":"#00ff00"})");
    Assignment assignment(QStringLiteral("com.photo"), preset, {});
    QCOMPARE(assignment.exportSettings().value("color").toString(), QStringLiteral("#00ff00"));

    // Set through the property as QML does it, with the enum passed as a plain number.
    QVERIFY(assignment.setProperty("color", int(Assignment::ORANGE)));
    // The user's orange covers the preset's green in the export, and the preset itself stays
    // untouched.
    QCOMPARE(assignment.exportSettings().value("color").toString(), QStringLiteral("#ff4000"));
    QCOMPARE(assignment.color(), Assignment::ORANGE);
    QCOMPARE(assignment.displayColor().name(), QStringLiteral("#ffa500"));
    QCOMPARE(assignment.preset(), preset);

    SignalRecorder emitted(&assignment, QObject::staticMetaObject);
    LogTail log;
    // The table has 14 rows, 0 to 13, so 14 is the first number past the end and -1 the last one
    // before the start.
    for (int outside : {14, -1})
        assignment.setColor(Assignment::LedColorType(outside));
    QCOMPARE(log.lines(), QStringList({"Warning: Assignment::setColor invalid LED colour, cannot set",
                                       "Warning: Assignment::setColor invalid LED colour, cannot set"}));
    QVERIFY(emitted.names().isEmpty());
    QCOMPARE(assignment.color(), Assignment::ORANGE);
}

void TestAssignment::autoLabel_data()
{
    QTest::addColumn<QString>("presetLabel");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("label");

    // The preset's short name wins over the labels of the actions. If it is empty, as with
    // "Brushes." two rows below, the actions are used instead.
    QTest::newRow("preset short name") << "Brushes.Size" << QByteArray(R"({"press":"Undo"})") << "Size";
    QTest::newRow("preset without dot") << "Size" << QByteArray("{}") << "Size";
    QTest::newRow("preset ending in a dot") << "Brushes." << QByteArray(R"({"press":"Undo"})") << "Undo";
    // Labels within a group are joined by a comma, and groups by a line break. The turn pair comes
    // before press although press is written first.
    QTest::newRow("turn pair first") << "" << QByteArray(R"({"press":"Undo","leftTurn":"Zoom Out","rightTurn":"Zoom In"})")
                                     << "Zoom Out, Zoom In\nUndo";
    // An empty step adds nothing, not even a separator. Its placeholder "---" is for the single
    // step's label.
    QTest::newRow("empty macro steps left out")
        << "" << QByteArray(R"({"press":{"macro":["Copy",{},"Paste"]}})") << "Copy, Paste";
    // Up and down make one group and left and right another. Within the first, down comes before
    // up.
    QTest::newRow("tilt groups") << "" << QByteArray(R"({"tiltUp":"Up","tiltDown":"Down","tiltLeft":"Left"})")
                                 << "Down, Up\nLeft";
    // A plain turn is not part of the turn pair: it stands on a line of its own, after the
    // press-and-turn group.
    QTest::newRow("group inputs of their own")
        << "" << QByteArray(R"({"turn":"Scroll","leftTurn":"Back","rightTurn":"Next","pressAndTurn":"Zoom"})")
        << "Back, Next\nZoom\nScroll";
    // The steps of a macro are joined by the same comma as the two halves of the pair, so the
    // label does not show where the macro ends.
    QTest::newRow("macro in a pair") << "" << QByteArray(R"({"leftTurn":{"macro":["A","B"]},"rightTurn":"C"})")
                                     << "A, B, C";
    QTest::newRow("only right turn") << "" << QByteArray(R"({"rightTurn":"Next","press":"Undo"})") << "Next\nUndo";
    // The inputs are written out of order on purpose of the check: the lines must follow the fixed
    // order of the groups, not the order in the settings.
    QTest::newRow("all groups") << ""
                                << QByteArray(R"({"pressAndRightTurn":"PR","tiltRight":"TR","tiltDown":"TD",
                                    "leftTurn":"L","poseX":"X","tiltX":"TX"})")
                                << "L\nTD\nTR\nPR\nX\nTX";
    // Inputs without a label leave no blank line; the result is an empty text.
    QTest::newRow("nothing labelled") << "" << QByteArray(R"({"press":{},"turn":{"level":1}})") << "";
    QTest::newRow("nothing at all") << "" << QByteArray("{}") << "";
}

void TestAssignment::autoLabel()
{
    QFETCH(QString, presetLabel);
    QFETCH(QByteArray, settings);
    QFETCH(QString, label);

    QVariantMap preset;
    // An empty column leaves the preset itself empty, so those rows run without a preset and not
    // with one that has an empty label.
    if (!presetLabel.isEmpty())
        preset.insert("label", presetLabel);
    const Assignment assignment(QStringLiteral("com.photo"), preset, objectFromJson(settings));
    QCOMPARE(assignment.autoLabel(), label);
}

void TestAssignment::macroLabels()
{
    Assignment assignment(QStringLiteral("com.photo"), {}, objectFromJson(R"({"press":{"macro":["undo","Tools."]}})"));
    QCOMPARE(assignment.getMacroLabel("press", 0), QStringLiteral("Undo"));
    // A step whose label ends in a dot has an empty short name, and this is returned as it is.
    // "---" marks positions without a step and empty actions.
    QCOMPARE(assignment.getMacroLabel("press", 1), QString());
    QCOMPARE(assignment.getMacroLabel("press", 2), QStringLiteral("---"));
    QCOMPARE(assignment.getMacroLabel("press", -1), QStringLiteral("---"));
    QCOMPARE(assignment.getMacroLabel("turn", 0), QStringLiteral("---"));
}

void TestAssignment::userLabel()
{
    const QVariantMap preset = objectFromJson(R"({"name":"Zoom","label":"View.Zoom"})");
    Assignment assignment(QStringLiteral("com.photo"), preset, {});
    SignalRecorder emitted(&assignment, QObject::staticMetaObject);

    // The label is taken as typed, with no trimming, so two spaces are a label and are exported.
    QVERIFY(assignment.setProperty("label", QStringLiteral("  ")));
    QCOMPARE(assignment.label(), QStringLiteral("  "));
    QCOMPARE(assignment.exportSettings().value("label").toString(), QStringLiteral("  "));
    // The automatic label does not look at the user's one; a view that wants both has to combine
    // them.
    QCOMPARE(assignment.autoLabel(), QStringLiteral("Zoom"));

    assignment.setLabel(QString());
    // A null text removes the key from the settings, while an empty label that was loaded from a
    // record is kept.
    QVERIFY(!assignment.exportSettings().contains("label"));
    QCOMPARE(assignment.preset(), preset);
    QCOMPARE(assignment.appId(), QStringLiteral("com.photo"));
    QCOMPARE(emitted.names(), QList<QByteArray>({"dataChanged", "dataChanged"}));
}

FABRANE_TEST_MAIN(TestAssignment)
#include "tst_assignment.moc"
