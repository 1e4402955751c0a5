#include "TestEnvironment.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Also the user id Linux shows by default for owners not mapped into a user namespace, which the
// "namespace" and "overflow owner" layouts depend on.
constexpr uid_t kOtherUser = 65534;

// Changes the owner of the entry itself, even if it is a link. Without a gid, the group gets the
// same number as the user. A mode of 0 means "leave the mode alone", which links need because
// chmod() would follow them and change their target.
bool giveTo(const QString& path, uid_t uid, mode_t mode, gid_t gid = gid_t(-1))
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, gid == gid_t(-1) ? gid_t(uid) : gid) == 0
           && (mode == 0 || ::chmod(name.constData(), mode) == 0);
}

// Keeps the permission, set-id and sticky bits and drops the file type: 0100600 becomes 0600. A
// link is measured itself, not its target. A missing entry gives -1, which equals no real mode.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Every entry below `folder`, links not followed: its kind, owner and mode.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> entries;
    // Hidden is needed to see .config, and System to see FIFOs and broken links; without them a
    // change to those would go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        // The size is recorded as well, so a write that changes the length shows up. The stored
        // settings file of user 1000 reads "100600 1000 26".
        entries.insert(path, QStringLiteral("%1 %2 %3").arg(info.st_mode, 0, 8).arg(info.st_uid).arg(info.st_size));
    }
    return entries;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    // A fixed umask makes plain creations predictable whatever the caller's setting: 0777 becomes
    // 0755 for folders and 0666 becomes 0644 for files.
    void init() { m_umask = ::umask(022); }
    void cleanup()
    {
        ::umask(m_umask);
        PrivateFiles::setRootStandInForTesting(-2);
    }
    void foldersAreMadeAndTightened();
    void filesAreMadeAndTightenedNeverThroughALink();
    void layoutsKeepOrRefuseTheSettings_data();
    void layoutsKeepOrRefuseTheSettings();
    void keptFromOthersNeedsAnAbsolutePathAndSaysWhy();

private:
    // The process's own umask, held from init() to cleanup().
    mode_t m_umask = 0;
};

void TestPrivateFiles::foldersAreMadeAndTightened()
{
    QTemporaryDir root;
    // None of the three levels exists yet. Parents made on the way must be as private as the last
    // folder, not the 0755 the umask would allow.
    const QString nested = root.filePath(QStringLiteral("a/b/c"));
    QVERIFY(PrivateFiles::makeFolder(nested));
    for (const QString& folder : {root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("a/b")), nested})
        QCOMPARE(modeOf(folder), 0700);

    // A folder an earlier version made open to others is closed.
    const QString open = root.filePath(QStringLiteral("open"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("open")));
    // Confirms the starting point; otherwise the 0700 below could pass without anything having
    // been tightened.
    QCOMPARE(modeOf(open), 0755);
    QVERIFY(PrivateFiles::makeFolder(open));
    QCOMPARE(modeOf(open), 0700);

    // A file where the folder should be is no folder.
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!PrivateFiles::makeFolder(file.fileName()));
}

