// The newer core's firmware facts and the firmware update the service carries out, as the client
// publishes them.

#include "servicelink/Brenix.h"

#include "servicelink/ServiceConnection.h"
#include "servicelink/ServiceUpdateRouter.h"
#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/UserNotices.h"

// Texts are matched whole and case-sensitively when handleFirmwareUpdateStatus looks them up.
// FW_UNDEFINED and FW_NOT_STARTED have no entry, so no report can set them. A further status needs
// its text here, or its reports are dropped with a warning.
const QMap<QString, Brenix::FirmwareUpdateStatus> Brenix::FIRMWARE_STATUS_TEXT = {
    {QStringLiteral("successReplugNeeded"), FW_SUCCESS_REPLUG_NEEDED},
    {QStringLiteral("successNoReplugNeeded"), FW_SUCCESS_NO_REPLUG_NEEDED},
    {QStringLiteral("error"), FW_ERROR_NOT_SPECIFIED},
    {QStringLiteral("errorNoDevice"), FW_ERROR_NO_DEVICE},
    {QStringLiteral("errorTooManyDevice"), FW_ERROR_TOO_MANY_DEVICE},
    {QStringLiteral("errorDriverInstall"), FW_ERROR_DRIVER_INSTALL},
    {QStringLiteral("errorChecksum"), FW_ERROR_CHECKSUM},
    {QStringLiteral("start"), FW_START},
    {QStringLiteral("bootloader"), FW_BOOTLOADER},
    {QStringLiteral("driverInstall"), FW_DRIVER_INSTALL},
    {QStringLiteral("flash"), FW_FLASH},
};

// Rests on the numbering of the enum: FW_FLASH (12) lies above FW_NOT_STARTED (8) and counts as
// updating, FW_ERROR_CHECKSUM (7) does not. A new end state must be numbered below 8 and a new
// running step above it.
bool Brenix::firmwareIsUpdating() const
{
    return static_cast<int>(m_firmwareUpdateStatus) > static_cast<int>(FW_NOT_STARTED);
}

// Compares each version with the stored one and signals only a change. A field that is absent or
// not a string reads as empty, so it clears a version known before.
void Brenix::handleFirmwareInfo(const QJsonObject& info)
{
    const QString current = info.value(QStringLiteral("currentVersion")).toString();
    if (current != m_currentFirmwareVersion) {
        m_currentFirmwareVersion = current;
        if (AnalyticsReporter* analytics = AnalyticsReporter::reporter())
            analytics->sendUserProperties(QuorvelDefinitions::FIRMWARE_ANALYTICS_INFO,
                                          {{QStringLiteral("firmware_user_property"), current}});
        emit currentFirmwareVersionChanged(current);
    }
    const QString latest = info.value(QStringLiteral("latestVersion")).toString();
    if (latest != m_latestFirmwareVersion) {
        m_latestFirmwareVersion = latest;
        emit latestFirmwareVersionChanged(latest);
    }
    const QString hardware = info.value(QStringLiteral("hardwareVersion")).toString();
    if (hardware != m_currentHardwareVersion) {
        m_currentHardwareVersion = hardware;
        emit currentHardwareVersionChanged(hardware);
    }
    // Runs on every report, even when no version changed; an absent or non-boolean prompt counts
    // as false and withdraws the toast.
    updateFirmwareUpdateToast(info.value(QStringLiteral("firmwareUpdatePrompt")).toBool(false));
}

void Brenix::updateFirmwareUpdateToast(bool show)
{
    UserNotices* toasts = UserNotices::instance();
    if (!toasts)
        return;
    // The user may have closed the toast already; then there is nothing to withdraw.
    if (!m_firmwareToastId.isEmpty() && toasts->hasToast(m_firmwareToastId))
        toasts->removeToast(m_firmwareToastId);
    // The id is kept because the next call needs it to withdraw this toast; two calls with true in
    // a row therefore leave one toast, the newer.
    m_firmwareToastId = show ? toasts->addToast(tr("Firmware update available. Open <a href=\"vellacorUpdatesPage\">"
                                                   "Help &gt; Vellacor Updates</a> to install the latest firmware."),
                                                UserNotices::INFO_TOAST)
                             : QString();
}

