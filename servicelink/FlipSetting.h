#pragma once

#include "servicelink/AbstractModuleSetting.h"

// How one module is turned, as the core needs it to read the module's inputs the right way round:
// "flip_mode" 1, 2 or 3 for 90, 180 or 270 degrees, 0 for upright and every other angle.
class FlipSetting : public AbstractModuleSetting
{
public:
    // `angle` in whole degrees, any sign.
    explicit FlipSetting(QString uuid = QString(), int angle = 0);
    ~FlipSetting() override;

    int getOrientation() const;

protected:
    // {"flip": [{"i": index, "m": mode}]}
    QJsonDocument variantMapToJson() const override;
};
