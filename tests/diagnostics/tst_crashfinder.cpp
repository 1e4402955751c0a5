/*
 * These tests pin how CrashFinder carries its two flags through QSettings from one run to the
 * next, and how it moves crash reports from a report folder into a log folder. Each test stores
 * flags or lays out files, lets a finder act on them, and reads the settings or the folders back.
 * The flags tests play successive runs within one process by creating and destroying finders. The
 * ownership tests change one property of the folders or the report per row and expect the report
 * to stay.
 */
#include "TestEnvironment.h"

#include "diagnostics/CrashFinder.h"
#include "shell/LogUtilities.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed check in here marks the test as failed but returns from this helper alone, so the
// caller carries on with a missing or wrongly dated file.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Written through first: a write still buffered at the close would stamp the file with the time
    // of the close.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A file that is missing or cannot be opened reads as empty, so comparing the result with
// non-empty content also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCrashFinder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Qt Test fills the table for a test from the slot of the same name with `_data` added, then
    // runs the test once per row.
    void flagsAcrossRuns_data();
    void flagsAcrossRuns();
    void cleanEndIsRecordedOnce();
    void collectsTheProductsReports();
    void missingReportFolderCollectsNothing();
    void reportsNotOfThisUserStay_data();
    void reportsNotOfThisUserStay();
};

// Qt Test calls this before every test function and again before every data row. The settings and
// the static diag flag would otherwise carry over from one row to the next.
void TestCrashFinder::init()
{
    TestEnvironment::clearSettings();
    LogUtilities::setDiagFileExists(false);
}

void TestCrashFinder::flagsAcrossRuns_data()
{
    // The stored values are QVariant so that an invalid one can stand for a key that was never
    // written, which differs from a stored false.
    QTest::addColumn<QVariant>("crashed");
    QTest::addColumn<QVariant>("closing");
    QTest::addColumn<bool>("crashedPrev");
    QTest::addColumn<bool>("closingPrev");
    QTest::newRow("first run") << QVariant() << QVariant() << false << false;
    QTest::newRow("ended in order after a close") << QVariant(false) << QVariant(true) << false << true;
    QTest::newRow("killed with the window open") << QVariant(true) << QVariant(false) << true << false;
    QTest::newRow("killed while closing") << QVariant(true) << QVariant(true) << true << true;
}

void TestCrashFinder::flagsAcrossRuns()
{
    QFETCH(QVariant, crashed);
    QFETCH(QVariant, closing);
    QFETCH(bool, crashedPrev);
    QFETCH(bool, closingPrev);
    {
        // The scope ends this QSettings object, and with it writes any pending change, before the
        // finder is constructed below.
        QSettings settings;
        if (crashed.isValid())
            settings.setValue(CrashFinder::CRASHED_KEY, crashed);
        if (closing.isValid())
            settings.setValue(CrashFinder::APP_CLOSING_STARTED_KEY, closing);
    }
    {
        CrashFinder finder;
        // The members keep what the last run left, although the constructor has already
        // overwritten the stored keys. In the row "killed while closing" both members are true
        // while the settings now hold true and false.
        QCOMPARE(finder.crashedPrevSession, crashedPrev);
        QCOMPARE(finder.appClosingStartedPrevSession, closingPrev);
        QCOMPARE(finder.crashHandled, false);
        // This run counts as crashed until it ends in order, and has not begun to close.
        QSettings settings;
        QCOMPARE(settings.value(CrashFinder::CRASHED_KEY).toBool(), true);
        // A missing key also reads as false, so this holds whether the finder stores false or
        // removes the key.
        QCOMPARE(settings.value(CrashFinder::APP_CLOSING_STARTED_KEY).toBool(), false);
    }
    // The finder goes away at the end of `main`, on every path.
    QCOMPARE(QSettings().value(CrashFinder::CRASHED_KEY).toBool(), false);
}

