/*
 * Runs the firmware updater worker against a setup folder whose flashing tool is a shell script,
 * and compares the signals, tool calls, device messages, log lines and breadcrumbs it leaves. A
 * run goes from the link check through the bootloader request to the tool's erase, flash and start
 * steps; failures are injected by a mode file per step. The service link is shared by all tests,
 * so init() closes the link state and clears the record first. Observers such as Breadcrumbs and
 * LogTail are made before the worker starts, so that they catch its first entries.
 */
#include "LogTail.h"
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"
#include "WorkerTestSupport.h"

#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "updates/FirmwareUpdaterWorker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

// An upper limit for waiting, not an expected duration. It must stay above the longest planned
// run, such as a link check of 5 x 600 ms followed by the tool steps.
constexpr int kWaitMs = 15000;
const QString kVersion = QStringLiteral("1.4.6136");

// A setup folder with an image and a flashing tool written by the test. The tool appends its
// arguments and working folder to "calls" and acts, per step (its second argument), as the file
// "mode-<step>" says: "ok", "error" (a line with "Error" on standard error, exit code 0), "nodevice",
// "exit1" or "hang" (writes its process id to "hang-pid", then sleeps for a minute).
class FakeSetupFolder
{
public:
    // Both files are closed by the time the constructor ends, so a worker started later finds them
    // complete.
    FakeSetupFolder()
    {
        QFile image(path(QStringLiteral("Firmware.hex")));
        image.open(QIODevice::WriteOnly);
        image.write(":00000001FF\n");
        QFile tool(path(QStringLiteral("dfu-programmer")));
        tool.open(QIODevice::WriteOnly);
        // The script finds its own folder through $0, so the record and mode files work from
        // whatever folder it is started in. A step without a mode file counts as "ok". With
        // "hang", exec replaces the shell by sleep under the same process id, so the id written to
        // "hang-pid" is that of the process which really hangs.
        tool.write("#!/bin/sh\n"
                   "here=$(dirname \"$0\")\n"
                   "echo \"$(pwd) $*\" >> \"$here/calls\"\n"
                   "mode=$(cat \"$here/mode-$2\" 2>/dev/null || echo ok)\n"
                   "echo 'progress the application does not read'\n"
                   "case \"$mode\" in\n"
                   "  error) printf 'Checking...\\nSome Error: Ünit WAS busy\\n' >&2 ;;\n"
                   "  nodevice) echo 'dfu-programmer: No device present.' >&2 ;;\n"
                   "  exit1) exit 1 ;;\n"
                   "  hang) echo $$ > \"$here/hang-pid\"; exec sleep 60 ;;\n"
                   "esac\n"
                   "exit 0\n");
        tool.close();
        // Without the execute bit the worker could not start the script, and the rows would all
        // look like a missing tool.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    // Must be called before the worker reaches the step, since the script reads the file as it
    // starts. A second call for the same step replaces the first mode.
    void setMode(const QString& step, const QString& mode)
    {
        QFile file(path(QStringLiteral("mode-") + step));
        file.open(QIODevice::WriteOnly);
        file.write(mode.toUtf8());
    }
    // A file that cannot be opened reads as empty text. Tests rely on this to poll for "hang-pid"
    // and to see that no tool ran at all.
    QString read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // One entry per tool run. The text ends in a newline, so without skipping empty parts three
    // runs would give four entries.
    QStringList calls() const { return read(QStringLiteral("calls")).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

private:
    QTemporaryDir m_dir;
};

// Short pauses keep the tests quick. The tool limit of 1500 ms is what ends the "hang" rows, whose
// script would otherwise sleep for 60 seconds.
FirmwareUpdaterWorker::Timing fastTiming()
{
    FirmwareUpdaterWorker::Timing timing;
    timing.bootloaderDelayMs = 20;
    timing.toolDelayMs = 20;
    timing.toolTimeoutMs = 1500;
    return timing;
}


} // namespace

class TestFirmwareUpdaterWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void missingImageIsTheOnlyOutcome();
    void bootloaderRequestAndFlashOverTheServiceLink();
    void toolSteps_data();
    void toolSteps();
    void realToolFailsWithoutDevice();
    void linkCheck_data();
    void linkCheck();
    void quittingEndsTheRunAndTheTool();

private:
    // Runs the worker to its end; the events it reported, its outcome included.
    QStringList run(FirmwareUpdaterWorker& worker);
    void setLink(bool open);

