#pragma once

#include "platform/AdminRunner.h"
#include "shell/AnalyticsReporter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Stands in for the administrator runner: records every run and answers with `accept`; when it
// accepts, `action` (if set) does what the administrator's run would have done.
class RecordingAdminRunner : public AdminRunner
{
public:
    RecordingAdminRunner() { AdminRunner::setInstance(this); }
    ~RecordingAdminRunner() override { AdminRunner::setInstance(nullptr); }

    bool runAsAdministrator(const QString& program, const QStringList& arguments, int timeoutMs) override
    {
        Q_UNUSED(timeoutMs)
        runs.append(QStringList{program} + arguments);
        if (!accept)
            return false;
        return action ? action(program, arguments) : true;
    }

    QList<QStringList> runs;
    bool accept = false;
    std::function<bool(const QString&, const QStringList&)> action;
};

// Records the events with property maps that reach analytics while it lives.
class RecordingReporter : public AnalyticsReporter
{
public:
    struct Event
    {
        QuorvelDefinitions::AnalyticsEventType type;
        QVariantMap eventProperties;
        QVariantMap userProperties;
    };

    RecordingReporter() { AnalyticsReporter::setInstance(this); }
    ~RecordingReporter() override { AnalyticsReporter::setInstance(nullptr); }

    void sendEvent(QuorvelDefinitions::AnalyticsEventType, QString, QString, QString, int,
                   QMap<QuorvelDefinitions::AnalyticsDimensionType, QString>) override
    {
    }
    void sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                   const QVariantMap& userProperties) override
    {
        events.append({type, eventProperties, userProperties});
    }
    void sendUserProperties(QuorvelDefinitions::AnalyticsEventType, const QMap<QString, QString>&) override {}
    void sendModuleUuids(QSet<QString>) override {}
    void sendDuplicateModuleUuids(QSet<QString>, QString) override {}

    QList<Event> events;
};
