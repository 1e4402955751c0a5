/*
 * Tests how ModuleKinds answers questions about a hardware module: which inputs its type offers,
 * which action a stored record holds on an input, and which stored inputs stand in the way of a
 * new action. The records are written as variant maps and turned into an Assignment, which
 * ModuleKinds then reads. Several tests also pass a null Assignment, which must be accepted.
 */
#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "assignments/KeystrokeSetting.h"
#include "assignments/MidiCCSetting.h"
#include "assignments/MidiNoteSetting.h"
#include "assignments/ModuleKinds.h"
#include "assignments/Setting.h"

#include <QApplication>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Builds the stored form of a note action; the "midi" entry is the tag from which decoding finds
// the type MIDI_NOTE.
QVariantMap note(int number)
{
    return {{"midi", "note"}, {"channel", 1}, {"note", number}};
}

QVariantMap cc(int number)
{
    return {{"midi", "cc"}, {"channel", 1}, {"cc", number}};
}

} // namespace

// The tests share no fixture: each builds its own ModuleKinds and Assignment, so they do not
// depend on their order.
class TestModuleKinds : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeOffersOnlyKnownInputs();
    void inputsOfTypes_data();
    void inputsOfTypes();
    void storedInputsOutsideTheTableAreListed();
    void storedActionReadsTheRecord();
    void blockingInputs_data();
    void blockingInputs();
};

// Guards the link between two separately kept lists, the inputs ModuleKinds offers and the names
// Assignment knows. Equal sizes plus containment in one direction amount to the same set as long
// as neither list repeats a name.
void TestModuleKinds::everyTypeOffersOnlyKnownInputs()
{
    QCOMPARE(ModuleKinds::allInputs().size(), Assignment::inputNames.size());
    for (const QString& input : ModuleKinds::allInputs())
        QVERIFY2(Assignment::inputNames.contains(input), qPrintable(input));
    for (const QString& type : ModuleKinds::moduleTypes()) {
        const QStringList inputs = ModuleKinds::inputsForType(type);
        QVERIFY2(!inputs.isEmpty(), qPrintable(type));
        for (const QString& input : inputs)
            QVERIFY2(Assignment::inputNames.contains(input), qPrintable(type + QLatin1Char(' ') + input));
        // A set drops duplicates, so a smaller set would mean that the type lists an input twice.
        QCOMPARE(QSet<QString>(inputs.cbegin(), inputs.cend()).size(), inputs.size());
    }
}

// The columns are partial: mustHold need not name all the inputs of a type, and an input found in
// neither column is not checked.
void TestModuleKinds::inputsOfTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("mustHold");
    QTest::addColumn<QStringList>("mustNotHold");

    QTest::newRow("button") << "button" << QStringList{"press", "pressAndHold"} << QStringList{"turn", "pose"};
    QTest::newRow("core") << "core" << QStringList{"press", "pressAndHold"} << QStringList{"turn"};
    // A dial turns as a whole: an application's continuous control or a MIDI controller lives there.
    QTest::newRow("dial") << "dial" << QStringList{"turn", "leftTurn", "rightTurn", "press", "pressAndTurn"}
                          << QStringList{"tiltX"};
    // The expectation is taken from the dial's own list, so an input added to the dial must also
    // reach the triple dial. Extra inputs on the triple dial would pass.
    QTest::newRow("triple dial") << "dial3x" << ModuleKinds::inputsForType("dial") << QStringList();
    QTest::newRow("slider") << "slider" << QStringList{"pose"} << QStringList{"press"};
    QTest::newRow("rotunel") << "rotunel" << QStringList{"turn", "posePsi", "tiltX", "tiltLeft", "poseY"}
                             << QStringList{"pose"};
    QTest::newRow("not in the layout") << "" << QStringList{"press"} << QStringList{"turn"};
}

void TestModuleKinds::inputsOfTypes()
{
    QFETCH(QString, type);
    QFETCH(QStringList, mustHold);
    QFETCH(QStringList, mustNotHold);
    // With no assignment the answer comes from the type alone, without stored inputs added to it.
    const QStringList inputs = ModuleKinds().inputsOf(type, nullptr);
    for (const QString& input : mustHold)
        QVERIFY2(inputs.contains(input), qPrintable(input));
    for (const QString& input : mustNotHold)
        QVERIFY2(!inputs.contains(input), qPrintable(input));
}

void TestModuleKinds::storedInputsOutsideTheTableAreListed()
{
    // A slider whose record holds a press (written by another version, or by hand): listed after the
    // slider's own input, so that the user sees it.
    Assignment assignment(QVariantMap{{"pose", cc(7)}, {"press", note(60)}, {"label", "Volume"}});
    // The "label" entry of the record is not an input and must not appear in the list. The
    // comparison is exact, so it also fixes the order.
    QCOMPARE(ModuleKinds().inputsOf("slider", &assignment), (QStringList{"pose", "press"}));
}

