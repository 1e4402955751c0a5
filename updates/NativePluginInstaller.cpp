#include "updates/NativePluginInstaller.h"

#include "platform/AdminRunner.h"
#include "platform/ToolRun.h"
#include "shell/Logger.h"
#include "updates/HostPluginFolders.h"
#include "updates/OldCoreAndNativePluginUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

const QString NativePluginInstaller::PPRO_LOCATION_KEY = QStringLiteral("PProPluginLocation");
const QString NativePluginInstaller::AU_LOCATION_KEY = QStringLiteral("AuPluginLocation");
const QString NativePluginInstaller::BUNDLE_NAME = QStringLiteral("Tessaron.bundle");
const QString NativePluginInstaller::LIGHTROOM_PLUGIN_NAME = QStringLiteral("Vellacor.lrplugin");
const QString NativePluginInstaller::KEYBOARD_MAP_NAME = QStringLiteral("Quorvel_KeyboardMap.plist");

// Run as root on paths that other users may have had a hand in. A folder root writes into must be
// root's from there up to "/", and writable by no one else unless sticky: then no one else can swap a
// link in below it while the step runs. The item is copied into a fresh folder of root's and renamed
// into place, so nothing already at the destination is ever written through; an earlier copy is
// renamed aside and removed. The copy holds only folders and regular files: a link copied from the
// user's tree would point root's machine-wide copy at a file the user may change later. The source
// is checked before the copy and the copy itself after it, as the user may change the source meanwhile.
const QString NativePluginInstaller::ADMINISTRATOR_SCRIPT = QStringLiteral(R"script(set -eu
umask 022
root_chain() {
  d=$1
  while :; do
    if [ ! -d "$d" ] || [ -L "$d" ] || [ "$(stat -c %u -- "$d")" != 0 ]; then
      echo "refused: $d is not a folder of root's" >&2
      exit 3
    fi
    m=$((0x$(stat -c %f -- "$d")))
    if [ $((m & 022)) -ne 0 ] && [ $((m & 01000)) -eq 0 ]; then
      echo "refused: others may write to $d" >&2
      exit 3
    fi
    [ "$d" = / ] && return 0
    d=$(dirname -- "$d")
  done
}
plain_tree() {
  if [ -L "$1" ] || [ -n "$(find "$1" ! -type f ! -type d -print -quit)" ]; then
    echo "refused: $1 holds links or special files" >&2
    exit 3
  fi
}
case $1 in
mkdir)
  root_chain "$(dirname -- "$2")"
  mkdir -m 0755 -- "$2"
  ;;
copy)
  root_chain "$3"
  plain_tree "$2"
  tmp=$(mktemp -d -- "$3/.fabrane-install.XXXXXX")
  trap 'rm -rf -- "$tmp"' EXIT
  cp -R -P -- "$2" "$tmp/$4"
  plain_tree "$tmp/$4"
  chmod -R go-w,ug-s -- "$tmp/$4"
  if [ -e "$3/$4" ] || [ -L "$3/$4" ]; then mv -T -- "$3/$4" "$tmp/earlier"; fi
  mv -T -- "$tmp/$4" "$3/$4"
  ;;
*)
  exit 2
  ;;
esac
)script");

namespace {

// Folders the installer makes are readable by the hosts and writable by their owner alone: the user
// for the folders made without administrator rights, root for the one made with them.
constexpr mode_t kFolderMode = 0755;
// $0 of the administrator's script, as its messages name it.
const QString kScriptName = QStringLiteral("fabrane-install");
const QString kFolderModeText = QStringLiteral("0755");

const QString kNotFoundError = QStringLiteral("Native plugin not found");
const QString kInstallationError = QStringLiteral("Installation failed");

struct SetupItem
{
    QString source; // relative to the executable's folder
    QString name;
};

SetupItem setupItem(int type)
{
    switch (type) {
    case QuorvelDefinitions::PPRO_PLUGIN:
    case QuorvelDefinitions::AU_PLUGIN:
        return {QStringLiteral("../Resources/setup/nativeplugin/") + NativePluginInstaller::BUNDLE_NAME,
                NativePluginInstaller::BUNDLE_NAME};
    case QuorvelDefinitions::LR_PLUGIN:
        return {QStringLiteral("../Resources/setup/") + NativePluginInstaller::LIGHTROOM_PLUGIN_NAME,
                NativePluginInstaller::LIGHTROOM_PLUGIN_NAME};
    case QuorvelDefinitions::CO9_PLUGIN:
        return {QStringLiteral("../Resources/setup/") + NativePluginInstaller::KEYBOARD_MAP_NAME,
                NativePluginInstaller::KEYBOARD_MAP_NAME};
    default:
        return {};
    }
}

Logger& log(Logger::LogLevel level)
{
    return Logger::getStream() << level;
}

} // namespace

