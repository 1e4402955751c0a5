/*
 * Checks the table of action kinds from two sides. Looked up by type, an entry must hold the
 * expected fields, and its create function must build a setting of the expected class and type.
 * Looked up by an attribute map, the markers in the map must lead to the expected entry or to
 * none. Both slots are driven by the rows of their _data partner, so the names and types of the
 * columns there must match what the slot fetches.
 */
#include "TestEnvironment.h"

#include "assignments/ActionKindTable.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using S = Setting;

class TestActionKindTable : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void markersPickTheKind_data();
    void markersPickTheKind();
};

// Each row holds what the loader's markers, the module settings window's editors and the hardware
// check have always given for the kind.
void TestActionKindTable::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("markerKey");
    QTest::addColumn<QString>("markerValue");
    QTest::addColumn<QString>("numberKey");
    QTest::addColumn<int>("numberMaximum");
    QTest::addColumn<bool>("channel");
    QTest::addColumn<QVariantMap>("defaults");
    QTest::addColumn<bool>("hardwareAction");
    QTest::addColumn<QString>("className");

    // Of these kinds the note alone brings a default, a velocity of 127; the other rows expect an
    // empty map.
    const QVariantMap none;
    QTest::newRow("application") << int(S::APP) << "input" << "" << "" << 0 << false << none << false << "AppSetting";
    QTest::newRow("keystroke") << int(S::KEYSTROKE) << "key" << "" << "" << 0 << false << none << false
                               << "KeystrokeSetting";
    QTest::newRow("note") << int(S::MIDI_NOTE) << "midi" << "note" << "note" << 127 << true
                          << QVariantMap{{"velocity", 127}} << true << "MidiNoteSetting";
    QTest::newRow("cc") << int(S::MIDI_CC) << "midi" << "cc" << "cc" << 127 << true << none << true << "MidiCCSetting";
    QTest::newRow("pc") << int(S::MIDI_PC) << "midi" << "pc" << "pc" << 127 << true << none << true << "MidiPCSetting";
    QTest::newRow("pressure") << int(S::MIDI_CHANNEL_PRESSURE) << "midi" << "pressure" << "" << 0 << true << none
                              << true << "MidiPressureSetting";
    QTest::newRow("pitch bend") << int(S::MIDI_PITCH_BEND) << "midi" << "pitchbend" << "" << 0 << true << none
                                << false << "MidiPitchBendSetting";
    QTest::newRow("joystick button") << int(S::JOYSTICK_BUTTON) << "joystick" << "button" << "button" << 23 << false
                                     << none << true << "JoystickButtonSetting";
    QTest::newRow("joystick axis") << int(S::JOYSTICK_AXIS) << "joystick" << "axis" << "axis" << 7 << false << none
                                   << true << "JoystickAxisSetting";
    QTest::newRow("empty") << int(S::NOOP) << "" << "" << "" << 0 << false << none << false << "Setting";
}

void TestActionKindTable::kinds()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    const ActionKindEntry* kind = ActionKindTable::find(static_cast<S::SettingType>(type));
    // QVERIFY leaves the slot on failure, so the reads through kind below are not reached with a
    // null pointer.
    QVERIFY(kind);
    QTEST(kind->markerKey, "markerKey");
    QTEST(kind->markerValue, "markerValue");
    QTEST(kind->numberKey, "numberKey");
    QTEST(kind->numberMaximum, "numberMaximum");
    QTEST(kind->channel, "channel");
    QTEST(kind->defaults, "defaults");
    QTEST(kind->hardwareAction, "hardwareAction");

    // What the kind makes is of its class and, but for the empty action, of its type, and clears by
    // the kind's own table.
    const QVariantMap attributes{{kind->markerKey.isEmpty() ? QStringLiteral("x") : kind->markerKey,
                                  kind->markerValue.isEmpty() ? QStringLiteral("a") : kind->markerValue}};
    // An entry without a marker value gets a filler: the application is built from {"input": "a"},
    // the note from {"midi": "note"}. The setting is made without a parent, so the unique_ptr has
    // to delete it.
    const std::unique_ptr<Setting> made(kind->create(QStringLiteral("com.photo"), attributes, nullptr));
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), className);
    QCOMPARE(int(made->type()), type);
    // What a keystroke clears depends on its "virtual" attribute as well as on its kind, so the
    // entry's table alone cannot predict it.
    if (type != S::KEYSTROKE)
        QCOMPARE(made->equivalentTypes(), kind->clearedInputs);
}

void TestActionKindTable::markersPickTheKind_data()
{
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<int>("type");

    // -1 stands for a null result. That differs from NOOP, which means an entry was found and it
    // is the empty action.
    QTest::newRow("no marker") << QVariantMap{{"velocity", 1}} << -1;
    QTest::newRow("input before key") << QVariantMap{{"input", "Undo"}, {"key", "a"}} << int(S::APP);
    QTest::newRow("key before midi") << QVariantMap{{"key", "a"}, {"midi", "note"}} << int(S::KEYSTROKE);
    QTest::newRow("pitch bend") << QVariantMap{{"midi", "pitchbend"}} << int(S::MIDI_PITCH_BEND);
    // Once "midi" is present it decides: its unknown value ends at the empty action, and the valid
    // joystick marker is not consulted.
    QTest::newRow("midi of no kind, before joystick") << QVariantMap{{"midi", "x"}, {"joystick", "axis"}}
                                                      << int(S::NOOP);
    QTest::newRow("joystick axis") << QVariantMap{{"joystick", "axis"}} << int(S::JOYSTICK_AXIS);
    QTest::newRow("marker value compared exactly") << QVariantMap{{"midi", "CC"}} << int(S::NOOP);
}

void TestActionKindTable::markersPickTheKind()
{
    QFETCH(QVariantMap, attributes);
    QFETCH(int, type);
    const ActionKindEntry* kind = ActionKindTable::findForAttributes(attributes);
    QCOMPARE(kind ? int(kind->type) : -1, type);
}

// The moc output included below needs the full class definition, because the Q_OBJECT class is
// declared in this source file and not in a header.
FABRANE_TEST_MAIN(TestActionKindTable)
#include "tst_actionkindtable.moc"
