/*
 * Table-driven tests for seven MIDI and joystick Setting subclasses. The data functions name a
 * class as text, kinds() turns that text into a set of constructors, and the test functions then
 * treat the result as a plain Setting pointer. The expectations cover the class's type number, the
 * inputs its action clears, what survives conversion, copying and cloning, and the label derived
 * from the attributes. The conflict tables are written as text and parsed by
 * equivalenceTableFromText before comparison. The constructor map is built once and shared by all
 * the tests, which do not change it.
 */
#include "EquivalenceTableText.h"
#include "TestEnvironment.h"

#include "assignments/JoystickAxisSetting.h"
#include "assignments/JoystickButtonSetting.h"
#include "assignments/MidiCCSetting.h"
#include "assignments/MidiNoteSetting.h"
#include "assignments/MidiPCSetting.h"
#include "assignments/MidiPitchBendSetting.h"
#include "assignments/MidiPressureSetting.h"

#include <QApplication>
#include <functional>

namespace {

// The constructors of one kind, reached by its class name so that the tests can be tables.
struct KindConstructors
{
    // Like the other three, returns a heap object: a non-null parent owns it, otherwise the caller
    // must delete it.
    std::function<Setting*(QObject*)> empty;
    // Takes the attributes as they are, without checking that their tag belongs to the kind;
    // attributeConstructorDoesNotCheckTheTag pins this.
    std::function<Setting*(const QVariantMap&, QObject*)> fromAttributes;
    // Converts a generic Setting, and comes out as an empty NOOP when the source's tag does not
    // fit the kind. It has the same signature as copy, so the compiler would not notice the two
    // being swapped.
    std::function<Setting*(const Setting&, QObject*)> fromSetting;
    // The copy constructor, given an object of the same kind.
    std::function<Setting*(const Setting&, QObject*)> copy;
};

// Fills the aggregate by position, so the lambdas must stay in the order of the fields of
// KindConstructors. The lambdas capture nothing and can therefore be stored for the whole run.
template <typename Kind>
KindConstructors constructorsOf()
{
    return {[](QObject* parent) -> Setting* { return new Kind(parent); },
            [](const QVariantMap& attributes, QObject* parent) -> Setting* { return new Kind(attributes, parent); },
            [](const Setting& setting, QObject* parent) -> Setting* { return new Kind(setting, parent); },
            [](const Setting& other, QObject* parent) -> Setting* {
                // The cast makes overload resolution pick the copy constructor instead of the
                // converting one, which takes a plain Setting. It is unchecked, so the caller must
                // pass an object whose class really is Kind.
                return new Kind(static_cast<const Kind&>(other), parent);
            }};
}

// Built on the first call and kept until the program ends, so returning a reference is fine. The
// keys must be spelled exactly like the class names, because kindShape compares them with the
// meta-object. Looking up an unknown name with value() gives empty std::functions, and calling one
// of those throws std::bad_function_call.
const QMap<QString, KindConstructors>& kinds()
{
    static const QMap<QString, KindConstructors> all = {
        {QStringLiteral("MidiNoteSetting"), constructorsOf<MidiNoteSetting>()},
        {QStringLiteral("MidiCCSetting"), constructorsOf<MidiCCSetting>()},
        {QStringLiteral("MidiPCSetting"), constructorsOf<MidiPCSetting>()},
        {QStringLiteral("MidiPressureSetting"), constructorsOf<MidiPressureSetting>()},
        {QStringLiteral("MidiPitchBendSetting"), constructorsOf<MidiPitchBendSetting>()},
        {QStringLiteral("JoystickButtonSetting"), constructorsOf<JoystickButtonSetting>()},
        {QStringLiteral("JoystickAxisSetting"), constructorsOf<JoystickAxisSetting>()},
    };
    return all;
}

// Uses the attribute constructor, so an empty map still gives an object with the kind's own type,
// which is what the tests use as their reference. With the default parent the caller owns the
// result, hence the QScopedPointer around most calls.
Setting* make(const QString& kind, const QVariantMap& attributes, QObject* parent = nullptr)
{
    return kinds().value(kind).fromAttributes(attributes, parent);
}

// Works on a copy of more and inserts the tag last, so the tag wins if more already holds that
// key. For example, tagged("midi", "cc", {cc: 7}) gives {midi: "cc", cc: 7}.
QVariantMap tagged(const char* key, const char* value, const QVariantMap& more = QVariantMap())
{
    QVariantMap attributes = more;
    attributes.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return attributes;
}

// A row reads as "an action on the input before the colon clears the inputs after it". Rows work
// in one direction: turn clears leftTurn and rightTurn, yet those two do not clear each other. The
// order of names within a row counts in the comparison. kButtonTable is initialised from this
// string, so this definition must stay above it.
const QString kNoteTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn
press: pressAndTurn pressAndLeftTurn pressAndRightTurn
)");

