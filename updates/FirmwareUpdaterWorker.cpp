#include "updates/FirmwareUpdaterWorker.h"

#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/SessionBreadcrumbs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const QString kSetupFolder = QStringLiteral("../Resources/setup");
const QString kToolName = QStringLiteral("dfu-programmer");
const QString kImageName = QStringLiteral("Firmware.hex");

// Words in the tool's standard error that mean the step did not do its work, whatever its exit code.
const QString kErrorWord = QStringLiteral("error");
const QString kNoDeviceWords = QStringLiteral("no device present.");

// Time a killed tool gets to be reaped.
constexpr int kKillWaitMs = 2000;
// The tool's own words can be long; the log keeps this much of them.
constexpr int kLoggedErrorTextLimit = 4000;

Logger& log()
{
    return Logger::getStream();
}

} // namespace

const QString FirmwareUpdaterWorker::FIRMWARE_VERSION = QStringLiteral("1.4.6136");
const QString FirmwareUpdaterWorker::TARGET_DEVICE = QStringLiteral("at90usb1287");

FirmwareUpdaterWorker::FirmwareUpdaterWorker(bool checkQuorvelConnected)
    : checkQuorvelConnected(checkQuorvelConnected)
    , m_setupFolder(OSUtilities::absoluteFilePath(kSetupFolder))
{
}

FirmwareUpdaterWorker::~FirmwareUpdaterWorker()
{
    stopBeforeDestruction();
}

void FirmwareUpdaterWorker::setTiming(const Timing& timing)
{
    m_timing = timing;
}

void FirmwareUpdaterWorker::setSetupFolder(const QString& folder)
{
    m_setupFolder = QDir::cleanPath(QDir(folder).absolutePath());
}

QString FirmwareUpdaterWorker::setupFolder() const
{
    return m_setupFolder;
}

void FirmwareUpdaterWorker::run()
{
    log() << "FirmwareUpdaterWorker::run" << Qt::endl;
    SessionBreadcrumbs::setLastState(QStringLiteral("updating firmware"));

    const QDir setup(m_setupFolder);
    const QString imagePath = setup.filePath(kImageName);
    if (!QFileInfo(imagePath).isFile()) {
        emit updateError(tr("Couldn't find firmware .hex file"), FIRMWARE_VERSION);
        return;
    }

    if (checkQuorvelConnected) {
        const LinkResult link = waitForOpenLink();
        if (link == LINK_CHECK_STOPPED)
            return;
        if (link == LINK_NOT_DETECTED) {
            log() << "FirmwareUpdaterWorker - Connected not detected" << Qt::endl;
            SessionBreadcrumbs::setLastState(QStringLiteral("firmware update error - no connection"));
            emit connectedNotDetected();
            return;
        }
    }

    log() << "FirmwareUpdaterWorker - Connected" << Qt::endl;
    emit connected();
    emit updateProgress(tr("Bootloader..."), 0);

    // A core that shows no open link may already sit in its bootloader, so flashing goes ahead anyway.
    if (isLinkOpen() && !requestBootloader())
        return;
    if (!pause(m_timing.toolDelayMs))
        return;

    QProcess process;
    process.setWorkingDirectory(m_setupFolder);
    process.setProgram(setup.filePath(kToolName));
    // The tool's progress chatter is of no use, and unread output must not pile up.
    process.setStandardOutputFile(QProcess::nullDevice());

    const struct
    {
        QString progressText;
        unsigned char progress;
        QStringList arguments;
        QString failureBreadcrumb;
    } judgedSteps[] = {
        {tr("Erasing..."), 33, {TARGET_DEVICE, QStringLiteral("erase")},
         QStringLiteral("firmware update error - erasing error")},
        {tr("Flashing..."), 66, {TARGET_DEVICE, QStringLiteral("flash"), imagePath},
         QStringLiteral("firmware update error - flashing error")},
    };
    for (const auto& step : judgedSteps) {
        emit updateProgress(step.progressText, step.progress);
        const StepOutcome outcome = runStep(process, step.arguments);
        if (isStopRequested())
            return;
        if (outcome.failed) {
            logOutcome(outcome);
            SessionBreadcrumbs::setLastState(step.failureBreadcrumb);
            emit updateError(outcome.errorText, FIRMWARE_VERSION);
            return;
        }
    }

    // The start step only leaves the bootloader; the new firmware is in place whatever it reports.
    const StepOutcome started = runStep(process, {TARGET_DEVICE, QStringLiteral("start")});
    if (isStopRequested())
        return;
    logOutcome(started);
    SessionBreadcrumbs::setLastState(QStringLiteral("firmware update completed"));
    emit updateProgress(tr("Done!"), 100);
    process.close();
    emit success(FIRMWARE_VERSION);
}