NativePluginInstaller::NativePluginInstaller(QObject* parent)
    : QObject(parent)
    , controlSurfaceSubfolder(QStringLiteral("/Contents/Plug-ins/ControlSurface"))
    , controlSurfaceSubfolderAlt(QStringLiteral("/Contents/Plug-Ins/ControlSurface"))
    , commonControlSurfaceFolder(HostPluginFolders::commonControlSurfaceFolder())
    , lightroomModulesFolder(HostPluginFolders::lightroomModulesFolder())
    , keyboardShortcutsFolder(HostPluginFolders::keyboardShortcutsFolder())
    , m_applicationFolder(QCoreApplication::applicationDirPath())
{
}

void NativePluginInstaller::setUpdater(OldCoreAndNativePluginUpdater* updater)
{
    m_updater = updater;
}

void NativePluginInstaller::setTools(const Tools& tools)
{
    m_tools = tools;
}

void NativePluginInstaller::setApplicationFolder(const QString& folder)
{
    m_applicationFolder = folder;
}

bool NativePluginInstaller::isInstallationPathValid(QString path)
{
    if (QDir(path + controlSurfaceSubfolder).exists())
        return true;
    return QDir(path + controlSurfaceSubfolderAlt).exists();
}

void NativePluginInstaller::installationRejected(int type)
{
    emit rejected(QuorvelDefinitions::NativePluginType(type));
}

QString NativePluginInstaller::installedPath(int type) const
{
    switch (type) {
    case QuorvelDefinitions::PPRO_PLUGIN:
        return QSettings().value(PPRO_LOCATION_KEY, QString()).toString();
    case QuorvelDefinitions::AU_PLUGIN:
        return QSettings().value(AU_LOCATION_KEY, QString()).toString();
    case QuorvelDefinitions::LR_PLUGIN:
        return QDir::toNativeSeparators(lightroomModulesFolder + QLatin1Char('/') + LIGHTROOM_PLUGIN_NAME);
    case QuorvelDefinitions::CO9_PLUGIN:
        return QDir::toNativeSeparators(keyboardShortcutsFolder + QLatin1Char('/') + KEYBOARD_MAP_NAME);
    default:
        return QString();
    }
}

QString NativePluginInstaller::targetFolder(int type) const
{
    switch (type) {
    case QuorvelDefinitions::PPRO_PLUGIN:
    case QuorvelDefinitions::AU_PLUGIN:
        return QDir::toNativeSeparators(commonControlSurfaceFolder);
    case QuorvelDefinitions::LR_PLUGIN:
        return QDir::toNativeSeparators(lightroomModulesFolder);
    case QuorvelDefinitions::CO9_PLUGIN:
        return QDir::toNativeSeparators(keyboardShortcutsFolder);
    default:
        return QString();
    }
}

bool NativePluginInstaller::isNativePluginInstalled(int type)
{
    const QString path = installedPath(type);
    return !path.isEmpty() && QFileInfo::exists(path);
}

int NativePluginInstaller::installPlugin(int type, QString& message)
{
    const bool pluginInstalled = isNativePluginInstalled(type);
    bool locationOk = true;
    if (type == QuorvelDefinitions::AU_PLUGIN && pluginInstalled) {
        // The audio host once took the bundle inside its own application bundle; only the common
        // folder counts as the right place now.
        const QString expected =
            QDir::toNativeSeparators(commonControlSurfaceFolder + QLatin1Char('/') + BUNDLE_NAME);
        locationOk = QSettings().value(AU_LOCATION_KEY, QString()).toString().compare(expected, Qt::CaseInsensitive)
                     == 0;
    }
    const bool pluginOutdated = m_updater && m_updater->checkNativePluginUpdate(type);
    if (!pluginOutdated && pluginInstalled && locationOk)
        return 0;
    if (type < QuorvelDefinitions::PPRO_PLUGIN || type > QuorvelDefinitions::CO9_PLUGIN)
        return 1;
    message = installNativePlugin(targetFolder(type), type);
    return 1;
}

