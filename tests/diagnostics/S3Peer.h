/*
 * Runs a local S3-style store as a child process for the storage tests and gives them the means to
 * point the application at it and to look at what was stored. A test first asks whether the store
 * can run here, then starts it, and start() learns the port from a line of JSON that the child
 * prints. The endpoint built from that port goes into the configuration file and into the plain
 * HTTP reads that list a bucket or fetch an object. Those reads block in a local event loop, so
 * they need a running Qt application. The destructor stops the child before its data folder is
 * removed.
 */
#pragma once

#include "diagnostics/StorageSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

// The local S3-style store of the storage tests (npm's s3rver, installed into tools/test-peers by
// tools/install-deps.sh): path-style buckets over http on 127.0.0.1 that check every signature
// against one key pair. Ends with the object.
class S3Peer
{
public:
    // Bounds the start of the process and the transfer of a single HTTP request, in milliseconds.
    static constexpr int kWaitMs = 15000;
    static inline const QString kAccessKeyId = QStringLiteral("TESTKEY0000000000001");
    static inline const QByteArray kSigningKey = QByteArrayLiteral("t3st+Signing/Key0123456789abcdefghijklmn");
    static inline const QString kLogBucket = QStringLiteral("fabrane-logs");
    static inline const QString kProfileBucket = QStringLiteral("fabrane-profiles");

    // Why the store cannot run here, or empty when it can.
    static QString missing()
    {
        if (!QFileInfo(QStringLiteral(FABRANE_NODE)).isExecutable())
            return QStringLiteral("node is not installed (tools/install-deps.sh installs it)");
        if (!QFileInfo::exists(QStringLiteral(FABRANE_TEST_PEERS_DIR "/node_modules/s3rver/package.json")))
            return QStringLiteral("s3rver is not installed in tools/test-peers (tools/install-deps.sh installs it)");
        return QString();
    }