void Brenix::startFirmwareUpdate()
{
    if (firmwareIsUpdating()) {
        Logger::getStream() << Logger::WARNING << "Brenix::startFirmwareUpdate cannot start while update already in progress"
                            << Qt::endl;
        return;
    }
    // Queued until a later connection, the request could start an update long after the user asked
    // for it, and nothing would report on it meanwhile.
    if (!m_connection->isConnected()) {
        Logger::getStream() << Logger::WARNING
                            << "Brenix::startFirmwareUpdate cannot start while the service is not connected" << Qt::endl;
        setFirmwareUpdateState(FW_ERROR_NOT_SPECIFIED, 0,
                               tr("The Vellacor Service is not connected. Try again once it is running."));
        return;
    }
    // Set before the request goes out, so a second call is refused even before the service's first
    // report. It also clears the error of an earlier attempt.
    setFirmwareUpdateState(FW_START, 0, QString());
    send(FIRMWARE_UPDATE, QJsonValue(QString()));
}

// Stores all three values before the first signal, so a slot that reads the other getters finds
// them matching. The signals go out even when a value stays the same.
void Brenix::setFirmwareUpdateState(FirmwareUpdateStatus status, double progress, const QString& error)
{
    m_firmwareUpdateStatus = status;
    m_firmwareUpdateProgress = progress;
    m_firmwareUpdateError = error;
    emit firmwareUpdateStatusChanged(status);
    emit firmwareUpdateProgressChanged(progress);
    emit firmwareUpdateErrorChanged(error);
}

void Brenix::failRunningFirmwareUpdate(const QString& reason)
{
    // Reports that came before the end still wait their turn; applied now, they would bring back
    // an update that nobody follows any more.
    m_updates->drop(FIRMWARE_UPDATE_STATUS);
    // An update that has already ended keeps its result: FW_SUCCESS_REPLUG_NEEDED (1), for
    // example, is not turned into an error.
    if (!firmwareIsUpdating())
        return;
    Logger::getStream() << Logger::WARNING << "Brenix::failRunningFirmwareUpdate: " << reason << Qt::endl;
    // The progress stays where the update stopped.
    setFirmwareUpdateState(FW_ERROR_NOT_SPECIFIED, m_firmwareUpdateProgress, reason);
}

// Touches the progress alone: status and error stay, and a running update still counts as running.
void Brenix::resetFirmwareUpdateProgress()
{
    m_firmwareUpdateProgress = 0;
    emit firmwareUpdateProgressChanged(0);
}

// A report with an unknown status is dropped whole, so its progress and error are not taken over
// either.
void Brenix::handleFirmwareUpdateStatus(const QJsonObject& report)
{
    const QString statusText = report.value(QStringLiteral("status")).toString();
    const auto status = FIRMWARE_STATUS_TEXT.constFind(statusText);
    if (status == FIRMWARE_STATUS_TEXT.constEnd()) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleFirmwareUpdateStatus unknown status, not handled"
                            << Qt::endl;
        return;
    }
    m_firmwareUpdateStatus = status.value();
    emit firmwareUpdateStatusChanged(m_firmwareUpdateStatus);
    m_firmwareUpdateProgress = report.value(QStringLiteral("progress")).toDouble(0);
    emit firmwareUpdateProgressChanged(m_firmwareUpdateProgress);
    // Progress is a fraction and is logged as a percentage: 0.425 appears as 42.5.
    Logger::getStream() << Logger::INFO << "Brenix::handleFirmwareUpdateStatus: " << statusText << "; progress: "
                        << QString::number(m_firmwareUpdateProgress * 100, 'g', 6) << Qt::endl;
    // A report without this key leaves the earlier error text standing; a value that is not a
    // string empties it.
    const auto error = report.constFind(QStringLiteral("error"));
    if (error != report.constEnd()) {
        m_firmwareUpdateError = error->toString();
        emit firmwareUpdateErrorChanged(m_firmwareUpdateError);
    }
}
