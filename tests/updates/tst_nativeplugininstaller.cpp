/*
 * Installs the native plug-ins into a temporary tree that stands for the application, the hosts'
 * folders and the user's home, and checks the files, settings, signals and returned texts.
 * HostTree stores the host folders in the settings and then makes installers that read them, so
 * the tree comes first in a test. The installer works with the user's rights and turns to the
 * AdminRunner instance when it cannot make a folder or copy; test runners record or carry out that
 * request. Some tests switch the process's effective user for the length of a block, and the
 * guards must be undone before the tree is deleted.
 */
#include "HostPluginTestSupport.h"
#include "TestEnvironment.h"

#include "shell/VersionUtility.h"
#include "platform/ToolRun.h"
#include "updates/HostPluginFolders.h"
#include "updates/NativePluginInstaller.h"
#include "updates/OldCoreAndNativePluginUpdater.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using Kind = QuorvelDefinitions::NativePluginType;
// Lets QVariant carry the enum, which value<Kind>() needs when a test reads the arguments recorded
// by QSignalSpy.
Q_DECLARE_METATYPE(QuorvelDefinitions::NativePluginType)

namespace {

// These texts are compared word for word with what installNativePlugin() returns; an empty text
// there means success.
const QString kNotFound = QStringLiteral("Installation failed! The plugin could not be found. Please reinstall Fabrane.");
const QString kSetupFailed = QStringLiteral("Installation failed! Error setting up folder.");
const QString kCreateFailed = QStringLiteral("Installation failed! Error creating folder.");
const QString kCopyFailed =
    QStringLiteral("Installation failed! Please make sure the Adobe application is closed and try again.");

// Makes the folders on the way to the file. True is returned when the whole content was accepted,
// so set-up steps that matter can be wrapped in QVERIFY.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The marker text tells a file that cannot be opened from one that is empty, and shows up readably
// in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An application folder with its setup items and the hosts' folders, all in one temporary tree; the
// host folders are the settings the installer reads when it is made.
class HostTree
{
public:
    HostTree()
    {
        appFolder = root.filePath(QStringLiteral("app/bin"));
        // The installer reaches its setup items through "bin/../Resources/setup". The system
        // resolves ".." on disk, so the bin folder has to exist even though it stays empty.
        QDir().mkpath(appFolder);
        setup = root.filePath(QStringLiteral("app/Resources/setup"));
        commonFolder = root.filePath(QStringLiteral("system/Adobe/Common/Plug-ins/ControlSurface"));
        modulesFolder = root.filePath(QStringLiteral("home/Lightroom/Modules"));
        shortcutsFolder = root.filePath(QStringLiteral("home/CaptureOne/KeyboardShortcuts"));
        // Just the paths are stored; the host folders themselves are not made. Tests that need one
        // to exist create it, and the others see whether the installer does.
        QSettings settings;
        settings.setValue(HostPluginFolders::COMMON_CONTROL_SURFACE_KEY, commonFolder);
        settings.setValue(HostPluginFolders::LIGHTROOM_MODULES_KEY, modulesFolder);
        settings.setValue(HostPluginFolders::KEYBOARD_SHORTCUTS_KEY, shortcutsFolder);
    }

    // Kept apart from the constructor so that a test can run with no setup items at all.
    void makeSources()
    {
        writeFile(setup + QStringLiteral("/nativeplugin/Tessaron.bundle/Tessaron.so"), "new plug-in");
        writeFile(setup + QStringLiteral("/Vellacor.lrplugin/start.lua"), "-- new module");
        writeFile(setup + QStringLiteral("/Quorvel_KeyboardMap.plist"), "<plist>new</plist>");
    }

    // Call this after the test has written its own settings too, because each call makes a new
    // installer that starts from what is stored then.
    std::unique_ptr<NativePluginInstaller> makeInstaller(OldCoreAndNativePluginUpdater* updater = nullptr)
    {
        auto installer = std::make_unique<NativePluginInstaller>();
        installer->setApplicationFolder(appFolder);
        installer->setUpdater(updater);
        return installer;
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    // Deletes the whole tree when the HostTree goes. A guard that takes away write permission
    // inside it must be declared after the tree, so that it is destroyed first and the deletion
    // can succeed.
    QTemporaryDir root;
    QString appFolder;
    QString setup;
    QString commonFolder;
    QString modulesFolder;
    QString shortcutsFolder;
};

// The folder's permission bits, restored when the guard goes.
class ModeGuard
{
public:
    // The old permissions are read in the initialiser list, before the body changes them; the
    // other way round the guard would restore its own setting.
    ModeGuard(const QString& path, QFile::Permissions permissions)
        : m_path(path)
        , m_saved(QFile::permissions(path))
    {
        QFile::setPermissions(path, permissions);
    }
    ~ModeGuard() { QFile::setPermissions(m_path, m_saved); }

private:
    QString m_path;
    QFile::Permissions m_saved;
};

// Folder permissions do not hold back the superuser: run as root, the test hands its tree to an
// unprivileged user and acts as that user (effective ids only) while the guard lives.
class ActAsUnprivilegedUser
{
public:
    static constexpr uid_t kNobody = 65534;

