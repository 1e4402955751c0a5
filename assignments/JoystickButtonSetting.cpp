#include "assignments/JoystickButtonSetting.h"

const JoystickButtonSetting::Kind& JoystickButtonSetting::kind()
{
    static const Kind buttonKind{JOYSTICK_BUTTON, QStringLiteral("joystick"), QStringLiteral("button"), equivalenceTable({
        {"turn", {"pose", "rightTurn", "leftTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"rightTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"leftTurn", {"pose", "turn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"pose", {"turn", "leftTurn", "rightTurn", "pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
        {"press", {"pressAndTurn", "pressAndLeftTurn", "pressAndRightTurn"}},
    })};
    return buttonKind;
}

QString JoystickButtonSetting::autoLabel() const
{
    return tr("Joystick B%1").arg(integerAttribute(QStringLiteral("button")));
}
