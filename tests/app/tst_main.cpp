#include "TestEnvironment.h"
#include "ui/QuorvelWindow.h"

#include "platform/CrashReportClient.h"
#include "platform/CrashReportDatabase.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/Logger.h"
#include "shell/RunGuard.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QPair>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

namespace {

constexpr int kStartTimeoutMs = 20000;
const QByteArray kStartedLine = QByteArrayLiteral("main Vellacor Fabrane ");
const QByteArray kCrashSeenLine = QByteArrayLiteral("QuorvelWindow::runStartupCrashCheck the previous run crashed");
const QByteArray kForwardedLine = QByteArrayLiteral(
    "Another instance of the application is already running. This instance will now close. Profiles forwarded.");

// The application started as a child process. It inherits this test's temporary settings, data and
// runtime folders, so it never sees the user's own instance or settings.
class Application
{
public:
    explicit Application(const QStringList& arguments = {}, const QString& workingFolder = QString())
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        m_process.start(program(), arguments);
    }
    // Started by the shell, whose word `firstArgument` (e.g. "$(printf '\\351')") becomes the first
    // argument: for arguments that are no valid text.
    explicit Application(const char* firstArgument)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QLatin1String(firstArgument), program()});
    }
    ~Application()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    bool waitForOutput(const QByteArray& text, int timeoutMs = kStartTimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text)) {
            if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(200);
        }
        return true;
    }
    bool waitForStart() { return waitForOutput(kStartedLine); }
    bool waitForEnd() { return m_process.waitForFinished(kStartTimeoutMs); }
    void signal(int signalNumber) { ::kill(static_cast<pid_t>(m_process.processId()), signalNumber); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/VellacorFabrane"); }

    QProcess m_process;
    QByteArray m_output;
};

QStringList logFiles()
{
    return QDir(Logger::defaultLogDirPath()).entryList({QStringLiteral("*.log")}, QDir::Files);
}

// The crash flags a run left on disk, as the next start reads them.
QPair<bool, bool> storedCrashFlags()
{
    QSettings settings;
    settings.sync();
    return {settings.value(QStringLiteral("crashed")).toBool(),
            settings.value(QStringLiteral("appClosingStarted")).toBool()};
}

} // namespace

class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondStartForwardsItsFileAndLeavesTheLogAlone();
    void handedOverNamesKeepTheirBytes();
    void unreachableInstanceMeansProfilesNotForwarded();
    void olderGenerationBlocksTheStart();
    void terminationSignalsCloseCleanly_data();
    void terminationSignalsCloseCleanly();
    void terminationDuringABurst();
    void quitClosesTheConnectionBeforeTerminatingTheService();
    void killedInstanceDoesNotBlockTheNextStart();
    void crashLeavesReport();
    void fileTypesRegisteredOncePerStart();
    void filesOfARunAreThisUsersOnly();
    void plantedFilesNeitherHoldNorRedirectTheStart_data();
    void plantedFilesNeitherHoldNorRedirectTheStart();
    void killedRunIsSeenAtTheNextStart();
    void killWhileClosingIsReportedAtTheNextStart();
    void ordinaryLayoutsKeepTheSettingsAcrossRuns_data();
    void ordinaryLayoutsKeepTheSettingsAcrossRuns();
    void linkRepointedAfterTheStartLeadsNowhere();
};

void TestMain::init()
{
    TestEnvironment::clearSettings();
    // A registered user: the application view starts the service at once (no onboarding).
    QSettings settings;
    settings.setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    settings.sync();
    QDir(Logger::defaultLogDirPath()).removeRecursively();
    QDir(CrashReportClient::systemReportFolder()).removeRecursively();
}

