#include "TestEnvironment.h"

#include "shell/RunGuard.h"

#include <QApplication>

class TestRunGuard : public QObject
{
    Q_OBJECT

private slots:
    void derivedKeysAreSaltedSha1();
    void oneHolderPerKey();
    void keysDoNotInterfere();
    void guardsLiveInTheUsersRuntimeFolder();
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
}

FABRANE_TEST_MAIN(TestRunGuard)
#include "tst_runguard.moc"
