#include "LogTail.h"
#include "TestEnvironment.h"

#include "platform/AdminRunner.h"
#include "platform/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A script at `path` made of `body`, executable by its owner.
bool writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestToolRun : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data();
    void outcome();
    void administratorRunPassesArgumentsUntouched();
    void administratorRunFailuresAreLogLines_data();
    void administratorRunFailuresAreLogLines();
};

void TestToolRun::outcome_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("failure");
    QTest::newRow("exits with 0") << QByteArray("exit 0\n") << true << QString();
    QTest::newRow("exits non-zero") << QByteArray("echo 'no such folder' >&2\nexit 3\n") << false
                                    << "exited with code 3: no such folder";
    // Nothing is ever typed into a tool: one that reads its input ends instead of waiting.
    QTest::newRow("reads its input") << QByteArray("cat\n") << true << QString();
    QTest::newRow("killed") << QByteArray("kill -9 $$\n") << false << "crashed";
    QTest::newRow("never ends") << QByteArray("exec sleep 60\n") << false << "did not end within 2000 ms";
    QTest::newRow("cannot be started") << QByteArray() << false << "could not be started";
}

void TestToolRun::outcome()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, succeeded);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("tool"));
    if (!script.isEmpty())
        QVERIFY(writeScript(program, script));
    // Long enough for any start under load; only the tool that never ends reaches it.
    const ToolRun::Result result = ToolRun::run(program, {}, 2000);
    QCOMPARE(result.succeeded, succeeded);
    QVERIFY2(result.failure.startsWith(failure), qPrintable(result.failure));
    QCOMPARE(result.failure.isEmpty(), succeeded);
}

void TestToolRun::administratorRunPassesArgumentsUntouched()
{
    QTemporaryDir dir;
    // Stands in for pkexec: writes each argument it gets on a line of its own.
    const QString pkexec = dir.filePath(QStringLiteral("pkexec"));
    const QString record = dir.filePath(QStringLiteral("arguments"));
    QVERIFY(writeScript(pkexec, "printf '%s\\n' \"$@\" > '" + QFile::encodeName(record) + "'\n"));
    PkexecAdminRunner runner(pkexec);

    const QString awkward = QStringLiteral("/tmp/a b;$(touch x)`id`'\"");
    QVERIFY(runner.runAsAdministrator(QStringLiteral("/bin/cp"), {QStringLiteral("-rf"), awkward, QStringLiteral("/t")},
                                      5000));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("/bin/cp\n-rf\n") + awkward + QStringLiteral("\n/t\n"));
    file.close();
    QVERIFY(!QFile::exists(QStringLiteral("x")));

    // A program that pkexec would look up in root's search path is not handed on.
    QFile::remove(record);
    QVERIFY(!runner.runAsAdministrator(QStringLiteral("cp"), {QStringLiteral("-rf")}, 5000));
    QVERIFY(!QFile::exists(record));
}

void TestToolRun::administratorRunFailuresAreLogLines_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");

    // Characters outside Latin-1 become question marks, as in every line of the log.
    QTest::newRow("relative program")
        << QStringLiteral("caf\u00e9/\u20ac")
        << QStringLiteral("Warning: PkexecAdminRunner refuses the relative program caf\u00e9/?");
    QTest::newRow("refused")
        << QStringLiteral("/bin/cp")
        << QStringLiteral("Warning: PkexecAdminRunner: /bin/cp exited with code 126: not authorized");
}

void TestToolRun::administratorRunFailuresAreLogLines()
{
    QFETCH(QString, program);
    QFETCH(QString, line);

    QTemporaryDir dir;
    const QString pkexec = dir.filePath(QStringLiteral("pkexec"));
    QVERIFY(writeScript(pkexec, "echo 'not authorized' >&2\nexit 126\n"));
    PkexecAdminRunner runner(pkexec);

    // The application's log, as its message handler makes it: each failure is one plain line of the
    // log, at once, without the source context of Qt's own messages.
    ApplicationMessageHandler handler;
    LogTail tail;
    QVERIFY(!runner.runAsAdministrator(program, {QStringLiteral("-rf")}, 5000));
    QCOMPARE(tail.lines(), QStringList{line});
}

FABRANE_TEST_MAIN(TestToolRun)
#include "tst_toolrun.moc"