    // Made once for the whole class; what one test sent would show up in the next if init() did
    // not clear it.
    std::unique_ptr<ConnectedServiceLink> m_link;
};

void TestFirmwareUpdaterWorker::initTestCase()
{
    Logger::initPLogger();
    m_link = std::make_unique<ConnectedServiceLink>();
    QVERIFY(m_link->connect(kWaitMs));
}

void TestFirmwareUpdaterWorker::cleanupTestCase()
{
    m_link.reset();
}

// Qt Test calls this before each test function and again before each data row, so they all start
// with a closed link state and an empty message record.
void TestFirmwareUpdaterWorker::init()
{
    setLink(false);
    QVERIFY(m_link->clear());
}

// Hands the state straight to the handler in place of a message from the service, so a test can
// switch it without waiting for the socket.
void TestFirmwareUpdaterWorker::setLink(bool open)
{
    SerialHandler::getInstance()->readData({{"state", open ? "open" : "closed"}}, QDateTime::currentDateTime());
}

// The slots use the events object as their context. It lives in the GUI thread, so signals emitted
// from the worker's thread are queued and appended here one after another, in the order they were
// sent.
QStringList TestFirmwareUpdaterWorker::run(FirmwareUpdaterWorker& worker)
{
    WorkerEvents events;
    events.follow(&worker);
    connect(&worker, &FirmwareUpdaterWorker::success, &events,
            [&events](const QString& version) { events.events.append(QStringLiteral("success ") + version); });
    connect(&worker, &FirmwareUpdaterWorker::updateError, &events, [&events](const QString& text, const QString& version) {
        events.events.append(QStringLiteral("error %1 | %2").arg(text, version));
    });
    worker.start();
    // Waiting this way keeps the event loop turning, which the queued signals and the timers of
    // linkCheck() need. After the limit a marker text is returned, so the caller's comparison
    // fails instead of the test hanging.
    if (!QTest::qWaitFor([&worker]() { return worker.isFinished(); }, kWaitMs))
        return {QStringLiteral("still running")};
    // The thread can finish while its last signals are still queued; delivering them now keeps the
    // final outcome from being lost.
    QCoreApplication::sendPostedEvents();
    return events.events;
}

// The link is open and checked here, so the absent image is the sole reason to stop. Not even
// "connected" may be reported, and the tool must not run.
void TestFirmwareUpdaterWorker::missingImageIsTheOnlyOutcome()
{
    FakeSetupFolder setup;
    QFile::remove(setup.path(QStringLiteral("Firmware.hex")));
    setLink(true);
    Breadcrumbs breadcrumbs;
    LogTail log;

    FirmwareUpdaterWorker worker(true);
    worker.setSetupFolder(setup.path());
    worker.setTiming(fastTiming());
    QCOMPARE(run(worker), QStringList{QStringLiteral("error Couldn't find firmware .hex file | ") + kVersion});
    QCOMPARE(breadcrumbs.about("firmware"), QStringList{QStringLiteral("updating firmware")});
    // The log ends after its first line, which shows that the run stopped before the "Connected"
    // line of a normal run.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Debug: FirmwareUpdaterWorker::run")});
    QVERIFY(setup.calls().isEmpty());
    QVERIFY(m_link->take(nullptr));
}