// Differs from the note table in having no press row, so an action on press clears nothing. Here
// pose and posePsi clear each other, and poseX and poseY each clear just the matching tilt axis,
// with no row for the way back.
const QString kCCTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
posePsi: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn pose
poseX: tiltX
poseY: tiltY
)");

// The relation between pose and posePsi is one-sided here: pose lists posePsi, but posePsi does
// not list pose. Likewise turn lists posePsi while rightTurn and leftTurn leave it alone.
const QString kPCTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
press: pressAndTurn pressAndLeftTurn pressAndRightTurn
posePsi: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn
)");

// Close to the program change table, with two differences: there is no press row, and posePsi also
// lists pose, so those two clear each other.
const QString kPressureTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
posePsi: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn pose
)");

// The tilt rows run opposite to those of the control change table: tiltX clears poseX, but poseX
// has no row. posePsi has no row either, although pose clears it.
const QString kPitchBendTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
tiltX: poseX
tiltY: poseY
)");

// The joystick button clears exactly what a note clears.
const QString kButtonTable = kNoteTable;

// The table with a turnVelocity row. That row clears posePsi as well as the turns, while turn does
// not list posePsi, so the order in which a user assigns the two inputs matters. posePsi clears
// pose, but pose does not clear posePsi.
const QString kAxisTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn turnVelocity
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn turnVelocity
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn turnVelocity
pose: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn turnVelocity
press: pressAndTurn pressAndLeftTurn pressAndRightTurn
posePsi: turn leftTurn rightTurn pressAndTurn pressAndLeftTurn pressAndRightTurn pose turnVelocity
poseX: tiltX
poseY: tiltY
turnVelocity: turn pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn posePsi
)");

} // namespace

// Qt Test runs the private slots in the order of declaration and calls each test once per row of
// the function with the same name plus _data. A data function whose name does not match its test
// would leave the test without rows.
class TestKindSetting : public QObject
{
    Q_OBJECT

private slots:
    void kindShape_data();
    void kindShape();
    void conflictAsymmetries_data();
    void conflictAsymmetries();
    void convertingGenericSettings_data();
    void convertingGenericSettings();
    void attributeConstructorDoesNotCheckTheTag();
    void copyAndCloneKeepTheKindAfterOverride_data();
    void copyAndCloneKeepTheKindAfterOverride();
    void noteLabels_data();
    void noteLabels();
    void numberLabels_data();
    void numberLabels();
};

// The type column holds the plain integer behind each enumerator, so renumbering
// Setting::SettingType fails here even if all the code still compiles. The last column is the
// label of an object without attributes, where the missing number counts as 0.
void TestKindSetting::kindShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("emptyLabel");

    // An absent note number reads as note 0, which is C in octave -1; noteLabels_data has the
    // arithmetic.
    QTest::newRow("note") << "MidiNoteSetting" << 7 << kNoteTable << "C-1";
    QTest::newRow("control change") << "MidiCCSetting" << 8 << kCCTable << "CC 0";
    QTest::newRow("program change") << "MidiPCSetting" << 9 << kPCTable << "PC 0";
    QTest::newRow("channel pressure") << "MidiPressureSetting" << 10 << kPressureTable << "Channel Pressure 0";
    QTest::newRow("pitch bend") << "MidiPitchBendSetting" << 15 << kPitchBendTable << "Pitch Bend 0";
    QTest::newRow("joystick button") << "JoystickButtonSetting" << 11 << kButtonTable << "Joystick B0";
    QTest::newRow("joystick axis") << "JoystickAxisSetting" << 12 << kAxisTable << "Joystick A0";
}

