/*
 * Fetches a JSON feed, shows its notices as banners and passes its feature percentages on through
 * the featureRollouts signal. getRemoteNotifications starts the request; the network manager's
 * finished signal brings the reply to replyFinished, which lets parseJSON read a successful one.
 * Each notice then goes through launchRemoteNotification, which drops ids already handled, to
 * launchBanner. Closing or clicking a banner stores its id in the settings, so later runs skip
 * that notice, while launchedIds prevents repeats within the current run.
 */
#include "ui/QuorvelRemoteNotifications.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "BuildSettings.h"
#include "platform/ReplySizeLimit.h"
#include "shell/Logger.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelNotificationBanner.h"
#include "ui/QuorvelWindow.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>

#include <cmath>
#include <limits>

QuorvelRemoteNotifications* QuorvelRemoteNotifications::_instance = nullptr;
const QString QuorvelRemoteNotifications::FEED_ADDRESS_KEY = QStringLiteral("remoteNotificationsFeed");
const QString QuorvelRemoteNotifications::SHOWN_IDS_KEY = QStringLiteral("remoteNotificationsShown");

namespace {

const QString kFeedPath = QStringLiteral("/public/notifications.json");
// The one audience that gets a banner. The match is exact, including case, against an entry of the
// notice's appTypes.
const QString kShowToAll = QStringLiteral("All");
const int kTransferTimeoutMilliseconds = 30000;

// An address as the log may keep it: a user name or password in it stays out of the log (and of
// every log upload). Text that is no address loses whatever stands before an '@'.
QString loggableAddress(const QString& text)
{
    const QUrl address(text, QUrl::TolerantMode);
    if (address.isValid() && !address.host().isEmpty())
        return address.toString(QUrl::RemoveUserInfo);
    // Without an '@', lastIndexOf gives -1, so mid starts at 0 and the whole text is kept.
    // "name:word@place" becomes "place".
    return text.mid(text.lastIndexOf(QLatin1Char('@')) + 1);
}

// A JSON number that is a whole number within the range of int.
bool readWholeNumber(const QJsonValue& value, int* number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range is checked before the cast, because converting a double outside the range of int
    // is undefined. 3.0 passes as 3; 3.5 and 2147483648 are refused, and the caller's number is
    // left unchanged.
    if (std::trunc(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    *number = int(d);
    return true;
}

QList<int> shownIds()
{
    QList<int> ids;
    // Entries that do not convert to an int are skipped, so one damaged value does not lose the
    // other ids.
    for (const QVariant& value : QSettings().value(QuorvelRemoteNotifications::SHOWN_IDS_KEY).toList()) {
        bool ok = false;
        const int id = value.toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

bool isLoopbackHost(const QString& host)
{
    // QHostAddress parses only literal addresses and looks no name up, so "localhost" has to be
    // compared as text.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

} // namespace

// The parent matters only on the call that creates the object. If that parent deletes it, the
// destructor clears _instance and the next call creates a new one.
QuorvelRemoteNotifications* QuorvelRemoteNotifications::getInstance(QObject* parent)
{
    if (!_instance)
        _instance = new QuorvelRemoteNotifications(parent);
    return _instance;
}

QuorvelRemoteNotifications::QuorvelRemoteNotifications(QObject* parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
{
    connect(networkManager, &QNetworkAccessManager::finished, this, &QuorvelRemoteNotifications::replyFinished);
}

QuorvelRemoteNotifications::~QuorvelRemoteNotifications()
{
    if (_instance == this)
        _instance = nullptr;
}

QUrl QuorvelRemoteNotifications::defaultFeedAddress()
{
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(QStringLiteral(FABRANE_NOTICES_HOST));
    address.setPath(kFeedPath);
    return address;
}

QUrl QuorvelRemoteNotifications::feedAddress()
{
    const QVariant stored = QSettings().value(FEED_ADDRESS_KEY);
    // Only an absent setting means the default address. A stored one that is unusable gives an
    // empty QUrl instead, which getRemoteNotifications logs before giving up without a request.
    if (!stored.isValid())
        return defaultFeedAddress();
    const QUrl address(stored.toString(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return QUrl();
    if (address.scheme() == QLatin1String("https"))
        return address;
    // Plain http is accepted only for a host on this machine; for any other host the function
    // falls through to the empty address.
    if (address.scheme() == QLatin1String("http") && isLoopbackHost(address.host()))
        return address;
    return QUrl();
}

void QuorvelRemoteNotifications::getRemoteNotifications()
{
    if (QuorvelWindow::getIsClosed())
        return;
    const QUrl address = feedAddress();
    if (address.isEmpty()) {
        Logger::getStream() << Logger::WARNING
                            << "QuorvelRemoteNotifications: the notices feed needs an https address, not: "
                            << loggableAddress(QSettings().value(FEED_ADDRESS_KEY).toString()) << Qt::endl;
        return;
    }
    Logger::getStream() << Logger::INFO << "Checking notifications json at: "
                        << address.toString(QUrl::RemoveUserInfo) << Qt::endl;

    QNetworkRequest request(address);
    // Aborts the transfer when no bytes arrive for 30 seconds. An aborted reply still emits
    // finished, so replyFinished gets to delete it.
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Set explicitly, so the certificate check does not depend on the application-wide default
    // configuration.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    ReplySizeLimit::askUncompressed(request);
    QNetworkReply* reply = networkManager->get(request);
    // The feed is a small file: anything larger is not it, and is not read into memory.
    ReplySizeLimit::apply(reply, MAX_FEED_BYTES);
}

void QuorvelRemoteNotifications::replyFinished(QNetworkReply* reply)
{
    // A request that got no HTTP answer has no status attribute, which reads as 0 and so takes the
    // logging branch.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299)
        parseJSON(reply);
    else
        Logger::getStream() << Logger::DEBUG << "QuorvelRemoteNotifications: Response code: " << status << Qt::endl;
    // Deferred, because this slot runs while the reply is still finishing its own signal.
    reply->deleteLater();
}

void QuorvelRemoteNotifications::parseJSON(QNetworkReply* reply)
{
    // A transfer can break off after a 2xx status has arrived, so a good status alone does not
    // mean the body is complete.
    if (reply->error() != QNetworkReply::NoError)
        return;
    // Reading one byte past the limit tells a body of exactly MAX_FEED_BYTES, which is accepted,
    // from a longer one, which is dropped whole rather than parsed in part.
    QByteArray body = reply->read(MAX_FEED_BYTES + 1);
    if (body.size() > MAX_FEED_BYTES)
        return;
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    // The round trip through QString turns invalid UTF-8 into replacement characters. Otherwise a
    // single bad byte in a title could make the parser reject the entire document.
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject root = document.object();

    // A missing or mistyped entry gives an empty array, so the rollouts below are still read.
    const QJsonArray notices = root.value(QLatin1String("notifications")).toArray();
    int considered = 0;
    for (const QJsonValue& element : notices) {
        if (!element.isObject())
            continue;
        // Objects without a usable id count towards the limit too, while elements that are not
        // objects do not. Reaching the limit ends only the notices; the rollouts are still
        // handled.
        if (++considered > MAX_NOTICES)
            break;
        const QJsonObject notice = element.toObject();
        int id = 0;
        // Without an id of its own a notice could never be told apart from others, nor be dismissed
        // without hiding them too.
        if (!readWholeNumber(notice.value(QLatin1String("id")), &id))
            continue;
        // A missing or unreadable type means a banner. Another whole number is passed on, and
        // launchRemoteNotification then shows nothing for it.
        int type = BANNER;
        if (!readWholeNumber(notice.value(QLatin1String("notificationType")), &type))
            type = BANNER;
        launchRemoteNotification(notice.value(QLatin1String("title")).toString(),
                                 notice.value(QLatin1String("url")).toString(), id,
                                 notice.value(QLatin1String("appTypes")).toArray(), NotificationType(type));
    }

    const QJsonValue rollouts = root.value(QLatin1String("rollouts"));
    // Without a rollouts object no signal is emitted. An object whose entries are all refused does
    // emit one, with an empty map.
    if (!rollouts.isObject())
        return;
    QMap<QString, unsigned int> percentages;
    const QJsonObject features = rollouts.toObject();
    // Counts every entry looked at, including the skipped ones, so a long list of unknown names
    // cannot prolong the loop.
    int read = 0;
    // Keys come sorted.
    for (auto it = features.begin(); it != features.end() && read < MAX_NOTICES; ++it, ++read) {
        int percentage = 0;
        // Only features this application knows are rolled out; any other name is not stored.
        if (it.key().size() > MAX_FEATURE_NAME_LENGTH || !UserPreferences::FEATURE_BY_NAME.contains(it.key()))
            continue;
        // A percentage outside 0 to 100 would turn a feature on or off for everyone by accident.
        if (!readWholeNumber(it.value(), &percentage) || percentage < 0 || percentage > 100)
            continue;
        percentages.insert(it.key(), unsigned(percentage));
        Logger::getStream() << Logger::INFO << "Feature:" << it.key() << " set to:" << percentage << Qt::endl;
    }
    emit featureRollouts(percentages);
}

void QuorvelRemoteNotifications::launchRemoteNotification(const QString& title, const QString& url, int id,
                                                          const QJsonArray& appTypes, NotificationType type)
{
    // The stored ids are notices dismissed in this or an earlier run; launchedIds covers those
    // already handled in this run, including banners still open. A banner left open at exit can
    // therefore appear again next time.
    if (shownIds().contains(id) || launchedIds.contains(id))
        return;
    // Recorded before the type and audience are checked, so a notice that does not qualify is not
    // considered again in this run.
    launchedIds.insert(id);
    if (type == BANNER && appTypes.contains(QJsonValue(kShowToAll)))
        launchBanner(title, url, id);
}

void QuorvelRemoteNotifications::launchBanner(const QString& title, const QString& url, int id)
{
    QuorvelNotificationBanner* banner = QuorvelNotificationBanner::showBanner(QuorvelWindow::mainLayout, title);
    if (!banner)
        return;
    // Using this object as the context ends the connection when it is destroyed. The notice's
    // values are captured by copy, since the parameters are gone by the time of the click.
    connect(banner, &QuorvelNotificationBanner::bannerPressed, this, [this, banner, title, url, id] {
        const QUrl address(url, QUrl::TolerantMode);
        // A notice only ever leads to a secure web page, never to a local file or another program.
        if (address.scheme() == QLatin1String("https") && !address.host().isEmpty())
            QDesktopServices::openUrl(address);
        else
            Logger::getStream() << Logger::WARNING << "QuorvelRemoteNotifications: not opening the notice address "
                                << loggableAddress(url) << Qt::endl;
        // The notice counts as clicked and dismissed even when its address was refused.
        closeBannerAndSaveID(banner, title, url, id, true);
    });
    connect(banner, &QuorvelNotificationBanner::closeButtonPressed, this,
            [this, banner, title, url, id] { closeBannerAndSaveID(banner, title, url, id, false); });
}

void QuorvelRemoteNotifications::closeBannerAndSaveID(QuorvelNotificationBanner* banner, const QString& title,
                                                      const QString& url, int id, bool clicked)
{
    // This runs inside a signal of the banner itself. closeBanner defers the deletion for that
    // reason, and the pointer is not used after this call.
    QuorvelNotificationBanner::closeBanner(banner);
    // Read afresh rather than taken from an earlier copy, because other banners may have stored
    // their ids since this one opened.
    QList<int> ids = shownIds();
    if (!ids.contains(id)) {
        ids.append(id);
        QVariantList stored;
        for (int shown : qAsConst(ids))
            stored.append(shown);
        QSettings().setValue(SHOWN_IDS_KEY, stored);
    }
    AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::REMOTE_NOTIFICATION,
                                                 clicked ? QStringLiteral("Clicked") : QStringLiteral("Closed"), title,
                                                 url, id, {});
}
