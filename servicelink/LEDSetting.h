#pragma once

#include "servicelink/AbstractModuleSetting.h"

#include <QColor>

// The LED colour of one module, or that the module drives its LED itself.
class LEDSetting : public AbstractModuleSetting
{
public:
    static const QColor DefaultColor;

    // The levels are limited on construction: the older core shows nothing above 243, no level goes
    // above `maximumLevel` or below 0. The layout must hold the module.
    LEDSetting(QString uuid, int red, int green, int blue, bool moduleControlled, int maximumLevel);
    ~LEDSetting() override;

    // The module entry of the document: "i", "m", "r", "g", "b".
    QVariantMap ledSettingMap() const;

protected:
    // {"led": [{"b", "g", "i", "m", "r"}]}
    QJsonDocument variantMapToJson() const override;
};