void TestMain::secondStartForwardsItsFileAndLeavesTheLogAlone()
{
    Application first;
    QVERIFY(first.waitForStart());
    QCOMPARE(logFiles().size(), 1);

    // No argument: nothing to forward, the same line.
    Application bare;
    QVERIFY(bare.waitForEnd());
    QCOMPARE(bare.exitCode(), 0);
    QVERIFY(bare.output().contains(kForwardedLine));
    QVERIFY(!bare.output().contains("writeToSocket"));

    // A relative path is handed over as an absolute one, whatever its extension.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("profiles")));
    QFile profile(folder.path() + QStringLiteral("/profiles/My Profile.qvp"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.close();
    Application second({QStringLiteral("profiles/My Profile.qvp")}, folder.path());
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.output().contains(kForwardedLine));
    const QByteArray expected = "handleReadyRead: File read from the socket: " + folder.path().toUtf8()
                                + "/profiles/My Profile.qvp\n";
    QVERIFY2(first.waitForOutput(expected), first.output().constData());
    // ... and the service is asked to load it.
    QVERIFY2(first.waitForOutput("[BRENIX] service-sim: received loadProfile"), first.output().constData());

    // The starts that ended at the guard opened no log of their own, so nothing was rotated either.
    QCOMPARE(logFiles().size(), 1);

    first.signal(SIGTERM);
    QVERIFY(first.waitForEnd());
}

void TestMain::handedOverNamesKeepTheirBytes()
{
    Application first;
    QVERIFY(first.waitForStart());

    // An empty argument names no file: nothing is handed over.
    Application empty({QString()});
    QVERIFY(empty.waitForEnd());
    QVERIFY(empty.output().contains(kForwardedLine));
    QVERIFY(!empty.output().contains("writeToSocket"));

    // A name that is not valid UTF-8 arrives with its bytes; no text can keep it, so it is not loaded.
    Application latin1("\"$(printf '/tmp/caf\\351.vellacor')\"");
    QVERIFY(latin1.waitForEnd());
    QVERIFY2(latin1.output().contains(kForwardedLine), latin1.output().constData());
    QVERIFY2(first.waitForOutput("SingleApplication: the handed-over file name /tmp/caf%E9.vellacor is not valid "
                                 "UTF-8; the profile is not loaded"),
             first.output().constData());
    QVERIFY(!first.output().contains("received loadProfile"));

    first.signal(SIGTERM);
    QVERIFY(first.waitForEnd());
}

void TestMain::unreachableInstanceMeansProfilesNotForwarded()
{
    // The guard is held, but nobody listens for a hand-over.
    RunGuard guard(QStringLiteral("VellacorFabrane"));
    QVERIFY(guard.tryToRun());
    Application second({QStringLiteral("/tmp/lost.vellacor")});
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.output().contains("Another instance of the application is already running. This instance will "
                                      "now close. Profiles NOT forwarded."),
             second.output().constData());
    QVERIFY(second.output().contains("Could not reach the running instance"));
    QVERIFY(logFiles().isEmpty());
}

void TestMain::olderGenerationBlocksTheStart()
{
    RunGuard olderGeneration(QStringLiteral("QuorvelQuorvelAppV2"));
    QVERIFY(olderGeneration.tryToRun());

    Application blocked({QStringLiteral("/tmp/profile.vellacor")});
    QVERIFY(blocked.waitForEnd());
    QCOMPARE(blocked.exitCode(), 0);
    QVERIFY(blocked.output().contains("An instance of an older application version is already running! This "
                                      "instance will now close. Profiles NOT forwarded."));
    QVERIFY(!blocked.output().contains("writeToSocket"));
    QVERIFY(logFiles().isEmpty());

    // Once the older generation is gone, this product starts.
    olderGeneration.release();
    Application started;
    QVERIFY(started.waitForStart());
    started.signal(SIGTERM);
    QVERIFY(started.waitForEnd());
}

void TestMain::terminationSignalsCloseCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArrayLiteral("SIGTERM");
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArrayLiteral("SIGINT");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArrayLiteral("SIGHUP");
}

