#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QuorvelNotificationBanner;

// Reads the maker's notices feed once per start of the main view: its notices become banners at the
// top of the main window, its feature roll-out percentages go to the preferences.
class QuorvelRemoteNotifications : public QObject
{
    Q_OBJECT

public:
    enum NotificationType {
        BANNER = 0,
    };

    // Settings keys: the feed's address, and the ids of the notices the user clicked or closed.
    static const QString FEED_ADDRESS_KEY;
    static const QString SHOWN_IDS_KEY;
    // The feed's address when the setting holds none.
    static QUrl defaultFeedAddress();
    // The address the feed is read from: https, or plain http to this machine only (a local copy of
    // the feed); null when the setting holds anything else.
    static QUrl feedAddress();

    // Largest feed body read, and most notices considered from one feed.
    static const qint64 MAX_FEED_BYTES = 1024 * 1024;
    static const int MAX_NOTICES = 100;
    // Longest roll-out name taken from the feed.
    static const int MAX_FEATURE_NAME_LENGTH = 64;

    static QuorvelRemoteNotifications* _instance;
    // The one reader; the first call (and the first after the clean-up deleted it) creates it.
    static QuorvelRemoteNotifications* getInstance(QObject* parent = nullptr);

    explicit QuorvelRemoteNotifications(QObject* parent = nullptr);
    ~QuorvelRemoteNotifications() override;

    void parseJSON(QNetworkReply* reply);
    void launchRemoteNotification(const QString& title, const QString& url, int id, const QJsonArray& appTypes,
                                  NotificationType type);
    void launchBanner(const QString& title, const QString& url, int id);
    void closeBannerAndSaveID(QuorvelNotificationBanner* banner, const QString& title, const QString& url, int id,
                              bool clicked);

public slots:
    void getRemoteNotifications();

signals:
    void featureRollouts(QMap<QString, unsigned int> percentages);

private:
    void replyFinished(QNetworkReply* reply);

    QNetworkAccessManager* networkManager;
    QSet<int> launchedIds;
};
