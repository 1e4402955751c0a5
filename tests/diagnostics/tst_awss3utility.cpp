/*
 * Checks the uploader at two levels: its helper functions against fixed vectors and a second
 * signer, and whole uploads that run from the real log folder through the event loop to a server
 * on this machine. An upload test puts files in the folder, creates an uploader, attaches a spy to
 * its completion signal, starts the batch and then compares the server's content, the folder and
 * the log. One store is started for the whole run and shared, and tests that need it skip
 * themselves when it can't run. The log folder, the collected events and the stored crash id
 * outlive a single test, so the folder and events are reset after each one.
 */
#include "LocalHttpServer.h"
#include "LogTail.h"
#include "S3Peer.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include "diagnostics/AWSS3Utility.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/VersionUtility.h"

#include <QApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

using Event = QPair<QuorvelDefinitions::AnalyticsEventType, QVariantMap>;

// Fixes the time zone to UTC, so that expected texts don't depend on the zone of the machine
// running the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// Needs the logger's folder to exist: canonicalPath() is empty for a missing folder, and a QDir on
// an empty path means the working directory, which cleanup() would then clear out.
QDir logFolder()
{
    return QDir(Logger::pLogger->logDir().canonicalPath());
}

// A failed QVERIFY in here returns from this helper alone; the calling test is marked as failed
// but runs on. The file is closed when the helper returns, so the content is on disk before an
// uploader looks for it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Writes a configuration and reads it back through StorageSettings::load(), so the tests get
// settings that passed the real loader's checks. The path is reused by later calls, which is
// harmless because the caller holds the loaded values and not the file.
StorageSettings settingsFor(const QString& endpoint, const QByteArray& signingKey = S3Peer::kSigningKey,
                            int timeoutMs = 10000)
{
    const QString path = TestEnvironment::root() + QStringLiteral("/settings-under-test.conf");
    S3Peer::writeConfiguration(path, endpoint, signingKey, timeoutMs);
    return StorageSettings::load(path);
}

// The log folder's name inside a returned console address.
QString folderOf(const QString& address)
{
    // The extra 1 skips the slash after the bucket: ".../buckets/<bucket>/public/cid/4.0_x/" gives
    // "public/cid/4.0_x/". Without a leading slash and with the trailing one, the result serves
    // directly as a key prefix in the store.
    return address.mid(address.indexOf(S3Peer::kLogBucket) + S3Peer::kLogBucket.size() + 1);
}

} // namespace

// The uploader's request signing against RFC 2202 and botocore's signer, its log batches and shared
// profiles against a local S3-style store that checks every signature, and its storage settings.
class TestAWSS3Utility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: the first before all tests, cleanup() after each test
    // function or data row, the last at the very end.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    // A slot ending in _data isn't a test itself; it supplies the rows for the slot of the same
    // name without the ending.
    void dateText_data();
    void dateText();
    void hmacRfc2202_data();
    void hmacRfc2202();
    void stringToSignAndObjectNames();
    void signaturesMatchBotocore();
    void crashIds();
    void settingsFile_data();
    void settingsFile();

    // From here on most tests need the store and begin by checking m_store.
    void logBatchLandsInTheStore();
    void batchTakesTheNewestFilesUpToItsCap();
    void onlyThisUsersOwnLogFilesAreUploaded();
    void wrongKeyIsRefusedAndFilesStay();
    void silentStoreTimesOutAndDoesNotHoldUpTheEnd();
    void overlongReplyIsCutOffAndFilesStay();
    void tricklingStoreMeetsTheDeadlineAndFilesStay();
    void completedUploaderHandsOverToALiveOne();
    void unconfiguredStorageSendsNothing();

    void sharedProfilesOpenTheirCommunityPages();
    void refusedOrUnreadableProfileOpensNothing_data();
    void refusedOrUnreadableProfileOpensNothing();

private:
    // Null when the store can't run here; a test must check it before use and skip with
    // m_storeMissing as the reason.
    std::unique_ptr<S3Peer> m_store;
    QString m_storeMissing;
    // Analytics events sent since the last cleanup(), filled by the connection made in
    // initTestCase().
    QList<Event> m_events;
};

void TestAWSS3Utility::initTestCase()
{
    // Comes first because cleanup() and the log folder helper dereference Logger::pLogger.
    Logger::initPLogger();
    // Connected before the early return below, so that events are collected even when there is no
    // store.
    connect(AmplitudeAnalytics::getInstance(), &AmplitudeAnalytics::eventSent, this,
            [this](QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& properties) {
                m_events.append({type, properties});
            });
    // A non-empty text is the reason why the store can't run. Returning without a failure leaves
    // m_store null, and the tests that don't need it still run.
    m_storeMissing = S3Peer::missing();
    if (!m_storeMissing.isEmpty())
        return;
    m_store = std::make_unique<S3Peer>();
    QString error;
    // A store that should work but doesn't start is a real failure: Qt Test then runs none of the
    // test functions.
    QVERIFY2(m_store->start(&error), qPrintable(error));
}

void TestAWSS3Utility::cleanup()
{
    // Only the current run's log stays in the log folder between tests.
    const QString current = Logger::pLogger->logBaseName() + QStringLiteral(".log");
    // QDir::System makes the listing include pipes and links with a missing target, which the
    // tests leave behind and which would otherwise stay.
    for (const QFileInfo& entry : logFolder().entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry.fileName() == current)
            continue;
        // isDir() follows links, so a link to a folder is told apart here and removed as a link; a
        // recursive removal is meant for real folders.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    m_events.clear();
    // Back to false, so that a test that finds the flag set knows its own upload set it.
    LogUtilities::setDiagFileExists(false);
}

