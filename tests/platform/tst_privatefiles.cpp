#include "TestEnvironment.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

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

FABRANE_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
