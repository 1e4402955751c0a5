/*
 * Uploads files to S3 storage with signed PUT requests, either the logs and dumps of the log
 * folder or one shared profile. Both paths refresh the name fields, read a file whole, send it
 * through signedPut and finish in a reply handler that first calls finishRequest. Log uploads
 * share one process-wide uploader, count their replies per batch and emit awsRequestsComplete once
 * nothing is pending. A profile gets its own uploader, which opens the community page after a
 * stored upload, reports the result and deletes itself. Nothing is sent unless the storage
 * settings allow the bucket.
 */
#include "diagnostics/AWSS3Utility.h"

#include "BuildSettings.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "platform/NoFollowOpen.h"
#include "platform/PrivateFiles.h"
#include "platform/ReplySizeLimit.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/VersionUtility.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSharedPointer>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

AWSS3Utility* AWSS3Utility::_instance = nullptr;

// Counts the requests sent by one uploadLogsToAWS call and the replies handled since. The reply
// lambdas share it, so it outlives the call that made it.
struct AWSS3Utility::Batch
{
    int requests = 0;
    int handled = 0;
};

namespace {

const QString kLastCrashIdKey = QStringLiteral("lastCrashId");
// Goes into both the signed text and the request header; the two must be equal or the storage
// computes another signature.
const QString kContentType = QStringLiteral("application/octet-stream");
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString consoleAddress(const QString& host)
{
    return QStringLiteral("https://") + host + QStringLiteral("/s3/buckets/");
}

// Only regular files are read, opened without following a link: a pipe or device named like a log
// would block or never end. A file of the log folder must moreover be this user's with no other name:
// a hard link placed there would upload the file it names. False when `file` is not opened.
bool openRegularFile(const QString& path, bool logFolderFile, QFile* file)
{
    const int fd = NoFollowOpen::openRegular(path, {-1, logFolderFile, logFolderFile});
    if (fd >= 0 && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    // QFile takes over the descriptor only when its open succeeds; otherwise it must be closed
    // here or it would leak.
    if (fd >= 0)
        ::close(fd);
    return false;
}

// Reads an opened file whole; false when it is larger than an upload takes or cannot be read.
bool readBody(QFile& file, const QString& path, QByteArray* body, const char* method)
{
    // The size is taken once and just that many bytes are read. A log that grows meanwhile is sent
    // up to this size, while one that shrinks comes up short and is refused. A file of exactly
    // MAX_FILE_BYTES still goes.
    const qint64 size = file.size();
    if (size > AWSS3Utility::MAX_FILE_BYTES) {
        Logger::getStream() << Logger::WARNING << method << " - " << path
                            << " is larger than " << AWSS3Utility::MAX_FILE_BYTES << " bytes; not uploaded" << Qt::endl;
        return false;
    }
    *body = file.read(size);
    const bool complete = file.error() == QFileDevice::NoError && body->size() == size;
    file.close();
    if (!complete)
        Logger::getStream() << Logger::WARNING << method << " - Could not read file "
                            << path << Qt::endl;
    return complete;
}

bool isSuccess(int status)
{
    // A reply without a status reads as 0 and so counts as a failure, as does a redirect.
    return status >= 200 && status < 300;
}

} // namespace

AWSS3Utility* AWSS3Utility::getInstance(QObject* parent)
{
    // The parent matters only to the call that creates the uploader; later calls ignore theirs. A
    // new uploader also takes over the QML property.
    if (!_instance) {
        _instance = new AWSS3Utility(parent);
        QMLAdder::setContextObject(QStringLiteral("AWSS3Utility"), _instance);
    }
    return _instance;
}

AWSS3Utility::AWSS3Utility(QObject* parent)
    : AWSS3Utility(StorageSettings::load(), parent)
{
}

AWSS3Utility::AWSS3Utility(const StorageSettings& settings, QObject* parent)
    : QObject(parent)
    , m_manager(this)
    , m_settings(settings)
    , m_logBucket(settings.logBucket)
    , m_profileBucket(settings.profileBucket)
    , m_signingKey(settings.signingKey)
{
}

AWSS3Utility::~AWSS3Utility()
{
    // Profile uploaders and an uploader already replaced in handleLogReply are destroyed here too,
    // and they must not clear a pointer to another one.
    if (_instance == this)
        _instance = nullptr;
    // Replies still under way go with the manager; none of them may reach a handler of this half
    // destroyed uploader.
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>()) {
        // The order matters: abort emits finished at once, and the handlers are connected
        // directly.
        reply->disconnect(this);
        reply->abort();
    }
}

