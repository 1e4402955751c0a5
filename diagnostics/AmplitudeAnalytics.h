#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QApplication;

// The analytics client as far as the main window reports through it: each event is composed and
// handed to the background service, fire and forget. Nothing is sent after cleanUp.
class AmplitudeAnalytics : public QObject
{
    Q_OBJECT

public:
    static AmplitudeAnalytics* getInstance(QApplication* app = nullptr);
    static AmplitudeAnalytics* _instance;

    void sendEvent(QuorvelDefinitions::AnalyticsEventType type, QString action, QString label, QString screenName,
                   int value, QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> dimensions);
    void sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                   const QVariantMap& userProperties);
    Q_INVOKABLE void sendEvent(QuorvelDefinitions::AnalyticsEventType type);
    void cleanUp();

    ~AmplitudeAnalytics() override;

signals:
    // Every event as it leaves for the service.
    void eventSent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties);

private:
    explicit AmplitudeAnalytics(QObject* parent);

    bool m_cleanedUp = false;
};
