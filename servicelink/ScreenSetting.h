#pragma once

#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QVariantMap>

// What the core's screen shows for a profile: a stored image, a text and the screen's orientation.
// Its documents address the core itself, so they do not depend on the layout.
class ScreenSetting : public QObject
{
    Q_OBJECT

public:
    ScreenSetting(int profileIndex, QString profileText);

    QVariantMap toVariantMap() const;
    void fromVariantMap(QVariantMap map);

    // {"screen_display": index}
    QJsonDocument toImageJson() const;
    // {"screen_string": text}
    QJsonDocument toTextJson() const;
    // {"screen_orientation": 0..3}
    QJsonDocument toOrientationJson() const;

    void setProfileText(QString text);
    void setScreenOrientation(int orientation);
    // The orientation of a screen turned by `angle` degrees, any angle of any sign.
    void setScreenAngle(int angle);
    QString getProfileText();
    int getOrientationInt();

private:
    QJsonDocument document(const QString& kind, const QString& key) const;

    QVariantMap m_settings;
};
