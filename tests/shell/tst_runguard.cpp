#include "TestEnvironment.h"

#include "shell/RunGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class TestRunGuard : public QObject
{
    Q_OBJECT

private slots:
    void derivedKeysAreSaltedSha1();
    void oneHolderPerKey();
    void keysDoNotInterfere();
    void guardsLiveInTheUsersRuntimeFolder();
    void holderThatDiesFreesTheGuard();
    void foreignLockFileNeitherBlocksNorIsFollowed();
    void runtimeFolderOfAnotherUserIsNotUsed();
};

void TestRunGuard::derivedKeysAreSaltedSha1()
{
    // SHA-1 of "abc" followed by an empty salt, and a salt that changes the result.
    QCOMPARE(RunGuard::generateKeyHash(QStringLiteral("abc"), QString()),
             QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    QCOMPARE(RunGuard::generateKeyHash(QStringLiteral("ab"), QStringLiteral("c")),
             RunGuard::generateKeyHash(QStringLiteral("abc"), QString()));
}

void TestRunGuard::oneHolderPerKey()
{
    RunGuard first(QStringLiteral("TestKey"));
    RunGuard second(QStringLiteral("TestKey"));

    QVERIFY(!first.isAnotherRunning());
    QVERIFY(first.tryToRun());
    QVERIFY(!first.isAnotherRunning());
    QVERIFY(second.isAnotherRunning());
    QVERIFY(!second.tryToRun());

    first.release();
    QVERIFY(!second.isAnotherRunning());
    QVERIFY(second.tryToRun());
}

void TestRunGuard::keysDoNotInterfere()
{
    RunGuard product(QStringLiteral("VellacorFabrane"));
    RunGuard olderGeneration(QStringLiteral("QuorvelQuorvelAppV2"));
    QVERIFY(product.tryToRun());
    QVERIFY(olderGeneration.tryToRun());
}

void TestRunGuard::guardsLiveInTheUsersRuntimeFolder()
{
    QVERIFY(RunGuard::userScope().startsWith(TestEnvironment::root()));
    RunGuard guard(QStringLiteral("ScopeKey"));
    QVERIFY(guard.tryToRun());
    // Nothing in a shared folder: the lock file lies in the folder only this user may enter.
    QCOMPARE(QFileInfo(guard.lockFilePath()).absolutePath(), RunGuard::userScope());
    QCOMPARE(QFileInfo(RunGuard::userScope()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther
                                                               | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
             QFile::Permissions());
}

void TestRunGuard::holderThatDiesFreesTheGuard()
{
    // Another process holds the lock, as a running instance does: a start is refused at once.
    RunGuard guard(QStringLiteral("DyingHolder"));
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), QStringLiteral("--close"), guard.lockFilePath(), QStringLiteral("sleep"),
                                          QStringLiteral("60")});
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isAnotherRunning(), 5000);
    QVERIFY(!guard.tryToRun());

    // Killed, it leaves nothing behind that blocks the next start.
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!guard.isAnotherRunning(), 5000);
    QVERIFY(guard.tryToRun());
}

void TestRunGuard::foreignLockFileNeitherBlocksNorIsFollowed()
{
    // Whatever lies at the lock file's place that is not a plain file of this user is never locked
    // or written through; the start goes on.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    RunGuard linked(QStringLiteral("LinkedKey"));
    QVERIFY(QFile::link(target, linked.lockFilePath()));
    QVERIFY(linked.tryToRun());
    QVERIFY(!QFile::exists(target));

    RunGuard fifo(QStringLiteral("FifoKey"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo.lockFilePath()).constData(), 0600), 0);
    QVERIFY(fifo.tryToRun());
}

void TestRunGuard::runtimeFolderOfAnotherUserIsNotUsed()
{
    if (::getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir foreign;
    QVERIFY(::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign.path()));
    const QString scope = RunGuard::userScope();
    qputenv("XDG_RUNTIME_DIR", runtime);

    // A folder of this user's own, that only this user may enter.
    QVERIFY(!scope.startsWith(foreign.path()));
    QCOMPARE(scope, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/run"));
    QCOMPARE(QFileInfo(scope).ownerId(), ::getuid());
    QCOMPARE(QFileInfo(scope).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

FABRANE_TEST_MAIN(TestRunGuard)
#include "tst_runguard.moc"