void TestMain::terminationSignalsCloseCleanly()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, name);

    Application application;
    QVERIFY(application.waitForStart());
    application.signal(signalNumber);
    QVERIFY(application.waitForEnd());
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 0);

    const QByteArray output = application.output();
    QVERIFY(output.contains(name + " signal caught"));
    QVERIFY(output.contains("QuorvelWindow::forceClose() : Started"));
    QVERIFY(output.contains(name + " signal handling finished"));
    // Each signal wakes only its own slot.
    QCOMPARE(output.count("signal caught"), 1);

    QSettings settings;
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), false);
    QVERIFY(settings.contains(QStringLiteral("crashed")));
    QCOMPARE(settings.value(QStringLiteral("lastState")).toString(), QStringLiteral("app closed"));
}

void TestMain::terminationDuringABurst()
{
    // The stand-in service sends ten thousand layouts and ten thousand application lists, each new,
    // as fast as it can; the termination signal comes while they arrive.
    QTemporaryDir folder;
    QFile script(folder.filePath(QStringLiteral("burst.jsonl")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(R"({"delay": 300, "burst": {"count": 10000, "update": {"core": {"l": {"u": "Core%n", "t": 25, "i": 0, "c": [null, null, null, null, null, null, null]}}}}})"
                 "\n"
                 R"({"burst": {"count": 10000, "update": {"apps": {"list": [{"path": "/tmp/burst%n", "id": "burst.%n", "name": "Burst %n"}], "bundleErrors": {}}}}})"
                 "\n");
    script.close();
    const QString report = folder.filePath(QStringLiteral("report"));
    qputenv("FABRANE_SERVICE_SIM_SCRIPT", QFile::encodeName(script.fileName()));
    qputenv("FABRANE_SERVICE_SIM_REPORT", QFile::encodeName(report));
    Application application;
    qunsetenv("FABRANE_SERVICE_SIM_SCRIPT");
    qunsetenv("FABRANE_SERVICE_SIM_REPORT");
    QVERIFY(application.waitForStart());

    auto reported = [&report]() {
        QFile file(report);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("burst-sent") : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(reported(), 2, kStartTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    application.signal(SIGTERM);
    // Bounded by the shut-down itself (the service gets three seconds before it is killed), not by
    // how many updates wait; the bound here only tells a prompt end from a hang.
    QVERIFY(application.waitForEnd());
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QVERIFY(application.output().contains("SIGTERM signal handling finished"));
}

void TestMain::quitClosesTheConnectionBeforeTerminatingTheService()
{
    // A stand-in that takes no exit command and ends only on SIGTERM, noting what reached it.
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report"));
    qputenv("FABRANE_SERVICE_SIM_REPORT", QFile::encodeName(report));
    qputenv("FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM", "1");
    Application application;
    qunsetenv("FABRANE_SERVICE_SIM_REPORT");
    qunsetenv("FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM");
    QVERIFY(application.waitForStart());
    // Past the connect sequence, whose end lets queued commands go out.
    QVERIFY2(application.waitForOutput("Brenix::handleUpdate received profiles"), application.output().constData());

    application.signal(SIGTERM);
    QVERIFY(application.waitForEnd());
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);

    // The exit command, then the close of the connection with the normal-closure code, and only then
    // the termination.
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString reported = QString::fromUtf8(file.readAll());
    QVERIFY2(reported == QStringLiteral("exit\nclosed 1000\nSIGTERM\n"),
             qPrintable(reported));
}

void TestMain::killedInstanceDoesNotBlockTheNextStart()
{
    Application killed;
    QVERIFY(killed.waitForStart());
    killed.signal(SIGKILL);
    QVERIFY(killed.waitForEnd());

    // The dead holder's segment and server socket are cleared by the next start.
    Application next;
    QVERIFY2(next.waitForStart(), next.output().constData());
    Application forwarding({QStringLiteral("/tmp/after-crash.vellacor")});
    QVERIFY(forwarding.waitForEnd());
    QVERIFY(next.waitForOutput("handleReadyRead: File read from the socket: /tmp/after-crash.vellacor"));
    next.signal(SIGTERM);
    QVERIFY(next.waitForEnd());
}

void TestMain::fileTypesRegisteredOncePerStart()
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QSKIP("the desktop's MIME tools are not installed");
    // The registration runs on its own thread some seconds after the window is drawn: the first start
    // registers, the next one finds that done; each start runs it once.
    const QByteArray prefix = QByteArrayLiteral("ProfileFileTypeRegistration: ");
    for (const QByteArray& outcome : {QByteArrayLiteral("profile file types registered"),
                                      QByteArrayLiteral("profile file types already registered")}) {
        Application application;
        // The registration waits a few seconds after the first frame, and the desktop's tools are
        // slow on a busy machine.
        QVERIFY2(application.waitForOutput(prefix + outcome, 3 * kStartTimeoutMs), application.output().constData());
        application.signal(SIGTERM);
        QVERIFY(application.waitForEnd());
        QCOMPARE(application.output().count(prefix), 1);
    }
}

void TestMain::crashLeavesReport()
{
    const QString databasePath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 + QStringLiteral("/crashpadDatabase");
    Application application;
    QVERIFY(application.waitForStart());
    application.signal(SIGSEGV);
    QVERIFY(application.waitForEnd());
    QCOMPARE(application.exitStatus(), QProcess::CrashExit);

    const auto database = CrashReportDatabase::initialize(databasePath);
    QVERIFY(database);
    QVERIFY(database->uploadsEnabled());
    const QStringList reports = database->pendingReports() + database->completedReports();
    QCOMPARE(reports.size(), 1);
    QFile report(reports.first());
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    QVERIFY(text.startsWith("Fabrane crash report\nsignal: 11\n"));
    QVERIFY(text.contains("\nID: "));
    QVERIFY(text.contains("backtrace:\n"));

    // A copy waits in the user's crash-report folder under the product's name ...
    const QDir reportFolder(CrashReportClient::systemReportFolder());
    const QStringList filed = reportFolder.entryList({QStringLiteral("Vellacor Fabrane_*.crash")}, QDir::Files);
    QCOMPARE(filed.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Vellacor Fabrane_\\d{4}-\\d{2}-\\d{2}-\\d{6}_.+\\.crash$"))
                 .match(filed.first())
                 .hasMatch(),
             qPrintable(filed.first()));
    // ... and the next start collects it into the log folder, where the log upload finds it.
    Application next;
    QVERIFY(next.waitForStart());
    QVERIFY(next.output().contains(kCrashSeenLine));
    const QString diag = filed.first().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".diag");
    QVERIFY(QFile::exists(Logger::defaultLogDirPath() + QLatin1Char('/') + diag));
    QVERIFY(reportFolder.entryList(QDir::Files).isEmpty());
    next.signal(SIGTERM);
    QVERIFY(next.waitForEnd());
}

void TestMain::killedRunIsSeenAtTheNextStart()
{
    Application killed;
    QVERIFY(killed.waitForStart());
    killed.signal(SIGKILL);
    QVERIFY(killed.waitForEnd());
    QCOMPARE(storedCrashFlags(), qMakePair(true, false));

    Application next;
    QVERIFY2(next.waitForStart(), next.output().constData());
    QVERIFY(next.output().contains(kCrashSeenLine));
    QVERIFY(!next.output().contains(kCrashSeenLine + " while closing"));

    // A start that ends at the run guard leaves the running instance's flags alone.
    Application second;
    QVERIFY(second.waitForEnd());
    QVERIFY(!second.output().contains(kCrashSeenLine));
    {
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), true);
    }

    next.signal(SIGTERM);
    QVERIFY(next.waitForEnd());
    QSettings settings;
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("crashCount")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), false);
}

