/*
 * Runs firmware and screen-image uploads one at a time in worker threads, and keeps the version
 * records that decide whether a host plug-in is installed again. The two perform methods raise
 * updateInProgress and start a worker, whose signals come back to slots here that store the
 * version, relay the result and lower the flag. For versioned plug-ins, checkNativePluginUpdate
 * loads shippedPluginVersion, and the installer's later success, error or rejection signal stores
 * or reports that same value, so the check has to run first. Versions are kept in QSettings, in a
 * group per item; the keyboard map's version and the already reported versions sit at the top
 * level.
 */
#include "updates/OldCoreAndNativePluginUpdater.h"

#include "servicelink/SerialHandler.h"
#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "updates/FirmwareUpdaterWorker.h"
#include "updates/HostPluginFolders.h"
#include "updates/NativePluginInstaller.h"
#include "updates/ScreenImageUpdaterWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

#include <tuple>

namespace {

// These three names are used in every version group written here. They are persisted in the user's
// settings, so after a rename the versions already stored would no longer be found.
const QString kMajorKey = QStringLiteral("Ma");
const QString kMinorKey = QStringLiteral("mi");
const QString kPatchKey = QStringLiteral("pa");
// The reported keys hold the version last reported, as text. They are read and written outside any
// group.
const QString kReportedPProKey = QStringLiteral("reportedPProNativePluginVer");
const QString kReportedAuKey = QStringLiteral("reportedAuNativePluginVer");
const QString kReportedScreenPackKey = QStringLiteral("reportedScreenPackVer");
constexpr int kVersionReplyWaitMs = 2000;

// The settings group of a plug-in kind's installed version; the keyboard map's keys sit at the top.
QString versionGroup(int type)
{
    // An empty result means "no group": callers test for it and skip both beginGroup and endGroup,
    // which have to stay paired.
    switch (type) {
    case QuorvelDefinitions::PPRO_PLUGIN:
        return QStringLiteral("ppronativeplugin");
    case QuorvelDefinitions::AU_PLUGIN:
        return QStringLiteral("aunativeplugin");
    default:
        return QString();
    }
}

// Writes into whatever group is open on `settings`, so the caller opens the right one first and
// closes it afterwards.
void storeVersion(QSettings& settings, const VersionUtility::VersionNumber& version)
{
    settings.setValue(kMajorKey, int(version.major));
    settings.setValue(kMinorKey, int(version.minor));
    settings.setValue(kPatchKey, int(version.patch));
}

// Compares major first, then minor, then patch: 2.0.0 is newer than 1.9.9, and 1.10.0 is newer
// than 1.9.0. Equal versions give false.
bool isNewer(const VersionUtility::VersionNumber& a, const VersionUtility::VersionNumber& b)
{
    return std::tie(a.major, a.minor, a.patch) > std::tie(b.major, b.minor, b.patch);
}

} // namespace

OldCoreAndNativePluginUpdater::OldCoreAndNativePluginUpdater(QObject* parent, NativePluginInstaller* installer)
    : QObject(parent)
    , versionReplyTimer(new QTimer(this))
{
    versionReplyTimer->setObjectName(QStringLiteral("versionReplyTimer"));
    versionReplyTimer->setSingleShot(true);
    // Without an installer the object still runs uploads and checks, but no plug-in outcome
    // reaches the recording slots.
    if (installer) {
        connect(installer, &NativePluginInstaller::success, this, &OldCoreAndNativePluginUpdater::nativePluginSuccess);
        connect(installer, &NativePluginInstaller::error, this, &OldCoreAndNativePluginUpdater::nativePluginError);
        connect(installer, &NativePluginInstaller::rejected, this,
                &OldCoreAndNativePluginUpdater::nativePluginUpdateRejected);
    }
}

// Either pointer may be null, which delete ignores. A worker that was already retired is no longer
// held here and goes through its own finished signal instead.
OldCoreAndNativePluginUpdater::~OldCoreAndNativePluginUpdater()
{
    // The workers' own destructors stop their threads and wait for them before anything goes.
    delete firmwareWorker;
    delete screenImageWorker;
}

// --- Older core -----------------------------------------------------------------------------------