// Each stored input must come back as a decoded Setting, whether it came from the preset or from
// the user's settings. For the macro on pressAndHold the answer is its first step, note 62, and
// not note 63.
void TestModuleKinds::storedActionReadsTheRecord()
{
    ModuleKinds kinds;
    // The preset fills "turn"; the user's own action is on "press"; "pressAndHold" is a macro.
    const QVariantMap preset{{"name", "zoom"}, {"label", "View.Zoom"}, {"turn", cc(20)}};
    const QVariantMap settings{{"press", note(61)},
                               {"pressAndHold", QVariantMap{{"interval", 80}, {"macro", QVariantList{note(62), note(63)}}}}};
    Assignment assignment(QString(), preset, settings);

    const struct
    {
        const char* input;
        Setting::SettingType type;
        QVariantMap attributes;
    } rows[] = {
        {"turn", Setting::MIDI_CC, cc(20)},
        {"press", Setting::MIDI_NOTE, note(61)},
        {"pressAndHold", Setting::MIDI_NOTE, note(62)},
        {"pressAndTurn", Setting::NOOP, QVariantMap()},
    };
    for (const auto& row : rows) {
        // The result has no parent, as checked below, so the caller must delete it.
        QScopedPointer<Setting> action(kinds.storedAction(&assignment, row.input));
        // An input with nothing stored, such as pressAndTurn, still yields an object: an empty
        // NOOP, not a null pointer.
        QVERIFY(action);
        QCOMPARE(action->type(), row.type);
        QCOMPARE(action->attributes(), row.attributes);
        QVERIFY(!action->parent());
    }
    // A missing assignment is answered in the same way, so callers need not treat it apart.
    QScopedPointer<Setting> none(kinds.storedAction(nullptr, "press"));
    QCOMPARE(none->type(), Setting::NOOP);
}

// Each row gives the stored record, the input about to be filled, the new action, and the stored
// inputs expected to block it. In the macro row the first step is empty and the second is a note,
// whose table clears turn under leftTurn; the block therefore depends on looking beyond the first
// step.
void TestModuleKinds::blockingInputs_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariantMap>("candidate");
    QTest::addColumn<QStringList>("blocking");

    const QVariantMap keystroke{{"key", "e"}, {"localCharacter", "e"}, {"modifiers", QStringList{"control"}}};
    // The candidate's table clears "turn" under "leftTurn": refused, naming "turn".
    QTest::newRow("turn left over a turn") << QVariantMap{{"turn", QVariantMap{{"input", "exposure"}}}} << "leftTurn"
                                           << keystroke << QStringList{"turn"};
    // The same the other way round: the stored turn-left action excludes "turn".
    QTest::newRow("turn over a turn left") << QVariantMap{{"leftTurn", note(60)}} << "turn" << cc(7)
                                           << QStringList{"leftTurn"};
    // Press and press-and-hold live side by side.
    QTest::newRow("press beside press and hold") << QVariantMap{{"pressAndHold", note(60)}} << "press" << keystroke
                                                 << QStringList();
    // The selected input's own action is replaced, not a neighbour.
    QTest::newRow("same input") << QVariantMap{{"turn", cc(7)}} << "turn" << cc(8) << QStringList();
    // A macro step excludes as a single action does.
    QTest::newRow("macro on turn left")
        << QVariantMap{{"leftTurn", QVariantMap{{"macro", QVariantList{QVariantMap(), note(61)}}}}} << "turn" << cc(7)
        << QStringList{"leftTurn"};
    // With nothing stored there is no neighbour to block the action, whatever the candidate's
    // table lists.
    QTest::newRow("empty module") << QVariantMap() << "turn" << cc(7) << QStringList();
}

// The comparison covers the whole list, so a surplus blocking input fails just like a missing one.
void TestModuleKinds::blockingInputs()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, input);
    QFETCH(QVariantMap, candidate);
    QFETCH(QStringList, blocking);

    Assignment assignment(settings);
    // The candidate is decoded first because the check needs a Setting with its conflict table,
    // not just a map. It gets no parent, hence the scoped pointer.
    QScopedPointer<Setting> action(assignment.decodeSettingData(candidate, nullptr));
    QCOMPARE(ModuleKinds().blockingInputs(&assignment, input, action.data()), blocking);
}

FABRANE_TEST_MAIN(TestModuleKinds)

#include "tst_modulekinds.moc"