void TestFirmwareUpdaterWorker::bootloaderRequestAndFlashOverTheServiceLink()
{
    FakeSetupFolder setup;
    // The link opens as a real service reports it.
    m_link->serviceSide()->sendBinaryMessage(R"({"core": {"state": "open"}})");
    // The state arrives over the socket some time after it is sent. Starting the worker earlier
    // would let its link check see the closed state that init() left.
    QTRY_COMPARE_WITH_TIMEOUT(SerialHandler::getInstance()->state.load(), int(SerialHandler::OPEN), kWaitMs);
    Breadcrumbs breadcrumbs;
    LogTail log;

    FirmwareUpdaterWorker worker(true);
    worker.setSetupFolder(setup.path());
    worker.setTiming(fastTiming());
    QCOMPARE(run(worker), (QStringList{"connected", "progress Bootloader... 0", "progress Erasing... 33",
                                       "progress Flashing... 66", "progress Done! 100", "success " + kVersion}));

    QList<QByteArray> sent;
    QVERIFY(takeDeviceCommands(*m_link, &sent));
    // Layout requests and analytics are already filtered out, so content and order are compared
    // exactly: the display messages come before the boot request, and the null message comes last.
    QCOMPARE(sent, (QList<QByteArray>{R"({"core":{"screen_display":0}})", R"({"core":{"screen_string":"Bootloader..."}})",
                                      R"({"core":{"boot":1}})", R"({"core":null})"}));
    const QString image = setup.path(QStringLiteral("Firmware.hex"));
    // An entry is the working folder followed by the arguments. The comparison therefore also
    // proves that the tool runs inside the setup folder and that the flash step gets the image's
    // full path.
    QCOMPARE(setup.calls(), (QStringList{setup.path() + " at90usb1287 erase", setup.path() + " at90usb1287 flash " + image,
                                         setup.path() + " at90usb1287 start"}));
    QCOMPARE(breadcrumbs.about("firmware"), (QStringList{"updating firmware", "firmware update completed"}));
    // The start step's outcome is logged on every run, even when it went well.
    QCOMPARE(log.lines(), (QStringList{"Debug: FirmwareUpdaterWorker::run", "Debug: FirmwareUpdaterWorker - Connected",
                                       "Warning: 5: Unknown error", "Warning: "}));
}

// toolRuns follows from where the run stops: 1 when erase fails, 2 when flash fails, 3 when start
// is reached and 0 when there is no tool to start. The number opening the diagnostics is a
// QProcess::ProcessError value: 0 is FailedToStart, 2 is Timedout and 5 is UnknownError, which
// QProcess also gives when no error occurred.
void TestFirmwareUpdaterWorker::toolSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("toolRuns");
    QTest::addColumn<QString>("diagnostics");
    QTest::addColumn<QString>("breadcrumb");

    const QString erasing = QStringLiteral("firmware update error - erasing error");
    const QString flashing = QStringLiteral("firmware update error - flashing error");
    const QString completed = QStringLiteral("firmware update completed");
    // The placeholder takes the tool's error text. A tool that wrote none leaves it empty, so the
    // outcome is "error", two spaces, a bar and the version.
    const QString failed = QStringLiteral("error %1 | ") + kVersion;

    // The whole standard error, in lower case, even though the tool said it succeeded.
    QTest::newRow("erase: error on stderr, exit 0")
        << "erase" << "error" << failed.arg("checking...\nsome error: ünit was busy\n") << 1 << "5: Unknown error" << erasing;
    QTest::newRow("erase: no device") << "erase" << "nodevice" << failed.arg("dfu-programmer: no device present.\n") << 1
                                      << "5: Unknown error" << erasing;
    QTest::newRow("erase: exit 1") << "erase" << "exit1" << failed.arg("") << 1 << "5: Unknown error" << erasing;
    // The script knows no "missing" mode; toolSteps() deletes the tool for this row. Just the "0:
    // " is expected, because the system's wording after it may differ.
    QTest::newRow("erase: tool missing") << "erase" << "missing" << failed.arg("") << 0 << "0: " << erasing;
    QTest::newRow("flash: exit 1") << "flash" << "exit1" << failed.arg("") << 2 << "5: Unknown error" << flashing;
    QTest::newRow("flash: hangs past the limit") << "flash" << "hang" << failed.arg("") << 2
                                                 << "2: Process operation timed out" << flashing;
    // The start step is not judged: the image is in place.
    QTest::newRow("start: exit 1") << "start" << "exit1" << "success " + kVersion << 3 << "5: Unknown error" << completed;
    QTest::newRow("start: hangs past the limit") << "start" << "hang" << "success " + kVersion << 3
                                                 << "2: Process operation timed out" << completed;
}

