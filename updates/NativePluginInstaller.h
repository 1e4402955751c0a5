#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QObject>
#include <QPointer>
#include <QString>

class OldCoreAndNativePluginUpdater;

// Copies the items that let the host applications work with the console into the hosts' folders: the
// control-surface plug-in bundle (video and audio host), the photo-catalogue host's plug-in folder
// and the photo editor's keyboard map. Copies run as the user; where a host folder cannot be
// created or written, the same step is repeated with administrator rights (AdminRunner). Every tool
// run is bounded in time and fails its step when it cannot start, times out or exits non-zero.
class NativePluginInstaller : public QObject
{
    Q_OBJECT

public:
    static const QString PPRO_LOCATION_KEY;
    static const QString AU_LOCATION_KEY;
    static const QString BUNDLE_NAME;
    static const QString LIGHTROOM_PLUGIN_NAME;
    static const QString KEYBOARD_MAP_NAME;
    // The shell script behind both administrator steps: "mkdir <folder>" makes the one folder for
    // root, "copy <source> <folder> <name>" puts a fresh copy of the item in place. Both refuse a
    // folder that is, or lies below, a link or a folder root does not own.
    static const QString ADMINISTRATOR_SCRIPT;

    // The tools a step runs, and how long each run may take.
    struct Tools
    {
        QString copyProgram = QStringLiteral("/bin/cp");
        QString changeModeProgram = QStringLiteral("/bin/chmod");
        // Runs the administrator's steps (ADMINISTRATOR_SCRIPT) with administrator rights.
        QString administratorShell = QStringLiteral("/bin/sh");
        int timeoutMs = 30000;
    };

    explicit NativePluginInstaller(QObject* parent = nullptr);

    // The coordinator whose version check decides whether an installed item is outdated.
    void setUpdater(OldCoreAndNativePluginUpdater* updater);
    void setTools(const Tools& tools);
    // The folder the setup items are taken relative to; the executable's folder by default.
    void setApplicationFolder(const QString& folder);

    // Whether `path` is a host application bundle with a control-surface plug-in folder.
    Q_INVOKABLE bool isInstallationPathValid(QString path);
    Q_INVOKABLE void installationRejected(int type);
    Q_INVOKABLE bool isNativePluginInstalled(int type = 0);
    // Installs the item of `type` into the folder `path`: "" on success, else the user's message.
    Q_INVOKABLE QString installNativePlugin(QString path, int type = 0);

    // Installs the item of `type` into its host folder when it is missing, outdated or (audio host)
    // misplaced. 0 when nothing was needed (`message` untouched); 1 when an installation ran
    // (`message` then "" or the failure) or `type` is unknown (`message` untouched).
    virtual int installPlugin(int type, QString& message);

signals:
    void success(QuorvelDefinitions::NativePluginType app);
    void error(QuorvelDefinitions::NativePluginType app, QString errorMessage);
    void rejected(QuorvelDefinitions::NativePluginType app);

private:
    // The installed item's path as A of the installed check finds it: stored for the bundle kinds,
    // fixed for the others; empty for an unknown kind.
    QString installedPath(int type) const;
    QString targetFolder(int type) const;
    // Removes the bundle left at an earlier place, but only a real folder named like the item.
    void removeOldLocation(const QString& oldLocation, const QString& itemName);
    // Creates `path` and its missing parents as the user; false when an element cannot be made.
    static bool makeFolders(const QString& path);
    // Whether `folder` is a real folder (not a link) of the user this process runs as.
    static bool isOwnFolder(const QString& folder);
    bool runTool(const QString& program, const QStringList& arguments) const;
    // Runs one step of ADMINISTRATOR_SCRIPT with administrator rights.
    bool runAdministratorStep(const QStringList& arguments) const;
    QString fail(int type, const QString& errorMessage, const QString& userMessage);

    const QString controlSurfaceSubfolder;
    const QString controlSurfaceSubfolderAlt;
    const QString commonControlSurfaceFolder;
    const QString lightroomModulesFolder;
    const QString keyboardShortcutsFolder;

    QPointer<OldCoreAndNativePluginUpdater> m_updater;
    Tools m_tools;
    QString m_applicationFolder;
};