void OldCoreAndNativePluginUpdater::checkFirmwareAndScreenUpdateFromCore()
{
    // With no handler, or a link that is not open, nothing is connected, sent or timed, and the
    // caller gets no sign of it.
    SerialHandler* serialHandler = SerialHandler::_instance;
    if (!serialHandler || serialHandler->state != SerialHandler::OPEN)
        return;
    // Repeated requests would otherwise add a connection each time and deliver one reply several
    // times. The connections are made before the request is written, so that a quick reply finds
    // its receiver.
    connect(serialHandler, &SerialHandler::firmwareVersionReceived, this,
            &OldCoreAndNativePluginUpdater::firmwareVersionReceived, Qt::UniqueConnection);
    connect(serialHandler, &SerialHandler::screenVersionReceived, this,
            &OldCoreAndNativePluginUpdater::screenVersionReceived, Qt::UniqueConnection);
    writeToCore(QJsonObject{{QStringLiteral("send_version"), 1}});
    // One connection however often the core is asked: the timer is restarted, not wired again.
    connect(versionReplyTimer, SIGNAL(timeout()), this, SLOT(continueFirmwareAndScreenUpdate()), Qt::UniqueConnection);
    // The wait counts from the latest request: asked at 0 ms and again at 1500 ms, the timer fires
    // once, at 3500 ms.
    versionReplyTimer->start(kVersionReplyWaitMs);
}

void OldCoreAndNativePluginUpdater::firmwareVersionReceived(QString version)
{
    Q_UNUSED(version)
}

void OldCoreAndNativePluginUpdater::screenVersionReceived(QString version)
{
    Q_UNUSED(version)
}

void OldCoreAndNativePluginUpdater::continueFirmwareAndScreenUpdate()
{
}

// Returns 0 both when a worker was started and when the call was ignored because an upload of
// either sort is running, so the result does not tell the two apart.
int OldCoreAndNativePluginUpdater::performFirmwareUpdate(bool checkQuorvelConnected, int firmwareFileIndex)
{
    Q_UNUSED(firmwareFileIndex)
    if (updateInProgress)
        return 0;
    // A worker is still held here after a failed run or a missing device, since those slots only
    // lower the flag. It is retired now, before its pointer is overwritten.
    if (firmwareWorker)
        retireWorker(firmwareWorker);
    // Created without a parent: this object owns it through the pointer until retireWorker takes
    // over or the destructor deletes it.
    firmwareWorker = new FirmwareUpdaterWorker(checkQuorvelConnected);
    connect(firmwareWorker, &FirmwareUpdaterWorker::connected, this, &OldCoreAndNativePluginUpdater::connected);
    connect(firmwareWorker, &FirmwareUpdaterWorker::success, this, &OldCoreAndNativePluginUpdater::firmwareSuccess);
    connect(firmwareWorker, &FirmwareUpdaterWorker::updateProgress, this,
            &OldCoreAndNativePluginUpdater::updateProgress);
    connect(firmwareWorker, &FirmwareUpdaterWorker::updateError, this, &OldCoreAndNativePluginUpdater::firmwareError);
    connect(firmwareWorker, &FirmwareUpdaterWorker::connectedNotDetected, this,
            &OldCoreAndNativePluginUpdater::handleDeviceNotConnected);
    updateInProgress = true;
    firmwareWorker->start(QThread::InheritPriority);
    return 0;
}

void OldCoreAndNativePluginUpdater::firmwareSuccess(QString customVersion)
{
    // The worker passes three parts; a part it leaves out is stored as 0 rather than as nothing.
    const QStringList parts = customVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // Empty parts are kept by the split so that positions hold: "1..3" gives 1, 0, 3, "1.2" gives
    // 1, 2, 0, and an empty string gives 0, 0, 0. Parts after the third are ignored.
    const auto part = [&parts](int index) {
        return index < parts.size() && !parts.at(index).isEmpty() ? parts.at(index) : QStringLiteral("0");
    };
    QSettings settings;
    settings.beginGroup(QStringLiteral("firmware"));
    settings.setValue(kMajorKey, part(0));
    settings.setValue(kMinorKey, part(1));
    settings.setValue(kPatchKey, part(2));
    settings.endGroup();
    // Sent while updateInProgress is still true. A directly connected slot that asks for another
    // upload is therefore turned away; if it were let in, the lines below would retire the new
    // worker and lose its pointer.
    emit success();
    retireWorker(firmwareWorker);
    firmwareWorker = nullptr;
    updateInProgress = false;
}