    explicit ActAsUnprivilegedUser(const QString& tree)
    {
        // A test already run by an ordinary user needs no switch: nothing is handed over, and ok()
        // is true from the start.
        if (geteuid() != 0)
            return;
        // The paths are gathered before any owner changes. Hidden and System add dot files and
        // broken links, which a plain listing would leave out.
        QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        QStringList paths{tree};
        while (it.hasNext())
            paths.append(it.next());
        // lchown changes a link itself and not what it points at. The call stands before "&&
        // m_ok", so the remaining paths are still handled after one failure, while the failure is
        // remembered.
        for (const QString& path : qAsConst(paths))
            m_ok = ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0 && m_ok;
        // The group goes first: once the user id is given up, the process may no longer take on a
        // foreign group.
        m_switched = m_ok && setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    }
    ~ActAsUnprivilegedUser()
    {
        if (m_switched) {
            // The real user id is still root, which is what allows the effective one to return.
            // The group is then restored with root's rights.
            seteuid(0);
            setegid(0);
        }
    }
    // Asks the process itself, so the answer is true both after a successful switch and when the
    // test was not root to begin with. It is false if the switch failed and root's rights remain.
    bool ok() const { return geteuid() != 0; }

private:
    bool m_ok = true;
    bool m_switched = false;
};

// Equals mode 0555: the folder can still be listed and entered, but nothing can be created or
// removed in it without root's rights.
const QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// What the installer hands the administrator runner for one step of its script.
QStringList administratorStep(const QStringList& arguments)
{
    // After "sh -c script" the next argument becomes $0, and the step's own start at $1. For
    // {"mkdir", folder} the script sees "mkdir" as $1 and the folder as $2.
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), NativePluginInstaller::ADMINISTRATOR_SCRIPT,
                       QStringLiteral("fabrane-install")}
           + arguments;
}

// Does what the administrator's run would do: runs the step as root straight away. The test runs as
// root and acts as the unprivileged user through its effective ids alone, which it takes back here.
class RootAdminRunner : public AdminRunner
{
public:
    RootAdminRunner() { AdminRunner::setInstance(this); }
    ~RootAdminRunner() override { AdminRunner::setInstance(nullptr); }

    bool runAsAdministrator(const QString& program, const QStringList& arguments, int timeoutMs) override
    {
        // Counted before the switch of user, so a request that fails there is counted as well.
        ++runs;
        const uid_t user = geteuid();
        const gid_t group = getegid();
        if (seteuid(0) != 0 || setegid(0) != 0)
            return false;
        const ToolRun::Result result = ToolRun::run(program, arguments, timeoutMs);
        failure = result.failure;
        // Again the group comes before the user, while the process still has root's rights. If
        // either cannot be restored, the run counts as failed, as the rest of the test would
        // otherwise act with the wrong rights.
        const bool back = setegid(group) == 0 && seteuid(user) == 0;
        return back && result.succeeded;
    }

    int runs = 0;
    // Kept for the failure message of the test, which otherwise would show just the installer's
    // general text.
    QString failure;
};

struct Owner
{
    // The largest id stands for "unknown". A default of 0 would make a missing path look as if it
    // belonged to root.
    uid_t uid = uid_t(-1);
    mode_t mode = 0;
};

Owner ownerOf(const QString& path)
{
    struct stat status = {};
    // lstat describes a link itself, so a link put in place of a folder is not mistaken for the
    // folder it points at.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // 040755 becomes 0755, and 041777 becomes 01777.
    return {status.st_uid, mode_t(status.st_mode & 07777)};
}

// Giving a path to another user takes root's rights, so the layouts are built before the test
// switches to the unprivileged user. The same number serves as user and group.
bool giveTo(const QString& path, uid_t uid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, uid) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

class TestNativePluginInstaller : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hostFoldersDefaultToThisSystemsPlaces();
    void missingSourceChangesNothing_data();
    void missingSourceChangesNothing();
    void misplacedAudioBundleMovesToTheCommonFolder();
    void reinstallIntoTheSameFolderKeepsSiblings_data();
    void reinstallIntoTheSameFolderKeepsSiblings();
    void onlyARealBundleFolderIsRemoved_data();
    void onlyARealBundleFolderIsRemoved();
    void failedFolderSetUpFailsTheInstallation_data();
    void failedFolderSetUpFailsTheInstallation();
    void readOnlyParentFallsBackToTheAdministrator_data();
    void readOnlyParentFallsBackToTheAdministrator();
    void failedCopyFallsBackToTheAdministrator_data();
    void failedCopyFallsBackToTheAdministrator();
    void noCopyWritesThroughAnotherUsersFolder_data();
    void noCopyWritesThroughAnotherUsersFolder();
};