// --- Request signing ----------------------------------------------------------------------------

QString AWSS3Utility::getFormattedDateTime()
{
    return formatDateTime(QDateTime::currentDateTimeUtc());
}

QString AWSS3Utility::formatDateTime(const QDateTime& moment)
{
    // The day has no leading zero, the time does, and the year follows the time. The moment must
    // be valid: Qt gives 0 for the month and weekday of an invalid date, which would index the
    // name tables at -1.
    const QDateTime utc = moment.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%s %s %d %02d:%02d:%02d %d GMT", kWeekdays[date.dayOfWeek() - 1],
                             kMonths[date.month() - 1], date.day(), time.hour(), time.minute(), time.second(),
                             date.year());
}

QString AWSS3Utility::hmacSha1(QByteArray key, QByteArray data)
{
    // Qt takes the message first and the key second, the reverse of this method's parameters. The
    // 20 bytes of the hash become 28 Base64 characters.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha1).toBase64());
}

QByteArray AWSS3Utility::encodeObjectName(const QString& objectName)
{
    // Slashes stay as they are because they separate the folders of the name; a b/c becomes
    // a%20b/c. Signature and address use this same result.
    return objectName.toUtf8().toPercentEncoding("/");
}

QString AWSS3Utility::stringToSign(const QString& bucket, const QByteArray& encodedObjectName, const QString& date)
{
    // Five parts joined by line feeds, with none at the end. The empty second part is the place of
    // Content-MD5, a header signedPut does not send. The object name must begin with a slash, as
    // the bucket name is joined straight to it.
    return QStringList{QStringLiteral("PUT"), QString(), kContentType, date,
                       QLatin1Char('/') + bucket + QString::fromLatin1(encodedObjectName)}
        .join(QLatin1Char('\n'));
}

QNetworkReply* AWSS3Utility::signedPut(const QString& bucket, const QString& objectName, const QByteArray& body,
                                       bool attachment)
{
    // A null return means nothing was sent or counted. For a returned reply the caller must
    // connect finished to a handler that calls finishRequest once, or the pending count never
    // comes back to zero.
    if (!m_settings.canUpload(bucket))
        return nullptr;
    // Read once for both the signed text and the Date header; a second reading could fall in the
    // next second and break the signature.
    const QString date = getFormattedDateTime();
    const QByteArray encodedName = encodeObjectName(objectName);
    const QString signature = hmacSha1(m_signingKey, stringToSign(bucket, encodedName, date).toUtf8());

    QNetworkRequest request(m_settings.objectUrl(bucket, encodedName));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    if (attachment)
        request.setRawHeader("Content-Disposition", "attachment");
    request.setRawHeader("Date", date.toUtf8());
    request.setRawHeader("Authorization",
                         (QStringLiteral("AWS ") + m_settings.accessKeyId + QLatin1Char(':') + signature).toLatin1());
    // A storage that never answers neither keeps a reply (and its uploader) alive for ever nor holds
    // up the end of the application.
    request.setTransferTimeout(m_settings.requestTimeoutMs);
    // A redirect is not followed, so the signed request and its body go to no second address. The
    // 3xx status reaches the reply handlers, which count it as not stored.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ReplySizeLimit::askUncompressed(request);

    QNetworkReply* reply = m_manager.put(request, body);
    ReplySizeLimit::apply(reply, MAX_REPLY_BYTES, ReplySizeLimit::deadlineFor(body.size(), m_settings.requestDeadlineMs));
    ++m_pendingRequests;
    return reply;
}

void AWSS3Utility::finishRequest()
{
    --m_pendingRequests;
}

// --- Log upload ---------------------------------------------------------------------------------