void TestAWSS3Utility::cleanupTestCase()
{
    // Neither the key id nor the signing key ever reached the log.
    const QString log = LogTail::allText();
    // An empty log would let the two checks below pass without proving anything.
    QVERIFY(!log.isEmpty());
    QVERIFY(!log.contains(S3Peer::kAccessKeyId));
    QVERIFY(!log.contains(QString::fromLatin1(S3Peer::kSigningKey)));
}

void TestAWSS3Utility::dateText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // The day has no leading zero while the clock fields have two digits: 5 March, 09:07:03
    // becomes "Mar 5 09:07:03". The date goes into the signed text, so a single differing
    // character would change the signature.
    QTest::newRow("one-digit day, morning") << utc(2019, 3, 5, 9, 7, 3) << "Tue Mar 5 09:07:03 2019 GMT";
    QTest::newRow("first of a month, midnight") << utc(2019, 6, 1, 0, 0, 0) << "Sat Jun 1 00:00:00 2019 GMT";
    QTest::newRow("Sunday, last second of a year") << utc(2023, 12, 31, 23, 59, 59) << "Sun Dec 31 23:59:59 2023 GMT";
    // A local time east of Greenwich is written as its UTC moment, a day earlier here.
    QTest::newRow("local time is converted")
        << QDateTime(QDate(2020, 2, 1), QTime(1, 30, 0), Qt::OffsetFromUTC, 2 * 3600) << "Fri Jan 31 23:30:00 2020 GMT";
}

void TestAWSS3Utility::dateText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    // The names of days and months are expected in English, as an HTTP date needs them.
    QCOMPARE(AWSS3Utility::formatDateTime(moment), text);
}

void TestAWSS3Utility::hmacRfc2202_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("digestHex");
    // The rows are the test cases of RFC 2202 for HMAC-SHA-1. Keys and data are given as raw
    // bytes, since several of them aren't text.
    QTest::newRow("1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                       << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00");
    QTest::newRow("2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                       << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    QTest::newRow("3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                       << QByteArray("125d7342b9ac11cd91a39af48aa17b4f63f175d3");
    QTest::newRow("4") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819")
                       << QByteArray(50, '\xcd') << QByteArray("4c9007f4026250c6bc8414f9bf50c86c2d7235da");
    QTest::newRow("5") << QByteArray(20, '\x0c') << QByteArray("Test With Truncation")
                       << QByteArray("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04");
    // HMAC replaces a key longer than the 64-byte block by its hash. These 80-byte keys take that
    // path, and the next row also has 73 bytes of data, more than one block.
    QTest::newRow("6: key longer than a block") << QByteArray(80, '\xaa')
                                                << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                                << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");
    QTest::newRow("7") << QByteArray(80, '\xaa')
                       << QByteArray("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data")
                       << QByteArray("e8e99d0f45237d786d6bbaa7965c7808bbff1a91");
}

void TestAWSS3Utility::hmacRfc2202()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, digestHex);
    const QString signature = AWSS3Utility::hmacSha1(key, data);
    // A SHA-1 digest has 20 bytes: 18 of them make 24 Base64 characters, and the remaining 2 make
    // three more and one "=", 28 in all.
    QCOMPARE(signature.size(), 28);
    QVERIFY(signature.endsWith(QLatin1Char('=')));
    // Decoded back to bytes, because the RFC lists its digests in hexadecimal while the signature
    // is Base64.
    QCOMPARE(QByteArray::fromBase64(signature.toLatin1()).toHex(), digestHex);
}

void TestAWSS3Utility::stringToSignAndObjectNames()
{
    // The parts are the method, an empty checksum field, the content type, the date and the
    // resource. The empty field still needs its own line, hence the two line breaks after PUT, and
    // the resource is the bucket followed by the object name.
    QCOMPARE(AWSS3Utility::stringToSign(QStringLiteral("b"), "/x/y.log", QStringLiteral("D")),
             QStringLiteral("PUT\n\napplication/octet-stream\nD\n/b/x/y.log"));
    // What is signed is what goes on the wire: the request line's path carries the same bytes.
    const struct {
        // Slashes and the unreserved characters ~ _ - . stay, all else is percent-encoded from its
        // UTF-8 bytes: ":" becomes %3A, a blank %20 and not "+", and "Ü" its two bytes %C3%9C.
        const char* name;
        const char* encoded;
    } names[] = {
        {"/public/cid/4.0_1551776823250_Mar_5_09:07:03_2019_GMT/Vellacor-1.log",
         "/public/cid/4.0_1551776823250_Mar_5_09%3A07%3A03_2019_GMT/Vellacor-1.log"},
        {"/a b/c+d&e=f?g#h", "/a%20b/c%2Bd%26e%3Df%3Fg%23h"},
        {"/Überblick~_-.x", "/%C3%9Cberblick~_-.x"},
    };
    for (const auto& name : names)
        QCOMPARE(AWSS3Utility::encodeObjectName(QString::fromUtf8(name.name)), QByteArray(name.encoded));
    // With no endpoint set, the bucket becomes part of the host name and the scheme is https. The
    // object name arrives already encoded and must not be encoded again, or %20 would turn into
    // %2520 and no longer match what was signed.
    StorageSettings settings;
    settings.serviceHost = QStringLiteral("s3.example");
    QCOMPARE(settings.objectUrl(QStringLiteral("b"), "/a%20b/x%3A1").toString(QUrl::FullyEncoded),
             QStringLiteral("https://b.s3.example/a%20b/x%3A1"));
    // A set endpoint replaces scheme, host and port, and the bucket moves to the front of the
    // path, because a numeric address can't carry a bucket name in front of it.
    settings.endpoint = QUrl(QStringLiteral("http://127.0.0.1:9000"));
    QCOMPARE(settings.objectUrl(QStringLiteral("b"), "/a%20b/x%3A1").toString(QUrl::FullyEncoded),
             QStringLiteral("http://127.0.0.1:9000/b/a%20b/x%3A1"));
}

