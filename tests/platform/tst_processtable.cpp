/*
 * Starts copies of the system's `sleep` under chosen file names and checks how ProcessTable lists,
 * names and kills them. The name and the owner of a process must both match before killByName may
 * end it. The tests wait until a process is listed under its full name before they rely on that
 * name.
 */
#include "TestEnvironment.h"

#include "platform/ProcessTable.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

// Copies of a harmless program under chosen names, started as real processes.
class TestProcessTable : public QObject
{
    Q_OBJECT

private slots:
    void killsOnlyTheExactName();
    void namesLongerThanTheKernelsShortName();
    void sparesOtherUsersProcesses();

private:
    // Returns null when the copy or the start fails. A copy left by an earlier test is reused,
    // since QFile::copy does not overwrite. The returned QProcess kills a program that still runs
    // when it is destroyed, so an early return from a test leaves none behind.
    std::unique_ptr<QProcess> startAs(const QString& name);
};

std::unique_ptr<QProcess> TestProcessTable::startAs(const QString& name)
{
    const QString program = TestEnvironment::root() + QLatin1Char('/') + name;
    if (!QFile::exists(program) && !QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program))
        return nullptr;
    auto process = std::make_unique<QProcess>();
    process->start(program, {QStringLiteral("60")});
    if (!process->waitForStarted(5000))
        return nullptr;
    return process;
}

void TestProcessTable::killsOnlyTheExactName()
{
    // The kernel's short name keeps 15 characters, and the first two names are equal that far.
    // Only the full name tells them apart.
    const auto exact = startAs(QStringLiteral("Vellacor Service Helper"));
    const auto longer = startAs(QStringLiteral("Vellacor Service Helper 2"));
    const auto otherCase = startAs(QStringLiteral("vellacor service helper"));
    QVERIFY(exact && longer && otherCase);

    QTRY_VERIFY_WITH_TIMEOUT(ProcessTable::executableName(exact->processId())
                                 == QLatin1String("Vellacor Service Helper"),
                             5000);
    const int killed = ProcessTable::killByName(
        {QStringLiteral("Vellacor Service Helper"), QStringLiteral("Quorvel Service Helper")});
    QCOMPARE(killed, 1);
    QVERIFY(exact->waitForFinished(5000));
    // QProcess reports an end by a signal as CrashExit; a `sleep` that ran out would give
    // NormalExit.
    QCOMPARE(exact->exitStatus(), QProcess::CrashExit);
    QCOMPARE(longer->state(), QProcess::Running);
    QCOMPARE(otherCase->state(), QProcess::Running);
    longer->kill();
    otherCase->kill();
    longer->waitForFinished(5000);
    otherCase->waitForFinished(5000);
}

// This name has 22 characters; cut to the kernel's 15 it would lose its last word and the
// comparisons below would fail.
void TestProcessTable::namesLongerThanTheKernelsShortName()
{
    const auto process = startAs(QStringLiteral("Quorvel Service Helper"));
    QVERIFY(process);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessTable::executableName(process->processId())
                                 == QLatin1String("Quorvel Service Helper"),
                             5000);
    bool listed = false;
    for (const ProcessTable::Process& entry : ProcessTable::list())
        listed = listed || (entry.pid == process->processId() && entry.name == QLatin1String("Quorvel Service Helper"));
    QVERIFY(listed);
    process->kill();
    process->waitForFinished(5000);
}

void TestProcessTable::sparesOtherUsersProcesses()
{
    if (::getuid() != 0)
        QSKIP("starting a process as another user needs root");
    // A folder the other user may enter, with the helper's name on a harmless program.
    QTemporaryDir folder;
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther));
    const QString program = folder.filePath(QStringLiteral("Quorvel Service Helper"));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
    QProcess other;
    // setpriv replaces itself with the program and keeps its process id, so processId() stays
    // valid while the name changes. The poll below waits for that change.
    other.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                           QStringLiteral("--clear-groups"), program, QStringLiteral("60")});
    QVERIFY(other.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessTable::executableName(other.processId()) == QLatin1String("Quorvel Service Helper"),
                             5000);

    // Root may signal any process, so a count of 0 shows that the owner was compared and not that
    // the system refused the signal.
    QCOMPARE(ProcessTable::killByName({QStringLiteral("Quorvel Service Helper")}), 0);
    // This wait has to run out: the process is still alive 300 ms after the call.
    QVERIFY(!other.waitForFinished(300));
    other.kill();
    other.waitForFinished(5000);
}

FABRANE_TEST_MAIN(TestProcessTable)
#include "tst_processtable.moc"