// Runs before each data row. Without the clearing, a plug-in location stored by one row would
// decide what the next one removes or skips.
void TestNativePluginInstaller::init()
{
    qRegisterMetaType<QuorvelDefinitions::NativePluginType>();
    TestEnvironment::clearSettings();
}

void TestNativePluginInstaller::hostFoldersDefaultToThisSystemsPlaces()
{
    // Nothing stored: the photo hosts' folders are in the user's data folder, the shared control-surface
    // folder in the system's; a stored folder wins.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QCOMPARE(HostPluginFolders::lightroomModulesFolder(), data + QStringLiteral("/Adobe/Lightroom/Modules"));
    QCOMPARE(HostPluginFolders::keyboardShortcutsFolder(), data + QStringLiteral("/Capture One/KeyboardShortcuts"));
    QCOMPARE(HostPluginFolders::commonControlSurfaceFolder(),
             QStringLiteral("/usr/local/lib/Adobe/Common/Plug-ins/ControlSurface"));
    // The test does not make this folder; what counts is that the stored text comes back unchanged
    // in place of the default.
    QSettings().setValue(HostPluginFolders::KEYBOARD_SHORTCUTS_KEY, QStringLiteral("/tmp/elsewhere"));
    QCOMPARE(HostPluginFolders::keyboardShortcutsFolder(), QStringLiteral("/tmp/elsewhere"));
}

void TestNativePluginInstaller::missingSourceChangesNothing_data()
{
    // The kind travels as a plain int, so that a row can also pass a number that the installer
    // does not know.
    QTest::addColumn<int>("type");
    QTest::newRow("control-surface bundle") << int(QuorvelDefinitions::PPRO_PLUGIN);
    QTest::newRow("photo-catalogue plug-in") << int(QuorvelDefinitions::LR_PLUGIN);
    QTest::newRow("keyboard map") << int(QuorvelDefinitions::CO9_PLUGIN);
    QTest::newRow("unknown kind") << 7;
}

void TestNativePluginInstaller::missingSourceChangesNothing()
{
    QFETCH(int, type);
    HostTree tree;
    // An earlier copy at another place, which a real installation would remove.
    const QString old = tree.path(QStringLiteral("elsewhere/Tessaron.bundle"));
    writeFile(old + QStringLiteral("/Tessaron.so"), "old plug-in");
    QSettings().setValue(NativePluginInstaller::PPRO_LOCATION_KEY, old);
    // Two levels are missing here. The later check for "new" shows that not even the upper folder
    // is made when the source is absent.
    const QString target = tree.path(QStringLiteral("new/target"));
    RecordingAdminRunner runner;

    auto installer = tree.makeInstaller();
    QSignalSpy errors(installer.get(), &NativePluginInstaller::error);
    QSignalSpy successes(installer.get(), &NativePluginInstaller::success);
    QCOMPARE(installer->installNativePlugin(target, type), kNotFound);

    QCOMPARE(errors.size(), 1);
    // The signal carries the kind and a short reason. That reason differs from the text returned
    // to the caller, so both are checked.
    QCOMPARE(errors.at(0).at(0).value<Kind>(), Kind(type));
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Native plugin not found"));
    QCOMPARE(successes.size(), 0);
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("new"))));
    // The source has to be looked for before the earlier copy is removed; in the other order a
    // failed installation would leave the user with no plug-in.
    QCOMPARE(readFile(old + QStringLiteral("/Tessaron.so")), QByteArray("old plug-in"));
    QVERIFY(runner.runs.isEmpty());
}