// Generates random cases, computes the expected answers with the uploader's helpers, and hands the
// same inputs to a Python script as one JSON object per line. The 200 requests and 5 raw HMAC
// cases give 205 lines on each side, matched by position.
void TestAWSS3Utility::signaturesMatchBotocore()
{
    const QString python = QStringLiteral(FABRANE_PYTHON);
    QProcess probe;
    // Importing the library in a process of its own tells a missing installation, which skips the
    // test, from a wrong signature, which fails it.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import botocore.auth")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("python3-botocore is not installed (tools/install-deps.sh installs it)");

    // The fixed seed yields the same cases on every run, so a mismatch can be reproduced from its
    // index. Adding or reordering draws changes all the cases after them.
    QRandomGenerator random(20260517);
    // bounded() excludes its upper end, so the added 1 lets maxLength itself occur; equal limits
    // such as 20 and 20 give exactly that length.
    const auto text = [&random](const QString& alphabet, int minLength, int maxLength) {
        QString result;
        const int length = random.bounded(minLength, maxLength + 1);
        for (int i = 0; i < length; ++i)
            result += alphabet.at(random.bounded(alphabet.size()));
        return result;
    };
    const QString bucketChars = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-");
    // Mixes characters that stay as they are, reserved ones, a blank, letters of two and three
    // UTF-8 bytes, and the slash. Each is one UTF-16 unit, so picking by index can't cut a
    // character in half.
    const QString nameChars =
        QString::fromUtf8("abcXYZ0189-_.~ :+&=?#%@!$'()*,;[]üé日/");
    QString printable;
    // The 94 visible ASCII characters from 0x21 to 0x7e. They include the quote and the backslash,
    // which is why the input is built by the JSON writer and not by joining strings.
    for (char c = 0x21; c < 0x7f; ++c)
        printable += QLatin1Char(c);

    // Both grow together: whatever appends a line to input must append one answer to expected, or
    // all later comparisons shift.
    QByteArray input;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString bucket = text(bucketChars, 3, 20);
        const QString objectName = QLatin1Char('/') + text(nameChars, 1, 60);
        // The upper limit still fits an int and spreads the dates from 1970 to 2033, so days and
        // months of varying width come up.
        const QString date = AWSS3Utility::formatDateTime(
            QDateTime::fromSecsSinceEpoch(random.bounded(0, 2000000000), Qt::UTC));
        const QString keyId = text(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 20, 20);
        // Keys around the HMAC block size (64 bytes) included.
        const QString key = text(printable, 1, 100);
        const QByteArray encoded = AWSS3Utility::encodeObjectName(objectName);
        // The encoded name goes into the address unchanged, with the bucket first in the path,
        // which is the same order the resource line of stringToSign() has.
        const QString url = "https://s3.example/" + bucket + QString::fromLatin1(encoded);
        input += QJsonDocument(QJsonObject{{"url", url},
                                           {"date", date},
                                           {"accessKeyId", keyId},
                                           {"signingKey", key}})
                     .toJson(QJsonDocument::Compact)
                 + '\n';
        const QString toSign = AWSS3Utility::stringToSign(bucket, encoded, date);
        // The full Authorization value is compared, "AWS <key id>:<signature>", and not just the
        // signature.
        expected << QStringLiteral("AWS ") + keyId + QLatin1Char(':')
                        + AWSS3Utility::hmacSha1(key.toUtf8(), toSign.toUtf8());
    }
    // The lengths lie around the 64-byte block: 63 and 64 are used as they are, 65 and 200 are
    // hashed first, and 1 is almost all padding.
    for (int keyLength : {1, 63, 64, 65, 200}) {
        QByteArray key(keyLength, '\0');
        // Can be 0, so an empty message is a possible case too.
        QByteArray data(random.bounded(0, 300), '\0');
        for (char& c : key)
            c = char(random.bounded(256));
        for (char& c : data)
            c = char(random.bounded(256));
        // Sent in hexadecimal, since a JSON string can't hold arbitrary bytes.
        input += QJsonDocument(QJsonObject{{"keyHex", QString::fromLatin1(key.toHex())},
                                           {"dataHex", QString::fromLatin1(data.toHex())}})
                     .toJson(QJsonDocument::Compact)
                 + '\n';
        expected << AWSS3Utility::hmacSha1(key, data);
    }

    QProcess signer;
    signer.start(python, {QStringLiteral(FABRANE_REFERENCE_SIGNER)});
    QVERIFY(signer.waitForStarted(30000));
    signer.write(input);
    // Marks the end of the input once the written bytes are out; a script that reads to the end of
    // its input would otherwise wait for more.
    signer.closeWriteChannel();
    QVERIFY(signer.waitForFinished(60000));
    QVERIFY2(signer.exitCode() == 0, signer.readAllStandardError().constData());
    // Skipping empty parts drops the piece after the final line break, which would count as an
    // extra answer.
    const QStringList answers = QString::fromUtf8(signer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Checked before the loop, which indexes both lists by the size of the first.
    QCOMPARE(answers.size(), expected.size());
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(answers.at(i), expected.at(i));
}

void TestAWSS3Utility::crashIds()
{
    // The id starts with the moment in milliseconds since 1970, whose last three digits are the
    // 250 ms given here, followed by the date text with underscores for its blanks.
    QCOMPARE(AWSS3Utility::formatCrashId(utc(2019, 3, 5, 9, 7, 3, 250)),
             QStringLiteral("1551776823250_Mar_5_09:07:03_2019_GMT"));

    // Default settings without any storage are enough here, because making an id sends nothing.
    AWSS3Utility uploader(StorageSettings(), nullptr);
    // QSettings objects for the same application in one process share their values, so this one
    // sees at once what the uploader stores.
    QSettings settings;
    settings.remove(QStringLiteral("lastCrashId"));
    // Without a stored id even a continued report gets a new one, and stores it.
    const QString first = uploader.getCrashId(false);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{13}_[A-Z][a-z]{2}_\\d{1,2}_\\d\\d:\\d\\d:\\d\\d_\\d{4}_GMT$"))
                .match(first)
                .hasMatch());
    QCOMPARE(settings.value(QStringLiteral("lastCrashId")).toString(), first);
    // With a stored id, a continued report gets that same id back.
    QCOMPARE(uploader.getCrashId(false), first);
    // The id resolves to a millisecond; without the pause two calls in the same millisecond could
    // give equal ids and fail the comparison below.
    QTest::qWait(2);
    const QString second = uploader.getCrashId(true);
    QVERIFY(second != first);
    QCOMPARE(settings.value(QStringLiteral("lastCrashId")).toString(), second);
}