void OldCoreAndNativePluginUpdater::firmwareError(QString error, QString customVersion)
{
    Q_UNUSED(customVersion)
    emit updateError(error);
    // The worker stays in firmwareWorker; the next firmware upload or the destructor disposes of
    // it.
    updateInProgress = false;
}

int OldCoreAndNativePluginUpdater::performScreenImageUpdate()
{
    if (updateInProgress)
        return 0;
    // The version the core is told after the upload is the one of the pack this build carries.
    VersionUtility::getCurrentScreenPackVersion(&shippedScreenPackVersion);
    if (screenImageWorker)
        retireWorker(screenImageWorker);
    screenImageWorker = new ScreenImageUpdaterWorker();
    connect(screenImageWorker, &ScreenImageUpdaterWorker::connected, this, &OldCoreAndNativePluginUpdater::connected);
    connect(screenImageWorker, &ScreenImageUpdaterWorker::success, this,
            &OldCoreAndNativePluginUpdater::screenImagesSuccess);
    connect(screenImageWorker, &ScreenImageUpdaterWorker::updateProgress, this,
            &OldCoreAndNativePluginUpdater::updateProgress);
    connect(screenImageWorker, &ScreenImageUpdaterWorker::updateError, this,
            &OldCoreAndNativePluginUpdater::screenImagesError);
    connect(screenImageWorker, &ScreenImageUpdaterWorker::connectedNotDetected, this,
            &OldCoreAndNativePluginUpdater::handleDeviceNotConnected);
    updateInProgress = true;
    screenImageWorker->start(QThread::InheritPriority);
    return 0;
}

void OldCoreAndNativePluginUpdater::screenImagesSuccess()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("screenpack"));
    // This is the version read when the upload was started, and the same value goes to the core
    // below.
    storeVersion(settings, shippedScreenPackVersion);
    settings.endGroup();
    emit success();
    retireWorker(screenImageWorker);
    screenImageWorker = nullptr;
    writeToCore(QJsonObject{{QStringLiteral("start"), 1}});
    // The core is told the patch part alone: for a pack 1.2.7 it receives 7.
    writeToCore(QJsonObject{{QStringLiteral("set_version_screen"), int(shippedScreenPackVersion.patch)}});
    updateInProgress = false;
}

void OldCoreAndNativePluginUpdater::screenImagesError(QString error)
{
    emit updateError(error);
    updateInProgress = false;
}

void OldCoreAndNativePluginUpdater::handleDeviceNotConnected()
{
    // Shared by both workers. The flag is lowered before the signal so that a retry started
    // directly from the receiving slot is accepted.
    updateInProgress = false;
    emit askForForceRetry();
}

void OldCoreAndNativePluginUpdater::firmwareUpdateRejected()
{
}

void OldCoreAndNativePluginUpdater::retireWorker(OldCoreWorker* worker)
{
    if (!worker)
        return;
    // A worker reports its end from its thread just before that thread returns: deleting it at once
    // would destroy a running thread. Connected first, so that an end in between is not missed; a
    // second deletion request of the same object is harmless.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Covers a thread that had already ended before the connection above was made, whose finished
    // signal will not come again.
    if (!worker->isRunning())
        worker->deleteLater();
}

void OldCoreAndNativePluginUpdater::writeToCore(const QJsonObject& document)
{
    SerialHandler::getInstance()->write(QJsonDocument(document));
}

QString OldCoreAndNativePluginUpdater::getFirmwareVersionSettings()
{
    return QStringLiteral("0.0.0");
}

QString OldCoreAndNativePluginUpdater::getScreenVersionSettings()
{
    return QStringLiteral("0.0.0");
}

void OldCoreAndNativePluginUpdater::checkFirmwareVersionSettings()
{
}

void OldCoreAndNativePluginUpdater::checkScreenVersionSettings()
{
}