void TestNativePluginInstaller::misplacedAudioBundleMovesToTheCommonFolder()
{
    HostTree tree;
    tree.makeSources();
    // Up to date, but inside the audio host's own application bundle.
    const QString old = tree.path(QStringLiteral("apps/Audition.app/Contents/Plug-ins/ControlSurface/Tessaron.bundle"));
    writeFile(old + QStringLiteral("/Tessaron.so"), "old plug-in");
    // Storing the shipped version as the installed one rules out an update for age. Whatever
    // installPlugin() does next must come from the location alone.
    VersionUtility::VersionNumber shipped;
    VersionUtility::getCurrentNativePluginVersion(&shipped);
    QSettings settings;
    settings.setValue(NativePluginInstaller::AU_LOCATION_KEY, old);
    settings.setValue(QStringLiteral("aunativeplugin/Ma"), int(shipped.major));
    settings.setValue(QStringLiteral("aunativeplugin/mi"), int(shipped.minor));
    settings.setValue(QStringLiteral("aunativeplugin/pa"), int(shipped.patch));
    // The video host's bundle at another place and up to date: only the audio host checks the place.
    settings.setValue(NativePluginInstaller::PPRO_LOCATION_KEY, old);
    settings.setValue(QStringLiteral("ppronativeplugin/Ma"), int(shipped.major));
    settings.setValue(QStringLiteral("ppronativeplugin/mi"), int(shipped.minor));
    settings.setValue(QStringLiteral("ppronativeplugin/pa"), int(shipped.patch));

    RecordingReporter reporter;
    auto installer = tree.makeInstaller();
    OldCoreAndNativePluginUpdater updater(nullptr, installer.get());
    installer->setUpdater(&updater);
    QVERIFY(installer->isInstallationPathValid(tree.path(QStringLiteral("apps/Audition.app"))));

    QString message = QStringLiteral("untouched");
    // The return value 0 means that there was nothing to do, and the message is left alone. The
    // odd starting text makes that visible; after an installation the value is 1 and the message
    // is empty.
    QCOMPARE(installer->installPlugin(QuorvelDefinitions::PPRO_PLUGIN, message), 0);
    QCOMPARE(message, QStringLiteral("untouched"));
    QVERIFY(!QFileInfo::exists(tree.commonFolder));

    QCOMPARE(installer->installPlugin(QuorvelDefinitions::AU_PLUGIN, message), 1);
    QCOMPARE(message, QString());
    const QString installed = tree.commonFolder + QStringLiteral("/Tessaron.bundle");
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(readFile(installed + QStringLiteral("/Tessaron.so")), QByteArray("new plug-in"));
    // The stored location has to follow the move. The second call for the audio host further down
    // relies on it to find nothing left to do.
    QCOMPARE(QSettings().value(NativePluginInstaller::AU_LOCATION_KEY).toString(), QDir::toNativeSeparators(installed));
    // The folder made for it is the user's and not writable by others.
    const QFile::Permissions made = QFile::permissions(tree.commonFolder);
    // Checks both the folder and its parent, since the installer had to make the whole chain and
    // each level could have got different permissions.
    QVERIFY(made & QFile::WriteOwner);
    QVERIFY(!(made & QFile::WriteOther));
    QVERIFY(!(QFile::permissions(QFileInfo(tree.commonFolder).absolutePath()) & QFile::WriteOther));
    // The coordinator recorded the success once for this shipped version.
    QCOMPARE(QSettings().value(QStringLiteral("reportedAuNativePluginVer")).toString(),
             VersionUtility::versionToString(shipped));
    QCOMPARE(reporter.events.size(), 1);
    QCOMPARE(reporter.events.at(0).eventProperties.value(QStringLiteral("Action")).toString(), QStringLiteral("Success"));

    // In its right place now: nothing more to do.
    QCOMPARE(installer->installPlugin(QuorvelDefinitions::AU_PLUGIN, message), 0);
}

void TestNativePluginInstaller::reinstallIntoTheSameFolderKeepsSiblings_data()
{
    QTest::addColumn<int>("type");
    // The item is what gets copied, and the file is the one inside it to check. The keyboard map
    // is itself a single file, so its file column is empty.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("newContent");
    QTest::newRow("photo-catalogue plug-in")
        << int(QuorvelDefinitions::LR_PLUGIN) << "Vellacor.lrplugin" << "start.lua" << QByteArray("-- new module");
    QTest::newRow("keyboard map") << int(QuorvelDefinitions::CO9_PLUGIN) << "Quorvel_KeyboardMap.plist" << QString()
                                  << QByteArray("<plist>new</plist>");
}

