#include "servicelink/FlipSetting.h"

#include <QJsonObject>

namespace {

const QString kFlipModeKey = QStringLiteral("flip_mode");

int flipModeOfAngle(int angle)
{
    // The remainder keeps the sign of (angle + 360): angles below -360 land on no quarter turn. In 64
    // bits, so that no angle overflows.
    switch ((static_cast<qint64>(angle) + 360) % 360) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return 0;
    }
}

} // namespace

FlipSetting::FlipSetting(QString uuid, int angle)
    : AbstractModuleSetting(std::move(uuid))
{
    settings.insert(kFlipModeKey, flipModeOfAngle(angle));
}

FlipSetting::~FlipSetting() = default;

int FlipSetting::getOrientation() const
{
    return settings.value(kFlipModeKey, 0).toInt();
}

QJsonDocument FlipSetting::variantMapToJson() const
{
    return moduleDocument(QStringLiteral("flip"),
                          {{INDEX_KEY, moduleIndex()}, {QStringLiteral("m"), getOrientation()}});
}
