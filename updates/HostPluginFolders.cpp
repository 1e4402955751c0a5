#include "updates/HostPluginFolders.h"

#include <QDir>
#include <QSettings>

const QString HostPluginFolders::COMMON_CONTROL_SURFACE_KEY = QStringLiteral("hostFolders/commonControlSurface");
const QString HostPluginFolders::LIGHTROOM_MODULES_KEY = QStringLiteral("hostFolders/lightroomModules");
const QString HostPluginFolders::KEYBOARD_SHORTCUTS_KEY = QStringLiteral("hostFolders/keyboardShortcuts");

namespace {

QString folderSetting(const QString& key, const QString& fallback)
{
    const QString stored = QSettings().value(key).toString();
    return QDir::toNativeSeparators(stored.isEmpty() ? fallback : stored);
}

} // namespace

QString HostPluginFolders::commonControlSurfaceFolder()
{
    return folderSetting(COMMON_CONTROL_SURFACE_KEY,
                         QStringLiteral("/Library/Application Support/Adobe/Common/Plug-ins/ControlSurface"));
}

QString HostPluginFolders::lightroomModulesFolder()
{
    return folderSetting(LIGHTROOM_MODULES_KEY,
                         QDir::homePath() + QStringLiteral("/Library/Application Support/Adobe/Lightroom/Modules"));
}

QString HostPluginFolders::keyboardShortcutsFolder()
{
    return folderSetting(KEYBOARD_SHORTCUTS_KEY, QDir::homePath()
                                                     + QStringLiteral("/Library/Application Support/Capture One/KeyboardShortcuts"));
}
