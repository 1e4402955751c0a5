/*
 * Opens the QML module settings window on Assignment objects built in memory and checks what its
 * assign() function writes back. initTestCase registers the QML types and fills the one engine
 * that the windows share, so it has to run before openWindow. The data functions cross module
 * types, inputs and sample actions into rows. Each test body then builds its own Assignment, opens
 * a window on it, works the window's fields by object name and compares the settings before and
 * after. An Assign may also be refused, and the last test walks one dial through both outcomes.
 */
#include "ModuleSettingsWindowTypes.h"
#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "assignments/KeyboardModeHandler.h"
#include "assignments/ModuleKinds.h"
#include "assignments/Setting.h"
#include "assignments/SettingQmlTypes.h"
#include "shell/Logger.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtQml>
#include <QtTest>

#include <memory>

namespace {

const QString kUuid = QStringLiteral("Dl0cV8rT");

// One stored action of each kind the window edits, each with attributes that no field of the window
// edits: an Assign that changes nothing must keep them.
struct StoredAction
{
    const char* name;
    Setting::SettingType type;
    // Goes unchanged into the settings map as the input's value. An "action" key in it also
    // decides whether addModuleRows leaves the entry out.
    QVariantMap attributes;
};

const QList<StoredAction>& storedActions()
{
    static const QList<StoredAction> actions = {
        {"keystroke", Setting::KEYSTROKE,
         {{"key", "e"}, {"localCharacter", "e"}, {"modifiers", QStringList{"shift", "control"}}, {"virtual", true}}},
        {"note", Setting::MIDI_NOTE, {{"midi", "note"}, {"channel", 3}, {"note", 64}, {"velocity", 100}}},
        {"control change", Setting::MIDI_CC,
         {{"midi", "cc"}, {"channel", 2}, {"cc", 74}, {"onValue", 100}, {"offValue", 5}, {"toggle", true}}},
        {"program change", Setting::MIDI_PC, {{"midi", "pc"}, {"channel", 16}, {"pc", 0}}},
        {"channel pressure", Setting::MIDI_CHANNEL_PRESSURE, {{"midi", "pressure"}, {"channel", 4}}},
        {"pitch bend", Setting::MIDI_PITCH_BEND, {{"midi", "pitchbend"}, {"channel", 5}}},
        {"joystick button", Setting::JOYSTICK_BUTTON, {{"joystick", "button"}, {"button", 0}}},
        {"joystick axis", Setting::JOYSTICK_AXIS, {{"joystick", "axis"}, {"axis", 0}, {"wraparound", true}}},
        // A plain application action whose Reset sibling the application lists first, and the sibling.
        {"application action", Setting::APP, {{"input", "exposure"}}},
        {"application action with an action", Setting::APP, {{"input", "exposure"}, {"action", "reset"}}},
    };
    return actions;
}

// Only the number varies, so two inputs given different numbers can be told apart after an Assign.
QVariantMap noteOn(int number)
{
    return {{"midi", "note"}, {"channel", 1}, {"note", number}};
}

// Every input of the module type but `except` holds a note of its own.
QVariantMap neighbours(const QString& type, const QString& except)
{
    QVariantMap settings{{"color", "#ff0000"}, {"label", "Mine"}};
    int number = 10;
    for (const QString& input : ModuleKinds::inputsForType(type)) {
        // Counted before the check, so an input's note does not depend on which one is left out:
        // the first gets 11, the second 12, the third 13. The input in `except` gets no key at
        // all, which is how an empty input is set up.
        ++number;
        if (input != except)
            settings.insert(input, noteOn(number));
    }
    return settings;
}

// Compact JSON of the whole record, so a single byte comparison covers label, colour and every
// input together.
QByteArray recordOf(const Assignment& assignment)
{
    return QJsonDocument::fromVariant(assignment.toVariant()).toJson(QJsonDocument::Compact);
}

// Searches all descendants by objectName. A missing field ends the whole run through qFatal, so
// callers use the result without a null check.
QObject* field(QObject* window, const char* name)
{
    QObject* found = window->findChild<QObject*>(QLatin1String(name));
    if (!found)
        qFatal("The module settings window has no %s", name);
    return found;
}

// A property that does not exist reads as an empty string here, so a check that some words are
// absent also needs the right field name.
QString text(QObject* window, const char* name)
{
    return field(window, name)->property("text").toString();
}

// Asks the window for the row of a kind, so the tests do not depend on the order of the kind list.
// Argument and result are QVariant because that is how an untyped QML function appears to
// invokeMethod.
int kindIndex(QObject* window, Setting::SettingType type)
{
    QVariant index;
    QMetaObject::invokeMethod(window, "kindIndexOf", Q_RETURN_ARG(QVariant, index), Q_ARG(QVariant, int(type)));
    return index.toInt();
}

// False means that the window refused the action. A missing function aborts instead, so that it
// cannot pass for a refusal.
bool pressAssign(QObject* window)
{
    QVariant assigned;
    if (!QMetaObject::invokeMethod(window, "assign", Q_RETURN_ARG(QVariant, assigned)))
        qFatal("The module settings window has no assign()");
    return assigned.toBool();
}

} // namespace

