#include "assignments/MidiPressureSetting.h"

const MidiPressureSetting::Kind& MidiPressureSetting::kind()
{
    static const Kind pressureKind{MIDI_CHANNEL_PRESSURE, QStringLiteral("midi"), QStringLiteral("pressure"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose"}},
    })};
    return pressureKind;
}

QString MidiPressureSetting::autoLabel() const
{
    return tr("Channel Pressure %1").arg(integerAttribute(QStringLiteral("channel")));
}
