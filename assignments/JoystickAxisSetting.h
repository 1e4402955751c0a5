#pragma once

#include "assignments/KindSetting.h"

// Drives a joystick axis: {"joystick": "axis", "axis": 0-7} with "invert" or "wraparound".
class JoystickAxisSetting : public KindSetting<JoystickAxisSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    friend class KindSetting<JoystickAxisSetting>;
    static constexpr SettingType kKindType = JOYSTICK_AXIS;
};
