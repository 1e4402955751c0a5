/*
 * Keeps the one list of action kinds and tells which kind a stored action map belongs to. The
 * table functions build the conflict lists, createKind(), createApp() and createEmpty() put the
 * constructors behind one signature, and entries() joins them into a list made on its first call.
 * find() walks that list by type and findForAttributes() by marker. Both return pointers into the
 * shared list, which callers must not delete.
 */
#include "assignments/ActionKindTable.h"

#include "assignments/AppSetting.h"
#include "assignments/JoystickAxisSetting.h"
#include "assignments/JoystickButtonSetting.h"
#include "assignments/KeystrokeSetting.h"
#include "assignments/MidiCCSetting.h"
#include "assignments/MidiNoteSetting.h"
#include "assignments/MidiPCSetting.h"
#include "assignments/MidiPitchBendSetting.h"
#include "assignments/MidiPressureSetting.h"

#include <initializer_list>
#include <utility>

namespace {

using Row = std::pair<const char*, QStringList>;

// A conflict table in the form Setting::equivalentTypes() answers: each list a QVariantList of texts.
QVariantMap clearedInputs(std::initializer_list<Row> rows)
{
    QVariantMap table;
    for (const Row& row : rows)
        table.insert(QString::fromLatin1(row.first), QVariant(row.second).toList());
    return table;
}

// What an action of no kind of its own (and an application action, and an emulated keystroke)
// clears: the inputs that move the same control in another way.
QVariantMap baseTable()
{
    // Rows are read one way, from the input that receives the action to the inputs it empties, and
    // are not mirrored. Here an action on "pose" clears "posePsi", while one on "posePsi" leaves
    // "pose" alone. An input without a row, such as "press", clears nothing.
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "posePsi", "turnVelocity"}},
        {"rightTurn", {"pose", "turn", "turnVelocity"}},
        {"leftTurn", {"pose", "turn", "turnVelocity"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "posePsi", "turnVelocity"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "turnVelocity"}},
        {"poseX", {"tiltLeft", "tiltRight", "tilt", "turnVelocity"}},
        {"poseY", {"tiltUp", "tiltDown", "tilt", "turnVelocity"}},
        {"pressAndTurn", {"pressAndRightTurn", "pressAndLeftTurn"}},
        {"pressAndLeftTurn", {"pressAndTurn"}},
        {"pressAndRightTurn", {"pressAndTurn"}},
        {"tilt", {"tiltX", "tiltY", "tiltLeft", "tiltRight", "tiltUp", "tiltDown"}},
        {"tiltX", {"tiltLeft", "tiltRight", "tilt"}},
        {"tiltY", {"tiltUp", "tiltDown", "tilt"}},
        {"tiltLeft", {"tiltX", "tilt"}},
        {"tiltRight", {"tiltX", "tilt"}},
        {"tiltUp", {"tiltY", "tilt"}},
        {"tiltDown", {"tiltY", "tilt"}},
        {"turnVelocity", {"pose", "rightTurn", "leftTurn", "posePsi", "turn"}},
    });
}

// A note and a joystick button: a press of their own, which the turns and the press-and-turns cannot
// share.
QVariantMap pressTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
    });
}

// Same as pressTable() except for "pose": a keystroke there clears the three plain turn inputs and
// leaves the press-and-turn ones in place.
QVariantMap keystrokeTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
    });
}

// Compared with pressTable(), the turn and pose rows also clear "posePsi", which has a row of its
// own, and there is no "press" row. "poseX" and "poseY" clear only the tilt axis of the same
// letter.
QVariantMap ccTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose"}},
        {"poseX", {"tiltX"}},
        {"poseY", {"tiltY"}},
    });
}

// An action on "posePsi" clears "leftTurn" and "rightTurn", but one on either of those keeps
// "posePsi". In the same way "pose" clears "posePsi" and not the reverse.
QVariantMap pcTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
    });
}

// Differs from pcTable() in two places: there is no "press" row, and "posePsi" also clears "pose",
// so those two exclude each other whichever is set last.
QVariantMap pressureTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose"}},
    });
}

// The tilt rows run opposite to those of ccTable(): here an action on "tiltX" clears "poseX", and
// one on "poseX" clears nothing.
QVariantMap pitchBendTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"tiltX", {"poseX"}},
        {"tiltY", {"poseY"}},
    });
}

// The rows for the turns, "pose" and "posePsi" include "turnVelocity", and the "turnVelocity" row
// names all of them in return, so the two ways of turning replace each other in either order.
QVariantMap axisTable()
{
    return clearedInputs({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose",
                     "turnVelocity"}},
        {"poseX", {"tiltX"}},
        {"poseY", {"tiltY"}},
        {"turnVelocity", {"turn", "pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn",
                          "pressAndRightTurn", "posePsi"}},
    });
}