// Checks a freshly built, attribute-free object of each kind, both through the C++ getters and
// through the Qt properties, which must agree.
void TestKindSetting::kindShape()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, table);
    QFETCH(QString, emptyLabel);

    QObject parent;
    // The parent on the stack deletes this object when the test returns, including when a failed
    // QCOMPARE returns early.
    Setting* setting = kinds().value(kind).empty(&parent);
    // Proves that the map entry under this name builds that very class, which the other tests rely
    // on. QCOMPARE compares the characters of two C strings, not their addresses.
    QCOMPARE(setting->metaObject()->className(), qPrintable(kind));
    QCOMPARE(int(setting->type()), type);
    QVERIFY(setting->isEmpty());
    QCOMPARE(setting->parent(), &parent);
    // Exactly the kind's rows, in their order; the base table is not consulted.
    QCOMPARE(setting->equivalentTypes(), equivalenceTableFromText(table));
    // Reads the same table by property name, as code that knows the object just as a QObject
    // would.
    QCOMPARE(setting->property("equivalentTypes").toMap(), equivalenceTableFromText(table));
    QCOMPARE(setting->property("label").toString(), emptyLabel);
    // The full label stays empty although the short label above already has a text such as "CC 0".
    QCOMPARE(setting->fullLabel(), QString());
}

// Singles out pairs where the kinds differ or where a rule holds in one direction only, so that a
// failure names the broken rule instead of a whole table. The kind's table above must be changed
// together with its rows here.
void TestKindSetting::conflictAsymmetries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("clears");

    QTest::newRow("note on press clears pressAndTurn") << "MidiNoteSetting" << "press" << "pressAndTurn" << true;
    QTest::newRow("note on pose keeps posePsi") << "MidiNoteSetting" << "pose" << "posePsi" << false;
    // posePsi has no row in the note table, so looking it up must give an empty answer and not an
    // error.
    QTest::newRow("note on posePsi clears nothing") << "MidiNoteSetting" << "posePsi" << "turn" << false;
    QTest::newRow("cc on press clears nothing") << "MidiCCSetting" << "press" << "pressAndTurn" << false;
    QTest::newRow("cc on poseX clears tiltX") << "MidiCCSetting" << "poseX" << "tiltX" << true;
    QTest::newRow("cc on poseX keeps tilt") << "MidiCCSetting" << "poseX" << "tilt" << false;
    // Compare with the program change row for the same pair below, which expects the opposite.
    QTest::newRow("cc on posePsi clears pose") << "MidiCCSetting" << "posePsi" << "pose" << true;
    QTest::newRow("pc on press clears pressAndRightTurn") << "MidiPCSetting" << "press" << "pressAndRightTurn"
                                                          << true;
    QTest::newRow("pc on poseX clears nothing") << "MidiPCSetting" << "poseX" << "tiltX" << false;
    QTest::newRow("pc on posePsi keeps pose") << "MidiPCSetting" << "posePsi" << "pose" << false;
    QTest::newRow("pc on rightTurn keeps posePsi") << "MidiPCSetting" << "rightTurn" << "posePsi" << false;
    QTest::newRow("pressure on pose clears posePsi") << "MidiPressureSetting" << "pose" << "posePsi" << true;
    QTest::newRow("pressure on pose keeps press") << "MidiPressureSetting" << "pose" << "press" << false;
    QTest::newRow("pressure on rightTurn keeps leftTurn") << "MidiPressureSetting" << "rightTurn" << "leftTurn"
                                                          << false;
    QTest::newRow("pitch bend on poseX clears nothing") << "MidiPitchBendSetting" << "poseX" << "tiltX" << false;
    QTest::newRow("pitch bend on tiltX clears poseX") << "MidiPitchBendSetting" << "tiltX" << "poseX" << true;
    // press clears the three inputs that combine pressing and turning, but pressAndHold can live
    // beside it.
    QTest::newRow("button on press keeps pressAndHold") << "JoystickButtonSetting" << "press" << "pressAndHold"
                                                        << false;
    QTest::newRow("button on pressAndHold clears nothing") << "JoystickButtonSetting" << "pressAndHold" << "press"
                                                           << false;
    QTest::newRow("axis on turn clears turnVelocity") << "JoystickAxisSetting" << "turn" << "turnVelocity" << true;
    QTest::newRow("axis on turn keeps posePsi") << "JoystickAxisSetting" << "turn" << "posePsi" << false;
    // The counterpart of the row before it: turnVelocity clears posePsi, although turn leaves
    // posePsi in place.
    QTest::newRow("axis on turnVelocity clears posePsi") << "JoystickAxisSetting" << "turnVelocity" << "posePsi"
                                                         << true;
    QTest::newRow("axis on poseX keeps tiltLeft") << "JoystickAxisSetting" << "poseX" << "tiltLeft" << false;
    QTest::newRow("axis on tilt clears nothing") << "JoystickAxisSetting" << "tilt" << "tiltX" << false;
}