bool FirmwareUpdaterWorker::requestBootloader()
{
    const QJsonDocument documents[] = {
        QJsonDocument(QJsonObject{{QStringLiteral("screen_display"), 0}}),
        // Shown on the core itself, which has no translations.
        QJsonDocument(QJsonObject{{QStringLiteral("screen_string"), QStringLiteral("Bootloader...")}}),
        QJsonDocument(QJsonObject{{QStringLiteral("boot"), 1}}),
    };
    for (const QJsonDocument& document : documents) {
        if (!invokeOnSerialHandler("write", Q_ARG(QJsonDocument, document)))
            return false;
    }
    if (!pause(m_timing.bootloaderDelayMs))
        return false;
    // Goes out as "core": null, which ends the request at the service.
    return invokeOnSerialHandler("write", Q_ARG(QJsonDocument, QJsonDocument()));
}

FirmwareUpdaterWorker::StepOutcome FirmwareUpdaterWorker::runStep(QProcess& process, const QStringList& arguments)
{
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);

    // Waited for in short slices, so that a quitting application need not wait for the tool.
    bool timedOut = false;
    if (process.waitForStarted(m_timing.toolTimeoutMs)) {
        const QDeadlineTimer deadline(m_timing.toolTimeoutMs);
        while (process.state() != QProcess::NotRunning && !isStopRequested()) {
            if (deadline.hasExpired()) {
                timedOut = true;
                break;
            }
            process.waitForFinished(static_cast<int>(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime()))));
        }
    }
    // A tool that hangs is ended here, not left behind for the next step or after the run.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }

    StepOutcome outcome;
    // Decoded before the case is folded, so that non-ASCII text stays whole.
    outcome.errorText = QString::fromUtf8(process.readAllStandardError()).toLower();

    // The slices' own time-outs leave their mark on the process object, so the reason is worked out
    // here rather than taken from it.
    QProcess::ProcessError reason = QProcess::UnknownError;
    if (process.error() == QProcess::FailedToStart)
        reason = QProcess::FailedToStart;
    else if (timedOut)
        reason = QProcess::Timedout;
    else if (process.exitStatus() == QProcess::CrashExit)
        reason = QProcess::Crashed;
    else if (process.error() == QProcess::ReadError || process.error() == QProcess::WriteError)
        reason = process.error();
    outcome.processError = reason;
    outcome.processErrorDescription = reason == QProcess::UnknownError   ? QStringLiteral("Unknown error")
                                      : reason == QProcess::Timedout     ? QStringLiteral("Process operation timed out")
                                                                         : process.errorString();

    outcome.failed = outcome.errorText.contains(kErrorWord) || outcome.errorText.contains(kNoDeviceWords)
                     || reason != QProcess::UnknownError || process.exitCode() != 0;
    return outcome;
}

void FirmwareUpdaterWorker::logOutcome(const StepOutcome& outcome) const
{
    log() << Logger::WARNING << outcome.processError << ": " << outcome.processErrorDescription << Qt::endl;
    log() << Logger::WARNING << outcome.errorText.left(kLoggedErrorTextLimit) << Qt::endl;
}
