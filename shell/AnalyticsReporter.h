#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

// What the lower rooms (shell, service link, profiles, assignments) report to usage analytics. The
// analytics client lives above them; the entry point hands it in with setInstance(), and until it
// has (or once it is gone) reporter() is null and the report is simply not made. Callers never own
// the reporter.
class AnalyticsReporter
{
public:
    virtual ~AnalyticsReporter();

    // One event of `type` with the action, label, screen name and value that its type gives meaning.
    virtual void sendEvent(QuorvelDefinitions::AnalyticsEventType type, QString eventAction, QString eventLabel,
                           QString screenName, int eventValue,
                           QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> customDimensions) = 0;
    // One event with caller-given property maps.
    virtual void sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                           const QVariantMap& userProperties) = 0;
    // Identification: user properties of the installation (firmware, installed applications).
    virtual void sendUserProperties(QuorvelDefinitions::AnalyticsEventType type,
                                    const QMap<QString, QString>& properties) = 0;
    // Every module uuid seen so far, when a new one appeared.
    virtual void sendModuleUuids(QSet<QString> uuids) = 0;
    // The uuids seen more than once, and the one found duplicated now.
    virtual void sendDuplicateModuleUuids(QSet<QString> duplicates, QString duplicate) = 0;

    static AnalyticsReporter* reporter();
    static void setInstance(AnalyticsReporter* reporter);
};