void AWSS3Utility::refreshUploadFields()
{
    // These fields must be set before a folder name, object name or address is built, since those
    // methods read them without checking.
    m_buildType = LogUtilities::getBuildType();
    m_clientId = LogUtilities::getAnalyticsUserCid();
    m_appVersion = VersionUtility::getAppVersionString();
}

QString AWSS3Utility::logFolderName() const
{
    // Gives /build/client/version_crashId/. The leading slash joins it to the bucket name, the
    // trailing one to the file name.
    return QLatin1Char('/') + m_buildType + QLatin1Char('/') + m_clientId + QLatin1Char('/') + m_appVersion
           + QLatin1Char('_') + m_crashId + QLatin1Char('/');
}

QString AWSS3Utility::getLogAddress()
{
    return consoleAddress(m_settings.consoleHost) + m_logBucket + logFolderName();
}

QString AWSS3Utility::getUserLogFolderAddress() const
{
    return consoleAddress(m_settings.consoleHost) + m_logBucket + QLatin1Char('/') + m_buildType + QLatin1Char('/')
           + m_clientId + QLatin1Char('/');
}

QString AWSS3Utility::formatCrashId(const QDateTime& moment)
{
    // The milliseconds come first, so ids with equally many digits sort by time. As in
    // formatDateTime, the moment must be valid.
    const QDateTime utc = moment.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%lld_%s_%d_%02d:%02d:%02d_%d_GMT", static_cast<long long>(utc.toMSecsSinceEpoch()),
                             kMonths[date.month() - 1], date.day(), time.hour(), time.minute(), time.second(),
                             date.year());
}

QString AWSS3Utility::initCrashId()
{
    // One reading of the clock: the milliseconds and the date text always name the same moment.
    return formatCrashId(QDateTime::currentDateTimeUtc());
}

QString AWSS3Utility::getCrashId(bool newCrashEvent)
{
    QSettings settings;
    QString crashId;
    // Without a new crash the stored id is used again, so later uploads go to the same folder as
    // long as build type, client and version stay the same. With none stored, a new one is made.
    if (!newCrashEvent)
        crashId = settings.value(kLastCrashIdKey).toString();
    if (crashId.isEmpty())
        crashId = initCrashId();
    settings.setValue(kLastCrashIdKey, crashId);
    return crashId;
}

QList<QFileInfo> AWSS3Utility::getAllLogFiles() const
{
    QList<QFileInfo> files;
    const QDir logDir = Logger::pLogger ? Logger::pLogger->logDir() : QDir(Logger::defaultLogDirPath());
    const QString folder = logDir.canonicalPath();
    if (folder.isEmpty())
        return files;
    // The reversed name order matters to uploadLogsToAWS, which keeps only the front of a long
    // list: its newest files are those whose names sort last.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        const bool dump = LogUtilities::isDumpFile(entry);
        if (!dump && !LogUtilities::isLogFile(entry))
            continue;
        // Tested before the dump flag is set, so a dump that is left out does not raise it.
        if (!PrivateFiles::isOwnSingleFile(entry.absoluteFilePath()))
            continue;
        if (dump)
            LogUtilities::setDiagFileExists(true);
        files.append(QFileInfo(entry.canonicalFilePath()));
    }
    return files;
}