void TestAWSS3Utility::settingsFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("usable");
    // The modes are octal. The file holds the signing key, so settings count as usable when its
    // owner alone has access, whether or not the owner may write.
    QTest::newRow("0600") << 0600 << QString() << true;
    QTest::newRow("0400") << 0400 << QString() << true;
    QTest::newRow("readable by the group") << 0640 << QString() << false;
    QTest::newRow("readable by everybody") << 0644 << QString() << false;
    // extra is "name=value". The line break is written here as visible backslash sequences and
    // becomes a real one in settingsFile(); such a key id would end the Authorization line early
    // and start another header.
    QTest::newRow("key id that would add a header line") << 0600 << "accessKeyId=KEY\\r\\nX-Evil: 1" << false;
    // The service host is joined with a bucket name to form a host name, so anything beyond a bare
    // host is refused.
    QTest::newRow("host with a path") << 0600 << "serviceHost=evil.example/x" << false;
}

// Starts from a complete, valid configuration, then changes one value or the file mode, so a
// refusal can be traced to that single difference.
void TestAWSS3Utility::settingsFile()
{
    QFETCH(int, mode);
    QFETCH(QString, extra);
    QFETCH(bool, usable);
    const QString path = TestEnvironment::root() + QStringLiteral("/storage-case.conf");
    // Nothing needs to listen at this address: the settings are loaded and inspected, and no
    // request is sent.
    S3Peer::writeConfiguration(path, QStringLiteral("http://127.0.0.1:9"), S3Peer::kSigningKey, 1000);
    if (!extra.isEmpty()) {
        // Lives in its own block so that its destructor writes the file before the mode is set
        // below. The value is everything after the first "=", so it may contain further ones.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("storage/") + extra.section(QLatin1Char('='), 0, 0),
                      extra.section(QLatin1Char('='), 1).replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n")));
    }
    // Set explicitly, since the mode of a newly written file depends on the umask of the process.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    // Starts before the load, so that a refusal's message falls within it.
    LogTail log;
    const StorageSettings settings = StorageSettings::load(path);
    QCOMPARE(settings.canUpload(S3Peer::kLogBucket), usable);
    if (usable) {
        QCOMPARE(settings.endpoint, QUrl(QStringLiteral("http://127.0.0.1:9")));
        QCOMPARE(settings.requestTimeoutMs, 1000);
        // The bucket's public host name comes from the service host even though an endpoint is
        // set; shared profile links rely on that.
        QCOMPARE(settings.bucketHost(S3Peer::kProfileBucket), S3Peer::kProfileBucket + ".s3.storage.test");
    } else {
        // A refusal has to leave a line in the log, as nothing else would tell the user why
        // uploads don't happen.
        QVERIFY(!log.lines().isEmpty());
    }

    // Not a regular file at all.
    QFile::remove(path);
    // A folder takes the place of the file just removed; loading it must give unusable settings.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!StorageSettings::load(path).canUpload(S3Peer::kLogBucket));
    QVERIFY(QDir(path).removeRecursively());
}

void TestAWSS3Utility::logBatchLandsInTheStore()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    // Put in place before the uploader is constructed, since that constructor is given no settings
    // of its own.
    m_store->writeConfiguration();
    const QDir folder = logFolder();
    const QString current = Logger::pLogger->logBaseName() + QStringLiteral(".log");
    // Of the entries made here two are to be sent, the older log and the crash report; the report
    // shows that the suffix may be in capitals. The text file, the folder and the pipe must be
    // left out.
    writeFile(folder.filePath("Vellacor-100.log"), "an older run\n");
    writeFile(folder.filePath("Crashed-Run.DIAG"), "crash report");
    writeFile(folder.filePath("notes.txt"), "not a log");
    QVERIFY(folder.mkdir("folder.log"));
    // A pipe named like a log would block the reading: it is not taken.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("pipe.log")).constData(), 0600), 0);

    AWSS3Utility uploader(nullptr);
    // Attached before the upload starts, so that no completion can be missed.
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    // Returns the address at once, while the requests are still under way; their replies are
    // handled once the event loop runs.
    const QString returned = uploader.uploadLogsToAWS(true);
    QVERIFY(LogUtilities::isDiagFileExists());

    // The addresses name the batch's folder and differ only in the console address.
    const QString cid = LogUtilities::getAnalyticsUserCid();
    // The upload has just made and stored a new crash id, so reading it back gives the name the
    // batch folder must carry.
    const QString crashId = QSettings().value(QStringLiteral("lastCrashId")).toString();
    const QString folderName = "/public/" + cid + "/" + VersionUtility::getAppVersionString() + "_" + crashId + "/";
    QCOMPARE(returned, "https://link.storage.test/s3/buckets/" + S3Peer::kLogBucket + folderName);
    QCOMPARE(LogUtilities::getAwsCrashLogsUrl(),
             "https://console.storage.test/s3/buckets/" + S3Peer::kLogBucket + folderName);
    QCOMPARE(LogUtilities::getAwsUserFolderUrl(),
             "https://console.storage.test/s3/buckets/" + S3Peer::kLogBucket + "/public/" + cid + "/");
    // The current log, the older log and the crash report.
    QCOMPARE(uploader.pendingRequests(), 3);

    QVERIFY(complete.wait(S3Peer::kWaitMs));
    QCOMPARE(complete.count(), 1);
    // The signal carries the uploader that finished, so that a receiver can delete it without
    // keeping a pointer of its own.
    QCOMPARE(complete.first().first().value<QObject*>(), &uploader);
    QCOMPARE(uploader.pendingRequests(), 0);

    // Object keys have no leading slash, unlike the path in the address.
    const QString prefix = folderName.mid(1);
    QCOMPARE(m_store->keys(S3Peer::kLogBucket, prefix),
             (QStringList{prefix + "Crashed-Run.DIAG", prefix + "Vellacor-100.log", prefix + current}));
    QCOMPARE(m_store->object(S3Peer::kLogBucket, prefix + "Vellacor-100.log").first, QByteArray("an older run\n"));
    QCOMPARE(m_store->object(S3Peer::kLogBucket, prefix + "Crashed-Run.DIAG").first, QByteArray("crash report"));
    // Stored: the old log and the crash report go, the current log and everything else stay.
    QVERIFY(!folder.exists("Vellacor-100.log"));
    QVERIFY(!folder.exists("Crashed-Run.DIAG"));
    QVERIFY(folder.exists(current));
    QVERIFY(folder.exists("notes.txt"));
    // A batch that succeeds sends no failure event.
    QVERIFY(m_events.isEmpty());

    // A second report of the run: a folder of its own, to which only the current log goes now.
    const QString second = uploader.uploadLogsToAWS(true);
    QVERIFY(folderOf(second) != folderOf(returned));
    QVERIFY(LogUtilities::getAwsCrashLogsUrl().endsWith(folderOf(second)));
    // wait() needs a new emission; the one already recorded from the first batch doesn't satisfy
    // it.
    QVERIFY(complete.wait(S3Peer::kWaitMs));
    QCOMPARE(m_store->keys(S3Peer::kLogBucket, folderOf(second)), QStringList{folderOf(second) + current});
}

