/*
 * Ties the joystick-button kind to its type tag and its label, leaving everything else to the
 * shared base template.
 */
#pragma once

#include "assignments/KindSetting.h"

// Operates a joystick button: {"joystick": "button", "button": 0-23}.
class JoystickButtonSetting : public KindSetting<JoystickButtonSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    // The base template needs this friendship to read the private kKindType.
    friend class KindSetting<JoystickButtonSetting>;
    static constexpr SettingType kKindType = JOYSTICK_BUTTON;
};