void TestNativePluginInstaller::reinstallIntoTheSameFolderKeepsSiblings()
{
    QFETCH(int, type);
    QFETCH(QString, item);
    QFETCH(QString, file);
    QFETCH(QByteArray, newContent);
    HostTree tree;
    tree.makeSources();
    const QString folder = type == QuorvelDefinitions::LR_PLUGIN ? tree.modulesFolder : tree.shortcutsFolder;
    // Gives for example "Vellacor.lrplugin/start.lua" in the modules folder, or just
    // "Quorvel_KeyboardMap.plist" in the shortcuts folder.
    const QString installedFile = folder + QLatin1Char('/') + item + (file.isEmpty() ? QString() : QLatin1Char('/') + file);
    writeFile(installedFile, "old");
    writeFile(folder + QStringLiteral("/Other.lrplugin/start.lua"), "someone else's");
    writeFile(folder + QStringLiteral("/Other.plist"), "someone else's");
    if (type == QuorvelDefinitions::LR_PLUGIN) {
        // A file only the earlier copy has, and an installed module older than the shipped one.
        writeFile(folder + QLatin1Char('/') + item + QStringLiteral("/earlier.lua"), "earlier");
        QFile installed(installedFile);
        QVERIFY(installed.open(QIODevice::ReadWrite));
        // The modification time can be set through an open file, which is why it was opened first.
        // The year 2001 puts the installed module well before the source written moments ago.
        QVERIFY(installed.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    OldCoreAndNativePluginUpdater updater;
    auto installer = tree.makeInstaller(&updater);
    QSignalSpy successes(installer.get(), &NativePluginInstaller::success);

    QString message = QStringLiteral("untouched");
    QCOMPARE(installer->installPlugin(type, message), 1);
    QCOMPARE(message, QString());
    QCOMPARE(successes.size(), 1);
    QCOMPARE(readFile(installedFile), newContent);
    QCOMPARE(readFile(folder + QStringLiteral("/Other.lrplugin/start.lua")), QByteArray("someone else's"));
    QCOMPARE(readFile(folder + QStringLiteral("/Other.plist")), QByteArray("someone else's"));
    // The new module is copied over the old one, so a file that the source lacks stays. The
    // control-surface bundle behaves differently in the root-owned folder: there the earlier copy
    // is replaced whole.
    if (type == QuorvelDefinitions::LR_PLUGIN)
        QCOMPARE(readFile(folder + QLatin1Char('/') + item + QStringLiteral("/earlier.lua")), QByteArray("earlier"));
}

void TestNativePluginInstaller::onlyARealBundleFolderIsRemoved_data()
{
    // "other name" needs no set-up of its own: the stored location is then the data folder itself.
    // "link" has the bundle's name but leads to the same data.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("the bundle folder") << "bundle" << true;
    QTest::newRow("a folder of another name") << "other name" << false;
    QTest::newRow("a link named like the bundle") << "link" << false;
}

void TestNativePluginInstaller::onlyARealBundleFolderIsRemoved()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    HostTree tree;
    tree.makeSources();
    // Stands for user data that a wrong stored location could lead to. It must survive in all
    // three rows.
    const QString data = tree.path(QStringLiteral("precious"));
    writeFile(data + QStringLiteral("/work.txt"), "keep me");
    QString old = data;
    if (kind == QLatin1String("bundle")) {
        old = tree.path(QStringLiteral("elsewhere/Tessaron.bundle"));
        writeFile(old + QStringLiteral("/Tessaron.so"), "old plug-in");
    } else if (kind == QLatin1String("link")) {
        old = tree.path(QStringLiteral("elsewhere/Tessaron.bundle"));
        QDir().mkpath(tree.path(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(data, old));
    }
    // Stored before the installer is made, as the location of the earlier copy that an
    // installation elsewhere would clear away.
    QSettings().setValue(NativePluginInstaller::PPRO_LOCATION_KEY, old);

    auto installer = tree.makeInstaller();
    QCOMPARE(installer->installNativePlugin(tree.commonFolder, QuorvelDefinitions::PPRO_PLUGIN), QString());
    // exists() follows links, so a link whose target had gone would look removed. Asking
    // isSymLink() as well makes the result true just when nothing is left at that path.
    QCOMPARE(!QFileInfo(old).exists() && !QFileInfo(old).isSymLink(), removed);
    QCOMPARE(readFile(data + QStringLiteral("/work.txt")), QByteArray("keep me"));
    // The installation itself succeeds in each row: declining to remove the old location is no
    // reason to fail.
    QCOMPARE(readFile(tree.commonFolder + QStringLiteral("/Tessaron.bundle/Tessaron.so")), QByteArray("new plug-in"));
}

void TestNativePluginInstaller::failedFolderSetUpFailsTheInstallation_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("cannot start") << "/nonexistent/chmod";
    QTest::newRow("exits non-zero") << "/bin/false";
    // "hang" is no program; the test replaces it with a script of its own inside the tree.
    QTest::newRow("times out") << "hang";
}

void TestNativePluginInstaller::failedFolderSetUpFailsTheInstallation()
{
    QFETCH(QString, tool);
    HostTree tree;
    tree.makeSources();
    // Just the program that sets the folder's permissions is exchanged; the other tools keep their
    // defaults, so a failure points to this step.
    NativePluginInstaller::Tools tools;
    tools.changeModeProgram = tool;
    if (tool == QLatin1String("hang")) {
        tools.changeModeProgram = tree.path(QStringLiteral("hang.sh"));
        // With exec the sleep takes over the script's process, so ending that one process on
        // timeout leaves no sleeping child behind.
        writeFile(tools.changeModeProgram, "#!/bin/sh\nexec sleep 60\n");
        QFile::setPermissions(tools.changeModeProgram, QFile::ReadOwner | QFile::ExeOwner);
        // Long enough for any start under load; the tool never ends on its own.
        tools.timeoutMs = 2000;
    }
    RecordingAdminRunner runner;
    auto installer = tree.makeInstaller();
    installer->setTools(tools);
    QSignalSpy errors(installer.get(), &NativePluginInstaller::error);

    // The modules folder does not exist yet, so the installer makes it and then runs the exchanged
    // tool on it.
    QCOMPARE(installer->installNativePlugin(tree.modulesFolder, QuorvelDefinitions::LR_PLUGIN), kSetupFailed);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Installation failed"));
    // The folder stays made; nothing was copied into it.
    QVERIFY(QFileInfo(tree.modulesFolder).isDir());
    QVERIFY(!QFileInfo::exists(tree.modulesFolder + QStringLiteral("/Vellacor.lrplugin")));
    // A failed set-up ends the installation without asking for the administrator, unlike a folder
    // that cannot be made or a copy that fails.
    QVERIFY(runner.runs.isEmpty());
}

void TestNativePluginInstaller::readOnlyParentFallsBackToTheAdministrator_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("administrator agrees") << true;
    QTest::newRow("administrator refuses") << false;
}

