#pragma once

#include "servicelink/AbstractModuleSetting.h"

// The joystick map of one module: which joystick button or axis each input channel drives.
class JoystickSetting : public AbstractModuleSetting
{
public:
    explicit JoystickSetting(QString uuid);
    ~JoystickSetting() override;

    void addButtonSetting(int moduleChannel, int button);
    void addAxisSetting(int moduleChannel, int axis);
    // {"joymap": []}: clears the joystick maps of all modules.
    static QJsonDocument emptyJson();

protected:
    // {"joymap": [{"i": index, "s": [{"a", "b", "c"}, ...]}]}
    QJsonDocument variantMapToJson() const override;

private:
    void addEntry(int moduleChannel, int button, int axis);
};