// Looks up one input in the kind's table and asks whether the other input is among those cleared.
// The attributes are left empty because the table depends on the kind and not on them.
void TestKindSetting::conflictAsymmetries()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, other);
    QFETCH(bool, clears);

    QScopedPointer<Setting> setting(make(kind, QVariantMap()));
    QCOMPARE(clearedBy(setting->equivalentTypes(), input).contains(other), clears);
}

// A conversion succeeds when both the tag's key and its value fit the kind. The rows vary one of
// these at a time: wrong value, wrong case, wrong key, no tag, and no attributes at all.
void TestKindSetting::convertingGenericSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("source");
    QTest::addColumn<bool>("converts");

    // The "extra" entry is there to show that a successful conversion takes the whole map,
    // including keys the kind has no use for.
    const QVariantMap channel = {{QStringLiteral("channel"), 2}, {QStringLiteral("extra"), QStringLiteral("kept")}};
    QTest::newRow("note from note") << "MidiNoteSetting" << tagged("midi", "note", channel) << true;
    QTest::newRow("note from cc") << "MidiNoteSetting" << tagged("midi", "cc", channel) << false;
    QTest::newRow("cc from cc") << "MidiCCSetting" << tagged("midi", "cc", channel) << true;
    // The tag is compared with regard to case, so "CC" is not accepted for "cc".
    QTest::newRow("cc from tag in upper case") << "MidiCCSetting" << tagged("midi", "CC", channel) << false;
    QTest::newRow("pc from pc") << "MidiPCSetting" << tagged("midi", "pc", channel) << true;
    QTest::newRow("pc from note") << "MidiPCSetting" << tagged("midi", "note", channel) << false;
    QTest::newRow("pressure from pressure") << "MidiPressureSetting" << tagged("midi", "pressure", channel) << true;
    QTest::newRow("pressure from note") << "MidiPressureSetting" << tagged("midi", "note", channel) << false;
    QTest::newRow("pitch bend from pitch bend") << "MidiPitchBendSetting" << tagged("midi", "pitchbend") << true;
    // The value fits but sits under "joystick" instead of "midi", so the value alone is not
    // enough.
    QTest::newRow("pitch bend under the joystick key") << "MidiPitchBendSetting" << tagged("joystick", "pitchbend")
                                                       << false;
    QTest::newRow("button from button") << "JoystickButtonSetting" << tagged("joystick", "button") << true;
    QTest::newRow("axis from axis") << "JoystickAxisSetting" << tagged("joystick", "axis", channel) << true;
    QTest::newRow("axis from button") << "JoystickAxisSetting" << tagged("joystick", "button") << false;
    QTest::newRow("axis without a tag") << "JoystickAxisSetting" << channel << false;
    QTest::newRow("axis from nothing") << "JoystickAxisSetting" << QVariantMap() << false;
}

// Follows one generic Setting through the converting constructor. On a match the result has the
// kind's type and all source attributes; otherwise it is a NOOP with an empty map. In both cases
// it is still an object of the kind, with the kind's conflict table.
void TestKindSetting::convertingGenericSettings()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, source);
    QFETCH(bool, converts);

    QObject parent;
    // The source's own type is not consulted, only its attributes.
    const Setting generic(Setting::APP, source);
    Setting* converted = kinds().value(kind).fromSetting(generic, &parent);
    // Supplies the expected type, table and label of the kind, so the rows need no columns for
    // them.
    QScopedPointer<Setting> reference(make(kind, QVariantMap()));

    QCOMPARE(converted->parent(), &parent);
    QCOMPARE(converted->type(), converts ? reference->type() : Setting::NOOP);
    QCOMPARE(converted->attributes(), converts ? source : QVariantMap());
    QCOMPARE(converted->equivalentTypes(), reference->equivalentTypes());
    // Labels are compared just for failed conversions, where both objects have empty attributes.
    // After a success they can differ: channel pressure on channel 2 is labelled with a 2, while
    // the reference shows 0.
    if (!converts)
        QCOMPARE(converted->autoLabel(), reference->autoLabel());
}

