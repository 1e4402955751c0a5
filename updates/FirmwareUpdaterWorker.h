#pragma once

#include "updates/OldCoreWorker.h"

#include <QString>
#include <QStringList>

class QProcess;

// Re-installs the older core's firmware: asks the core through the service link to restart into its
// bootloader, then runs the flashing tool (dfu-programmer) three times, erase, flash and start, on
// the image in the setup folder beside the executable. One object serves one run; the owner connects
// the signals and calls start().
class FirmwareUpdaterWorker : public OldCoreWorker
{
    Q_OBJECT

public:
    // Version of the image the application ships, reported with every outcome.
    static const QString FIRMWARE_VERSION;
    // The core's microcontroller, as the flashing tool names it.
    static const QString TARGET_DEVICE;

    // Pauses around the bootloader request and the limit of each tool run.
    struct Timing
    {
        // From the bootloader request to the empty document that ends it.
        int bootloaderDelayMs = 3000;
        // From there to the first tool run, while the core re-appears as a bootloader device.
        int toolDelayMs = 3000;
        int toolTimeoutMs = 30000;
    };

    // With `checkQuorvelConnected`, flashing waits for the device link to open and gives up when it
    // does not.
    explicit FirmwareUpdaterWorker(bool checkQuorvelConnected);
    ~FirmwareUpdaterWorker() override;

    void setTiming(const Timing& timing);
    // The folder that holds the tool ("dfu-programmer") and the image ("Firmware.hex"), also the
    // tool's working folder; by default "../Resources/setup" of the executable's folder.
    void setSetupFolder(const QString& folder);
    QString setupFolder() const;

signals:
    void connected();
    void success(QString customVersion);
    void updateError(QString errorString, QString customVersion);
    void updateProgress(QString status, unsigned char progress);
    void connectedNotDetected();

protected:
    void run() override;

private:
    struct StepOutcome
    {
        bool failed = false;
        // The tool's standard error in lower case.
        QString errorText;
        // Why the process itself failed, as a QProcess::ProcessError, and its description.
        int processError = 0;
        QString processErrorDescription;
    };

    StepOutcome runStep(QProcess& process, const QStringList& arguments);
    void logOutcome(const StepOutcome& outcome) const;
    // Sends the bootloader request; false when the worker was stopped meanwhile.
    bool requestBootloader();

    const bool checkQuorvelConnected;
    Timing m_timing;
    QString m_setupFolder;
};
