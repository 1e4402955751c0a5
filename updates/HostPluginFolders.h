#pragma once

#include <QString>

// Where the host applications look for the items the application installs into them. Each folder is
// a setting, so that another installation layout (or a test) can move it; without one, the folders
// sit where the hosts expect them: the control-surface folder below the system root, the other two
// in the user's home.
class HostPluginFolders
{
public:
    static const QString COMMON_CONTROL_SURFACE_KEY;
    static const QString LIGHTROOM_MODULES_KEY;
    static const QString KEYBOARD_SHORTCUTS_KEY;

    // The system-wide folder of control-surface plug-ins.
    static QString commonControlSurfaceFolder();
    // The photo-catalogue host's module folder.
    static QString lightroomModulesFolder();
    // The photo editor's keyboard-shortcut folder.
    static QString keyboardShortcutsFolder();
};
