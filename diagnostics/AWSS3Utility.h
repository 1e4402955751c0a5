#pragma once

#include "diagnostics/StorageSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The client of the S3-style object storage: puts the log folder's logs and crash reports into the
// log bucket for issue and crash reports, and a shared profile into the profile bucket, each file
// with one PUT signed by the storage's version-2 scheme (HMAC-SHA1, "AWS <key id>:<signature>").
// Used on the GUI thread only; every reply is handled there.
class AWSS3Utility : public QObject
{
    Q_OBJECT

public:
    // At most this many files go into one log batch; the rest wait in the folder for the next one.
    static constexpr int MAX_FILES_PER_BATCH = 64;
    // A larger file is left out of an upload: each body is read into memory whole.
    static constexpr qint64 MAX_FILE_BYTES = 32 * 1024 * 1024;
    // A storage reply is a short status document; a longer one is no storage's and is not kept.
    static constexpr qint64 MAX_REPLY_BYTES = 8 * 1024;

    // The process-wide log uploader. Clears itself when that uploader is deleted.
    static AWSS3Utility* _instance;

    // The live process-wide log uploader, made with `parent` (and published to the QML engine as
    // "AWSS3Utility") when there is none.
    static AWSS3Utility* getInstance(QObject* parent = nullptr);

    // Takes the storage settings from the user's configuration file.
    explicit AWSS3Utility(QObject* parent = nullptr);
    AWSS3Utility(const StorageSettings& settings, QObject* parent);
    ~AWSS3Utility() override;

    // The date text of the current moment, as the "Date" header and the string to sign carry it.
    static QString getFormattedDateTime();
    // "Tue Mar 5 09:07:03 2019 GMT" for that moment in UTC (never local time).
    static QString formatDateTime(const QDateTime& moment);
    // HMAC-SHA1 of `data` under `key`, as Base64 text (28 characters).
    static QString hmacSha1(QByteArray key, QByteArray data);
    // The object name as it goes on the wire: every byte but letters, digits, "-", ".", "_", "~" and
    // "/" percent-encoded. The signature covers exactly this form.
    static QByteArray encodeObjectName(const QString& objectName);
    // The five lines of a PUT's string to sign, joined by line feeds.
    static QString stringToSign(const QString& bucket, const QByteArray& encodedObjectName, const QString& date);

    // Uploads the log folder's logs and crash reports as one batch and returns the console address
    // of its folder (empty when storage is not configured). Old logs and crash reports are deleted
    // once the storage has taken them; the current run's log stays.
    Q_INVOKABLE QString uploadLogsToAWS(bool newCrashEvent);
    // Uploads a shared profile with an uploader of its own and, once the storage has taken it, opens
    // the community's new-post page for it. The upload starts from the event loop, so that the caller
    // can follow the returned uploader's profileUploadFinished; the uploader deletes itself after it.
    Q_INVOKABLE static AWSS3Utility* uploadProfileToAWS(QString QVPFileName, QString postBody, QString appName);

    QString getCrashId(bool newCrashEvent);
    static QString initCrashId();
    static QString formatCrashId(const QDateTime& moment);
    QString getUserLogFolderAddress() const;
    // The log folder's entries to upload: crash reports and logs, regular files only, newest first.
    QList<QFileInfo> getAllLogFiles() const;

    // The community's new-post page for a stored profile; every query value percent-encoded.
    static QUrl communityPostUrl(const StorageSettings& settings, const QString& title, const QString& body,
                                 const QString& buildType, const QString& uniqueId, const QString& fileName);

    // Requests sent and not yet answered.
    int pendingRequests() const { return m_pendingRequests; }

signals:
    // Every reply of every batch started so far is handled: the uploader may be deleted now.
    void awsRequestsComplete(QObject* instance);
    // A shared profile's upload ended: stored (and its community page opened), or not sent or refused.
    void profileUploadFinished(bool stored);

private:
    Q_INVOKABLE void internalUploadProfileToAWS(QString QVPFileName, QString postBody, QString appName);
    Q_INVOKABLE QString getLogAddress();

    struct Batch;

    void refreshUploadFields();
    QString logFolderName() const;
    // Sends the signed PUT of `body`, or returns null when storage is not configured for the bucket.
    QNetworkReply* signedPut(const QString& bucket, const QString& objectName, const QByteArray& body,
                             bool attachment);
    void handleLogReply(QNetworkReply* reply, const QFileInfo& file, Batch* batch);
    void handleProfileReply(QNetworkReply* reply, const QString& title, const QString& body,
                            const QString& uniqueId, const QFileInfo& file);
    void finishRequest();

    QNetworkAccessManager m_manager;
    StorageSettings m_settings;
    QString m_logBucket;
    QString m_buildType;
    QString m_clientId;
    QString m_crashId;
    QString m_appVersion;
    QString m_profileBucket;
    QByteArray m_signingKey;
    bool m_uploadFailureReported = false;
    // Replies of log uploads handled so far, over all batches.
    int m_completedRequests = 0;
    int m_pendingRequests = 0;
};
