/*
 * Builds the translated label from the stored button number unchanged, so button 0 reads "Joystick
 * B0".
 */
#include "assignments/JoystickButtonSetting.h"

QString JoystickButtonSetting::autoLabel() const
{
    return tr("Joystick B%1").arg(integerAttribute(QStringLiteral("button")));
}
