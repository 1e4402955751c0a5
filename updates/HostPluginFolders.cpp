/*
 * Resolves each folder from the settings on every call, with a built-in default behind it. A
 * caller that keeps the result, as NativePluginInstaller does from its construction, doesn't see
 * later changes.
 */
#include "updates/HostPluginFolders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

// Renaming a key leaves values stored under the old one unread, and the default applies again.
const QString HostPluginFolders::COMMON_CONTROL_SURFACE_KEY = QStringLiteral("hostFolders/commonControlSurface");
const QString HostPluginFolders::LIGHTROOM_MODULES_KEY = QStringLiteral("hostFolders/lightroomModules");
const QString HostPluginFolders::KEYBOARD_SHORTCUTS_KEY = QStringLiteral("hostFolders/keyboardShortcuts");

namespace {

QString folderSetting(const QString& key, const QString& fallback)
{
    // A missing key yields an empty string, so an absent setting and an empty one both select the
    // fallback.
    const QString stored = QSettings().value(key).toString();
    return QDir::toNativeSeparators(stored.isEmpty() ? fallback : stored);
}

// The user's own data folder ($XDG_DATA_HOME, normally ~/.local/share).
QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

QString HostPluginFolders::commonControlSurfaceFolder()
{
    return folderSetting(COMMON_CONTROL_SURFACE_KEY,
                         QStringLiteral("/usr/local/lib/Adobe/Common/Plug-ins/ControlSurface"));
}

QString HostPluginFolders::lightroomModulesFolder()
{
    return folderSetting(LIGHTROOM_MODULES_KEY,
                         userDataFolder() + QStringLiteral("/Adobe/Lightroom/Modules"));
}

QString HostPluginFolders::keyboardShortcutsFolder()
{
    // With no setting and /home/u/.local/share as data folder, the result is that path plus this
    // suffix.
    return folderSetting(KEYBOARD_SHORTCUTS_KEY, userDataFolder() + QStringLiteral("/Capture One/KeyboardShortcuts"));
}
