/*
 * Stores button and axis assignments as entries of one shape and writes them as a "joymap"
 * document. Both public adders go through addEntry(), so each entry carries both fields, and
 * variantMapToJson() supplies the short names for them.
 */
#include "servicelink/JoystickSetting.h"

namespace {

const QString kKind = QStringLiteral("joymap");
const QString kButton = QStringLiteral("button");
const QString kAxis = QStringLiteral("axis");

} // namespace

JoystickSetting::JoystickSetting(QString uuid)
    : AbstractModuleSetting(std::move(uuid))
{
}

JoystickSetting::~JoystickSetting() = default;

void JoystickSetting::addButtonSetting(int moduleChannel, int button)
{
    addEntry(moduleChannel, button, 0);
}

void JoystickSetting::addAxisSetting(int moduleChannel, int axis)
{
    addEntry(moduleChannel, 0, axis);
}

void JoystickSetting::addEntry(int moduleChannel, int button, int axis)
{
    // The field that isn't driven is 0: addButtonSetting(2, 5) stores button 5 and axis 0 for
    // channel 2.
    appendChannelSetting({{MODULE_CHANNEL_KEY, moduleChannel}, {kButton, button}, {kAxis, axis}});
}

QJsonDocument JoystickSetting::emptyJson()
{
    return emptyDocument(kKind);
}

QJsonDocument JoystickSetting::variantMapToJson() const
{
    const QJsonArray entries = channelSettingsJson(
        {{MODULE_CHANNEL_KEY, QStringLiteral("c")}, {kButton, QStringLiteral("b")}, {kAxis, QStringLiteral("a")}});
    return moduleDocument(kKind, {{INDEX_KEY, moduleIndex()}, {QStringLiteral("s"), entries}});
}
