#include "assignments/MidiCCSetting.h"

const MidiCCSetting::Kind& MidiCCSetting::kind()
{
    static const Kind ccKind{MIDI_CC, QStringLiteral("midi"), QStringLiteral("cc"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose"}},
        {"poseX", {"tiltX"}},
        {"poseY", {"tiltY"}},
    })};
    return ccKind;
}

QString MidiCCSetting::autoLabel() const
{
    return tr("CC %1").arg(integerAttribute(QStringLiteral("cc")));
}
