#pragma once

#include "../servicelink/ServiceTestDoubles.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "shell/AnalyticsReporter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QtTest>

// The real analytics client behind the real service client, connected to a service end in the
// test: what a call site reports is read as the "sendAnalytics" frames the service receives.
// Installs itself as the analytics singleton and as the lower rooms' reporter while it lives.
class AnalyticsCapture
{
public:
    AnalyticsCapture() { renewAnalytics(); }
    ~AnalyticsCapture() { delete analytics; }

    // A fresh analytics client (and so a fresh request budget) on the same connection.
    void renewAnalytics()
    {
        delete analytics;
        delete AmplitudeAnalytics::_instance;
        analytics = new AmplitudeAnalytics(nullptr);
        AmplitudeAnalytics::_instance = analytics;
        AnalyticsReporter::setInstance(analytics);
    }

    bool connect(int timeoutMs = 10000) { return link.connect(timeoutMs); }

    // The analytics requests that reached the service since the last call, in order.
    QList<QJsonObject> requests(int timeoutMs = 8000)
    {
        // Admitted requests leave over the next event-loop turns; only then is the marker behind them.
        QElapsedTimer timer;
        timer.start();
        while (analytics->pendingRequests() > 0 && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QList<QByteArray> messages;
        QList<QJsonObject> found;
        if (!link.take(&messages, timeoutMs))
            return found;
        for (const QByteArray& message : qAsConst(messages)) {
            const QJsonObject object = QJsonDocument::fromJson(message).object();
            if (object.contains(QStringLiteral("sendAnalytics")))
                found.append(object.value(QStringLiteral("sendAnalytics")).toObject());
        }
        return found;
    }

    // The metrics ("jsonEvent") of the requests since the last call whose "event_type" is `eventType`.
    QList<QJsonObject> events(const QString& eventType, int timeoutMs = 8000)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& request : requests(timeoutMs)) {
            const QJsonObject metric = request.value(QStringLiteral("jsonEvent")).toObject();
            if (metric.value(QStringLiteral("event_type")).toString() == eventType)
                found.append(metric);
        }
        return found;
    }

    ConnectedServiceLink link;
    AmplitudeAnalytics* analytics = nullptr;
};