void OldCoreAndNativePluginUpdater::checkCoreFirmwareAgainstXml()
{
    // Ends the connection made by checkFirmwareAndScreenUpdateFromCore, which sets it up again on
    // its next call. Disconnecting when none exists has no effect.
    if (SerialHandler* serialHandler = SerialHandler::_instance)
        disconnect(serialHandler, &SerialHandler::firmwareVersionReceived, this,
                   &OldCoreAndNativePluginUpdater::firmwareVersionReceived);
    VersionUtility::getXmlFirmwareVersion(&shippedFirmwareVersion);
}

void OldCoreAndNativePluginUpdater::checkCoreScreenUpdateAgainstXml()
{
    if (SerialHandler* serialHandler = SerialHandler::_instance)
        disconnect(serialHandler, &SerialHandler::screenVersionReceived, this,
                   &OldCoreAndNativePluginUpdater::screenVersionReceived);
    // Refills the field that screenImagesSuccess stores and sends to the core.
    VersionUtility::getCurrentScreenPackVersion(&shippedScreenPackVersion);
    const QString version = VersionUtility::versionToString(shippedScreenPackVersion);
    QSettings settings;
    if (settings.value(kReportedScreenPackKey, QString()).toString() != version)
        settings.setValue(kReportedScreenPackKey, version);
}

QString OldCoreAndNativePluginUpdater::getNewQuorvelAppVersionNumberAsString()
{
    return QStringLiteral("0.0.0");
}

bool OldCoreAndNativePluginUpdater::isUpdateInProgress()
{
    return updateInProgress;
}

bool OldCoreAndNativePluginUpdater::isLocked()
{
    return false;
}

void OldCoreAndNativePluginUpdater::lockApplication()
{
    // Quitting emits aboutToQuit, on which a running OldCoreWorker is asked to stop and is waited
    // for.
    QCoreApplication::quit();
}

// --- Host plug-ins --------------------------------------------------------------------------------

bool OldCoreAndNativePluginUpdater::checkNativePluginUpdate(int type)
{
    // This branch leaves both plug-in version fields as they were, which is why the outcome slots
    // return early for this kind instead of storing or reporting a version.
    if (type == QuorvelDefinitions::LR_PLUGIN) {
        // The photo-catalogue plug-in carries no version: its start script's age stands for it.
        const QFileInfo installed(QDir::toNativeSeparators(HostPluginFolders::lightroomModulesFolder()
                                                           + QLatin1Char('/') + NativePluginInstaller::LIGHTROOM_PLUGIN_NAME
                                                           + QStringLiteral("/start.lua")));
        if (!installed.exists())
            return true;
        const QFileInfo shipped(
            OSUtilities::absoluteFilePath(QStringLiteral("../Resources/setup/") + NativePluginInstaller::LIGHTROOM_PLUGIN_NAME)
            + QStringLiteral("/start.lua"));
        // With nothing to copy from, the item is reported as up to date, so that no installation
        // is asked for.
        if (!shipped.exists()) {
            Logger::getStream() << Logger::CRITICAL
                                << "OldCoreAndNativePluginUpdater::checkNativePluginUpdate cannot open bundled Lightroom "
                                   "plugin at "
                                << shipped.absoluteFilePath() << Qt::endl;
            return false;
        }
        // Equal times count as current; only an installed script strictly older than the shipped
        // one is outdated.
        return installed.lastModified() < shipped.lastModified();
    }

    // Every kind is read from scratch: a kind with no stored version must not inherit the one that
    // the previous check of another kind left behind.
    installedPluginVersion = VersionUtility::VersionNumber();
    {
        QSettings settings;
        const QString group = versionGroup(type);
        if (!group.isEmpty())
            settings.beginGroup(group);
        // Lists the keys directly in the open group. For the keyboard map that is the top level,
        // where the reported keys also turn up and are passed over. A missing part keeps its
        // default, and text that is not a number reads as 0.
        for (const QString& key : settings.childKeys()) {
            const qint16 value = qint16(settings.value(key).toInt());
            if (key == kMajorKey)
                installedPluginVersion.major = value;
            else if (key == kMinorKey)
                installedPluginVersion.minor = value;
            else if (key == kPatchKey)
                installedPluginVersion.patch = value;
        }
        if (!group.isEmpty())
            settings.endGroup();
    }
    VersionUtility::getCurrentNativePluginVersion(&shippedPluginVersion);
    // Shipped 1.5.0 against installed 1.4.9 is outdated; an equal or newer installed version is
    // not, so this check does not ask for a downgrade.
    const bool outdated = isNewer(shippedPluginVersion, installedPluginVersion);
    // One flag serves all the versioned kinds, so the event is sent at most once in this object's
    // lifetime, for the first outdated kind found.
    if (outdated && !outdatedPluginReported) {
        sendPluginEvent(QStringLiteral("Instance with outdated NP version"),
                        VersionUtility::versionToString(installedPluginVersion));
        outdatedPluginReported = true;
    }
    return outdated;
}