void TestFirmwareUpdaterWorker::toolSteps()
{
    QFETCH(QString, step);
    QFETCH(QString, mode);
    QFETCH(QString, outcome);
    QFETCH(int, toolRuns);
    QFETCH(QString, diagnostics);
    QFETCH(QString, breadcrumb);

    FakeSetupFolder setup;
    if (mode == QLatin1String("missing"))
        QVERIFY(QFile::remove(setup.path(QStringLiteral("dfu-programmer"))));
    else
        setup.setMode(step, mode);
    Breadcrumbs breadcrumbs;
    LogTail log;

    // Link closed and not checked: nothing is written, and flashing goes ahead all the same.
    FirmwareUpdaterWorker worker(false);
    worker.setSetupFolder(setup.path());
    worker.setTiming(fastTiming());
    const QStringList events = run(worker);

    // Progress is reported before a step's tool run, so a failing erase still shows 33 and a
    // failing flash 66. The start rows reach 100 even though their tool run fails.
    QStringList progress = {"connected", "progress Bootloader... 0", "progress Erasing... 33"};
    if (step != QLatin1String("erase"))
        progress.append("progress Flashing... 66");
    if (step == QLatin1String("start"))
        progress.append("progress Done! 100");
    QCOMPARE(events, progress + QStringList{outcome});
    QCOMPARE(setup.calls().size(), toolRuns);
    QCOMPARE(breadcrumbs.about("firmware"), (QStringList{"updating firmware", breadcrumb}));
    const QStringList lines = log.lines();
    QVERIFY2(lines.size() >= 3 && lines.at(2).startsWith("Warning: " + diagnostics), qPrintable(lines.join('\n')));

    QList<QByteArray> sent;
    QVERIFY(takeDeviceCommands(*m_link, &sent));
    QCOMPARE(sent, QList<QByteArray>());

    // A tool that hung was ended with its step, not left running.
    if (mode == QLatin1String("hang")) {
        // An absent or empty file converts to 0, and kill() with 0 would address the test's own
        // process group, hence the check for a positive id. Signal 0 delivers nothing; it just
        // asks whether the process exists. A child that ended but was not yet waited for would
        // still count as existing.
        const pid_t pid = setup.read(QStringLiteral("hang-pid")).trimmed().toInt();
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid, 0) != 0);
    }
}

// Runs the installed tool in place of the script, to show that its real way of failing is also
// recognised as an erase error.
void TestFirmwareUpdaterWorker::realToolFailsWithoutDevice()
{
    // The tool the build links beside the executable; these machines have no core in its bootloader.
    const QString tool = OSUtilities::absoluteFilePath(QStringLiteral("../Resources/setup/dfu-programmer"));
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " is missing: install dfu-programmer and rebuild"));
    FakeSetupFolder setup;
    QFile::remove(setup.path(QStringLiteral("dfu-programmer")));
    // The link puts the real tool beside the test's image, so the worker needs no other setup than
    // in the script tests.
    QVERIFY(QFile::link(tool, setup.path(QStringLiteral("dfu-programmer"))));
    Breadcrumbs breadcrumbs;

    FirmwareUpdaterWorker worker(false);
    worker.setSetupFolder(setup.path());
    worker.setTiming(fastTiming());
    const QStringList events = run(worker);

    QCOMPARE(events.size(), 4);
    QCOMPARE(events.mid(0, 3), (QStringList{"connected", "progress Bootloader... 0", "progress Erasing... 33"}));
    // The text in the middle is the tool's own and may vary, so just the start of the event and
    // the version at its end are fixed.
    QVERIFY2(events.last().startsWith("error ") && events.last().endsWith(" | " + kVersion), qPrintable(events.last()));
    QCOMPARE(breadcrumbs.about("firmware").last(), QStringLiteral("firmware update error - erasing error"));
}

void TestFirmwareUpdaterWorker::linkCheck_data()
{
    // Given in tenths of an interval to allow half intervals: 25 means 2.5 intervals. A negative
    // value means that the link stays closed.
    QTest::addColumn<int>("opensAfterIntervals10");
    QTest::addColumn<bool>("detected");

    // Reads at 0, 1, 2, 3 and 4 intervals, then one interval more before giving up.
    QTest::newRow("opens during the third interval") << 25 << true;
    QTest::newRow("opens during the last interval: too late") << 45 << false;
    QTest::newRow("never opens") << -1 << false;
}