void TestCrashFinder::cleanEndIsRecordedOnce()
{
    // Held by pointer so that the destructor runs at a chosen moment, after the mark of the
    // restarted run has been set.
    auto finder = std::make_unique<CrashFinder>();
    finder->recordCleanEnd();
    QCOMPARE(QSettings().value(CrashFinder::CRASHED_KEY).toBool(), false);
    // A restarted run has set its own mark meanwhile; the old run's finder must leave it alone.
    QSettings().setValue(CrashFinder::CRASHED_KEY, true);
    // Without the earlier recordCleanEnd() the destructor would store false, as flagsAcrossRuns()
    // checks. Here it must write nothing.
    finder.reset();
    QCOMPARE(QSettings().value(CrashFinder::CRASHED_KEY).toBool(), true);
}

void TestCrashFinder::collectsTheProductsReports()
{
    QTemporaryDir reports;
    QTemporaryDir logs;
    QTemporaryDir outside;
    // One base time for all files, so that the offsets alone decide which of two reports is newer.
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = reports.path() + QLatin1Char('/');
    writeFile(folder + "Vellacor Fabrane_2024-01-02-030405_Host.crash", "app", now);
    // The target keeps the name up to its first dot: `..._host.local.crash` becomes
    // `..._host.diag`, not `..._host.local.diag`.
    writeFile(folder + "Vellacor Fabrane_2024-01-02-030405_host.local.crash", "dotted host", now.addSecs(-5));
    writeFile(folder + "Vellacor Service Helper_2024-01-03-000000_Host.crash", "service", now.addSecs(-6));
    writeFile(folder + "vellacor lower case_2024.crash", "lower", now);
    writeFile(folder + "Other_2024.crash", "other", now);
    // Two reports of one base name: the newer is collected, the older stays.
    writeFile(folder + "Vellacor Twice.crash", "newer", now.addSecs(-1));
    writeFile(folder + "Vellacor Twice.ips", "older", now.addSecs(-100));
    // A target that exists already is never overwritten.
    writeFile(folder + "Vellacor Taken.crash", "report", now);
    writeFile(logs.path() + "/Vellacor Taken.diag", "earlier", now);
    // A link is not followed: what it points to stays where it is.
    writeFile(outside.path() + "/private.txt", "private", now);
    QVERIFY(QFile::link(outside.path() + "/private.txt", folder + "Vellacor Link.crash"));

    CrashFinder finder;
    finder.collectCrashReports(reports.path(), logs.path());

    const QString log = logs.path() + QLatin1Char('/');
    QCOMPARE(readFile(log + "Vellacor Fabrane_2024-01-02-030405_Host.diag"), QByteArray("app"));
    QCOMPARE(readFile(log + "Vellacor Fabrane_2024-01-02-030405_host.diag"), QByteArray("dotted host"));
    QCOMPARE(readFile(log + "Vellacor Service Helper_2024-01-03-000000_Host.diag"), QByteArray("service"));
    QCOMPARE(readFile(log + "Vellacor Twice.diag"), QByteArray("newer"));
    QCOMPARE(readFile(log + "Vellacor Taken.diag"), QByteArray("earlier"));
    // QDir::System also lists links whose target is gone, so the link would still show up here if
    // its target had been moved away. The name order is case-sensitive, which puts the lower-case
    // name last.
    QCOMPARE(QDir(reports.path()).entryList(QDir::Files | QDir::System, QDir::Name),
             (QStringList{"Other_2024.crash", "Vellacor Link.crash", "Vellacor Taken.crash", "Vellacor Twice.ips",
                          "vellacor lower case_2024.crash"}));
    QCOMPARE(readFile(outside.path() + "/private.txt"), QByteArray("private"));
    QVERIFY(!QFile::exists(log + "Vellacor Link.diag"));
    QVERIFY(LogUtilities::isDiagFileExists());
    // Compared in canonical form because the temporary folder may itself be reached through a
    // link.
    QCOMPARE(finder.logDir.path(), QFileInfo(logs.path()).canonicalFilePath());

    // The next start finds the collected reports gone and moves only what was written since.
    writeFile(folder + "Vellacor Fabrane_2024-02-01-000000_Host.crash", "later", now);
    CrashFinder next;
    next.collectCrashReports(reports.path(), logs.path());
    QCOMPARE(readFile(log + "Vellacor Fabrane_2024-02-01-000000_Host.diag"), QByteArray("later"));
    // Four reports from the first run, the "Taken" file that was there before, and the later
    // report.
    QCOMPARE(QDir(logs.path()).entryList(QDir::Files).size(), 6);
}