void TestAWSS3Utility::batchTakesTheNewestFilesUpToItsCap()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    m_store->writeConfiguration();
    const QDir folder = logFolder();
    // Together with the current log this is seven files more than one batch takes.
    const int oldLogs = AWSS3Utility::MAX_FILES_PER_BATCH + 6;
    // Numbers and writing order rise together, so a higher number is the newer file by name as
    // well as by time.
    for (int i = 0; i < oldLogs; ++i)
        writeFile(folder.filePath(QStringLiteral("Vellacor-%1.log").arg(1000 + i)), "old run\n");

    AWSS3Utility uploader(nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    const QString prefix = folderOf(uploader.uploadLogsToAWS(true));
    // Counted before the event loop runs, so it shows how many requests were started and not how
    // many are left.
    QCOMPARE(uploader.pendingRequests(), AWSS3Utility::MAX_FILES_PER_BATCH);
    QVERIFY(complete.wait(S3Peer::kWaitMs));

    // The current log and the newest older ones went; the oldest wait for the next report.
    const QStringList stored = m_store->keys(S3Peer::kLogBucket, prefix);
    QCOMPARE(stored.size(), AWSS3Utility::MAX_FILES_PER_BATCH);
    QVERIFY(stored.contains(prefix + Logger::pLogger->logBaseName() + QStringLiteral(".log")));
    // The current log takes one place of the batch. With a cap of N there are N + 6 old logs for N
    // - 1 places, so the first one sent has index N + 6 - (N - 1) = 7, and Vellacor-1000 to
    // Vellacor-1006 stay.
    const int firstSent = oldLogs - (AWSS3Utility::MAX_FILES_PER_BATCH - 1);
    for (int i = 0; i < oldLogs; ++i) {
        const QString name = QStringLiteral("Vellacor-%1.log").arg(1000 + i);
        // Files that stay and files that are stored must exclude each other: a log is deleted here
        // exactly when the store has it.
        QCOMPARE(folder.exists(name), i < firstSent);
        QCOMPARE(stored.contains(prefix + name), i >= firstSent);
    }
}

void TestAWSS3Utility::onlyThisUsersOwnLogFilesAreUploaded()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    m_store->writeConfiguration();
    const QDir folder = logFolder();
    const QString current = Logger::pLogger->logBaseName() + QStringLiteral(".log");
    // Names in the log folder for files that are not its logs: a hard link and a link to a file
    // elsewhere, and (when a second user can be made) a file of another user.
    const QString outside = TestEnvironment::root() + QStringLiteral("/outside-secret.txt");
    writeFile(outside, "secret");
    // A hard link looks like any regular file and can't be told by its type. link() works within
    // one file system, so the test root and the log folder must share one.
    QCOMPARE(::link(QFile::encodeName(outside).constData(),
                    QFile::encodeName(folder.filePath("Hard-200.log")).constData()), 0);
    QVERIFY(QFile::link(outside, folder.filePath("Soft-300.log")));
    // Giving a file to another user needs root; run by anybody else, this case is left out and its
    // check at the end passes by itself.
    if (::geteuid() == 0) {
        writeFile(folder.filePath("Foreign-400.log"), "another user's");
        QCOMPARE(::chown(QFile::encodeName(folder.filePath("Foreign-400.log")).constData(), 65534, 65534), 0);
    }

    AWSS3Utility uploader(nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    const QString prefix = folderOf(uploader.uploadLogsToAWS(true));
    QVERIFY(complete.wait(S3Peer::kWaitMs));
    QCOMPARE(m_store->keys(S3Peer::kLogBucket, prefix), QStringList{prefix + current});
    QVERIFY(folder.exists("Hard-200.log"));
    // Asks about the link itself, since exists() would follow it to the file outside.
    QVERIFY(QFileInfo(folder.filePath("Soft-300.log")).isSymLink());
    QVERIFY(::geteuid() != 0 || folder.exists("Foreign-400.log"));
}

