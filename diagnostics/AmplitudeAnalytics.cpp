#include "diagnostics/AmplitudeAnalytics.h"

#include "servicelink/Brenix.h"

#include <QApplication>
#include <QJsonObject>

AmplitudeAnalytics* AmplitudeAnalytics::_instance = nullptr;

AmplitudeAnalytics::AmplitudeAnalytics(QObject* parent)
    : QObject(parent)
{
}

AmplitudeAnalytics::~AmplitudeAnalytics()
{
    if (_instance == this)
        _instance = nullptr;
}

AmplitudeAnalytics* AmplitudeAnalytics::getInstance(QApplication* app)
{
    if (!_instance)
        _instance = new AmplitudeAnalytics(app);
    return _instance;
}

void AmplitudeAnalytics::sendEvent(QuorvelDefinitions::AnalyticsEventType type, QString action, QString label,
                                   QString screenName, int value,
                                   QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> dimensions)
{
    QVariantMap eventProperties;
    if (!action.isEmpty())
        eventProperties.insert(QStringLiteral("Action"), action);
    if (!label.isEmpty())
        eventProperties.insert(QStringLiteral("Label"), label);
    if (!screenName.isEmpty())
        eventProperties.insert(QStringLiteral("Screen Name"), screenName);
    if (value != 0)
        eventProperties.insert(QStringLiteral("Value"), value);
    QVariantMap userProperties;
    for (auto it = dimensions.constBegin(); it != dimensions.constEnd(); ++it)
        userProperties.insert(QuorvelDefinitions::getDimensionName(it.key()), it.value());
    sendEvent(type, eventProperties, userProperties);
}

void AmplitudeAnalytics::sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                                   const QVariantMap& userProperties)
{
    if (m_cleanedUp)
        return;
    emit eventSent(type, eventProperties);
    // Without a service client (tests, an early start) there is nobody to carry the event.
    if (Brenix* brenix = Brenix::_instance)
        brenix->sendAnalytics(QJsonObject{{QStringLiteral("event_type"), QuorvelDefinitions::getEventTypeName(type)},
                                          {QStringLiteral("event_properties"), QJsonObject::fromVariantMap(eventProperties)},
                                          {QStringLiteral("user_properties"), QJsonObject::fromVariantMap(userProperties)}});
}

void AmplitudeAnalytics::sendEvent(QuorvelDefinitions::AnalyticsEventType type)
{
    sendEvent(type, QVariantMap(), QVariantMap());
}

void AmplitudeAnalytics::cleanUp()
{
    m_cleanedUp = true;
}
