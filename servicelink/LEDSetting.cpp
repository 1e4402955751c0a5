/*
 * Limits three colour levels once, at construction, by module type and by the caller's maximum,
 * and stores them with the module-controlled flag. ledSettingMap() puts the stored values under
 * short keys, and variantMapToJson() wraps that map in an "led" document without checking the
 * limits again.
 */
#include "servicelink/LEDSetting.h"

#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"

#include <QJsonObject>

#include <algorithm>

namespace {

const QString kRed = QStringLiteral("red");
const QString kGreen = QStringLiteral("green");
const QString kBlue = QStringLiteral("blue");
const QString kModuleControlled = QStringLiteral("module_controlled");

// The older core's LEDs take levels only up to this one.
constexpr int kOlderCoreLevelLimit = 243;

} // namespace

const QColor LEDSetting::DefaultColor = QColor(QStringLiteral("#FFFFFF"));

LEDSetting::LEDSetting(QString uuid, int red, int green, int blue, bool moduleControlled, int maximumLevel)
    : AbstractModuleSetting(std::move(uuid))
{
    // Asks getUUID() because uuid has been moved from by now. An unknown module is only logged:
    // the setting is still built, without the 243 limit.
    const QuorvelDefinitions::ModuleType type = QuorvelLayout::getInstance()->getModuleType(getUUID());
    if (type == QuorvelDefinitions::INVALID)
        Logger::getStream() << Logger::WARNING << "LEDSetting::LEDSetting no module with uuid " << getUUID()
                            << Qt::endl;
    const auto limit = [type, maximumLevel](int level) {
        // For a POWER module, 255 becomes 200 with a maximumLevel of 200, and 243 with one of 255;
        // a negative maximumLevel gives 0.
        if (type == QuorvelDefinitions::POWER)
            level = std::min(level, kOlderCoreLevelLimit);
        level = std::min(level, maximumLevel);
        // The core reads the level unsigned: a negative one would come out as a bright colour.
        return std::max(level, 0);
    };
    settings.insert(kRed, limit(red));
    settings.insert(kGreen, limit(green));
    settings.insert(kBlue, limit(blue));
    settings.insert(kModuleControlled, moduleControlled);
}

LEDSetting::~LEDSetting() = default;

QVariantMap LEDSetting::ledSettingMap() const
{
    // toInt() sends the flag as 0 or 1, not as a JSON boolean.
    return {{INDEX_KEY, moduleIndex()},
            {QStringLiteral("m"), settings.value(kModuleControlled).toInt()},
            {QStringLiteral("r"), settings.value(kRed)},
            {QStringLiteral("g"), settings.value(kGreen)},
            {QStringLiteral("b"), settings.value(kBlue)}};
}

QJsonDocument LEDSetting::variantMapToJson() const
{
    return moduleDocument(QStringLiteral("led"), QJsonObject::fromVariantMap(ledSettingMap()));
}
