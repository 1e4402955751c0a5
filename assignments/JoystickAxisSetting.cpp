#include "assignments/JoystickAxisSetting.h"

const JoystickAxisSetting::Kind& JoystickAxisSetting::kind()
{
    static const Kind axisKind{JOYSTICK_AXIS, QStringLiteral("joystick"), QStringLiteral("axis"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "turnVelocity"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"posePsi", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "pose", "turnVelocity"}},
        {"poseX", {"tiltX"}},
        {"poseY", {"tiltY"}},
        {"turnVelocity", {"turn", "pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn", "posePsi"}},
    })};
    return axisKind;
}

QString JoystickAxisSetting::autoLabel() const
{
    return tr("Joystick A%1").arg(integerAttribute(QStringLiteral("axis")));
}