// The module settings window changes only what the user chose: an Assign without an edit stores
// nothing, and an Assign on one input never takes away what another input holds.
class TestModuleSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a _data slot first and then runs the slot of the same name once for each row
    // it added.
    void assignWithoutChangeKeepsTheRecord_data();
    void assignWithoutChangeKeepsTheRecord();
    void assignOnOneInputTouchesNoOther_data();
    void assignOnOneInputTouchesNoOther();
    void dialTurnIsListedAndKept();

private:
    // The caller owns the returned window. The assignment has to outlive it, so each test declares
    // the Assignment before the scoped pointer, which is then destroyed first.
    QObject* openWindow(const QString& moduleType, Assignment* assignment);
    static void addModuleRows(bool withStoredKinds);

    std::unique_ptr<QQmlEngine> m_engine;
};

void TestModuleSettingsWindow::initTestCase()
{
    registerModuleSettingsWindowTypes();

    m_engine = std::make_unique<QQmlEngine>();
    m_engine->rootContext()->setContextProperty(QStringLiteral("LedColors"), Assignment::ledColorModel());
    // The tab's application lists an input's Reset, Increment and Decrement actions before the input
    // itself, as integrations with a step and a reset value do.
    const QVariantList inputs{
        QVariantMap{{"name", "exposure"}, {"label", "Develop.Exposure.Reset Exposure"}, {"action", "reset"}},
        QVariantMap{{"name", "exposure"}, {"label", "Develop.Exposure.Increment Exposure"}, {"action", "increment"}},
        QVariantMap{{"name", "exposure"}, {"label", "Develop.Exposure.Decrement Exposure"}, {"action", "decrement"}},
        QVariantMap{{"name", "exposure"}, {"label", "Develop.Exposure"}},
        QVariantMap{{"name", "undo"}, {"label", "Edit.Undo"}, {"action", "undo"}},
    };
    // A plain map takes the place of a profile object, so neither a profile model nor a service is
    // needed. The order of its inputs matters to the tests: the plain exposure entry is at index
    // 3, behind three others of the same name.
    m_engine->rootContext()->setContextProperty(QStringLiteral("tabProfile"),
                                                QVariantMap{{"app", QVariantMap{{"inputs", inputs}}}});
}

QObject* TestModuleSettingsWindow::openWindow(const QString& moduleType, Assignment* assignment)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/views/module_settings/ModuleSettingsDialogWindow.qml")));
    // The initial properties are set before creation completes, so the window's bindings already
    // see the module type and assignment on their first evaluation. The window outlives the local
    // component but still needs m_engine.
    QObject* window = component.createWithInitialProperties(
        {{"moduleType", moduleType}, {"uuid", kUuid}, {"assignment", QVariant::fromValue(assignment)}});
    // The QML errors are printed here because the callers only check for null.
    if (!window)
        qWarning("%s", qPrintable(component.errorString()));
    return window;
}

// Adds one row per module type, input and action. An input gets all ten stored actions with
// `withStoredKinds`, and nine without it.
void TestModuleSettingsWindow::addModuleRows(bool withStoredKinds)
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("action");

    for (const QString& type : ModuleKinds::moduleTypes()) {
        for (const QString& input : ModuleKinds::inputsForType(type)) {
            for (const StoredAction& action : storedActions()) {
                // Drops the exposure entry with "reset". The test that uses these rows picks its
                // application action in the window and compares only the kind, so the entry would
                // repeat the plain one.
                if (!withStoredKinds && action.attributes.contains("action"))
                    continue;
                QTest::addRow("%s %s %s", qPrintable(type), qPrintable(input), action.name)
                    << type << input << int(action.type) << action.attributes;
            }
        }
    }
}