void TestMain::killWhileClosingIsReportedAtTheNextStart()
{
    // A stand-in that ends only on SIGTERM holds the close in its bounded wait for the service, long
    // enough for the run to be killed in the middle of its clean-up.
    qputenv("FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM", "1");
    Application killed;
    qunsetenv("FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM");
    QVERIFY(killed.waitForStart());
    QVERIFY2(killed.waitForOutput("Brenix::handleUpdate received profiles"), killed.output().constData());
    killed.signal(SIGTERM);
    QVERIFY2(killed.waitForOutput("QuorvelWindow::closeEvent : Attempting to clean up application"),
             killed.output().constData());
    killed.signal(SIGKILL);
    QVERIFY(killed.waitForEnd());
    // The settings wait for the shut-down's one write at its end; the breadcrumb file has the mark.
    QCOMPARE(storedCrashFlags(), qMakePair(true, false));
    QVERIFY(CrashBreadcrumb::read().closing);

    Application next;
    QVERIFY2(next.waitForOutput(kCrashSeenLine + " while closing"), next.output().constData());
    QVERIFY(next.waitForStart());
    // The crash event reaches the service.
    QVERIFY2(next.waitForOutput("service-sim: received sendAnalytics"), next.output().constData());
    next.signal(SIGTERM);
    QVERIFY(next.waitForEnd());
    QSettings settings;
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("crashCount")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), false);
}