void TestNativePluginInstaller::readOnlyParentFallsBackToTheAdministrator()
{
    QFETCH(bool, accept);
    HostTree tree;
    tree.makeSources();
    const QString parent = QFileInfo(tree.commonFolder).absolutePath();
    QDir().mkpath(parent);
    // Declared after the tree, so the parent is writable again before the tree is deleted. The
    // target folder is still missing and cannot be made by the user in here.
    ModeGuard readOnly(parent, kReadOnlyFolder);

    RecordingAdminRunner runner;
    runner.accept = accept;
    // What the administrator's run does: the one folder, for this user.
    runner.action = [&parent, &tree](const QString&, const QStringList&) {
        // Opens the parent for the one mkdir and closes it again on return. This works while the
        // unprivileged user is acting, because that user was made the tree's owner and an owner
        // may change permissions.
        ModeGuard writable(parent, kReadOnlyFolder | QFile::WriteOwner);
        return QDir().mkdir(tree.commonFolder);
    };
    auto installer = tree.makeInstaller();
    QSignalSpy errors(installer.get(), &NativePluginInstaller::error);
    QString message;
    {
        // The switch lasts for this block, so the checks below run with the test's first identity
        // again.
        ActAsUnprivilegedUser user(tree.root.path());
        QVERIFY(user.ok());
        message = installer->installNativePlugin(tree.commonFolder, QuorvelDefinitions::AU_PLUGIN);
    }

    // One request is enough even when it is granted: once the folder exists and belongs to the
    // user, the copy goes ahead without the administrator.
    QCOMPARE(runner.runs.size(), 1);
    QCOMPARE(runner.runs.at(0), administratorStep({QStringLiteral("mkdir"), tree.commonFolder}));
    if (accept) {
        QCOMPARE(message, QString());
        QCOMPARE(readFile(tree.commonFolder + QStringLiteral("/Tessaron.bundle/Tessaron.so")), QByteArray("new plug-in"));
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(message, kCreateFailed);
        QVERIFY(!QFileInfo::exists(tree.commonFolder));
        QCOMPARE(errors.size(), 1);
        // A failed installation must not store a location, or a later run would take it for an
        // existing copy.
        QVERIFY(QSettings().value(NativePluginInstaller::AU_LOCATION_KEY).toString().isEmpty());
    }
}

void TestNativePluginInstaller::failedCopyFallsBackToTheAdministrator_data()
{
    // The rows break the user's copy in two ways: a working tool with a folder it may not write
    // to, and a writable folder with a tool that does not exist.
    QTest::addColumn<QString>("copyProgram");
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::newRow("target folder read-only") << "/bin/cp" << true;
    QTest::newRow("copy tool cannot start") << "/nonexistent/cp" << false;
}

