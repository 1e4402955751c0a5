#include "assignments/MidiPitchBendSetting.h"

const MidiPitchBendSetting::Kind& MidiPitchBendSetting::kind()
{
    static const Kind pitchBendKind{MIDI_PITCH_BEND, QStringLiteral("midi"), QStringLiteral("pitchbend"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"tiltX", {"poseX"}},
        {"tiltY", {"poseY"}},
    })};
    return pitchBendKind;
}

QString MidiPitchBendSetting::autoLabel() const
{
    return tr("Pitch Bend %1").arg(integerAttribute(QStringLiteral("channel")));
}