void TestMain::filesOfARunAreThisUsersOnly()
{
    // Whatever the umask says, and also where an earlier run left a file open to others.
    const mode_t umaskBefore = ::umask(022);
    const QString settingsFile = QSettings().fileName();
    QVERIFY(QFile::setPermissions(settingsFile, QFile::permissions(settingsFile) | QFile::ReadOther));
    Application application;
    QVERIFY(application.waitForStart());
    application.signal(SIGTERM);
    QVERIFY(application.waitForEnd());
    ::umask(umaskBefore);

    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const QString databasePath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 + QStringLiteral("/crashpadDatabase");
    QCOMPARE(logFiles().size(), 1);
    const QList<QPair<QString, int>> expected = {
        {settingsFile, 0600},
        {Logger::defaultLogDirPath(), 0700},
        {QDir(Logger::defaultLogDirPath()).filePath(logFiles().first()), 0600},
        {databasePath, 0700},
        {databasePath + QStringLiteral("/pending"), 0700},
        {databasePath + QStringLiteral("/settings.ini"), 0600},
    };
    for (const auto& file : expected)
        QVERIFY2(mode(file.first) == file.second,
                 qPrintable(QStringLiteral("%1: %2").arg(file.first).arg(mode(file.first), 0, 8)));
}

void TestMain::plantedFilesNeitherHoldNorRedirectTheStart_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("FIFO as the settings file") << "settings fifo";
    QTest::newRow("FIFO as the breadcrumb file") << "breadcrumb fifo";
    QTest::newRow("FIFO as the crash database's settings") << "crash settings fifo";
    QTest::newRow("settings folder of another user, the file a link") << "foreign settings folder";
    QTest::newRow("log folder of another user, holding a link") << "foreign log folder";
}