// Gives the kinds that need no application id the signature of ActionKindEntry::create; the id is
// accepted and dropped.
template <typename Kind>
Setting* createKind(const QString&, const QVariantMap& attributes, QObject* parent)
{
    return new Kind(attributes, parent);
}

Setting* createApp(const QString& appId, const QVariantMap& attributes, QObject* parent)
{
    return new AppSetting(appId, attributes, parent);
}

// A marker whose value names no kind makes the empty action: what it held cannot be sent as any kind.
Setting* createEmpty(const QString&, const QVariantMap&, QObject* parent)
{
    return new Setting(parent);
}

} // namespace

namespace ActionKindTable {

// The order carries meaning: findForAttributes() stops at the first marker it finds, so a map with
// both "input" and "midi" is an application action.
const QList<ActionKindEntry>& entries()
{
    using S = Setting;
    const QString midi = QStringLiteral("midi");
    const QString joystick = QStringLiteral("joystick");
    // The columns follow the fields of ActionKindEntry by position. The two booleans are easy to
    // swap: the one after the number's maximum is `channel`, the one after the defaults is
    // `hardwareAction`. Kinds that share a marker key need different marker values, since the
    // first equal value wins.
    static const QList<ActionKindEntry> table = {
        {S::APP, QStringLiteral("input"), QString(), QString(), 0, false, {}, false, baseTable(), createApp},
        {S::KEYSTROKE, QStringLiteral("key"), QString(), QString(), 0, false, {}, false, keystrokeTable(),
         createKind<KeystrokeSetting>},
        {S::MIDI_NOTE, midi, QStringLiteral("note"), QStringLiteral("note"), 127, true,
         {{QStringLiteral("velocity"), 127}}, true, pressTable(), createKind<MidiNoteSetting>},
        {S::MIDI_CC, midi, QStringLiteral("cc"), QStringLiteral("cc"), 127, true, {}, true, ccTable(),
         createKind<MidiCCSetting>},
        {S::MIDI_PC, midi, QStringLiteral("pc"), QStringLiteral("pc"), 127, true, {}, true, pcTable(),
         createKind<MidiPCSetting>},
        {S::MIDI_CHANNEL_PRESSURE, midi, QStringLiteral("pressure"), QString(), 0, true, {}, true, pressureTable(),
         createKind<MidiPressureSetting>},
        // Pitch bend is emulated, not sent by the hardware itself.
        {S::MIDI_PITCH_BEND, midi, QStringLiteral("pitchbend"), QString(), 0, true, {}, false, pitchBendTable(),
         createKind<MidiPitchBendSetting>},
        // Joystick buttons count from 0 to 23 and axes from 0 to 7, as the service numbers them.
        {S::JOYSTICK_BUTTON, joystick, QStringLiteral("button"), QStringLiteral("button"), 23, false, {}, true,
         pressTable(), createKind<JoystickButtonSetting>},
        {S::JOYSTICK_AXIS, joystick, QStringLiteral("axis"), QStringLiteral("axis"), 7, false, {}, true, axisTable(),
         createKind<JoystickAxisSetting>},
        {S::NOOP, QString(), QString(), QString(), 0, false, {}, false, baseTable(), createEmpty},
    };
    return table;
}

const ActionKindEntry* find(Setting::SettingType type)
{
    for (const ActionKindEntry& entry : entries()) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// Traced for {"midi": "cc", "cc": 7}: "input" and "key" are absent, the note entry is the first
// whose marker is present, and the inner walk then passes over "note" and stops at the CC entry.
const ActionKindEntry* findForAttributes(const QVariantMap& attributes)
{
    const QList<ActionKindEntry>& table = entries();
    for (const ActionKindEntry& entry : table) {
        // NOOP has no marker key and is passed over here, so a map without markers ends in null
        // and not in the NOOP entry.
        if (entry.markerKey.isEmpty() || !attributes.contains(entry.markerKey))
            continue;
        // For "input" and "key" presence is enough: the value is not looked at.
        if (entry.markerValue.isEmpty())
            return &entry;
        // The first marker present decides; its value picks one of the kinds that share it.
        const QVariant value = attributes.value(entry.markerKey);
        for (const ActionKindEntry& kind : table) {
            if (kind.markerKey == entry.markerKey && value == QVariant(kind.markerValue))
                return &kind;
        }
        // The caller sees a difference between this and null: Assignment::decodeSettingData() runs
        // createEmpty() for this entry, which drops the attributes, whereas null makes it keep
        // them.
        return find(Setting::NOOP);
    }
    return nullptr;
}

} // namespace ActionKindTable