void TestNativePluginInstaller::failedCopyFallsBackToTheAdministrator()
{
    QFETCH(QString, copyProgram);
    QFETCH(bool, readOnlyTarget);
    HostTree tree;
    tree.makeSources();
    // Made beforehand, so that making the folder cannot be the step that fails.
    QDir().mkpath(tree.shortcutsFolder);
    std::unique_ptr<ModeGuard> readOnly;
    if (readOnlyTarget)
        readOnly = std::make_unique<ModeGuard>(tree.shortcutsFolder, kReadOnlyFolder);
    NativePluginInstaller::Tools tools;
    tools.copyProgram = copyProgram;
    // Its accept flag keeps the default false, so the administrator's copy is refused and the
    // installation must end with the copy error.
    RecordingAdminRunner runner;
    auto installer = tree.makeInstaller();
    installer->setTools(tools);
    QSignalSpy errors(installer.get(), &NativePluginInstaller::error);

    {
        ActAsUnprivilegedUser user(tree.root.path());
        QVERIFY(user.ok());
        QCOMPARE(installer->installNativePlugin(tree.shortcutsFolder, QuorvelDefinitions::CO9_PLUGIN), kCopyFailed);
    }
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Installation failed"));
    QCOMPARE(runner.runs.size(), 1);
    // The source is passed on with its ".." still in it, followed by the target folder and the
    // item's name as separate arguments.
    QCOMPARE(runner.runs.at(0),
             administratorStep({QStringLiteral("copy"),
                                tree.appFolder + QStringLiteral("/../Resources/setup/Quorvel_KeyboardMap.plist"),
                                tree.shortcutsFolder, QStringLiteral("Quorvel_KeyboardMap.plist")}));
    QVERIFY(!QFileInfo::exists(tree.shortcutsFolder + QStringLiteral("/Quorvel_KeyboardMap.plist")));
}

void TestNativePluginInstaller::noCopyWritesThroughAnotherUsersFolder_data()
{
    // The layout names the arrangement that the test builds; installs tells whether the installer
    // may go through with it.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("installs");

    const int bundle = QuorvelDefinitions::PPRO_PLUGIN;
    QTest::newRow("machine-wide folder missing: made for root") << "missing" << bundle << true;
    QTest::newRow("root's folder: earlier copy replaced") << "earlier copy" << bundle << true;
    QTest::newRow("another user's folder with a planted link") << "planted link" << bundle << false;
    QTest::newRow("folder is a link to root's folder") << "folder link" << bundle << false;
    // This row and the next two leave the folder itself to root and vary the one above it. Whoever
    // can write there could swap the folder for another. With the sticky bit, entries can be
    // renamed or removed just by their owner, the folder's owner or root, so mode 01777 is
    // accepted where 0777 is not.
    QTest::newRow("root's folder below another user's") << "foreign parent" << bundle << false;
    QTest::newRow("root's folder below one open to all") << "open parent" << bundle << false;
    QTest::newRow("root's folder below a sticky open one") << "sticky parent" << bundle << true;
    QTest::newRow("source bundle holds a link") << "source link" << bundle << false;
    QTest::newRow("per-user kind in another user's open folder")
        << "foreign open folder" << int(QuorvelDefinitions::LR_PLUGIN) << false;
}

