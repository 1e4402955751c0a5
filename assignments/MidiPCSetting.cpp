#include "assignments/MidiPCSetting.h"

const MidiPCSetting::Kind& MidiPCSetting::kind()
{
    static const Kind pcKind{MIDI_PC, QStringLiteral("midi"), QStringLiteral("pc"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
    })};
    return pcKind;
}

QString MidiPCSetting::autoLabel() const
{
    return tr("PC %1").arg(integerAttribute(QStringLiteral("pc")));
}
