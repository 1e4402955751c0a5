#pragma once

#include <QObject>
#include <QString>

// The older core's firmware and screen-image check, as far as the main window starts it. This build
// ships no older-core images to compare with, so the check only records that it was asked for.
class OldCoreAndNativePluginUpdater : public QObject
{
    Q_OBJECT

public:
    explicit OldCoreAndNativePluginUpdater(QObject* parent = nullptr);

    Q_INVOKABLE void checkFirmwareAndScreenUpdateFromCore();

    // The older core's reinstalls as the Updates view starts them. This build starts no worker:
    // both return 0 and report nothing.
    Q_INVOKABLE int performFirmwareUpdate(bool checkQuorvelConnected, int firmwareFileIndex);
    Q_INVOKABLE int performScreenImageUpdate();
    Q_INVOKABLE QString getFirmwareVersionSettings();

signals:
    void success();
    void updateError(QString errorString);
    void updateProgress(QString status, unsigned char progress);
    // A check was asked for while the device link was open.
    void firmwareAndScreenCheckStarted();
};