void TestModuleSettingsWindow::assignWithoutChangeKeepsTheRecord_data()
{
    addModuleRows(true);
}

void TestModuleSettingsWindow::assignWithoutChangeKeepsTheRecord()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(int, kind);
    QFETCH(QVariantMap, action);

    QVariantMap settings = neighbours(type, input);
    settings.insert(input, action);
    Assignment assignment(settings);
    const QByteArray before = recordOf(assignment);

    QScopedPointer<QObject> window(openWindow(type, &assignment));
    QVERIFY(window);
    QVERIFY(window->property("inputs").toStringList().contains(input));
    window->setProperty("currentInput", input);

    // The window opens on the input's own action, an application action on its exact entry.
    QCOMPARE(field(window.data(), "kindBox")->property("currentIndex").toInt(), kindIndex(window.data(), Setting::SettingType(kind)));
    if (kind == Setting::APP) {
        // Both cases store the input name "exposure". A lookup by name alone would stop at "Reset
        // Exposure", the first entry in the list, so the plain action shows whether the absent
        // "action" is compared too.
        const QString expected = action.contains("action") ? QStringLiteral("Develop.Exposure.Reset Exposure")
                                                           : QStringLiteral("Develop.Exposure");
        QCOMPARE(field(window.data(), "appActionBox")->property("currentText").toString(), expected);
    }
    // The header spells a keystroke as the field does.
    QVERIFY2(!text(window.data(), "currentLabel").contains(QStringLiteral("Nothing assigned")),
             qPrintable(text(window.data(), "currentLabel")));
    if (kind == Setting::KEYSTROKE) {
        // The action is stored as "e" with shift before control, yet the expected text has control
        // first and a capital letter. The input's title comes before the colon, hence endsWith.
        QVERIFY2(text(window.data(), "currentLabel").endsWith(QStringLiteral(": control+shift+E")),
                 qPrintable(text(window.data(), "currentLabel")));
        QCOMPARE(text(window.data(), "keystrokeText"), QStringLiteral("control+shift+E"));
    }

    // Attached only now, so that signals from opening the window or choosing the input are not
    // counted.
    QSignalSpy changes(&assignment, &Assignment::dataChanged);
    // An Assign with nothing to change still reports success. The signal count catches a rewrite
    // with equal content, and the record comparison catches a change made without a signal.
    QVERIFY(pressAssign(window.data()));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(recordOf(assignment), before);
}

void TestModuleSettingsWindow::assignOnOneInputTouchesNoOther_data()
{
    addModuleRows(false);
}

void TestModuleSettingsWindow::assignOnOneInputTouchesNoOther()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(int, kind);

    Assignment assignment(neighbours(type, input));
    const QByteArray before = recordOf(assignment);
    // The map allows a comparison input by input after a stored Assign, while the JSON record
    // serves the refused case.
    const QVariantMap settingsBefore = assignment.exportSettings();

    QScopedPointer<QObject> window(openWindow(type, &assignment));
    QVERIFY(window);
    window->setProperty("currentInput", input);
    // Drops the part before the first ": ", so "Turn: exposure" would leave "exposure".
    QCOMPARE(text(window.data(), "currentLabel").section(QStringLiteral(": "), 1), QStringLiteral("Nothing assigned"));

    // The user's new action on the input.
    field(window.data(), "kindBox")->setProperty("currentIndex", kindIndex(window.data(), Setting::SettingType(kind)));
    // All fields are filled whatever the kind, so one body serves every row.
    field(window.data(), "numberBox")->setProperty("value", 7);
    field(window.data(), "channelBox")->setProperty("value", 9);
    field(window.data(), "appActionBox")->setProperty("currentIndex", 3);
    // The recorder is given its key directly, so no key events or window focus are needed.
    QVERIFY(QMetaObject::invokeMethod(field(window.data(), "recorder"), "initialize", Q_ARG(QString, QStringLiteral("k")),
                                      Q_ARG(QString, QStringLiteral("k")), Q_ARG(QStringList, QStringList{"alt"})));

    const bool stored = pressAssign(window.data());
    const QVariantMap settingsAfter = assignment.exportSettings();
    // Goes through the inputs of all module types, so an action that lands on an input foreign to
    // this type is noticed too. An input absent both before and after compares equal.
    for (const QString& other : ModuleKinds::allInputs()) {
        if (other != input)
            QVERIFY2(settingsAfter.value(other) == settingsBefore.value(other), qPrintable(other));
    }
    // Both outcomes are valid here, since some inputs exclude each other.
    if (stored) {
        // Decoded without a parent, so the scoped pointer has to delete it.
        QScopedPointer<Setting> placed(assignment.decodeSettingData(settingsAfter.value(input), nullptr));
        QCOMPARE(int(placed->type()), kind);
        // The header shows the new action at once.
        QVERIFY2(!text(window.data(), "currentLabel").contains(QStringLiteral("Nothing assigned")),
                 qPrintable(text(window.data(), "currentLabel")));
        if (kind == Setting::KEYSTROKE)
            QVERIFY(text(window.data(), "currentLabel").endsWith(QStringLiteral(": alt+K")));
    } else {
        // Refused: the record is as it was, and the window says which input stands in the way.
        QCOMPARE(recordOf(assignment), before);
        QVERIFY(!window->property("blockedBy").toStringList().isEmpty());
        QVERIFY(field(window.data(), "blockedNote")->property("visible").toBool());
    }
    // Buttons and sliders have no inputs that exclude each other: there every Assign is stored.
    if (type == QLatin1String("button") || type == QLatin1String("core") || type == QLatin1String("slider"))
        QVERIFY(stored);
}

