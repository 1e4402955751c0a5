/*
 * Reads the object storage's names, keys and limits from storage.conf and builds the addresses
 * that uploads go to. load starts from the defaults and replaces only what the file states in
 * usable form, so a bad value costs that value and not the rest. It does not judge whether the
 * result is enough: canUpload does so for one bucket, and it has to hold before bucketHost or
 * objectUrl gives a meaningful result.
 */
#include "diagnostics/StorageSettings.h"

#include "diagnostics/PrivateConfiguration.h"
#include "shell/Logger.h"

#include <QSettings>

const QString StorageSettings::SERVICE_HOST_KEY = QStringLiteral("storage/serviceHost");
const QString StorageSettings::LOG_BUCKET_KEY = QStringLiteral("storage/logBucket");
const QString StorageSettings::PROFILE_BUCKET_KEY = QStringLiteral("storage/profileBucket");
const QString StorageSettings::CONSOLE_HOST_KEY = QStringLiteral("storage/consoleHost");
const QString StorageSettings::CONSOLE_LINK_HOST_KEY = QStringLiteral("storage/consoleLinkHost");
const QString StorageSettings::ACCESS_KEY_ID_KEY = QStringLiteral("storage/accessKeyId");
const QString StorageSettings::SIGNING_KEY_KEY = QStringLiteral("storage/signingKey");
const QString StorageSettings::ENDPOINT_KEY = QStringLiteral("storage/endpoint");
const QString StorageSettings::TIMEOUT_KEY = QStringLiteral("storage/requestTimeoutMs");
const QString StorageSettings::COMMUNITY_HOST_KEY = QStringLiteral("community/host");
const QString StorageSettings::COMMUNITY_TOPIC_KEY = QStringLiteral("community/topicId");

namespace {

// Bounds for the configured timeout in milliseconds: a tenth of a second up to ten minutes.
constexpr int kMinTimeoutMs = 100;
constexpr int kMaxTimeoutMs = 10 * 60 * 1000;

// A value that goes into a host name or a header: printable ASCII without blanks, so that nothing in
// the file can add a header line or change where a request goes.
bool isPlainToken(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

// A host, bucket or key id has no ":" or "/" either; an address (the endpoint) may.
QString token(const QSettings& file, const QString& key, bool address = false)
{
    const QString value = file.value(key).toString().trimmed();
    // Returning here keeps an absent or blank key from being logged as malformed.
    if (value.isEmpty())
        return QString();
    if (!isPlainToken(value)
        || (!address && (value.contains(QLatin1Char(':')) || value.contains(QLatin1Char('/'))))) {
        // The key is named, never the value: it may be a secret.
        Logger::getStream() << Logger::WARNING << "StorageSettings::load - ignoring the malformed value of " << key
                            << Qt::endl;
        return QString();
    }
    return value;
}

} // namespace

QString StorageSettings::configurationPath()
{
    return PrivateConfiguration::path(QStringLiteral("storage.conf"));
}

StorageSettings StorageSettings::load()
{
    return load(configurationPath());
}

StorageSettings StorageSettings::load(const QString& path)
{
    StorageSettings settings;
    const std::unique_ptr<QSettings> opened =
        PrivateConfiguration::open(path, "StorageSettings::load", "storage", "uploads are off");
    if (!opened)
        return settings;
    const QSettings& file = *opened;
    // The access key id travels in the Authorization header beside the signature; the signing key
    // is used as its bytes.
    settings.serviceHost = token(file, SERVICE_HOST_KEY);
    settings.logBucket = token(file, LOG_BUCKET_KEY);
    settings.profileBucket = token(file, PROFILE_BUCKET_KEY);
    settings.consoleHost = token(file, CONSOLE_HOST_KEY);
    settings.consoleLinkHost = token(file, CONSOLE_LINK_HOST_KEY);
    settings.accessKeyId = token(file, ACCESS_KEY_ID_KEY);
    // Read without token(): trimming or rejecting characters would change the key's bytes and with
    // them every signature made from it.
    settings.signingKey = file.value(SIGNING_KEY_KEY).toString().toUtf8();
    settings.communityHost = token(file, COMMUNITY_HOST_KEY);
    settings.communityTopicId = token(file, COMMUNITY_TOPIC_KEY);

    const QString endpoint = token(file, ENDPOINT_KEY, true);
    if (!endpoint.isEmpty()) {
        const QUrl url(endpoint, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && !url.host().isEmpty() && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment())
            settings.endpoint = url;
        else
            Logger::getStream() << Logger::WARNING << "StorageSettings::load - ignoring the malformed value of "
                                << ENDPOINT_KEY << Qt::endl;
    }
    bool ok = false;
    // A missing or non-numeric value leaves `ok` false and the default of 60000 in place. A number
    // out of range is moved to the nearer bound: 50 becomes 100, and 3600000 becomes 600000.
    const int timeout = file.value(TIMEOUT_KEY).toInt(&ok);
    if (ok)
        settings.requestTimeoutMs = qBound(kMinTimeoutMs, timeout, kMaxTimeoutMs);
    return settings;
}

bool StorageSettings::canUpload(const QString& bucket) const
{
    // The service host is required even when an endpoint is set, since bucketHost builds the host
    // name from it in both cases. The bucket is a parameter because logs and profiles have
    // separate ones, and one may be set without the other.
    return !bucket.isEmpty() && !serviceHost.isEmpty() && !accessKeyId.isEmpty() && !signingKey.isEmpty();
}

QString StorageSettings::bucketHost(const QString& bucket) const
{
    return bucket + QLatin1Char('.') + serviceHost;
}

QUrl StorageSettings::objectUrl(const QString& bucket, const QByteArray& encodedObjectName) const
{
    if (endpoint.isValid())
        return QUrl::fromEncoded(endpoint.toEncoded() + '/' + bucket.toUtf8() + encodedObjectName, QUrl::StrictMode);
    return QUrl::fromEncoded("https://" + bucketHost(bucket).toUtf8() + encodedObjectName, QUrl::StrictMode);
}
