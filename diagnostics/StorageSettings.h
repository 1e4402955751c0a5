#pragma once

#include "platform/ReplySizeLimit.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where and as whom the uploads store their files: the object storage's host, bucket and console
// names, the access key and its signing key, and the community topic that receives shared profiles.
// None of it is built into the program: it is read from the user's storage configuration file,
// which must be a regular file that only its owner can read or write (mode 0600). No value of it is
// ever written to the log.
struct StorageSettings
{
    // Keys of the configuration file ([storage] and [community] groups).
    static const QString SERVICE_HOST_KEY;
    static const QString LOG_BUCKET_KEY;
    static const QString PROFILE_BUCKET_KEY;
    static const QString CONSOLE_HOST_KEY;
    static const QString CONSOLE_LINK_HOST_KEY;
    static const QString ACCESS_KEY_ID_KEY;
    static const QString SIGNING_KEY_KEY;
    static const QString ENDPOINT_KEY;
    static const QString TIMEOUT_KEY;
    static const QString COMMUNITY_HOST_KEY;
    static const QString COMMUNITY_TOPIC_KEY;

    QString serviceHost;
    QString logBucket;
    QString profileBucket;
    QString consoleHost;
    QString consoleLinkHost;
    QString accessKeyId;
    QByteArray signingKey;
    // For a local stand-in of the storage service: "http://127.0.0.1:<port>". Buckets are then
    // addressed by path (endpoint/bucket/object) instead of by host; what is signed stays the same.
    QUrl endpoint;
    int requestTimeoutMs = 60000;
    // The longest a request may take in all, besides the time its body needs
    // (ReplySizeLimit::deadlineFor).
    int requestDeadlineMs = ReplySizeLimit::kDefaultDeadlineMs;
    QString communityHost;
    QString communityTopicId;

    // The configuration file: "storage.conf" in the organisation's folder of the user's
    // configuration location (on Linux ~/.config/Vellacor/storage.conf).
    static QString configurationPath();

    // Reads the configuration file. A missing, unreadable, non-regular file, or one that others may
    // read or write, gives empty settings (and a warning naming the file, never its contents).
    static StorageSettings load();
    static StorageSettings load(const QString& path);

    // Whether uploads can be signed and addressed: host, bucket, key id and signing key are present.
    bool canUpload(const QString& bucket) const;

    // The host of a bucket: bucket "." service host (also with an endpoint, which only changes where
    // the requests go).
    QString bucketHost(const QString& bucket) const;

    // The address of an object whose name (beginning with "/") is already percent-encoded.
    QUrl objectUrl(const QString& bucket, const QByteArray& encodedObjectName) const;
};