void TestCrashFinder::missingReportFolderCollectsNothing()
{
    QTemporaryDir logs;
    CrashFinder finder;
    finder.collectCrashReports(logs.path() + QStringLiteral("/absent"), logs.path());
    QVERIFY(QDir(logs.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(!LogUtilities::isDiagFileExists());
}

void TestCrashFinder::reportsNotOfThisUserStay_data()
{
    // The text selects a branch in the test body. A new row needs a branch of its own there, or
    // the layout stays unspoilt.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("needsRoot");
    QTest::newRow("report folder of another user") << "foreign folder" << true;
    QTest::newRow("report of another user") << "foreign file" << true;
    QTest::newRow("parent another user can write to") << "open parent" << true;
    QTest::newRow("report folder others can write to") << "open folder" << false;
    QTest::newRow("report with a second name") << "hard link" << false;
    QTest::newRow("log folder of another user") << "foreign log folder" << true;
}

void TestCrashFinder::reportsNotOfThisUserStay()
{
    QFETCH(QString, setup);
    QFETCH(bool, needsRoot);
    // QSKIP leaves out the current row alone, so the rows that need no root still run.
    if (needsRoot && ::geteuid() != 0)
        QSKIP("files of another user need root to be made");
    constexpr uid_t kOtherUser = 65534;

    // A shared state folder, as a world-writable place with the sticky bit.
    QTemporaryDir shared;
    QTemporaryDir logs;
    // The sticky bit lets anyone create entries here but lets just an entry's owner, the folder's
    // owner or root rename or remove them. QTemporaryDir makes its folder private, so the mode has
    // to be set.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString parent = shared.path() + QStringLiteral("/Vellacor");
    const QString folder = parent + QStringLiteral("/DiagnosticReports");
    QVERIFY(QDir().mkpath(folder));
    // mkpath() leaves modes that depend on the umask. Fixed ones make the branch below the sole
    // departure from a private layout.
    QCOMPARE(::chmod(QFile::encodeName(parent).constData(), 0700), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const QString report = folder + QStringLiteral("/Vellacor Fabrane_2024-01-02-030405_Host.crash");
    writeFile(report, "not this user's", QDateTime::currentDateTime());

    const QByteArray folderName = QFile::encodeName(folder);
    if (setup == QLatin1String("foreign folder")) {
        QCOMPARE(::chown(QFile::encodeName(report).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chown(folderName.constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chmod(folderName.constData(), 0755), 0);
    } else if (setup == QLatin1String("foreign file")) {
        QCOMPARE(::chown(QFile::encodeName(report).constData(), kOtherUser, kOtherUser), 0);
    } else if (setup == QLatin1String("open parent")) {
        // Folder and report still belong to this user, but whoever can write to the parent could
        // put another folder in their place.
        QCOMPARE(::chown(QFile::encodeName(parent).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(parent).constData(), 0777), 0);
    } else if (setup == QLatin1String("open folder")) {
        QCOMPARE(::chmod(folderName.constData(), 0777), 0);
    } else if (setup == QLatin1String("foreign log folder")) {
        QCOMPARE(::chown(QFile::encodeName(logs.path()).constData(), kOtherUser, kOtherUser), 0);
    } else if (setup == QLatin1String("hard link")) {
        // The second name raises the link count of the report to 2. It lies below the same
        // temporary folder because a hard link cannot cross file systems.
        QCOMPARE(::link(QFile::encodeName(report).constData(), QFile::encodeName(shared.path() + "/other").constData()), 0);
    }

    CrashFinder finder;
    finder.collectCrashReports(folder, logs.path());
    // Both halves are needed: the report was not moved away, and no copy of it was made either.
    QVERIFY(QFile::exists(report));
    QVERIFY(QDir(logs.path()).entryList(QDir::Files).isEmpty());
}

FABRANE_TEST_MAIN(TestCrashFinder)
#include "tst_crashfinder.moc"