// The counterpart of the converting constructor: the class alone decides the type here. A map
// tagged "cc" given to MidiNoteSetting yields MIDI_NOTE and is kept unchanged, so the caller has
// to choose the class that fits the tag.
void TestKindSetting::attributeConstructorDoesNotCheckTheTag()
{
    const QVariantMap cc = tagged("midi", "cc", {{QStringLiteral("cc"), 7}});
    MidiNoteSetting note(cc);
    QCOMPARE(note.type(), Setting::MIDI_NOTE);
    QCOMPARE(note.attributes(), cc);
}

// Each row holds attributes that fit its kind. The values mix numbers and booleans, so that losing
// or altering an entry during a copy shows up.
void TestKindSetting::copyAndCloneKeepTheKindAfterOverride_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("attributes");

    QTest::newRow("note") << "MidiNoteSetting" << tagged("midi", "note", {{QStringLiteral("velocity"), 90}});
    QTest::newRow("control change pulse") << "MidiCCSetting"
                                          << tagged("midi", "cc",
                                                    {{QStringLiteral("cc"), 1}, {QStringLiteral("onValue"), 100},
                                                     {QStringLiteral("offValue"), 5}, {QStringLiteral("toggle"), true}});
    QTest::newRow("program change") << "MidiPCSetting" << tagged("midi", "pc", {{QStringLiteral("pc"), 4}});
    QTest::newRow("channel pressure") << "MidiPressureSetting" << tagged("midi", "pressure");
    QTest::newRow("pitch bend") << "MidiPitchBendSetting" << tagged("midi", "pitchbend");
    QTest::newRow("joystick button") << "JoystickButtonSetting" << tagged("joystick", "button");
    QTest::newRow("joystick axis") << "JoystickAxisSetting"
                                   << tagged("joystick", "axis", {{QStringLiteral("wraparound"), true}});
}

// override changes an object's type and attributes but not its class. Duplicates take the
// overridden attributes and go back to the type of their class: a note object overridden to
// MIDI_CC is cloned as a note again. In the control change row both types are the same, so that
// row cannot tell the two apart.
void TestKindSetting::copyAndCloneKeepTheKindAfterOverride()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, attributes);

    QObject parent;
    QScopedPointer<Setting> original(make(kind, QVariantMap()));
    const Setting other(Setting::MIDI_CC, attributes);
    original->override(&other);
    QCOMPARE(original->type(), Setting::MIDI_CC);

    QScopedPointer<Setting> reference(make(kind, QVariantMap()));
    // Without a parent, the clone belongs to the caller.
    QScopedPointer<Setting> orphan(original->clone(nullptr));
    Setting* owned = original->clone(&parent);
    // The static_cast inside copy is valid here because original was made from the same kind name.
    QScopedPointer<Setting> copy(kinds().value(kind).copy(*original, nullptr));
    for (const Setting* duplicate : {orphan.data(), owned, copy.data()}) {
        // Meta-objects are compared by address, which holds just when both objects have the same
        // class; a clone cut down to the base Setting would fail.
        QCOMPARE(duplicate->metaObject(), original->metaObject());
        // Compared with the reference and not with original, whose type is MIDI_CC since the
        // override.
        QCOMPARE(duplicate->type(), reference->type());
        QCOMPARE(duplicate->attributes(), attributes);
        QCOMPARE(duplicate->equivalentTypes(), reference->equivalentTypes());
    }
    QCOMPARE(orphan->parent(), nullptr);
    QCOMPARE(owned->parent(), &parent);
}