    // Starts the store; false (with the reason in `error`) when it did not come up.
    bool start(QString* error)
    {
        m_process.setProgram(QStringLiteral(FABRANE_NODE));
        // The script takes its arguments by position: data folder, key id, signing key, then the
        // buckets. Tests use the same constants, so both sides agree on the key pair.
        m_process.setArguments({QStringLiteral(FABRANE_TEST_PEERS_DIR "/s3-server.js"), m_folder.path(), kAccessKeyId,
                                QString::fromLatin1(kSigningKey), kLogBucket, kProfileBucket});
        // Standard output has to hold nothing but the JSON line that is parsed below; error output
        // is kept apart and becomes the reason when the start fails.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(kWaitMs)) {
            *error = m_process.errorString();
            return false;
        }
        QByteArray line;
        QTimer bound;
        bound.start(kWaitMs);
        // The line may arrive in pieces, so output is gathered until a newline shows that it is
        // complete. A child that exits early ends the loop as well.
        while (!line.contains('\n') && bound.isActive() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            line += m_process.readAllStandardOutput();
        }
        // Text that is not JSON, or an object without a port, ends up as 0 here, and 0 counts as a
        // failed start. A line such as {"port": 4568} gives 4568.
        m_port = QJsonDocument::fromJson(line.trimmed()).object().value(QStringLiteral("port")).toInt();
        if (m_port <= 0)
            *error = QStringLiteral("the store did not start: ")
                     + QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_port > 0;
    }

    // Closes the child's standard input and gives it five seconds to end by itself before it is
    // killed. The second wait makes sure that the process is gone before the members are destroyed
    // and the temporary folder it writes to disappears.
    ~S3Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Meaningful only after start() has succeeded; before that the port is still 0.
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Writes the user's storage configuration (mode 0600) for this store, with `signingKey` in place
    // of the store's own when given.
    void writeConfiguration(const QByteArray& signingKey = kSigningKey, int timeoutMs = 10000) const
    {
        writeConfiguration(StorageSettings::configurationPath(), endpoint(), signingKey, timeoutMs);
    }

    // Needs no running store, so a test can also write a configuration for an endpoint of its own
    // choosing.
    static void writeConfiguration(const QString& path, const QString& endpoint, const QByteArray& signingKey,
                                   int timeoutMs)
    {
        QDir().mkpath(QFileInfo(path).path());
        // QSettings keeps entries already in a file, so the old one is removed to stop keys from
        // an earlier configuration from surviving.
        QFile::remove(path);
        {
            // The inner block ends the life of the QSettings object, which writes the file out.
            // Only then does the file exist for the permissions to be set on.
            QSettings file(path, QSettings::IniFormat);
            file.setValue(StorageSettings::SERVICE_HOST_KEY, QStringLiteral("s3.storage.test"));
            file.setValue(StorageSettings::LOG_BUCKET_KEY, kLogBucket);
            file.setValue(StorageSettings::PROFILE_BUCKET_KEY, kProfileBucket);
            file.setValue(StorageSettings::CONSOLE_HOST_KEY, QStringLiteral("console.storage.test"));
            file.setValue(StorageSettings::CONSOLE_LINK_HOST_KEY, QStringLiteral("link.storage.test"));
            file.setValue(StorageSettings::ACCESS_KEY_ID_KEY, kAccessKeyId);
            file.setValue(StorageSettings::SIGNING_KEY_KEY, QString::fromLatin1(signingKey));
            file.setValue(StorageSettings::ENDPOINT_KEY, endpoint);
            file.setValue(StorageSettings::TIMEOUT_KEY, timeoutMs);
            file.setValue(StorageSettings::COMMUNITY_HOST_KEY, QStringLiteral("help.community.test"));
            file.setValue(StorageSettings::COMMUNITY_TOPIC_KEY, QStringLiteral("360001"));
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The keys of a bucket under `prefix` (without the leading "/").
    QStringList keys(const QString& bucket, const QString& prefix = QString())
    {
        QUrl url(endpoint() + QLatin1Char('/') + bucket);
        if (!prefix.isEmpty())
            url.setQuery(QStringLiteral("prefix=") + QString::fromLatin1(QUrl::toPercentEncoding(prefix)));
        QStringList keys;
        // The listing is searched for Key elements with a pattern instead of an XML parser; [^<]*
        // stops at the closing tag because a "<" inside a key is escaped.
        const QRegularExpression key(QStringLiteral("<Key>([^<]*)</Key>"));
        // A failed request has a null body and so yields an empty list, the same as a bucket
        // without matching keys.
        for (auto it = key.globalMatch(QString::fromUtf8(get(url).first)); it.hasNext();)
            keys.append(unescape(it.next().captured(1)));
        // Sorted so that tests can compare the list without depending on the store's order.
        keys.sort();
        return keys;
    }

    // An object's content and its Content-Disposition, or a null content when it is not stored.
    QPair<QByteArray, QByteArray> object(const QString& bucket, const QString& key)
    {
        // The slash is left unencoded so that it still separates path parts: the key "a b/c"
        // becomes "a%20b/c".
        const QUrl url = QUrl::fromEncoded(endpoint().toLatin1() + '/' + bucket.toUtf8() + '/'
                                           + QUrl::toPercentEncoding(key, "/"));
        return get(url, "Content-Disposition");
    }

private:
    // Waits for the reply in a local event loop, so timers and other events of the test keep
    // running meanwhile. On an error both parts of the result stay null.
    QPair<QByteArray, QByteArray> get(const QUrl& url, const QByteArray& header = QByteArray())
    {
        QNetworkRequest request(url);
        // Aborts a stalled transfer, which also emits finished and so ends the loop below.
        request.setTransferTimeout(kWaitMs);
        QNetworkReply* reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QPair<QByteArray, QByteArray> result;
        if (reply->error() == QNetworkReply::NoError) {
            result.first = reply->readAll();
            // An object that is stored but empty must differ from one that is missing, so a null
            // body is replaced by an empty, non-null one.
            if (result.first.isNull())
                result.first = QByteArray("");
            if (!header.isEmpty())
                result.second = reply->rawHeader(header);
        }
        reply->deleteLater();
        return result;
    }

    // The ampersand is replaced last. The stored text "&lt;" is listed as "&amp;lt;", and
    // replacing "&amp;" first would turn it into "&lt;" and then wrongly into "<".
    static QString unescape(QString text)
    {
        return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }

    // Declared before the process so that it is destroyed after it.
    QTemporaryDir m_folder;
    QProcess m_process;
    QNetworkAccessManager m_network;
    int m_port = 0;
};
