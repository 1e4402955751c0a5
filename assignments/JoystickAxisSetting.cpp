/*
 * Builds the translated label from the stored axis number unchanged, so axis 0 reads "Joystick
 * A0".
 */
#include "assignments/JoystickAxisSetting.h"

QString JoystickAxisSetting::autoLabel() const
{
    return tr("Joystick A%1").arg(integerAttribute(QStringLiteral("axis")));
}