// The name follows from the remainder of number / 12 and the octave from the quotient minus 1. For
// 60 the quotient is 5 and the remainder 0, giving C4; for 46 they are 3 and 10, giving the tenth
// semitone above C in octave 2.
void TestKindSetting::noteLabels_data()
{
    QTest::addColumn<QVariant>("note");
    QTest::addColumn<QString>("label");

    QTest::newRow("middle C") << QVariant(60) << "C4";
    QTest::newRow("sharp and flat") << QVariant(61) << QStringLiteral("C\u266F/D\u266D4");
    QTest::newRow("A above middle C") << QVariant(69) << "A4";
    QTest::newRow("B flat, octave 2") << QVariant(46) << QStringLiteral("A\u266F/B\u266D2");
    QTest::newRow("B at the top of an octave") << QVariant(59) << "B3";
    QTest::newRow("lowest") << QVariant(0) << "C-1";
    QTest::newRow("highest") << QVariant(127) << "G9";
    // Numbers above 127 are not clamped: 128 is 10 * 12 + 8, hence the eighth semitone above C in
    // octave 9.
    QTest::newRow("past the range") << QVariant(128) << QStringLiteral("G\u266F/A\u266D9");
    QTest::newRow("text") << QVariant(QStringLiteral("60")) << "C4";
    QTest::newRow("real") << QVariant(60.0) << "C4";
    // An invalid QVariant tells the test to leave the key out altogether.
    QTest::newRow("absent") << QVariant() << "C-1";
    // Text that does not convert to a number counts as 0, the same as a missing note, whereas "60"
    // above is read as 60.
    QTest::newRow("not a number") << QVariant(QStringLiteral("high")) << "C-1";
    // A negative number gives an empty label instead of falling back to note 0.
    QTest::newRow("negative names no note") << QVariant(-1) << "";
}

void TestKindSetting::noteLabels()
{
    QFETCH(QVariant, note);
    QFETCH(QString, label);

    QVariantMap attributes = tagged("midi", "note");
    // Skipping the insert keeps a missing key distinct from a key that holds an invalid value.
    if (note.isValid())
        attributes.insert(QStringLiteral("note"), note);
    QCOMPARE(MidiNoteSetting(attributes).autoLabel(), label);
}

// Shows which attribute each kind takes its number from: cc, pc, button and axis read the key of
// that name, while pressure and pitch bend read the channel.
void TestKindSetting::numberLabels_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QString>("label");

    QTest::newRow("control change") << "MidiCCSetting" << tagged("midi", "cc", {{QStringLiteral("cc"), 7}}) << "CC 7";
    // With a channel of 3 but no "cc" entry the label must show 0, which proves that the channel
    // is not used as a substitute.
    QTest::newRow("control change reads cc, not channel")
        << "MidiCCSetting" << tagged("midi", "cc", {{QStringLiteral("channel"), 3}}) << "CC 0";
    QTest::newRow("program change") << "MidiPCSetting" << tagged("midi", "pc", {{QStringLiteral("pc"), 12}})
                                    << "PC 12";
    QTest::newRow("program 127") << "MidiPCSetting" << tagged("midi", "pc", {{QStringLiteral("pc"), 127}})
                                 << "PC 127";
    // The channel is shown as stored, with no offset added or taken away.
    QTest::newRow("pressure on channel 16") << "MidiPressureSetting"
                                            << tagged("midi", "pressure", {{QStringLiteral("channel"), 16}})
                                            << "Channel Pressure 16";
    QTest::newRow("pitch bend channel as text")
        << "MidiPitchBendSetting" << tagged("midi", "pitchbend", {{QStringLiteral("channel"), QStringLiteral("3")}})
        << "Pitch Bend 3";
    QTest::newRow("pitch bend channel not a number")
        << "MidiPitchBendSetting" << tagged("midi", "pitchbend", {{QStringLiteral("channel"), QStringLiteral("x")}})
        << "Pitch Bend 0";
    QTest::newRow("button 23") << "JoystickButtonSetting"
                               << tagged("joystick", "button", {{QStringLiteral("button"), 23}}) << "Joystick B23";
    QTest::newRow("button 0") << "JoystickButtonSetting"
                              << tagged("joystick", "button", {{QStringLiteral("button"), 0}}) << "Joystick B0";
    // The invert flag changes nothing in the label.
    QTest::newRow("inverted axis 3")
        << "JoystickAxisSetting"
        << tagged("joystick", "axis", {{QStringLiteral("axis"), 3}, {QStringLiteral("invert"), true}})
        << "Joystick A3";
}

// Also checks that the attributes come back as given after the label has been read, so entries
// such as a channel stored as text are left in place.
void TestKindSetting::numberLabels()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, attributes);
    QFETCH(QString, label);

    QScopedPointer<Setting> setting(make(kind, attributes));
    QCOMPARE(setting->property("label").toString(), label);
    QCOMPARE(setting->attributes(), attributes);
}

// The moc output has to be included below because the Q_OBJECT class is defined in this source
// file and not in a header.
FABRANE_TEST_MAIN(TestKindSetting)
#include "tst_kindsetting.moc"
