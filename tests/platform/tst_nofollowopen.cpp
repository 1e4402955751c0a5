/*
 * Checks that NoFollowOpen refuses files the kernel makes up, although they look like regular
 * ones, and still reads ordinary files on disk. Refusals are tested through both entry points, the
 * one that returns the content and the one that hands out a descriptor.
 */
#include "TestEnvironment.h"

#include "platform/NoFollowOpen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestNoFollowOpen : public QObject
{
    Q_OBJECT

private slots:
    void kernelFilesAreRefused_data();
    void kernelFilesAreRefused();
    void diskFilesAreStillRead();
};

void TestNoFollowOpen::kernelFilesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    // Regular files to fstat with a size of 0; the first would be read whole, the last would hold
    // the reader until the kernel logs something.
    QTest::newRow("proc") << QStringLiteral("/proc/self/status");
    QTest::newRow("sys") << QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    QTest::newRow("kernel log") << QStringLiteral("/proc/kmsg");
}

void TestNoFollowOpen::kernelFilesAreRefused()
{
    QFETCH(QString, path);
    struct stat info {};
    // Containers and unprivileged users may lack these files or the right to read them. Such a
    // refusal would have another cause, so the row is skipped.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::access(QFile::encodeName(path).constData(), R_OK) != 0)
        QSKIP("not a readable file of the kernel's here");

    NoFollowOpen::Refusal refusal;
    QByteArray content;
    QVERIFY(!NoFollowOpen::readRegular(path, {-1, false, false}, &content, &refusal));
    QVERIFY(content.isEmpty());
    // The file exists, so the refusal must not be reported as a missing file.
    QVERIFY(!refusal.missing);
    QVERIFY2(refusal.reason.contains(QStringLiteral("kernel")), qPrintable(refusal.reason));

    const int fd = NoFollowOpen::openRegular(path, {-1, false, false}, &refusal);
    // Closed before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leak the descriptor.
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd, -1);
}

void TestNoFollowOpen::diskFilesAreStillRead()
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty"));
    const QString full = folder.filePath(QStringLiteral("full"));
    // The temporary QFile creates the file and closes it at the end of the statement, leaving 0
    // bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'x'));
    file.close();

    // Starts non-empty so that reading an empty file has to clear the buffer, not just leave it
    // alone.
    QByteArray content = "before";
    QVERIFY(NoFollowOpen::readRegular(empty, {1024, false, false}, &content));
    QVERIFY(content.isEmpty());
    QVERIFY(NoFollowOpen::readRegular(full, {-1, false, false}, &content));
    QCOMPARE(content.size(), 100000);

    // The descriptor handed out is a blocking one, as the readers it goes to expect.
    const int fd = NoFollowOpen::openRegular(full, {-1, false, false});
    QVERIFY(fd >= 0);
    QCOMPARE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

FABRANE_TEST_MAIN(TestNoFollowOpen)
#include "tst_nofollowopen.moc"
