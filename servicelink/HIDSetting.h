#pragma once

#include "servicelink/AbstractModuleSetting.h"

// The keyboard map of one module: which key, with which modifiers, each input channel sends.
class HIDSetting : public AbstractModuleSetting
{
public:
    explicit HIDSetting(QString uuid);
    ~HIDSetting() override;

    void addChannelSetting(int moduleChannel, int key, int modifier, int ratio);
    // {"hidmap": []}: clears the keyboard maps of all modules.
    static QJsonDocument emptyJson();

protected:
    // {"hidmap": [{"i": index, "t": 0, "s": [{"c", "k", "m", "r", "rp"}, ...]}]}
    QJsonDocument variantMapToJson() const override;
};