void TestModuleSettingsWindow::dialTurnIsListedAndKept()
{
    // The dial of the issue: an application's exposure on "turn", the user's label, a red LED.
    Assignment assignment(QVariantMap{{"turn", QVariantMap{{"input", "exposure"}}}, {"label", "Exposure"}, {"color", "#ff0000"}});
    QScopedPointer<QObject> window(openWindow(QStringLiteral("dial"), &assignment));
    QVERIFY(window);
    QCOMPARE(window->property("currentInput").toString(), QStringLiteral("turn"));
    QCOMPARE(text(window.data(), "currentLabel"), QStringLiteral("Turn: exposure"));

    // A keystroke on "Turn left" would replace the turn: refused, and the turn stays.
    window->setProperty("currentInput", QStringLiteral("leftTurn"));
    field(window.data(), "kindBox")->setProperty("currentIndex", kindIndex(window.data(), Setting::KEYSTROKE));
    QVERIFY(QMetaObject::invokeMethod(field(window.data(), "recorder"), "initialize", Q_ARG(QString, QStringLiteral("k")),
                                      Q_ARG(QString, QStringLiteral("k")), Q_ARG(QStringList, QStringList())));
    QVERIFY(!pressAssign(window.data()));
    // The property lists input keys such as "turn", while the note shown to the user has the title
    // "Turn".
    QCOMPARE(window->property("blockedBy").toStringList(), QStringList{"turn"});
    QVERIFY(text(window.data(), "blockedNote").contains(QStringLiteral("Turn")));
    QCOMPARE(assignment.exportSettings().value("turn"), QVariant(QVariantMap{{"input", "exposure"}}));

    // A press beside the turn is stored, and the turn is still there.
    window->setProperty("currentInput", QStringLiteral("press"));
    // Choosing another input takes the refusal note away.
    QVERIFY(!field(window.data(), "blockedNote")->property("visible").toBool());
    field(window.data(), "kindBox")->setProperty("currentIndex", kindIndex(window.data(), Setting::MIDI_CC));
    field(window.data(), "numberBox")->setProperty("value", 20);
    QVERIFY(pressAssign(window.data()));
    QCOMPARE(assignment.exportSettings().value("turn"), QVariant(QVariantMap{{"input", "exposure"}}));
    // Only the start is compared, as more text may follow the number.
    QVERIFY(text(window.data(), "currentLabel").startsWith(QStringLiteral("Press: CC 20")));
    // The input list, rebuilt with the new action, still shows the input that was assigned.
    QVERIFY(field(window.data(), "inputBox")->property("currentText").toString().startsWith(QStringLiteral("Press \u2013 CC 20")));
}

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to be built.
FABRANE_TEST_MAIN(TestModuleSettingsWindow)

#include "tst_modulesettingswindow.moc"