// Where the settings, log or crash folders are shared with another user, that user may have left a
// FIFO (which would hold the start) or a link to a file of this user's (which the start would
// replace or delete). The application starts all the same and touches neither.
void TestMain::plantedFilesNeitherHoldNorRedirectTheStart()
{
    QFETCH(QString, planted);
    if (planted.startsWith(QLatin1String("foreign")) && ::geteuid() != 0)
        QSKIP("needs root to make folders of another user");
    constexpr uid_t kOtherUser = 65534;

    // Found before anything is planted: QSettings reads its file as soon as one is made.
    const QString settingsFile = QSettings().fileName();
    const QString settingsFolder = QFileInfo(settingsFile).path();
    const QString logFolder = Logger::defaultLogDirPath();
    const QString databaseFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                   + QStringLiteral("/crashpadDatabase");
    QMap<QString, QString> fifos = {{QStringLiteral("settings fifo"), settingsFile},
                                    {QStringLiteral("breadcrumb fifo"), CrashBreadcrumb::filePath()},
                                    {QStringLiteral("crash settings fifo"), databaseFolder + QStringLiteral("/settings.ini")}};
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString savedSettings = elsewhere.filePath(QStringLiteral("settings"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this user's own");
        file.flush();
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::rename(settingsFile, savedSettings));
    const QString fifo = fifos.value(planted);
    const auto undo = qScopeGuard([&]() {
        if (!fifo.isEmpty())
            QFile::remove(fifo);
        QFile::remove(settingsFile);
        ::chown(QFile::encodeName(settingsFolder).constData(), 0, 0);
        ::chmod(QFile::encodeName(settingsFolder).constData(), 0700);
        QFile::rename(savedSettings, settingsFile);
    });
    if (planted != QLatin1String("settings fifo"))
        QVERIFY(QFile::copy(savedSettings, settingsFile));

    if (!fifo.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(fifo).path()));
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    } else if (planted == QLatin1String("foreign settings folder")) {
        QVERIFY(QFile::remove(settingsFile));
        QVERIFY(QFile::link(victim, settingsFile));
        QCOMPARE(::chown(QFile::encodeName(settingsFolder).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(settingsFolder).constData(), 0755), 0);
    } else if (planted == QLatin1String("foreign log folder")) {
        // More logs than the clean-up keeps, the oldest a link.
        QVERIFY(QDir().mkpath(logFolder));
        for (int i = 2; i < 9; ++i) {
            QFile log(logFolder + QStringLiteral("/Vellacor-%1.log").arg(i));
            QVERIFY(log.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(victim, logFolder + QStringLiteral("/Vellacor-1.log")));
        QCOMPARE(::chown(QFile::encodeName(logFolder).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(logFolder).constData(), 0755), 0);
    }

    Application application;
    QVERIFY2(application.waitForStart(), application.output().constData());
    application.signal(SIGTERM);
    QVERIFY(application.waitForEnd());

    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("this user's own"));
    struct stat info {};
    if (!fifo.isEmpty()) {
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    } else if (planted == QLatin1String("foreign settings folder")) {
        QVERIFY(QFileInfo(settingsFile).isSymLink());
        QVERIFY2(application.output().contains("main: settings are not kept after this run: " + settingsFolder.toUtf8()
                                               + " belongs to another user"),
                 application.output().constData());
    } else {
        QCOMPARE(QDir(logFolder).entryList(QDir::Files | QDir::System).size(), 8);
        QVERIFY(QFileInfo(logFolder + QStringLiteral("/Vellacor-1.log")).isSymLink());
    }
}

void TestMain::ordinaryLayoutsKeepTheSettingsAcrossRuns_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("umask 002, folders of the user's own group") << "umask 002";
    QTest::newRow("settings folder a link into dotfiles") << "folder link";
    QTest::newRow("settings file a link into dotfiles") << "file link";
}