// Another user may own the folder the item goes into, or a folder above it, and have planted links
// there. Neither the user's copy nor the administrator's writes anywhere such a link points.
void TestNativePluginInstaller::noCopyWritesThroughAnotherUsersFolder()
{
    QFETCH(QString, layout);
    QFETCH(int, type);
    QFETCH(bool, installs);
    // Handing files to two different users and switching between them takes root's rights, so the
    // test is skipped without them.
    if (geteuid() != 0)
        QSKIP("needs root to act as two users");
    // Has to differ from the id that ActAsUnprivilegedUser takes on, or the other user's folders
    // would belong to the acting one.
    constexpr uid_t kOtherUser = 65533;

    HostTree tree;
    tree.makeSources();
    // QTemporaryDir makes its folder accessible to its owner alone. With 0755 the acting user can
    // pass through it while it stays root's.
    QVERIFY(giveTo(tree.root.path(), 0, 0755));
    const QString commonParent = QFileInfo(tree.commonFolder).absolutePath();
    QVERIFY(QDir().mkpath(commonParent));
    QVERIFY(QDir().mkpath(tree.path(QStringLiteral("home"))));
    // What a planted link points at: root's files, and the acting user's own.
    const QString rootsFolder = tree.path(QStringLiteral("roots"));
    // Has the same name as the file in the bundle, so a copy that followed a link to it or to its
    // folder would overwrite it and be noticed.
    QVERIFY(writeFile(rootsFolder + QStringLiteral("/Tessaron.so"), "root's own"));
    const QString usersFolder = tree.path(QStringLiteral("home/private"));
    QVERIFY(writeFile(usersFolder + QStringLiteral("/notes"), "the user's own"));

    const QString bundle = tree.commonFolder + QStringLiteral("/Tessaron.bundle");
    if (layout == QLatin1String("earlier copy")) {
        QVERIFY(writeFile(bundle + QStringLiteral("/Tessaron.so"), "old plug-in"));
        // The source has no such file; the last check of the test uses it to tell replacing the
        // bundle from copying over it.
        QVERIFY(writeFile(bundle + QStringLiteral("/obsolete"), "old"));
    } else if (layout == QLatin1String("planted link")) {
        QVERIFY(QDir().mkpath(bundle));
        // The link takes the name of the file to be copied, so a plain copy would write through it
        // into root's file. The folders are given away after this, once their content is in place.
        QVERIFY(QFile::link(rootsFolder + QStringLiteral("/Tessaron.so"), bundle + QStringLiteral("/Tessaron.so")));
        QVERIFY(giveTo(bundle, kOtherUser, 0755));
        QVERIFY(giveTo(tree.commonFolder, kOtherUser, 0755));
    } else if (layout == QLatin1String("folder link")) {
        // Here the target folder as a whole is the link. A copy that followed it would leave a new
        // bundle among root's files.
        QVERIFY(QFile::link(rootsFolder, tree.commonFolder));
    } else if (layout == QLatin1String("foreign parent")) {
        QVERIFY(QDir().mkpath(tree.commonFolder));
        QVERIFY(giveTo(commonParent, kOtherUser, 0755));
    } else if (layout == QLatin1String("open parent") || layout == QLatin1String("sticky parent")) {
        QVERIFY(QDir().mkpath(tree.commonFolder));
        // The two rows differ in the sticky bit alone, so it must be what changes the result.
        QVERIFY(giveTo(commonParent, 0, layout == QLatin1String("open parent") ? 0777 : 01777));
    } else if (layout == QLatin1String("source link")) {
        // The user's bundle points into the user's own files, which the user may change later.
        QVERIFY(QFile::link(usersFolder + QStringLiteral("/notes"),
                            tree.setup + QStringLiteral("/nativeplugin/Tessaron.bundle/notes")));
    } else if (layout == QLatin1String("foreign open folder")) {
        const QString plugin = tree.modulesFolder + QStringLiteral("/Vellacor.lrplugin");
        QVERIFY(QDir().mkpath(plugin));
        // The linked notes belong to the acting user, and the folder is open to all. The system
        // would therefore let the user's copy overwrite them, and the installer itself has to
        // refuse.
        QVERIFY(QFile::link(usersFolder + QStringLiteral("/notes"), plugin + QStringLiteral("/start.lua")));
        QVERIFY(giveTo(plugin, kOtherUser, 0777));
        QVERIFY(giveTo(tree.modulesFolder, kOtherUser, 0777));
    }

    // This runner carries out whatever it is asked, so a refusal has to come from the installer or
    // from its script and not from the administrator saying no.
    RootAdminRunner runner;
    auto installer = tree.makeInstaller();
    QString message;
    {
        // The user owns only the private folder; the setup items and the system folders are root's.
        ActAsUnprivilegedUser user(usersFolder);
        QVERIFY(user.ok());
        message = installer->installNativePlugin(type == QuorvelDefinitions::LR_PLUGIN ? tree.modulesFolder
                                                                                       : tree.commonFolder,
                                                 type);
    }

    // Checked in all rows, before the outcome is looked at: neither a refused nor a completed
    // installation may change what the links point at.
    QCOMPARE(readFile(rootsFolder + QStringLiteral("/Tessaron.so")), QByteArray("root's own"));
    QCOMPARE(readFile(usersFolder + QStringLiteral("/notes")), QByteArray("the user's own"));
    // The listings catch files that were added beside the known ones, which comparing contents
    // would miss. Hidden entries count too.
    QCOMPARE(QDir(rootsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Tessaron.so")});
    QCOMPARE(QDir(usersFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("notes")});
    if (!installs) {
        QCOMPARE(message, kCopyFailed);
        // The planted bundle was there before the run and is left in place; in the other refused
        // rows nothing may have appeared under that name.
        if (layout != QLatin1String("planted link"))
            QVERIFY(!QFileInfo::exists(bundle));
        return;
    }
    // Adds the runner's own failure text, so that a failed administrator step can be understood
    // from the test output.
    QVERIFY2(message.isEmpty(), qPrintable(message + QLatin1Char(' ') + runner.failure));
    QCOMPARE(ownerOf(tree.commonFolder).uid, uid_t(0));
    // Root's folder must not be writable by others; this holds for one made by the administrator's
    // step as well as for one that was already there.
    QCOMPARE(ownerOf(tree.commonFolder).mode, mode_t(0755));
    QCOMPARE(ownerOf(bundle).uid, uid_t(0));
    QCOMPARE(readFile(bundle + QStringLiteral("/Tessaron.so")), QByteArray("new plug-in"));
    // The copy replaces the earlier one whole, and leaves nothing of its own work behind.
    QCOMPARE(QDir(tree.commonFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Tessaron.bundle")});
    // In the "earlier copy" row this shows that the obsolete file went away with the old bundle.
    QCOMPARE(QDir(bundle).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Tessaron.so")});
}

FABRANE_TEST_MAIN(TestNativePluginInstaller)
#include "tst_nativeplugininstaller.moc"