QString AWSS3Utility::uploadLogsToAWS(bool newCrashEvent)
{
    // The fields and the crash id come first because both addresses are built from them. The
    // addresses are published even when the storage is not configured and nothing is uploaded.
    refreshUploadFields();
    m_crashId = getCrashId(newCrashEvent);
    LogUtilities::setAwsCrashLogsUrl(getLogAddress());
    LogUtilities::setAwsUserFolderUrl(getUserLogFolderAddress());

    // signedPut makes this same check, so once it has passed here the loop can use the reply
    // without a null test.
    if (!m_settings.canUpload(m_logBucket)) {
        Logger::getStream() << Logger::WARNING
                            << "AWSS3Utility::uploadLogsToAWS - cloud storage is not configured; no logs uploaded"
                            << Qt::endl;
        return QString();
    }

    QList<QFileInfo> files = getAllLogFiles();
    if (files.size() > MAX_FILES_PER_BATCH) {
        Logger::getStream() << Logger::INFO << "AWSS3Utility::uploadLogsToAWS - " << files.size()
                            << " files in the log folder; the newest " << MAX_FILES_PER_BATCH << " go now"
                            << Qt::endl;
        files = files.mid(0, MAX_FILES_PER_BATCH);
    }

    // When no file can be sent there is no reply, and this call then leads to no
    // awsRequestsComplete.
    const auto batch = QSharedPointer<Batch>::create();
    const QString folder = logFolderName();
    for (const QFileInfo& info : qAsConst(files)) {
        QFile file;
        if (!openRegularFile(info.filePath(), true, &file)) {
            Logger::getStream() << Logger::WARNING << "AWSS3Utility::uploadLogsToAWS - Could not open file "
                                << info.canonicalFilePath() << " for reading" << Qt::endl;
            continue;
        }
        QByteArray body;
        if (!readBody(file, info.canonicalFilePath(), &body, "AWSS3Utility::uploadLogsToAWS"))
            continue;
        QNetworkReply* reply = signedPut(m_logBucket, folder + info.fileName(), body, false);
        // Replies finish only once control is back in the event loop, so the count is final before
        // the first one is handled. Running an event loop inside this loop could end the batch
        // early.
        ++batch->requests;
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, info, batch]() { handleLogReply(reply, info, batch.data()); }, Qt::DirectConnection);
    }
    // Returned while the uploads are still under way; it names the folder, not a finished upload.
    return consoleAddress(m_settings.consoleLinkHost) + m_logBucket + folder;
}

void AWSS3Utility::handleLogReply(QNetworkReply* reply, const QFileInfo& file, Batch* batch)
{
    finishRequest();
    if (reply->error() != QNetworkReply::NoError) {
        Logger::getStream() << Logger::WARNING
                            << "AWSS3Utility::uploadLogsToAWS connect - Failed to upload the log file: code: "
                            << static_cast<int>(reply->error()) << " errorString: " << reply->errorString() << Qt::endl;
        if (!m_uploadFailureReported) {
            m_uploadFailureReported = true;
            AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::CRASH_UPLOAD_FAILED,
                                                         reply->errorString(), QString(), QString(), 0, {});
        }
    } else {
        // Qt already reports 4xx and 5xx as errors, so what is refused here is mainly a redirect.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isSuccess(status)) {
            // Not stored: the file stays for the next report.
            Logger::getStream() << Logger::WARNING << "AWSS3Utility::uploadLogsToAWS connect - AWS response code: "
                                << status << Qt::endl;
        } else {
            // A file is removed only after it was stored, and the log still being written is kept.
            if (LogUtilities::isNotCurrentLogFile(file))
                QFile::remove(file.absoluteFilePath());
            Logger::getStream() << Logger::INFO << "AWSS3Utility::uploadLogsToAWS connect - Upload Successful"
                                << Qt::endl;
        }
    }
    reply->deleteLater();

    ++m_completedRequests;
    ++batch->handled;
    // Both tests are needed when batches overlap: if the first batch ends while the second has a
    // request open, it returns here, and the last reply of the second gives the one signal for
    // both.
    if (batch->handled < batch->requests || m_pendingRequests > 0)
        return;
    // The receiver may delete this uploader: whoever asks for the process-wide uploader from now on
    // gets a fresh one, whose QML property replaces this one's.
    if (_instance == this && isSignalConnected(QMetaMethod::fromSignal(&AWSS3Utility::awsRequestsComplete))) {
        _instance = nullptr;
        getInstance(parent());
    }
    // Must stay the last statement, since a receiver may have deleted this object by the time it
    // returns.
    emit awsRequestsComplete(this);
}

// --- Shared profile -----------------------------------------------------------------------------

AWSS3Utility* AWSS3Utility::uploadProfileToAWS(QString QVPFileName, QString postBody, QString appName)
{
    // Its own uploader, deleted once its reply is handled; with the application as parent it also
    // goes when the application ends first.
    auto* uploader = new AWSS3Utility(QCoreApplication::instance());
    // Queued so that the caller can connect to profileUploadFinished on the returned uploader
    // first; an upload that cannot start emits it immediately. The caller must not delete the
    // uploader.
    QMetaObject::invokeMethod(
        uploader, [uploader, QVPFileName, postBody, appName] {
            uploader->internalUploadProfileToAWS(QVPFileName, postBody, appName);
        },
        Qt::QueuedConnection);
    return uploader;
}