void TestFirmwareUpdaterWorker::linkCheck()
{
    QFETCH(int, opensAfterIntervals10);
    QFETCH(bool, detected);
    // At 600 ms the reads fall at 0, 600, 1200, 1800 and 2400 ms. Opening at 25 x 600 / 10 = 1500
    // ms is seen by the read at 1800; opening at 2700 ms comes after the last read. Both moments
    // are 300 ms away from the nearest read, which leaves room for delays.
    constexpr int interval = 600;

    FakeSetupFolder setup;
    Breadcrumbs breadcrumbs;
    LogTail log;
    FirmwareUpdaterWorker worker(true);
    worker.setSetupFolder(setup.path());
    worker.setTiming(fastTiming());
    worker.setLinkCheck({5, interval});
    // Timed from the thread's start, which a loaded machine may delay.
    if (opensAfterIntervals10 >= 0) {
        // The test object is the context, so the slot runs in the GUI thread, whose event loop
        // run() keeps turning. Without a running event loop in its thread the single-shot timer
        // would not fire.
        connect(&worker, &QThread::started, this, [this, opensAfterIntervals10]() {
            QTimer::singleShot(opensAfterIntervals10 * interval / 10, this, [this]() { setLink(true); });
        });
    }
    const QStringList events = run(worker);

    if (detected) {
        QCOMPARE(events.value(0), QStringLiteral("connected"));
        QCOMPARE(events.last(), "success " + kVersion);
        QCOMPARE(setup.calls().size(), 3);
        QList<QByteArray> sent;
        QVERIFY(takeDeviceCommands(*m_link, &sent));
        // The same number of messages as in the complete flash over the link: two for the display,
        // the boot request and the closing null message.
        QCOMPARE(sent.size(), 4);
    } else {
        QCOMPARE(events, QStringList{"not detected"});
        QCOMPARE(breadcrumbs.about("firmware").join(" / "),
                 QStringLiteral("updating firmware / firmware update error - no connection"));
        QVERIFY(log.lines().contains("Debug: FirmwareUpdaterWorker - Connected not detected"));
        QVERIFY(setup.calls().isEmpty());
        QList<QByteArray> sent;
        QVERIFY(takeDeviceCommands(*m_link, &sent));
        QCOMPARE(sent, QList<QByteArray>());
    }
}

// The tool is held in its erase step while the application quits, so the worker has to end both
// itself and the tool.
void TestFirmwareUpdaterWorker::quittingEndsTheRunAndTheTool()
{
    FakeSetupFolder setup;
    setup.setMode(QStringLiteral("erase"), QStringLiteral("hang"));
    FirmwareUpdaterWorker worker(false);
    worker.setSetupFolder(setup.path());
    FirmwareUpdaterWorker::Timing timing = fastTiming();
    // Raised far above the 15 second wait, so that the tool's disappearance cannot be put down to
    // its time limit.
    timing.toolTimeoutMs = 60000;
    worker.setTiming(timing);
    WorkerEvents events;
    events.follow(&worker);
    worker.start();
    // The script writes this file just before it sleeps, so a non-empty file proves that the tool
    // is running when quit is requested.
    QTRY_VERIFY_WITH_TIMEOUT(!setup.read(QStringLiteral("hang-pid")).isEmpty(), kWaitMs);

    // The application's event loop ends while the tool hangs: by the time it has, so has the worker.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // Checked without any further wait: the worker must already have ended when exec() returns.
    QVERIFY(worker.isFinished());
    const pid_t pid = setup.read(QStringLiteral("hang-pid")).trimmed().toInt();
    QVERIFY(::kill(pid, 0) != 0);
    // Nothing more is reported to an owner that is going away.
    QCoreApplication::sendPostedEvents();
    // Queued signals were delivered just before, so an error or success sent during the shutdown
    // would now be the last entry.
    QCOMPARE(events.events.last(), QStringLiteral("progress Erasing... 33"));
}

FABRANE_TEST_MAIN(TestFirmwareUpdaterWorker)
#include "tst_firmwareupdaterworker.moc"