void OldCoreAndNativePluginUpdater::nativePluginSuccess(QuorvelDefinitions::NativePluginType app)
{
    // Emitted before the kind is looked at, because a restart is needed for the unversioned
    // plug-in too.
    emit appsRestartRequired();
    if (app == QuorvelDefinitions::LR_PLUGIN)
        return;
    {
        QSettings settings;
        const QString group = versionGroup(app);
        if (!group.isEmpty())
            settings.beginGroup(group);
        // Records the version loaded by the last check of a versioned kind. The next check of this
        // kind then finds equal versions and returns false until a newer plug-in is shipped.
        storeVersion(settings, shippedPluginVersion);
        if (!group.isEmpty())
            settings.endGroup();
    }
    reportPluginOutcome(app, QStringLiteral("Success"), "nativePluginSuccess");
}

void OldCoreAndNativePluginUpdater::nativePluginError(QuorvelDefinitions::NativePluginType app, QString error)
{
    if (app == QuorvelDefinitions::LR_PLUGIN)
        return;
    reportPluginOutcome(app, QStringLiteral("Error: ") + error, "nativePluginError");
}

void OldCoreAndNativePluginUpdater::nativePluginUpdateRejected(QuorvelDefinitions::NativePluginType app)
{
    if (app == QuorvelDefinitions::LR_PLUGIN)
        return;
    reportPluginOutcome(app, QStringLiteral("Rejected"), "nativePluginUpdateRejected");
}

// The stored key holds a version and not the outcome, so success, error and rejection share it:
// once an error was reported for 2.1.0, a later success for 2.1.0 sends nothing. A kind without a
// key is logged and neither stored nor sent.
void OldCoreAndNativePluginUpdater::reportPluginOutcome(QuorvelDefinitions::NativePluginType app,
                                                        const QString& action, const char* caller)
{
    const QString version = VersionUtility::versionToString(shippedPluginVersion);
    QString reportKey;
    if (app == QuorvelDefinitions::PPRO_PLUGIN)
        reportKey = kReportedPProKey;
    else if (app == QuorvelDefinitions::AU_PLUGIN)
        reportKey = kReportedAuKey;
    else {
        Logger::getStream() << Logger::CRITICAL << "OldCoreAndNativePluginUpdater::" << caller << " invalid call"
                            << Qt::endl;
        return;
    }
    QSettings settings;
    if (settings.value(reportKey, QString()).toString() == version)
        return;
    // Stored before sending because sendPluginEvent reads the video host's key back; in the other
    // order its event would carry the previously reported version.
    settings.setValue(reportKey, version);
    sendPluginEvent(action, version);
}

void OldCoreAndNativePluginUpdater::sendPluginEvent(const QString& action, const QString& version)
{
    // Without a reporter the event is dropped, while the version stored by reportPluginOutcome
    // stays, so it is not sent later either.
    AnalyticsReporter* reporter = AnalyticsReporter::reporter();
    if (!reporter)
        return;
    // The video host's reported version stands for the installation, whichever kind is reported.
    const QString reported = QSettings().value(kReportedPProKey, QString()).toString();
    // The first map describes this event. The second carries the video host's reported version,
    // which is empty until an outcome for that host has been recorded and can differ from the
    // version in the first map.
    reporter->sendEvent(QuorvelDefinitions::NATIVE_PLUGIN_UPDATING,
                        QVariantMap{{QStringLiteral("Action"), action}, {QStringLiteral("Version"), version}},
                        QVariantMap{{QStringLiteral("Native Plugin Version"), reported}});
}