// Ordinary desktops keep their settings: a killed run's crash flag reaches the next start, which is
// still registered (it starts the service at once) and counts the crash in the stored settings; the
// user's links stay links.
void TestMain::ordinaryLayoutsKeepTheSettingsAcrossRuns()
{
    QFETCH(QString, layout);
    const QString root = TestEnvironment::root();
    const QString settingsFile = QSettings().fileName();
    const QString settingsFolder = QFileInfo(settingsFile).path();
    const QString dotfiles = root + QStringLiteral("/home/dotfiles");
    QString storedFile = settingsFile;
    const mode_t umaskBefore = ::umask(002);
    const QStringList groupFolders = {root, root + QStringLiteral("/config"), settingsFolder, root + QStringLiteral("/data"),
                                      root + QStringLiteral("/home")};
    const auto undo = qScopeGuard([&]() {
        ::umask(umaskBefore);
        for (const QString& folder : groupFolders)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (QFileInfo(settingsFolder).isSymLink()) {
            QFile::remove(settingsFolder);
            QDir().rename(dotfiles + QStringLiteral("/vellacor"), settingsFolder);
        }
        if (QFileInfo(settingsFile).isSymLink()) {
            QFile::remove(settingsFile);
            QFile::rename(storedFile, settingsFile);
        }
        QDir(dotfiles).removeRecursively();
    });
    QVERIFY(QDir().mkpath(dotfiles));
    if (layout == QLatin1String("umask 002")) {
        // The user's own group, as a umask of 002 leaves it: group-writable folders, a file 0664.
        for (const QString& folder : groupFolders)
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
        QCOMPARE(::chmod(QFile::encodeName(settingsFile).constData(), 0664), 0);
    } else if (layout == QLatin1String("folder link")) {
        QVERIFY(QDir().rename(settingsFolder, dotfiles + QStringLiteral("/vellacor")));
        QVERIFY(QFile::link(dotfiles + QStringLiteral("/vellacor"), settingsFolder));
        storedFile = dotfiles + QStringLiteral("/vellacor/") + QFileInfo(settingsFile).fileName();
    } else {
        storedFile = dotfiles + QStringLiteral("/fabrane.conf");
        QVERIFY(QFile::rename(settingsFile, storedFile));
        QVERIFY(QFile::link(storedFile, settingsFile));
    }

    Application killed;
    QVERIFY2(killed.waitForStart(), killed.output().constData());
    QVERIFY2(!killed.output().contains("settings are not kept"), killed.output().constData());
    killed.signal(SIGKILL);
    QVERIFY(killed.waitForEnd());

    Application next;
    QVERIFY2(next.waitForOutput(kCrashSeenLine), next.output().constData());
    QVERIFY2(next.waitForOutput("Brenix::handleUpdate received profiles"), next.output().constData());
    next.signal(SIGTERM);
    QVERIFY(next.waitForEnd());

    QSettings stored(storedFile, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("crashCount")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("crashed")).toBool(), false);
    QCOMPARE(stored.value(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM).toBool(), true);
    QCOMPARE(QFileInfo(settingsFolder).isSymLink(), layout == QLatin1String("folder link"));
    QCOMPARE(QFileInfo(settingsFile).isSymLink(), layout == QLatin1String("file link"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(storedFile).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0600);
    // The log and the crash database were kept as well.
    QCOMPARE(logFiles().size(), 2);
    QVERIFY(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                              + QStringLiteral("/crashpadDatabase/settings.ini")));
}

// The configuration and data folders named in a shared sticky folder, where another user made the
// links first, to folders of this user's: the start refuses them, so when that user repoints the
// links at a folder of theirs after the start, nothing reaches either folder.
void TestMain::linkRepointedAfterTheStartLeadsNowhere()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const auto asOtherUser = [](const QStringList& command) {
        QProcess process;
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                             QStringLiteral("--clear-groups")}
                                                     + command);
        return process.waitForFinished(kStartTimeoutMs) && process.exitCode() == 0;
    };
    QTemporaryDir shared;
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString victim = TestEnvironment::root() + QStringLiteral("/victim");
    const QString theirs = shared.filePath(QStringLiteral("theirs"));
    QVERIFY(QDir().mkpath(victim + QStringLiteral("/config")));
    QVERIFY(QDir().mkpath(victim + QStringLiteral("/data")));
    QVERIFY(asOtherUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), theirs}));
    const QString config = shared.filePath(QStringLiteral("config"));
    const QString data = shared.filePath(QStringLiteral("data"));
    QVERIFY(asOtherUser({QStringLiteral("ln"), QStringLiteral("-s"), victim + QStringLiteral("/config"), config}));
    QVERIFY(asOtherUser({QStringLiteral("ln"), QStringLiteral("-s"), victim + QStringLiteral("/data"), data}));

    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    Application application;
    qputenv("XDG_CONFIG_HOME", configBefore);
    qputenv("XDG_DATA_HOME", dataBefore);
    QVERIFY2(application.waitForStart(), application.output().constData());
    QVERIFY2(application.output().contains("main: settings are not kept after this run: " + config.toUtf8()
                                           + " is a link of another user"),
             application.output().constData());
    for (const QString& link : {config, data})
        QVERIFY(asOtherUser({QStringLiteral("ln"), QStringLiteral("-sfn"), theirs, link}));
    application.signal(SIGTERM);
    QVERIFY(application.waitForEnd());

    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QCOMPARE(entries(victim + QStringLiteral("/config")), QStringList());
    QCOMPARE(entries(victim + QStringLiteral("/data")), QStringList());
    QCOMPARE(entries(theirs), QStringList());
}

FABRANE_TEST_MAIN(TestMain)
#include "tst_main.moc"
