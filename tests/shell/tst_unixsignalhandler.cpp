#include "TestEnvironment.h"

#include "LogTail.h"
#include "shell/UnixSignalHandler.h"
#include "ui/QuorvelWindow.h"

#include <QPointer>
#include <QTimer>

#include <csignal>

namespace {

constexpr int kQuitExitCode = 0;
constexpr int kTimeoutExitCode = 1;

// Runs the application's event loop until the application quits (0) or the bound passes (1). The
// application's own loop is used because a quit stays in force for every other loop until it runs.
int runUntilQuit()
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(kTimeoutExitCode); });
    bound.start(5000);
    return QCoreApplication::exec();
}

} // namespace

// Real signals raised in this process; the termination of the process itself is tested with the
// application in tst_main.
class TestUnixSignalHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalWithoutWindowQuitsDirectly();
    void signalForceClosesTheWindow();
    void signalAfterTheWindowIsGoneQuitsDirectly();

private:
    UnixSignalHandler* m_handler = nullptr;
};

void TestUnixSignalHandler::initTestCase()
{
    m_handler = new UnixSignalHandler(this);
    QCOMPARE(UnixSignalHandler::setup_unix_signal_handlers(), 0);
}

void TestUnixSignalHandler::signalWithoutWindowQuitsDirectly()
{
    QVERIFY(!QuorvelWindow::getInstance());
    ::raise(SIGTERM);
    QCOMPARE(runUntilQuit(), kQuitExitCode);
    const QString log = LogTail::allText();
    QVERIFY(log.contains(QStringLiteral("Debug: SIGTERM signal caught")));
    QVERIFY(log.contains(QStringLiteral("Debug: SIGTERM signal handling finished")));
    QVERIFY(!log.contains(QStringLiteral("forceClose")));
}

void TestUnixSignalHandler::signalForceClosesTheWindow()
{
    QuorvelWindow::initializeWindow(nullptr);
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    QVERIFY(window);

    ::raise(SIGHUP);
    QCOMPARE(runUntilQuit(), kQuitExitCode);
    QVERIFY(LogTail::allText().contains(QStringLiteral("Debug: SIGHUP signal caught")));
    QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
}

void TestUnixSignalHandler::signalAfterTheWindowIsGoneQuitsDirectly()
{
    QVERIFY(!QuorvelWindow::getInstance());
    // The handler stays installed: the same signal is handled again.
    ::raise(SIGINT);
    QCOMPARE(runUntilQuit(), kQuitExitCode);
    ::raise(SIGINT);
    QCOMPARE(runUntilQuit(), kQuitExitCode);
    QCOMPARE(LogTail::allText().count(QStringLiteral("SIGINT signal handling finished")), 2);
}

FABRANE_TEST_MAIN(TestUnixSignalHandler)
#include "tst_unixsignalhandler.moc"
