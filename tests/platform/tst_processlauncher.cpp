/*
 * Checks ProcessLauncher from both sides: real programs started through instance(), and the
 * recorder that takes over instance() while it lives. The real start is proven by a file the
 * started shell writes, the recorded one by the recorder's own list.
 */
#include "PlatformDoubles.h"
#include "TestEnvironment.h"

#include "platform/ProcessLauncher.h"

#include <QApplication>
#include <QFile>

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startsTheProgramWithExactlyItsArguments();
    void aProgramThatDoesNotExistIsReported();
    void aTestLauncherStandsInWhileItExists();
};

void TestProcessLauncher::startsTheProgramWithExactlyItsArguments()
{
    // One argument with a blank and a quote stays one argument: no shell sees it.
    const QString output = TestEnvironment::root() + QStringLiteral("/arguments.txt");
    const QString argument = QStringLiteral("two words; \"quoted\"");
    // With `sh -c`, the output path becomes $0 and the argument "$@". printf repeats its format
    // for each argument, so a split one would show more than one '|'.
    QVERIFY(ProcessLauncher::instance()->startDetached(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), output, argument}));

    QFile file(output);
    // The shell creates the file before printf fills it, hence the wait for a size above 0.
    QTRY_VERIFY_WITH_TIMEOUT(file.exists() && file.size() > 0, 5000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), argument + QLatin1Char('|'));
}

void TestProcessLauncher::aProgramThatDoesNotExistIsReported()
{
    QVERIFY(!ProcessLauncher::instance()->startDetached(QStringLiteral("/nonexistent/program"), {}));
}

void TestProcessLauncher::aTestLauncherStandsInWhileItExists()
{
    ProcessLauncher* platform = ProcessLauncher::instance();
    {
        RecordingProcessLauncher recorder;
        QCOMPARE(ProcessLauncher::instance(), &recorder);
        // The program that failed to start above succeeds here, because the recorder starts
        // nothing.
        QVERIFY(ProcessLauncher::instance()->startDetached(QStringLiteral("/nonexistent/program"), {}));
        QCOMPARE(recorder.started.size(), 1);
    }
    QCOMPARE(ProcessLauncher::instance(), platform);
}

FABRANE_TEST_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