void TestAWSS3Utility::wrongKeyIsRefusedAndFilesStay()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    const QDir folder = logFolder();
    writeFile(folder.filePath("Vellacor-200.log"), "kept\n");
    writeFile(folder.filePath("kept.diag"), "kept");

    // The store checks with its own key, so signatures made with this one can't match, although
    // the rest of the request is right.
    AWSS3Utility uploader(settingsFor(m_store->endpoint(), "not-the-store's-key"), nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    LogTail log;
    const QString folderName = folderOf(uploader.uploadLogsToAWS(true));
    QVERIFY(complete.wait(S3Peer::kWaitMs));

    QVERIFY(m_store->keys(S3Peer::kLogBucket, folderName).isEmpty());
    QVERIFY(folder.exists("Vellacor-200.log"));
    QVERIFY(folder.exists("kept.diag"));
    const QStringList failures = log.lines().filter("Failed to upload the log file");
    // One line for each refused file: the current log, the older log and the crash report.
    QCOMPARE(failures.size(), 3);
    // 201 is Qt's ContentAccessDenied, its error for an HTTP 403. The text after errorString comes
    // from the network layer, so just the beginning is compared.
    QVERIFY2(failures.first().startsWith("Warning: AWSS3Utility::uploadLogsToAWS connect - Failed to upload the log "
                                         "file: code: 201 errorString: "),
             qPrintable(failures.first()));
    // One report of the failure per uploader.
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first().first, QuorvelDefinitions::CRASH_UPLOAD_FAILED);
    QVERIFY(!m_events.first().second.value("Reason").toString().isEmpty());
}

void TestAWSS3Utility::silentStoreTimesOutAndDoesNotHoldUpTheEnd()
{
    // A store that takes the connection and never answers.
    QTcpServer silent;
    // Without a port given, the system picks a free one, which the endpoint below then reads back.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // The sockets are kept and never read or answered, so a client sees an open connection on
    // which nothing happens.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.append(socket);
    });
    const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());

    // A short limit of 300 ms, so that the time-out ends the request well before the test's own
    // wait runs out.
    AWSS3Utility uploader(settingsFor(endpoint, S3Peer::kSigningKey, 300), nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    LogTail log;
    uploader.uploadLogsToAWS(true);
    QVERIFY(complete.wait(S3Peer::kWaitMs));
    // Code 5 is Qt's OperationCanceledError, which an aborted request reports. The blank after it
    // keeps codes that merely begin with 5 from matching, and the single line belongs to the
    // current log, the one file in the folder.
    QVERIFY(log.lines().filter("Failed to upload the log file: code: 5 ").size() == 1);

    // An uploader deleted while its request waits goes at once and handles nothing afterwards.
    auto* waiting = new AWSS3Utility(settingsFor(endpoint, S3Peer::kSigningKey, 60000), nullptr);
    waiting->uploadLogsToAWS(true);
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty() && held.last()->bytesAvailable() > 0, S3Peer::kWaitMs);
    // Drops the lines of the first uploader and of this one's start, leaving just what is logged
    // from the deletion on.
    log.reset();
    delete waiting;
    // Runs the event loop for a moment, giving a leftover reply handler or timer the chance to run
    // and show up in the log.
    QTest::qWait(50);
    QVERIFY(log.lines().filter("AWSS3Utility").isEmpty());
    qDeleteAll(held);
}

