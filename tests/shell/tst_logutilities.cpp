/*
 * Checks which entries of the log folder count as logs, which of them the clean-up removes, and
 * how the client id, version names and system facts are formed. One logger runs through the whole
 * program, so its own log is in the folder during the tests and must be neither listed nor
 * removed. The other files are deleted before each test, which then creates its own with chosen
 * ages, because listing and clean-up go by modification time. The version and system tests at the
 * end do not depend on the folder's content.
 */
#include "TestEnvironment.h"

#include "shell/LogUtilities.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A larger age means an older file. The flush comes before the time is set, since a write at close
// would make the file new again.
void createFile(const QDir& dir, const QString& name, int ageSeconds)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Keeps the order of the list, so comparing the result checks the sorting too.
QStringList fileNames(const QList<QSharedPointer<QFile>>& files)
{
    QStringList names;
    for (const auto& file : files)
        names.append(QFileInfo(file->fileName()).fileName());
    return names;
}

} // namespace

class TestLogUtilities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsLogsNewestFirstAndNotesCrashReports();
    void cleanupRemovesOldestBeyondFive();
    void cleanupRemovesNothingThroughALink();
    void currentLogIsNotListed();
    void fileKinds_data();
    void fileKinds();
    void missingFolderListsNothing();
    void analyticsClientIdIsStable();
    void kernelVersionNames_data();
    void kernelVersionNames();
    void systemFactsHaveTheirForms();

private:
    // Taken once in initTestCase(); it stays right because no test here restarts the logger.
    QDir m_logDir;
};

void TestLogUtilities::initTestCase()
{
    Logger::initPLogger();
    m_logDir = Logger::pLogger->logDir();
}

void TestLogUtilities::init()
{
    // Keep only the current log, so each case starts from a known folder.
    for (const QFileInfo& entry : m_logDir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // baseName() ends at the first dot, so ".directory" gives an empty name and is removed
        // with the rest. Folders are not covered by the filter, and a test that makes one has to
        // remove it.
        if (entry.baseName() != Logger::pLogger->logBaseName())
            QFile::remove(entry.filePath());
    }
    // The flag outlives a test; left set, it would let the crash report check pass without a
    // report having been found.
    LogUtilities::setDiagFileExists(false);
}

void TestLogUtilities::listsLogsNewestFirstAndNotesCrashReports()
{
    // Ages run from 100 seconds for number 0 down to 94 for number 6, so newest first means 6 to
    // 0.
    for (int i = 0; i < 7; ++i)
        createFile(m_logDir, QStringLiteral("Vellacor-%1.log").arg(i), 100 - i);
    createFile(m_logDir, QStringLiteral("Fabrane_crash.diag"), 10);
    createFile(m_logDir, QStringLiteral(".directory"), 1);

    const auto files = LogUtilities::getLogFiles(QDir::Time);
    QStringList expected;
    for (int i = 6; i >= 0; --i)
        expected.append(QStringLiteral("Vellacor-%1.log").arg(i));
    QCOMPARE(fileNames(files), expected);
    // The crash report is missing from the list, but listing the folder has set the flag that
    // init() cleared.
    QVERIFY(LogUtilities::isDiagFileExists());
    // The paths handed out are already canonical, with links in the folder's own path resolved.
    for (const auto& file : files)
        QCOMPARE(file->fileName(), QFileInfo(file->fileName()).canonicalFilePath());
}

void TestLogUtilities::cleanupRemovesOldestBeyondFive()
{
    for (int i = 0; i < 7; ++i)
        createFile(m_logDir, QStringLiteral("Vellacor-%1.log").arg(i), 100 - i);
    createFile(m_logDir, QStringLiteral("Fabrane_crash.diag"), 500);
    // A folder is listed like a log and takes one of the five places, but is never removed.
    QVERIFY(m_logDir.mkdir(QStringLiteral("newestFolder")));

    // Newest first, the entries are the folder, then 6, 5, 4 and 3, which fill the five places; 2,
    // 1 and 0 go. The crash report is the oldest file and still stays.
    LogUtilities::cleanUpLogDirectory();

    for (int i = 0; i < 3; ++i)
        QVERIFY(!m_logDir.exists(QStringLiteral("Vellacor-%1.log").arg(i)));
    for (int i = 3; i < 7; ++i)
        QVERIFY(m_logDir.exists(QStringLiteral("Vellacor-%1.log").arg(i)));
    QVERIFY(m_logDir.exists(QStringLiteral("Fabrane_crash.diag")));
    QVERIFY(m_logDir.exists(Logger::pLogger->logBaseName() + QStringLiteral(".log")));
    // init() deletes files only, so the folder would otherwise take a place in the tests that
    // follow.
    QVERIFY(m_logDir.rmdir(QStringLiteral("newestFolder")));
}

