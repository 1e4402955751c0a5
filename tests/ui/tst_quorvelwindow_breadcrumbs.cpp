#include "TestEnvironment.h"

#include "shell/CrashBreadcrumb.h"
#include "ui/QuorvelWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000;
// Run as a child: write the breadcrumbs of a closing run, then die of the given signal.
const char kDieOption[] = "--breadcrumbs-then-die";
// Run as a child: print what a new run finds as the previous run's breadcrumb.
const char kPreviousOption[] = "--print-previous-run";
const QByteArray kReady = QByteArrayLiteral("breadcrumbs written\n");

// A run's breadcrumbs in quick succession, as the clean-up writes them; the last is shorter than
// the one before, whose longer record it overwrites.
const char* const kBreadcrumbs[] = {"initialization completed", "performing closing operations",
                                    "serial closing operations completed", "closing open dialogs"};

int breadcrumbsThenDie(int signalNumber)
{
    // A crash of the child leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (const char* state : kBreadcrumbs)
        QuorvelWindow::setLastState(QString::fromLatin1(state));
    if (signalNumber == SIGKILL) {
        // Killed from outside, with nothing run after the last breadcrumb: no event loop, no exit path.
        std::fwrite(kReady.constData(), 1, size_t(kReady.size()), stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    ::raise(signalNumber);
    return 0;
}

} // namespace

// A crash breadcrumb survives a crash of the process right after it was written.
class TestQuorvelWindowBreadcrumbs : public QObject
{
    Q_OBJECT

private slots:
    void breadcrumbSurvivesACrash_data();
    void breadcrumbSurvivesACrash();
};

void TestQuorvelWindowBreadcrumbs::breadcrumbSurvivesACrash_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
}

void TestQuorvelWindowBreadcrumbs::breadcrumbSurvivesACrash()
{
    QFETCH(int, signalNumber);
    QFile::remove(CrashBreadcrumb::filePath());

    QProcess child;
    // In a sanitizer build the sanitizer's own handler would turn the crash into an ordinary exit.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("handle_segv=0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kDieOption), QString::number(signalNumber)});
    QVERIFY(child.waitForStarted(kWaitMs));
    if (signalNumber == SIGKILL) {
        QElapsedTimer waited;
        waited.start();
        while (!child.readAllStandardOutput().contains(kReady.trimmed()) && waited.elapsed() < kWaitMs)
            child.waitForReadyRead(200);
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    QVERIFY(child.waitForFinished(kWaitMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const CrashBreadcrumb::Record record = CrashBreadcrumb::read();
    QVERIFY(record.valid);
    QCOMPARE(record.state, QStringLiteral("closing open dialogs"));
    QVERIFY(record.sessionTime > 0);

    // The next run takes it as the previous run's last breadcrumb.
    QProcess next;
    next.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPreviousOption)});
    QVERIFY(next.waitForFinished(kWaitMs));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(next.readAllStandardOutput()),
             QStringLiteral("closing open dialogs %1\n").arg(record.sessionTime));
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kDieOption) == 0) {
        QCoreApplication app(argc, argv);
        TestEnvironment::setApplicationIdentity();
        return breadcrumbsThenDie(std::atoi(argv[2]));
    }
    if (argc == 2 && std::strcmp(argv[1], kPreviousOption) == 0) {
        QCoreApplication app(argc, argv);
        TestEnvironment::setApplicationIdentity();
        const CrashBreadcrumb::Record previous = CrashBreadcrumb::previousRun();
        std::printf("%s %lld\n", previous.state.toUtf8().constData(), static_cast<long long>(previous.sessionTime));
        return previous.valid ? 0 : 1;
    }
    TestEnvironment::prepare("TestQuorvelWindowBreadcrumbs");
    QCoreApplication app(argc, argv);
    TestEnvironment::setApplicationIdentity();
    TestQuorvelWindowBreadcrumbs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quorvelwindow_breadcrumbs.moc"