// A store that answers an upload with far more than a status document: the reply is cut off at a
// few KiB instead of being kept whole, and the upload counts as failed.
void TestAWSS3Utility::overlongReplyIsCutOffAndFilesStay()
{
    LocalHttpServer store;
    // 4 MiB, far beyond the limit, so the cut comes long before the reply is complete.
    store.body = QByteArray(4 * 1024 * 1024, 'x');
    const QDir folder = logFolder();
    writeFile(folder.filePath("Vellacor-210.log"), "kept\n");

    AWSS3Utility uploader(settingsFor(store.url(QString()).toString()), nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    LogTail log;
    uploader.uploadLogsToAWS(true);
    QVERIFY(complete.wait(S3Peer::kWaitMs));

    QVERIFY(!store.requests.isEmpty());
    // Qt asks for compressed replies and unpacks them itself unless the request sets this header.
    // With identity, the bytes counted against the limit are the bytes sent.
    for (const QByteArray& head : qAsConst(store.requestHeads))
        QVERIFY2(head.contains("\r\nAccept-Encoding: identity"), head.constData());
    QVERIFY(folder.exists("Vellacor-210.log"));
    QVERIFY(log.lines().filter("Upload Successful").isEmpty());
    // Cutting a reply off aborts it, which reports code 5, once for each request the store
    // received.
    QCOMPARE(log.lines().filter("Failed to upload the log file: code: 5 ").size(), store.requests.size());
}

// A store that answers a byte at a time, never silent long enough for the time-out: the upload
// ends at its deadline, counts as failed, and the file stays for the next report.
void TestAWSS3Utility::tricklingStoreMeetsTheDeadlineAndFilesStay()
{
    LocalHttpServer store;
    // At one byte in 20 ms this reply would take 100000 * 20 ms, over half an hour, so it can't
    // finish by itself during the test.
    store.body = QByteArray(100000, 'x');
    store.dribbleMs = 20;
    const QDir folder = logFolder();
    writeFile(folder.filePath("Vellacor-220.log"), "kept\n");

    StorageSettings settings = settingsFor(store.url(QString()).toString(), S3Peer::kSigningKey, 2000);
    // Set on the loaded copy, as settingsFor() has no parameter for it. The gaps of 20 ms never
    // reach the 2000 ms time-out, while the deadline of 300 ms passes after about 15 bytes.
    settings.requestDeadlineMs = 300;
    AWSS3Utility uploader(settings, nullptr);
    QSignalSpy complete(&uploader, &AWSS3Utility::awsRequestsComplete);
    LogTail log;
    uploader.uploadLogsToAWS(true);
    QVERIFY(complete.wait(S3Peer::kWaitMs));

    QVERIFY(!store.requests.isEmpty());
    QVERIFY(folder.exists("Vellacor-220.log"));
    QVERIFY(log.lines().filter("Upload Successful").isEmpty());
    // The deadline also ends a request by aborting it, hence the same code as for a time-out.
    QCOMPARE(log.lines().filter("Failed to upload the log file: code: 5 ").size(), store.requests.size());
}

void TestAWSS3Utility::completedUploaderHandsOverToALiveOne()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    m_store->writeConfiguration();
    QQmlApplicationEngine engine;
    // Set before the uploader is created, so that there is an engine to publish it to.
    QMLAdder::setGlobalQMLEngine(&engine);
    // Null when the property is absent or holds no object, which the last check on it relies on.
    const auto published = [&engine] {
        return engine.rootContext()->contextProperty(QStringLiteral("AWSS3Utility")).value<QObject*>();
    };

    // As the main window has it: the uploader is deleted once it reports its batches complete.
    QPointer<AWSS3Utility> first = AWSS3Utility::getInstance(qApp);
    QCOMPARE(published(), first.data());
    // deleteLater() is needed because this runs inside a signal of the very object it deletes. The
    // spy connected after it still gets the signal, since the deletion waits for the event loop.
    connect(first, &AWSS3Utility::awsRequestsComplete, this, [](QObject* instance) { instance->deleteLater(); });
    QSignalSpy complete(first.data(), &AWSS3Utility::awsRequestsComplete);
    // Two batches under way: completion waits for both, so that no deletion cuts a batch short.
    first->uploadLogsToAWS(true);
    first->uploadLogsToAWS(false);
    // Each batch holds just the current log, as cleanup() has emptied the folder of others.
    QCOMPARE(first->pendingRequests(), 2);
    QVERIFY(complete.wait(S3Peer::kWaitMs));
    QCOMPARE(complete.count(), 1);
    // Keeps the event loop running until the deferred deletion has happened.
    QTRY_VERIFY(first.isNull());

    // The process-wide uploader and the QML property lead to a live successor.
    AWSS3Utility* successor = AWSS3Utility::_instance;
    QVERIFY(successor);
    QCOMPARE(published(), successor);
    const QString folder = folderOf(successor->uploadLogsToAWS(true));
    QTRY_COMPARE_WITH_TIMEOUT(successor->pendingRequests(), 0, S3Peer::kWaitMs);
    QCOMPARE(m_store->keys(S3Peer::kLogBucket, folder).size(), 1);
    // Nothing connected this one's completion to a deletion, so finishing a batch leaves it in
    // place.
    QCOMPARE(AWSS3Utility::_instance, successor);

    // Deleted outright and with no completed batch handing over, it leaves neither a process-wide
    // uploader nor a published property.
    delete successor;
    QVERIFY(!AWSS3Utility::_instance);
    QVERIFY(!published());
    // The engine is local to this test, so the global pointer must be cleared before it goes out
    // of scope.
    QMLAdder::setGlobalQMLEngine(nullptr);
}

void TestAWSS3Utility::unconfiguredStorageSendsNothing()
{
    // Later tests that need storage write the configuration again themselves.
    QFile::remove(StorageSettings::configurationPath());
    writeFile(logFolder().filePath("Vellacor-300.log"), "stays\n");
    UrlRecorder pages({QStringLiteral("https")});
    AWSS3Utility uploader(nullptr);
    // An empty address tells the caller that there is no batch to link to.
    QCOMPARE(uploader.uploadLogsToAWS(true), QString());
    QCOMPARE(uploader.pendingRequests(), 0);
    QVERIFY(logFolder().exists("Vellacor-300.log"));
    // A share has nothing to go to either: its uploader goes, and no page opens.
    QPointer<AWSS3Utility> sharer = new AWSS3Utility(nullptr);
    QSignalSpy finished(sharer.data(), &AWSS3Utility::profileUploadFinished);
    // Called by name through Qt's meta-object system, so the name and argument types are checked
    // when the test runs and not by the compiler.
    QMetaObject::invokeMethod(sharer, "internalUploadProfileToAWS",
                              Q_ARG(QString, logFolder().filePath("Vellacor-300.log")), Q_ARG(QString, "body"),
                              Q_ARG(QString, "title"));
    QTRY_VERIFY(sharer.isNull());
    QVERIFY(pages.opened.isEmpty());
    // Even without storage the share reports its end once, with false, so that a waiting caller
    // isn't left hanging.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
}