// A link among the logs (left by whoever could write the folder) leads to a file that is not a log of
// this application: it is neither listed nor removed, and neither is what it points at.
void TestLogUtilities::cleanupRemovesNothingThroughALink()
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    // At 1000 seconds the target is older than the logs, so a clean-up that followed the link
    // would pick it first.
    createFile(QDir(elsewhere.path()), QStringLiteral("victim"), 1000);
    for (int i = 1; i < 8; ++i)
        createFile(m_logDir, QStringLiteral("Vellacor-%1.log").arg(i), 100 - i);
    QVERIFY(QFile::link(victim, m_logDir.filePath(QStringLiteral("Vellacor-0.log"))));

    QVERIFY(!fileNames(LogUtilities::getLogFiles(QDir::Time)).contains(QStringLiteral("Vellacor-0.log")));
    LogUtilities::cleanUpLogDirectory();

    QVERIFY(QFile::exists(victim));
    // Looks at the link itself, whereas an existence check would follow it to the target.
    QVERIFY(QFileInfo(m_logDir.filePath(QStringLiteral("Vellacor-0.log"))).isSymLink());
    // The link takes no place: of the seven real logs the five newest, 3 to 7, stay.
    for (int i = 1; i < 3; ++i)
        QVERIFY(!m_logDir.exists(QStringLiteral("Vellacor-%1.log").arg(i)));
    for (int i = 3; i < 8; ++i)
        QVERIFY(m_logDir.exists(QStringLiteral("Vellacor-%1.log").arg(i)));
    // Once the temporary folder is gone the link points nowhere, and the filter in init() does not
    // list broken links, so it has to be removed here.
    QVERIFY(QFile::remove(m_logDir.filePath(QStringLiteral("Vellacor-0.log"))));
}

void TestLogUtilities::currentLogIsNotListed()
{
    const QFileInfo current(m_logDir.filePath(Logger::pLogger->logBaseName() + QStringLiteral(".log")));
    QVERIFY(current.exists());
    QVERIFY(!LogUtilities::isNotCurrentLogFile(current));
    // init() has left no such file, so the answer comes from the name and not from anything on
    // disk.
    QVERIFY(LogUtilities::isNotCurrentLogFile(QFileInfo(m_logDir.filePath(QStringLiteral("Vellacor-1.log")))));
    QVERIFY(!fileNames(LogUtilities::getLogFiles(QDir::Time)).contains(current.fileName()));
}

void TestLogUtilities::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dump");
    QTest::addColumn<bool>("log");
    // False does not always mean the current log: a hidden file that is no crash report gives
    // false as well, which keeps it out of the lists.
    QTest::addColumn<bool>("notCurrent");

    QTest::newRow("log") << "Vellacor-1.log" << false << true << true;
    QTest::newRow("capital LOG") << "Vellacor-2.LOG" << false << true << true;
    QTest::newRow("crash report") << "Fabrane.diag" << true << false << true;
    QTest::newRow("capital DIAG") << "Fabrane.DIAG" << true << false << true;
    QTest::newRow("hidden") << ".DS_Store" << false << false << false;
    // The crash report suffix outweighs the leading dot, unlike in the row above.
    QTest::newRow("hidden crash report") << ".x.diag" << true << false << true;
}

void TestLogUtilities::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(bool, dump);
    QFETCH(bool, log);
    QFETCH(bool, notCurrent);

    const QFileInfo info(m_logDir.filePath(name));
    QCOMPARE(LogUtilities::isDumpFile(info), dump);
    QCOMPARE(LogUtilities::isLogFile(info), log);
    QCOMPARE(LogUtilities::isNotCurrentLogFile(info), notCurrent);
    QCOMPARE(LogUtilities::getCrashFileExtension(), QStringLiteral("diag"));
}

