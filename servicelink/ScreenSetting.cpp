#include "servicelink/ScreenSetting.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

const QString kProfileIndex = QStringLiteral("profileIndex");
const QString kProfileText = QStringLiteral("profileText");
const QString kScreenOrientation = QStringLiteral("screenOrientation");

// The core's orientation of an upright screen; a quarter turn clockwise adds one.
constexpr int kUprightOrientation = 2;

// Division rounding toward minus infinity, so that angles below -180 follow the same steps.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

ScreenSetting::ScreenSetting(int profileIndex, QString profileText)
{
    m_settings.insert(kProfileIndex, profileIndex);
    m_settings.insert(kProfileText, std::move(profileText));
    m_settings.insert(kScreenOrientation, kUprightOrientation);
}

QVariantMap ScreenSetting::toVariantMap() const
{
    return m_settings;
}

void ScreenSetting::fromVariantMap(QVariantMap map)
{
    m_settings = std::move(map);
}

QJsonDocument ScreenSetting::toImageJson() const
{
    return document(QStringLiteral("screen_display"), kProfileIndex);
}

QJsonDocument ScreenSetting::toTextJson() const
{
    return document(QStringLiteral("screen_string"), kProfileText);
}

QJsonDocument ScreenSetting::toOrientationJson() const
{
    return document(QStringLiteral("screen_orientation"), kScreenOrientation);
}

QJsonDocument ScreenSetting::document(const QString& kind, const QString& key) const
{
    return QJsonDocument(QJsonObject{{kind, QJsonValue::fromVariant(m_settings.value(key))}});
}

void ScreenSetting::setProfileText(QString text)
{
    m_settings.insert(kProfileText, std::move(text));
}

void ScreenSetting::setScreenOrientation(int orientation)
{
    m_settings.insert(kScreenOrientation, orientation);
}

void ScreenSetting::setScreenAngle(int angle)
{
    // Each quarter turn from -180 degrees on is one orientation; an angle between two quarter turns
    // takes the lower one. In 64 bits, so that no angle overflows.
    const qint64 quarterTurns = floorDivide(static_cast<qint64>(angle) + 180, 90);
    m_settings.insert(kScreenOrientation, static_cast<int>(((quarterTurns % 4) + 4) % 4));
}

QString ScreenSetting::getProfileText()
{
    return m_settings.value(kProfileText).toString();
}

int ScreenSetting::getOrientationInt()
{
    return m_settings.value(kScreenOrientation, 0).toInt();
}
