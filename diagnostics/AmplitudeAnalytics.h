#pragma once

#include "shell/AnalyticsReporter.h"
#include "shell/QuorvelDefinitions.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class QApplication;

// The desktop application's usage-analytics client. It composes events and user-property updates
// as JSON and hands each one, wrapped in a request {"reqType", "jsonEvent"}, to the background
// service as the command "sendAnalytics"; the service forwards them. No network connection of its
// own, no retry: while the service is away, the service client holds the commands.
//
// Requests are bounded, so that a flood of events (a hostile layout full of duplicate uuids, a
// looping view) can neither stall the GUI thread nor flood the service: a request is admitted only
// while the budget allows (a burst of BURST_LIMIT, then one more per REFILL_INTERVAL_MS); one that
// is not admitted is dropped before it is composed. Admitted requests reach the service at most
// SENDS_PER_TURN per event-loop turn.
//
// The facts of the run that only the window keeps (crash check, disconnection counters, the tabs'
// skip mode) come through AnalyticsRunFacts, which the window hands in.
class AmplitudeAnalytics : public QObject, public AnalyticsReporter
{
    Q_OBJECT
    Q_PROPERTY(QString appVersion MEMBER appVersion)
    Q_PROPERTY(QString screenResolution MEMBER screenResolution)
    Q_PROPERTY(QString osName MEMBER osName)
    Q_PROPERTY(QString osVersion MEMBER osVersion)

public:
    enum RequestType { AnalyticsEvent = 0, UpdateUserProperty = 1 };

    static constexpr int BURST_LIMIT = 64;
    static constexpr int REFILL_INTERVAL_MS = 1000;
    static constexpr int SENDS_PER_TURN = 8;
    // Module lists longer than this are cut: no layout of real modules comes near it.
    static constexpr int MAX_MODULE_NUMBERS = 1000;
    static const QString RELEASE_BRANCH;

    static AmplitudeAnalytics* getInstance(QApplication* app = nullptr);
    static AmplitudeAnalytics* _instance;

    explicit AmplitudeAnalytics(QApplication* app);
    ~AmplitudeAnalytics() override;

    // A serial number that identifies nothing: empty or exactly "0".
    static bool isHardwareIdMissing(const QString& serialNumber);
    // The start-up report of a missing hardware id (HARDWARE_ID_FAIL, "Failed") when it is missing.
    void reportMissingHardwareId();

    QJsonObject buildMetric() const;
    static QJsonObject buildMetricUserProperty();
    // Queues one request for the service.
    void sendMetric(RequestType type, QJsonObject metric);
    // The request as the service receives it.
    static QJsonObject buildRequest(RequestType type, const QJsonObject& metric);

    void sendEvent(QuorvelDefinitions::AnalyticsEventType type, QString eventAction, QString eventLabel,
                   QString screenName, int eventValue,
                   QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> customDimensions) override;
    void sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                   const QVariantMap& userProperties) override;
    // QML: property maps come only through sendEventObject; sendEvent takes texts and a number.
    Q_INVOKABLE void sendEventObject(int eventType, QVariantMap eventProperties,
                                     QVariantMap userProperties = QVariantMap());
    Q_INVOKABLE void sendEvent(int eventType, QString eventAction = QString(), QString eventLabel = QString(),
                               QString screenName = QString(), int eventValue = 0);

    void sendUserProperties(QuorvelDefinitions::AnalyticsEventType type,
                            const QMap<QString, QString>& properties) override;
    void sendModuleUuids(QSet<QString> uuids) override;
    void sendDuplicateModuleUuids(QSet<QString> duplicates, QString duplicate) override;
    void sendUserInfo(QString name, QString email, QString store, QString otherStore);

    static QString customDimensionString(QuorvelDefinitions::AnalyticsDimensionType type);
    // The module number of a uuid (surrounding white space ignored).
    static qint64 moduleNumber(const QString& uuid);
    // The preset name of a quick-start action: the last "/" piece up to its first ".".
    static QString presetName(const QString& eventAction);

    bool isCleanedUp() const { return cleanedUp; }
    // Requests admitted and not yet handed to the service.
    int pendingRequests() const { return m_pending.size(); }

    QString appVersion;
    QString screenResolution;
    QString osName;
    QString osVersion;
    bool hardwareIdMissing = false;
    bool cleanedUp = false;

public slots:
    // From now on events are neither sent nor recorded; requests already admitted still go out.
    void cleanUp();

signals:
    // Every event as it is composed: its type, event properties and user properties.
    void eventSent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                   const QVariantMap& userProperties);

private:
    void init_analytics();
    void generateUserAgentEtc();
    bool admit();
    void sendPending(int limit);
    QJsonArray moduleNumbers(const QSet<QString>& uuids) const;
    void addTypeProperties(QuorvelDefinitions::AnalyticsEventType type, const QString& eventAction,
                           const QString& eventLabel, const QString& screenName, int eventValue,
                           QJsonObject& eventProperties, QJsonObject& userProperties) const;

    QList<QJsonObject> m_pending;
    QTimer m_sendTimer;
    QElapsedTimer m_budgetClock;
    qint64 m_lastRefillMs = 0;
    int m_tokens = BURST_LIMIT;
    int m_dropped = 0;
};