void AWSS3Utility::internalUploadProfileToAWS(QString QVPFileName, QString postBody, QString appName)
{
    refreshUploadFields();
    const QFileInfo info(QVPFileName);
    QNetworkReply* reply = nullptr;
    const QString uniqueId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The topic id is required as well, because the page opened after the upload carries it.
    if (!m_settings.canUpload(m_profileBucket) || m_settings.communityTopicId.isEmpty()) {
        Logger::getStream() << Logger::WARNING
                            << "AWSS3Utility::uploadProfileToAWS - cloud storage is not configured; the profile is "
                               "not shared"
                            << Qt::endl;
    } else {
        QFile file;
        QByteArray body;
        if (!openRegularFile(info.absoluteFilePath(), false, &file)) {
            Logger::getStream() << Logger::WARNING << "AWSS3Utility::uploadProfileToAWS - Could not open file "
                                << QVPFileName << " for reading" << Qt::endl;
        } else if (readBody(file, QVPFileName, &body, "AWSS3Utility::uploadProfileToAWS")) {
            const QString objectName = QLatin1Char('/') + m_buildType + QLatin1Char('/') + uniqueId
                                       + QLatin1Char('/') + info.fileName();
            reply = signedPut(m_profileBucket, objectName, body, true);
        }
    }
    // Each way of not sending leaves the reply null and ends here, so the caller still gets its
    // one signal and the uploader still goes.
    if (!reply) {
        emit profileUploadFinished(false);
        deleteLater();
        return;
    }
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, appName, postBody, uniqueId, info]() {
                handleProfileReply(reply, appName, postBody, uniqueId, info);
            },
            Qt::DirectConnection);
}

void AWSS3Utility::handleProfileReply(QNetworkReply* reply, const QString& title, const QString& body,
                                      const QString& uniqueId, const QFileInfo& file)
{
    finishRequest();
    bool stored = false;
    if (reply->error() != QNetworkReply::NoError) {
        Logger::getStream() << Logger::WARNING
                            << "AWSS3Utility::uploadProfileToAWS connect - Failed to upload the profile: code: "
                            << static_cast<int>(reply->error()) << " errorString: " << reply->errorString() << Qt::endl;
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isSuccess(status)) {
            // The page would point at a file that is not there.
            Logger::getStream() << Logger::WARNING << "AWSS3Utility::uploadProfileToAWS connect - AWS response code: "
                                << status << Qt::endl;
        } else {
            Logger::getStream() << Logger::INFO << "AWSS3Utility::uploadProfileToAWS connect - Upload Successful"
                                << Qt::endl;
            QDesktopServices::openUrl(
                communityPostUrl(m_settings, title, body, m_buildType, uniqueId, file.fileName()));
            // Tells of the upload alone; whether the browser opened the page is not checked.
            stored = true;
        }
    }
    emit profileUploadFinished(stored);
    reply->deleteLater();
    deleteLater();
}

QUrl AWSS3Utility::communityPostUrl(const StorageSettings& settings, const QString& title, const QString& body,
                                    const QString& buildType, const QString& uniqueId, const QString& fileName)
{
    const QString host =
        settings.communityHost.isEmpty() ? QStringLiteral(FABRANE_HELP_CENTER_HOST) : settings.communityHost;
    // Encodes separators too, so a&b=c becomes a%26b%3Dc and a title or body cannot start another
    // parameter.
    const auto value = [](const QString& text) { return QUrl::toPercentEncoding(text); };
    QByteArray address = "https://" + host.toUtf8() + "/hc/en-us/community/posts/new";
    address += "?community_post%5Btopic_id%5D=" + value(settings.communityTopicId);
    address += "&title=" + value(title);
    address += "&body=" + value(body);
    // Together with the build type, unique id and file name below, this gives the parts of the
    // stored object's address, matching the object name made in internalUploadProfileToAWS.
    address += "&link=" + value(settings.bucketHost(settings.profileBucket));
    address += "&buildtype=" + value(buildType);
    address += "&uniqueid=" + value(uniqueId);
    address += "&filename=" + value(fileName);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}