QString NativePluginInstaller::installNativePlugin(QString path, int type)
{
    const QString oldLocation = isNativePluginInstalled(type) ? installedPath(type) : QString();
    const SetupItem item = setupItem(type);
    const QString source = item.source.isEmpty() ? QString() : m_applicationFolder + QLatin1Char('/') + item.source;
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        log(Logger::WARNING) << "NativePluginInstaller::installNativePlugin cannot find " << source << Qt::endl;
        return fail(type, kNotFoundError, tr("Installation failed! The plugin could not be found. Please reinstall Fabrane."));
    }

    const QString newLocation = QDir::toNativeSeparators(path + QLatin1Char('/') + item.name);
    if (!oldLocation.isEmpty() && oldLocation != newLocation && QFileInfo(oldLocation).isDir())
        removeOldLocation(oldLocation, item.name);

    const QString folder = QDir(path).absolutePath();
    if (!QDir(path).exists()) {
        if (makeFolders(folder)) {
            if (!runTool(m_tools.changeModeProgram, {kFolderModeText, folder}))
                return fail(type, kInstallationError, tr("Installation failed! Error setting up folder."));
        } else if (!QDir(path).exists()) {
            // Only the last element is made with administrator rights. It is root's: a folder that
            // every user's hosts load from is not one user's to fill.
            const bool parentExists = QFileInfo(QFileInfo(folder).absolutePath()).isDir();
            if (!parentExists || !runAdministratorStep({QStringLiteral("mkdir"), folder}))
                return fail(type, kInstallationError, tr("Installation failed! Error creating folder."));
        }
    }

    // The user's copy goes only into a folder of the user's own: in anyone else's, the owner could
    // have put a link where the item lands and have it written wherever that points.
    const bool copied = isOwnFolder(folder) && runTool(m_tools.copyProgram, {QStringLiteral("-rf"), source, folder});
    if (!copied && !runAdministratorStep({QStringLiteral("copy"), source, folder, item.name})) {
        return fail(type, kInstallationError,
                    tr("Installation failed! Please make sure the Adobe application is closed and try again."));
    }

    const QString installed = QDir::toNativeSeparators(folder + QLatin1Char('/') + item.name);
    if (type == QuorvelDefinitions::PPRO_PLUGIN)
        QSettings().setValue(PPRO_LOCATION_KEY, installed);
    else if (type == QuorvelDefinitions::AU_PLUGIN)
        QSettings().setValue(AU_LOCATION_KEY, installed);
    log(Logger::INFO) << "NativePluginInstaller::installNativePlugin installed " << installed << Qt::endl;
    emit success(QuorvelDefinitions::NativePluginType(type));
    return QString();
}

void NativePluginInstaller::removeOldLocation(const QString& oldLocation, const QString& itemName)
{
    // The old place comes from the settings: whatever else it names (a host's whole folder, a link
    // into somewhere else) is not ours to delete.
    const QFileInfo old(oldLocation);
    if (old.fileName() != itemName || old.isSymLink() || !old.isDir()) {
        log(Logger::WARNING) << "NativePluginInstaller keeps " << oldLocation << ": not a plugin folder" << Qt::endl;
        return;
    }
    if (!QDir(oldLocation).removeRecursively())
        log(Logger::DEBUG) << "Failed to remove the old plugin" << Qt::endl;
}

bool NativePluginInstaller::makeFolders(const QString& path)
{
    QStringList missing;
    QString current = QDir::cleanPath(path);
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& folder : qAsConst(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), kFolderMode) != 0)
            return false;
    }
    return QFileInfo(path).isDir();
}

bool NativePluginInstaller::isOwnFolder(const QString& folder)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::geteuid();
}

bool NativePluginInstaller::runTool(const QString& program, const QStringList& arguments) const
{
    const ToolRun::Result result = ToolRun::run(program, arguments, m_tools.timeoutMs);
    if (!result.succeeded)
        log(Logger::WARNING) << "NativePluginInstaller: " << program << " " << result.failure << Qt::endl;
    return result.succeeded;
}

bool NativePluginInstaller::runAdministratorStep(const QStringList& arguments) const
{
    return AdminRunner::instance()->runAsAdministrator(
        m_tools.administratorShell, QStringList{QStringLiteral("-c"), ADMINISTRATOR_SCRIPT, kScriptName} + arguments,
        m_tools.timeoutMs);
}

QString NativePluginInstaller::fail(int type, const QString& errorMessage, const QString& userMessage)
{
    emit error(QuorvelDefinitions::NativePluginType(type), errorMessage);
    return userMessage;
}