void TestPrivateFiles::filesAreMadeAndTightenedNeverThroughALink()
{
    QTemporaryDir root;
    const QString fresh = root.filePath(QStringLiteral("settings.conf"));
    QVERIFY(PrivateFiles::makeFile(fresh));
    QCOMPARE(modeOf(fresh), 0600);

    const QString old = root.filePath(QStringLiteral("old.log"));
    QFile oldFile(old);
    QVERIFY(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("kept");
    oldFile.close();
    QCOMPARE(modeOf(old), 0644);
    QVERIFY(PrivateFiles::makeFile(old));
    QCOMPARE(modeOf(old), 0600);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    // An existing file is tightened in place: neither truncated nor replaced.
    QCOMPARE(oldFile.readAll(), QByteArray("kept"));
    oldFile.close();

    // A link in the file's place (left by someone to make the application write elsewhere) is refused,
    // and so is a FIFO, without waiting for a reader.
    const QString target = root.filePath(QStringLiteral("target"));
    const QString link = root.filePath(QStringLiteral("link.log"));
    // The target does not exist, so an open that followed the link would create it. The check
    // after the refusal shows that this did not happen.
    QVERIFY(QFile::link(target, link));
    QVERIFY(!PrivateFiles::makeFile(link));
    QVERIFY(!QFile::exists(target));
    const QString fifo = root.filePath(QStringLiteral("fifo.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QVERIFY(!PrivateFiles::makeFile(fifo));
}

void TestPrivateFiles::layoutsKeepOrRefuseTheSettings_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("needsRoot");
    // The enum travels as an int, a type Qt Test can store in a column and print without
    // registration.
    QTest::addColumn<int>("cause");
    // Relative to the layout's root: the place refused, or the settings folder as resolved.
    QTest::addColumn<QString>("where");
    // The start of the command that mends a refusal.
    QTest::addColumn<QString>("fix");

    using R = PrivateFiles::Refusal;
    const QString settings = QStringLiteral("homes/home/.config/Vellacor");
    // Ordinary desktops: a umask of 002 with a group of the user's own, links of a dotfile manager,
    // a toolbox's user namespace, the usual modes.
    QTest::newRow("umask 002, user-private group") << "umask 002" << false << int(R::NONE) << settings << "";
    QTest::newRow("home folder 0775, user-private group") << "home 0775" << false << int(R::NONE) << settings << "";
    // The resolved folder is expected here, not the link's own path, since that is what the caller
    // goes on to use.
    QTest::newRow("settings folder a link into dotfiles")
        << "folder link" << false << int(R::NONE) << "homes/home/dotfiles/vellacor" << "";
    QTest::newRow("settings file a link into dotfiles") << "file link" << false << int(R::NONE) << settings << "";
    QTest::newRow("user namespace: root's folders show the overflow owner")
        << "namespace" << true << int(R::NONE) << settings << "";
    QTest::newRow("home folder 0700") << "home 0700" << false << int(R::NONE) << settings << "";
    QTest::newRow("home folder 0750") << "home 0750" << false << int(R::NONE) << settings << "";
    QTest::newRow("home folder 0755") << "home 0755" << false << int(R::NONE) << settings << "";
    QTest::newRow("sticky folder open to all on the way") << "sticky" << false << int(R::NONE) << settings << "";
    // What another user can change.
    QTest::newRow("overflow owner outside a user namespace")
        << "overflow owner" << true << int(R::OTHER_OWNER) << "homes" << "sudo chown ";
    QTest::newRow("group-writable, the group has another member")
        << "shared group" << true << int(R::OTHERS_CAN_WRITE) << "homes/home" << "chmod g-w ";
    QTest::newRow("open to others, not sticky") << "open home" << false << int(R::OTHERS_CAN_WRITE) << "homes/home"
                                                << "chmod o-w ";
    // The link itself is at fault, not the folder it leads to, so the command has to remove the
    // link.
    QTest::newRow("another user's link on the way")
        << "foreign link" << true << int(R::OTHER_OWNERS_LINK) << "homes/home/.config" << "sudo rm ";
    QTest::newRow("settings folder of another user")
        << "foreign folder" << true << int(R::OTHER_OWNER) << settings << "sudo chown ";
    QTest::newRow("settings file of another user")
        << "foreign file" << true << int(R::OTHER_OWNER) << settings + "/Fabrane.conf" << "sudo chown ";
    QTest::newRow("FIFO as the settings file") << "fifo" << false << int(R::NOT_A_FILE) << settings + "/Fabrane.conf"
                                               << "mv ";
    QTest::newRow("a file where a folder must be") << "file as folder" << false << int(R::NOT_A_FOLDER)
                                                   << "homes/home/.config" << "mv ";
}

// The settings folder ~/.config/Vellacor and its file are checked, made and tightened as the start
// does. What passes is used as resolved, made 0700 and 0600 and keeps what it holds; what is refused
// says why and how to mend it, and nothing in the layout is made or changed.
void TestPrivateFiles::layoutsKeepOrRefuseTheSettings()
{
    QFETCH(QString, layout);
    QFETCH(bool, needsRoot);
    QFETCH(int, cause);
    QFETCH(QString, where);
    QFETCH(QString, fix);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root to make files of another user");

    QTemporaryDir root;
    const auto path = [&root](const QString& relative) { return root.filePath(relative); };
    // The user's own group: the user-private-group layout needs one.
    const gid_t ownGroup = ::getegid();
    const auto chmodTo = [&path](const QString& relative, mode_t mode) {
        return ::chmod(QFile::encodeName(path(relative)).constData(), mode) == 0;
    };
    QVERIFY(QDir().mkpath(path(QStringLiteral("homes/home/.config/Vellacor"))));
    const QString home = QStringLiteral("homes/home");
    // The modes are set explicitly to a baseline that passes, so that each layout below departs
    // from it only in what it is meant to show.
    QVERIFY(chmodTo(QStringLiteral("homes"), 0755));
    QVERIFY(chmodTo(home, 0700));
    QVERIFY(chmodTo(home + QStringLiteral("/.config"), 0700));
    QVERIFY(chmodTo(home + QStringLiteral("/.config/Vellacor"), 0700));
    const QString stored = home + QStringLiteral("/.config/Vellacor/Fabrane.conf");
    // Where the file really lies once links are followed. It differs from `stored` only in the two
    // layouts with links into dotfiles.
    QString storedFile = stored;
    {
        // The inner scope closes the file, so its content is on disk before the layout moves it or
        // its size is recorded.
        QFile file(path(stored));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nregistered=true\n");
    }
    QVERIFY(chmodTo(stored, 0600));

    // Whether 0775 is acceptable depends on the members of the user's group, which differ between
    // machines. A group-writable "homes" is tried first; if it is refused, the row cannot hold
    // here. Its mode then goes back to 0755 so that only the entries below it are group-writable.
    if (layout == QLatin1String("umask 002") || layout == QLatin1String("home 0775")) {
        QString folder;
        QVERIFY(giveTo(path(QStringLiteral("homes")), ::geteuid(), 0775, ownGroup));
        if (!PrivateFiles::resolve(path(QStringLiteral("homes")), &folder))
            QSKIP("this user's group has other members");
        QVERIFY(chmodTo(QStringLiteral("homes"), 0755));
    }
    if (layout == QLatin1String("umask 002")) {
        // The modes a umask of 002 leaves: 0775 for folders and 0664 for the file.
        for (const QString& folder :
             QStringList{home, home + QStringLiteral("/.config"), home + QStringLiteral("/.config/Vellacor")})
            QVERIFY(giveTo(path(folder), ::geteuid(), 0775, ownGroup));
        QVERIFY(chmodTo(stored, 0664));
    } else if (layout == QLatin1String("home 0775")) {
        QVERIFY(giveTo(path(home), ::geteuid(), 0775, ownGroup));
    } else if (layout == QLatin1String("folder link")) {
        QVERIFY(QDir().mkpath(path(home + QStringLiteral("/dotfiles"))));
        QVERIFY(QDir().rename(path(home + QStringLiteral("/.config/Vellacor")), path(home + QStringLiteral("/dotfiles/vellacor"))));
        // A relative target counts from the folder holding the link: from .config,
        // "../dotfiles/vellacor" leads to homes/home/dotfiles/vellacor.
        QVERIFY(QFile::link(QStringLiteral("../dotfiles/vellacor"), path(home + QStringLiteral("/.config/Vellacor"))));
        storedFile = home + QStringLiteral("/dotfiles/vellacor/Fabrane.conf");
    } else if (layout == QLatin1String("file link")) {
        QVERIFY(QDir().mkpath(path(home + QStringLiteral("/dotfiles"))));
        storedFile = home + QStringLiteral("/dotfiles/fabrane.conf");
        QVERIFY(QDir().rename(path(stored), path(storedFile)));
        QVERIFY(QFile::link(path(storedFile), path(stored)));
    } else if (layout == QLatin1String("namespace") || layout == QLatin1String("overflow owner")) {
        // Both layouts are the same on disk. Only the id taken for root differs: with kOtherUser
        // the owner of "homes" passes as root, with -1 it is a stranger.
        QVERIFY(giveTo(path(QStringLiteral("homes")), kOtherUser, 0755));
        if (layout == QLatin1String("namespace"))
            PrivateFiles::setRootStandInForTesting(kOtherUser);
        else
            PrivateFiles::setRootStandInForTesting(-1);
    } else if (layout.startsWith(QLatin1String("home 0"))) {
        // Takes the mode from the layout's name: "home 0750" gives "0750", read as octal. "home
        // 0775" never gets here, as its own branch comes earlier.
        QVERIFY(chmodTo(home, mode_t(layout.mid(5).toInt(nullptr, 8))));
    } else if (layout == QLatin1String("sticky")) {
        QVERIFY(chmodTo(QStringLiteral("homes"), 01777));
    } else if (layout == QLatin1String("shared group")) {
        // The owner stays the current user; only the group is foreign, so the refusal has to come
        // from the group's write permission.
        QVERIFY(giveTo(path(home), ::geteuid(), 0775, kOtherUser));
    } else if (layout == QLatin1String("open home")) {
        QVERIFY(chmodTo(home, 0777));
        // Left at 0755 so that tightening the settings folder before checking the folders above it
        // would show in the snapshot.
        QVERIFY(chmodTo(home + QStringLiteral("/.config/Vellacor"), 0755));
    } else if (layout == QLatin1String("foreign link")) {
        QVERIFY(QDir().rename(path(home + QStringLiteral("/.config")), path(home + QStringLiteral("/config"))));
        QVERIFY(QFile::link(path(home + QStringLiteral("/config")), path(home + QStringLiteral("/.config"))));
        // Gives away only the link; the folder behind it still belongs to the user, so ownership
        // of the target cannot be the cause.
        QVERIFY(giveTo(path(home + QStringLiteral("/.config")), kOtherUser, 0));
    } else if (layout == QLatin1String("foreign folder")) {
        QVERIFY(giveTo(path(home + QStringLiteral("/.config/Vellacor")), kOtherUser, 0755));
    } else if (layout == QLatin1String("foreign file")) {
        QVERIFY(giveTo(path(stored), kOtherUser, 0));
    } else if (layout == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(path(stored)));
        QCOMPARE(::mkfifo(QFile::encodeName(path(stored)).constData(), 0600), 0);
    } else if (layout == QLatin1String("file as folder")) {
        QVERIFY(QDir(path(home + QStringLiteral("/.config"))).removeRecursively());
        QFile file(path(home + QStringLiteral("/.config")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Taken after the layout is complete and before the first call under test, so any difference
    // later comes from PrivateFiles.
    const QMap<QString, QString> before = snapshot(root.path());

    QString folder;
    QString file;
    PrivateFiles::Refusal refusal;
    // Stops at the first failure, so `refusal` describes that step. The file's path is built on
    // the resolved folder and resolved again before makeFile(), which refuses links: in the "file
    // link" layout it is handed the file in dotfiles.
    const bool kept = PrivateFiles::makeFolder(path(home + QStringLiteral("/.config/Vellacor")), &folder, &refusal)
                      && PrivateFiles::resolve(folder + QStringLiteral("/Fabrane.conf"), &file, &refusal)
                      && PrivateFiles::makeFile(file, &refusal);
    // A folder made with its missing parents below a layout that passed.
    const bool logMade = kept && PrivateFiles::makeFolder(path(home + QStringLiteral("/.local/share/Vellacor/Fabrane/log")));
    PrivateFiles::setRootStandInForTesting(-2);

    // When no step refused, `refusal` is untouched and its cause is still NONE, so one comparison
    // serves both outcomes.
    QCOMPARE(int(refusal.cause), cause);
    QCOMPARE(kept, cause == PrivateFiles::Refusal::NONE);
    if (kept) {
        QCOMPARE(folder, path(where));
        QCOMPARE(file, path(storedFile));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file), 0600);
        // Opened by the original path, so this also shows that links into dotfiles still lead to
        // the settings.
        QFile settingsFile(path(stored));
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QCOMPARE(settingsFile.readAll(), QByteArray("[General]\nregistered=true\n"));
        QVERIFY(logMade);
        // .local was not part of the layout; it was made as a missing parent of the log folder and
        // has to be private too.
        QCOMPARE(modeOf(path(home + QStringLiteral("/.local"))), 0700);
    } else {
        QCOMPARE(refusal.path, path(where));
        // Only the start is compared, as it is enough to tell the kinds of remedy apart.
        QVERIFY2(refusal.fixCommand().startsWith(fix), qPrintable(refusal.fixCommand()));
        // The trailing space makes the match exact: a message about homes/home/.config would not
        // pass for homes/home.
        QVERIFY(refusal.text().startsWith(path(where) + QLatin1Char(' ')));
        // Nothing was made, tightened or written before the refusal.
        QCOMPARE(snapshot(root.path()), before);
    }
}

void TestPrivateFiles::keptFromOthersNeedsAnAbsolutePathAndSaysWhy()
{
    QString reason;
    QVERIFY(!PrivateFiles::isKeptFromOthers(QStringLiteral("relative/path"), &reason));
    QVERIFY(reason.contains(QStringLiteral("absolute")));
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open + QStringLiteral("/inner")));
    // 0757 lets others write but not the group, so the reason can only be about other users.
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0757), 0);
    QVERIFY(!PrivateFiles::isKeptFromOthers(open + QStringLiteral("/inner"), &reason));
    // The inner folder is 0755 itself; the reason has to name the parent that is open, not the
    // path that was asked about.
    QCOMPARE(reason, open + QStringLiteral(" may be written by other users"));
    // The root folder has no parent to check and must pass; the reason argument may be left out.
    QVERIFY(PrivateFiles::isKeptFromOthers(QStringLiteral("/")));
}

FABRANE_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