void TestAWSS3Utility::sharedProfilesOpenTheirCommunityPages()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    m_store->writeConfiguration();
    UrlRecorder pages({QStringLiteral("https")});
    const QString folder = TestEnvironment::root() + QStringLiteral("/temp");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/Edit_for_Demo.vellacor", R"({"id": "one"})");
    writeFile(folder + "/Mix.vellacor", R"({"id": "two"})");

    // The title and body hold the characters that matter in a query: & # = % + a letter outside
    // ASCII, and markup.
    const QString title = QStringLiteral("Edit & Mix #1 = 100% for Démo");
    const QString body = QStringLiteral("<p><b>Edit</b> &amp; more?</p>");
    // The call returns the uploader doing the share, and the spy attaches to it before the event
    // loop can deliver a reply.
    QSignalSpy first(AWSS3Utility::uploadProfileToAWS(folder + "/Edit_for_Demo.vellacor", body, title),
                     &AWSS3Utility::profileUploadFinished);
    // Started while the first share is still under way; the two may finish in either order.
    AWSS3Utility::uploadProfileToAWS(folder + "/Mix.vellacor", QStringLiteral("b"), QStringLiteral("Mix"));
    QTRY_COMPARE_WITH_TIMEOUT(pages.opened.size(), 2, S3Peer::kWaitMs);
    QCOMPARE(first.count(), 1);
    QCOMPARE(first.first().at(0).toBool(), true);

    QStringList uniqueIds;
    for (const QUrl& page : qAsConst(pages.opened)) {
        QCOMPARE(page.toString(QUrl::RemoveQuery),
                 QStringLiteral("https://help.community.test/hc/en-us/community/posts/new"));
        const QUrlQuery query(page);
        const QString fileName = query.queryItemValue("filename", QUrl::FullyDecoded);
        // Tells which share this page belongs to, since the order isn't fixed. Within the loop
        // this name hides the spy called first.
        const bool first = fileName == QStringLiteral("Edit_for_Demo.vellacor");
        QVERIFY(first || fileName == QStringLiteral("Mix.vellacor"));
        // The brackets in the field name are part of an encoded key, so the lookup uses their
        // encoded form as well.
        QCOMPARE(query.queryItemValue("community_post%5Btopic_id%5D", QUrl::FullyDecoded), QStringLiteral("360001"));
        QCOMPARE(query.queryItemValue("title", QUrl::FullyDecoded), first ? title : QStringLiteral("Mix"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), first ? body : QStringLiteral("b"));
        QCOMPARE(query.queryItemValue("link", QUrl::FullyDecoded), S3Peer::kProfileBucket + ".s3.storage.test");
        QCOMPARE(query.queryItemValue("buildtype", QUrl::FullyDecoded), QStringLiteral("public"));
        const QString uniqueId = query.queryItemValue("uniqueid", QUrl::FullyDecoded);
        // A UUID in lower case and without the braces that QUuid adds by default.
        const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
        QVERIFY(uuid.match(uniqueId).hasMatch());
        uniqueIds << uniqueId;
        // Blanks and the characters that would split the query reach the browser encoded.
        const QByteArray encoded = page.toEncoded();
        QVERIFY(!encoded.contains(' '));
        // Seven parameters are joined by six separators; an "&" from the title or body left
        // unencoded would raise the count.
        QCOMPARE(encoded.count('&'), 6);
        // An unencoded "#" would start the fragment, and the parameters after it would never reach
        // the server.
        QCOMPARE(encoded.count('#'), 0);

        // The id in the page's query is also the folder of the stored object, so the page and the
        // upload can be matched.
        const auto stored = m_store->object(S3Peer::kProfileBucket, "public/" + uniqueId + "/" + fileName);
        QCOMPARE(stored.first, first ? QByteArray(R"({"id": "one"})") : QByteArray(R"({"id": "two"})"));
        QCOMPARE(stored.second, QByteArray("attachment"));
    }
    // Separate ids keep two shares with the same file name from overwriting each other.
    QVERIFY(uniqueIds.first() != uniqueIds.last());
    // The shared copies belong to their caller.
    QVERIFY(QFile::exists(folder + "/Mix.vellacor"));
}

void TestAWSS3Utility::refusedOrUnreadableProfileOpensNothing_data()
{
    QTest::addColumn<QByteArray>("signingKey");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("logLine");
    // Reaches the store and fails there, with the same code 201 as a refused log upload.
    QTest::newRow("refused by the store")
        << QByteArray("wrong") << "Shared.vellacor"
        << "Warning: AWSS3Utility::uploadProfileToAWS connect - Failed to upload the profile: code: 201 errorString: ";
    QTest::newRow("no such file") << S3Peer::kSigningKey << "Missing.vellacor"
                                  << "Warning: AWSS3Utility::uploadProfileToAWS - Could not open file ";
    // Exists but can't be opened for reading as a file, so it ends like a missing one, before any
    // request.
    QTest::newRow("a folder") << S3Peer::kSigningKey << "Folder.vellacor"
                              << "Warning: AWSS3Utility::uploadProfileToAWS - Could not open file ";
}

void TestAWSS3Utility::refusedOrUnreadableProfileOpensNothing()
{
    if (!m_store)
        QSKIP(qPrintable(m_storeMissing));
    QFETCH(QByteArray, signingKey);
    QFETCH(QString, file);
    QFETCH(QString, logLine);
    const QString folder = TestEnvironment::root() + QStringLiteral("/refused");
    // Creates the parent folder too, which the file written next needs.
    QVERIFY(QDir().mkpath(folder + "/Folder.vellacor"));
    writeFile(folder + "/Shared.vellacor", "{}");
    // The store keeps what earlier tests shared, so the check at the end compares with this list
    // and doesn't expect an empty bucket.
    const QStringList before = m_store->keys(S3Peer::kProfileBucket);

    UrlRecorder pages({QStringLiteral("https")});
    LogTail log;
    QPointer<AWSS3Utility> uploader = new AWSS3Utility(settingsFor(m_store->endpoint(), signingKey), nullptr);
    QSignalSpy finished(uploader.data(), &AWSS3Utility::profileUploadFinished);
    QMetaObject::invokeMethod(uploader, "internalUploadProfileToAWS", Q_ARG(QString, folder + "/" + file),
                              Q_ARG(QString, "body"), Q_ARG(QString, "title"));
    // All three rows end with the uploader deleting itself, which also means its signal has been
    // sent and the log line written.
    QTRY_VERIFY_WITH_TIMEOUT(uploader.isNull(), S3Peer::kWaitMs);
    QVERIFY(pages.opened.isEmpty());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(m_store->keys(S3Peer::kProfileBucket), before);
    // Searched in the joined text, as other lines may come before it, and the whole log is printed
    // when it is missing.
    QVERIFY2(log.lines().join('\n').contains(logLine), qPrintable(log.lines().join('\n')));
}

// The test class with its Q_OBJECT is declared in a source file and not a header, so the moc
// output has to be included below for its meta-object code to be compiled.
FABRANE_TEST_MAIN(TestAWSS3Utility)
#include "tst_awss3utility.moc"