void TestLogUtilities::missingFolderListsNothing()
{
    const QString folder = m_logDir.path();
    const QString moved = folder + QStringLiteral("-moved");
    QVERIFY(QDir().rename(folder, moved));
    const auto files = LogUtilities::getLogFiles(QDir::Time);
    LogUtilities::cleanUpLogDirectory();
    // Moved back before the result is checked, since a failing check returns at once and would
    // leave later tests without their folder.
    QVERIFY(QDir().rename(moved, folder));
    QVERIFY(files.isEmpty());
}

void TestLogUtilities::analyticsClientIdIsStable()
{
    // With no stored id the first call has to make one; the second must then return the same.
    TestEnvironment::clearSettings();
    const QString first = LogUtilities::getAnalyticsUserCid();
    QVERIFY(!first.contains(QLatin1Char('{')) && !first.contains(QLatin1Char('}')));
    // The text form of a UUID without braces: 32 hex digits and 4 hyphens.
    QCOMPARE(first.size(), 36);
    QCOMPARE(LogUtilities::getAnalyticsUserCid(), first);

    // A stored value is tidied when read: the braces go and the blank becomes an underscore.
    QSettings().setValue(QStringLiteral("Analytics-cid"), QStringLiteral("{abc def}"));
    QCOMPARE(LogUtilities::getAnalyticsUserCid(), QStringLiteral("abc_def"));
}

void TestLogUtilities::kernelVersionNames_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("osxShort");
    QTest::addColumn<QString>("osxLong");
    QTest::addColumn<QString>("windows");

    QTest::newRow("Sierra") << "16.7.0" << "10.12" << "10.12 - Sierra" << "16.7";
    QTest::newRow("El Capitan") << "15.6.0" << "10.11" << "10.11 - El Capitain" << "15.6";
    // A kernel without a name falls back to its first two parts, "19.6.0" to "19.6"; the "16.7" in
    // the Windows column of the first row comes about the same way.
    QTest::newRow("newer kernel") << "19.6.0" << "19.6" << "19.6" << "19.6";
    QTest::newRow("one part") << "20" << "20" << "20" << "20";
    // Has a name only among the Windows versions, so both macOS columns show the fallback.
    QTest::newRow("Windows 10") << "10.0.19041" << "10.0" << "10.0" << "Windows 10";
}

void TestLogUtilities::kernelVersionNames()
{
    QFETCH(QString, kernel);
    QFETCH(QString, osxShort);
    QFETCH(QString, osxLong);
    QFETCH(QString, windows);

    QCOMPARE(LogUtilities::getOsxVersionFromKernelVersion(LogUtilities::OSX_VERSION_NAMES, kernel), osxShort);
    QCOMPARE(LogUtilities::getOsxVersionFromKernelVersion(LogUtilities::OSX_VERSION_LONG_NAMES, kernel), osxLong);
    QCOMPARE(LogUtilities::getWindowsVersionFromKernelVersion(LogUtilities::WINDOWS_VERSION_LONG_NAMES, kernel),
             windows);
}

void TestLogUtilities::systemFactsHaveTheirForms()
{
    QCOMPARE(LogUtilities::getBuildType(), QStringLiteral("public"));
    QVERIFY(!LogUtilities::getOsName().isEmpty());
    const QString shortVersion = LogUtilities::getOsVersion(false);
    QVERIFY(!shortVersion.isEmpty());
    // The long form may only add to the end of the short one.
    QVERIFY(LogUtilities::getOsVersion(true).startsWith(shortVersion));

    const QMetaEnum build = QMetaEnum::fromType<LogUtilities::BuildType>();
    // QCOMPARE compares the text of two C strings, not their addresses.
    QCOMPARE(build.valueToKey(LogUtilities::PUBLIC), "PUBLIC");
    // Counts the enumerators, so adding or removing a crash file extension means changing this
    // number.
    QCOMPARE(QMetaEnum::fromType<LogUtilities::CrashFileExtension>().keyCount(), 2);

    LogUtilities::setAwsCrashLogsUrl(QStringLiteral("https://bucket/logs"));
    LogUtilities::setAwsUserFolderUrl(QStringLiteral("https://bucket/user"));
    QCOMPARE(LogUtilities::getAwsCrashLogsUrl(), QStringLiteral("https://bucket/logs"));
    QCOMPARE(LogUtilities::getAwsUserFolderUrl(), QStringLiteral("https://bucket/user"));
}

FABRANE_TEST_MAIN(TestLogUtilities)
#include "tst_logutilities.moc"
