#include "TestEnvironment.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534;

bool giveTo(const QString& path, uid_t uid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, uid) == 0 && (mode == 0 || ::chmod(name.constData(), mode) == 0);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_umask = ::umask(022); }
    void cleanup() { ::umask(m_umask); }
    void foldersAreMadeAndTightened();
    void filesAreMadeAndTightenedNeverThroughALink();
    void whatAnotherUserCanChangeIsRefused_data();
    void whatAnotherUserCanChangeIsRefused();
    void keptFromOthersNeedsAnAbsolutePathAndSaysWhy();

private:
    mode_t m_umask = 0;
};

void TestPrivateFiles::foldersAreMadeAndTightened()
{
    QTemporaryDir root;
    const QString nested = root.filePath(QStringLiteral("a/b/c"));
    QVERIFY(PrivateFiles::makeFolder(nested));
    for (const QString& folder : {root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("a/b")), nested})
        QCOMPARE(modeOf(folder), 0700);

    // A folder an earlier version made open to others is closed.
    const QString open = root.filePath(QStringLiteral("open"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("open")));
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
    QCOMPARE(oldFile.readAll(), QByteArray("kept"));
    oldFile.close();

    // A link in the file's place (left by someone to make the application write elsewhere) is refused,
    // and so is a FIFO, without waiting for a reader.
    const QString target = root.filePath(QStringLiteral("target"));
    const QString link = root.filePath(QStringLiteral("link.log"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(!PrivateFiles::makeFile(link));
    QVERIFY(!QFile::exists(target));
    const QString fifo = root.filePath(QStringLiteral("fifo.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QVERIFY(!PrivateFiles::makeFile(fifo));
}

void TestPrivateFiles::whatAnotherUserCanChangeIsRefused_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<bool>("folderMade");
    QTest::addColumn<bool>("subfolderMade");
    QTest::addColumn<bool>("fileMade");
    QTest::addColumn<bool>("kept");

    QTest::newRow("own folder below a sticky open one") << "sticky parent" << false << true << true << true << true;
    QTest::newRow("own folder below one open to all") << "open parent" << false << false << false << true << false;
    QTest::newRow("own folder below a group-writable one") << "group parent" << false << false << false << true << false;
    // A link of this user's own, in a folder of its own, leads where only this user can change it.
    QTest::newRow("folder is a link to an own one") << "folder link" << false << false << true << true << false;
    QTest::newRow("folder of another user") << "foreign folder" << true << false << false << true << false;
    QTest::newRow("own folder below another user's") << "foreign parent" << true << false << false << true << false;
    QTest::newRow("file of another user in an own folder") << "foreign file" << true << true << true << false << true;
}

// The log folder, the settings and the crash database may lie in a folder that another user shares:
// what that user made, or can rename away and replace, is never taken as this user's.
void TestPrivateFiles::whatAnotherUserCanChangeIsRefused()
{
    QFETCH(QString, layout);
    QFETCH(bool, needsRoot);
    QFETCH(bool, folderMade);
    QFETCH(bool, subfolderMade);
    QFETCH(bool, fileMade);
    QFETCH(bool, kept);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root to make files of another user");

    QTemporaryDir root;
    const QString parent = root.filePath(QStringLiteral("shared"));
    const QString folder = parent + QStringLiteral("/Vellacor");
    const QString file = folder + QStringLiteral("/Fabrane.conf");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    if (layout == QLatin1String("sticky parent")) {
        QVERIFY(giveTo(parent, ::geteuid(), 01777));
    } else if (layout == QLatin1String("open parent")) {
        QVERIFY(giveTo(parent, ::geteuid(), 0777));
    } else if (layout == QLatin1String("group parent")) {
        QVERIFY(giveTo(parent, ::geteuid(), 0770));
    } else if (layout == QLatin1String("folder link")) {
        QVERIFY(QDir(parent).rename(QStringLiteral("Vellacor"), QStringLiteral("real")));
        QVERIFY(QFile::link(parent + QStringLiteral("/real"), folder));
    } else if (layout == QLatin1String("foreign folder")) {
        QVERIFY(giveTo(folder, kOtherUser, 0755));
    } else if (layout == QLatin1String("foreign parent")) {
        QVERIFY(giveTo(parent, kOtherUser, 0755));
    } else if (layout == QLatin1String("foreign file")) {
        QVERIFY(giveTo(file, kOtherUser, 0));
    }
    const int fileModeBefore = modeOf(file);

    QCOMPARE(PrivateFiles::makeFolder(folder), folderMade);
    QCOMPARE(PrivateFiles::makeFolder(folder + QStringLiteral("/log")), subfolderMade);
    QCOMPARE(PrivateFiles::makeFile(file), fileMade);
    QCOMPARE(PrivateFiles::isKeptFromOthers(folder), kept);
    if (!fileMade)
        QCOMPARE(modeOf(file), fileModeBefore);
    if (!folderMade && layout == QLatin1String("foreign folder"))
        QCOMPARE(modeOf(folder), 0755);
}

void TestPrivateFiles::keptFromOthersNeedsAnAbsolutePathAndSaysWhy()
{
    QString reason;
    QVERIFY(!PrivateFiles::isKeptFromOthers(QStringLiteral("relative/path"), &reason));
    QVERIFY(reason.contains(QStringLiteral("absolute")));
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open + QStringLiteral("/inner")));
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0757), 0);
    QVERIFY(!PrivateFiles::isKeptFromOthers(open + QStringLiteral("/inner"), &reason));
    QCOMPARE(reason, open + QStringLiteral(" may be written by other users"));
    QVERIFY(PrivateFiles::isKeptFromOthers(QStringLiteral("/")));
}

FABRANE_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
