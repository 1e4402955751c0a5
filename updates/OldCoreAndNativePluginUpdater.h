#pragma once

#include "shell/QuorvelDefinitions.h"
#include "shell/VersionUtility.h"

#include <QObject>
#include <QString>

class FirmwareUpdaterWorker;
class NativePluginInstaller;
class OldCoreWorker;
class QTimer;
class ScreenImageUpdaterWorker;

// The maintenance work the application does itself rather than through the service: re-installing
// the older core's firmware and screen images in worker threads (one at a time) and relaying their
// progress to the Updates view; deciding whether a host plug-in is outdated, recording the version
// installed and reporting each installation outcome once per shipped plug-in version; asking a
// connected older core for its versions.
class OldCoreAndNativePluginUpdater : public QObject
{
    Q_OBJECT

public:
    // `installer`: the host plug-in installer whose outcomes are recorded and reported.
    explicit OldCoreAndNativePluginUpdater(QObject* parent = nullptr, NativePluginInstaller* installer = nullptr);
    ~OldCoreAndNativePluginUpdater() override;

    void checkFirmwareAndScreenUpdateFromCore();

    Q_INVOKABLE int performFirmwareUpdate(bool checkQuorvelConnected, int firmwareFileIndex);
    Q_INVOKABLE int performScreenImageUpdate();
    Q_INVOKABLE void firmwareUpdateRejected();

    // True when the plug-in of `type` (a QuorvelDefinitions::NativePluginType) must be installed or
    // updated.
    bool checkNativePluginUpdate(int type);

    Q_INVOKABLE QString getFirmwareVersionSettings();
    Q_INVOKABLE QString getScreenVersionSettings();
    void checkFirmwareVersionSettings();
    void checkScreenVersionSettings();
    void checkCoreFirmwareAgainstXml();
    void checkCoreScreenUpdateAgainstXml();

    Q_INVOKABLE bool isUpdateInProgress();
    Q_INVOKABLE bool isLocked();
    Q_INVOKABLE void lockApplication();

public slots:
    void firmwareVersionReceived(QString version = QString());
    void screenVersionReceived(QString version = QString());
    void continueFirmwareAndScreenUpdate();
    void firmwareSuccess(QString customVersion);
    void firmwareError(QString error, QString customVersion);
    void screenImagesSuccess();
    void screenImagesError(QString error);
    void handleDeviceNotConnected();
    void nativePluginSuccess(QuorvelDefinitions::NativePluginType app);
    void nativePluginError(QuorvelDefinitions::NativePluginType app, QString error);
    void nativePluginUpdateRejected(QuorvelDefinitions::NativePluginType app);
    QString getNewQuorvelAppVersionNumberAsString();

signals:
    void connected();
    void success();
    void updateError(QString errorString);
    void updateProgress(QString status, unsigned char progress);
    void askForForceRetry();
    // A plug-in was installed: the hosts that load it must be restarted to see the new one.
    void appsRestartRequired();

private:
    // Reports an installation outcome of `app` once per shipped plug-in version; `caller` names the
    // slot in the log of an unexpected kind.
    void reportPluginOutcome(QuorvelDefinitions::NativePluginType app, const QString& action, const char* caller);
    void sendPluginEvent(const QString& action, const QString& version);
    // Hands a worker that is done with to deletion once its thread has ended.
    static void retireWorker(OldCoreWorker* worker);
    static void writeToCore(const QJsonObject& document);

    VersionUtility::VersionNumber installedPluginVersion;
    VersionUtility::VersionNumber shippedFirmwareVersion;
    VersionUtility::VersionNumber shippedScreenPackVersion;
    VersionUtility::VersionNumber shippedPluginVersion;
    FirmwareUpdaterWorker* firmwareWorker = nullptr;
    ScreenImageUpdaterWorker* screenImageWorker = nullptr;
    bool outdatedPluginReported = false;
    bool updateInProgress = false;
    QTimer* versionReplyTimer = nullptr;
};
