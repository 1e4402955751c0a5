#include "TestEnvironment.h"

#include "LogTail.h"
#include "platform/LinuxDesktopIntegration.h"
#include "shell/SingleApplication.h"
#include "ui/QuorvelWindow.h"

#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QSignalSpy>

namespace {

constexpr int kWaitMs = 5000;

LinuxDesktopIntegration* desktop()
{
    return static_cast<LinuxDesktopIntegration*>(DesktopIntegration::instance());
}

QLocalSocket* connectToApplication()
{
    auto* socket = new QLocalSocket();
    socket->connectToServer(SingleApplication::serverPath());
    if (!socket->waitForConnected(kWaitMs)) {
        delete socket;
        return nullptr;
    }
    return socket;
}

} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void serverNameDropsUnwantedCharacters();
    void profileFileArgument_data();
    void profileFileArgument();
    void handOver_data();
    void handOver();
    void handOverWaitsForThePeerToClose();
    void emptyConnectionChangesNothing();
    void fileOpenEventTakesAnyFile();
    void dockHandlersAreRegistered();
    void dockClickShowsTheWindow();
    void terminateRequestForceCloses();
};

void TestSingleApplication::serverNameDropsUnwantedCharacters()
{
    QCOMPARE(SingleApplication::serverName(), QStringLiteral("VellacorFabrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Fab/ra:ne 2.0"));
    QCOMPARE(SingleApplication::serverName(), QStringLiteral("VellacorFabrane 2.0"));
    TestEnvironment::setApplicationIdentity();
    QVERIFY(SingleApplication::serverPath().startsWith(TestEnvironment::root()));
}

void TestSingleApplication::profileFileArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stored");
    QTest::newRow("current profile") << QStringList{"app", "/p/a.vellacor"} << "/p/a.vellacor";
    QTest::newRow("legacy profile") << QStringList{"app", "/p/a.qvp"} << "";
    QTest::newRow("upper-case extension") << QStringList{"app", "/p/a.VELLACOR"} << "";
    QTest::newRow("no argument") << QStringList{"app"} << "";
    QTest::newRow("restart marker") << QStringList{"app", "appRestartedFromLanguageChange"} << "";
}

void TestSingleApplication::profileFileArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stored);
    QCOMPARE(SingleApplication::profileFileArgument(arguments), stored);
}

void TestSingleApplication::handOver_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("legacy profile") << QByteArray("/home/u/a.qvp") << "/home/u/a.qvp";
    QTest::newRow("non-ASCII") << QString("/home/u/Ünïcode prof.vellacor").toUtf8()
                               << "/home/u/Ünïcode prof.vellacor";
    QTest::newRow("cut at NUL") << QByteArray("/a.vellacor\0tail", 16) << "/a.vellacor";
}

void TestSingleApplication::handOver()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, fileName);

    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QLocalSocket* socket = connectToApplication();
    QVERIFY(socket);
    socket->write(message);
    socket->waitForBytesWritten(kWaitMs);
    socket->disconnectFromServer();
    delete socket;

    QVERIFY(showUp.wait(kWaitMs));
    QCOMPARE(showUp.count(), 1);
    QCOMPARE(SingleApplication::_instance->getQvpFile(), fileName);
}

void TestSingleApplication::handOverWaitsForThePeerToClose()
{
    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QLocalSocket* socket = connectToApplication();
    QVERIFY(socket);
    socket->write("/first/half");
    socket->waitForBytesWritten(kWaitMs);
    QVERIFY(!showUp.wait(300));
    socket->write("/second.vellacor");
    socket->waitForBytesWritten(kWaitMs);
    socket->disconnectFromServer();
    delete socket;

    QVERIFY(showUp.wait(kWaitMs));
    QCOMPARE(SingleApplication::_instance->getQvpFile(), QStringLiteral("/first/half/second.vellacor"));
}

void TestSingleApplication::emptyConnectionChangesNothing()
{
    const QString before = SingleApplication::_instance->getQvpFile();
    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QLocalSocket* socket = connectToApplication();
    QVERIFY(socket);
    socket->disconnectFromServer();
    delete socket;

    QVERIFY(!showUp.wait(500));
    QCOMPARE(SingleApplication::_instance->getQvpFile(), before);
}

void TestSingleApplication::fileOpenEventTakesAnyFile()
{
    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QFileOpenEvent event(QStringLiteral("/x/legacy.qvp"));
    QVERIFY(QCoreApplication::sendEvent(SingleApplication::_instance, &event));
    QCOMPARE(showUp.count(), 1);
    QCOMPARE(SingleApplication::_instance->getQvpFile(), QStringLiteral("/x/legacy.qvp"));
    QVERIFY(LogTail::allText().contains(
        QStringLiteral("Info: SingleApplication::event : File open event received qvp file: /x/legacy.qvp")));
}

void TestSingleApplication::dockHandlersAreRegistered()
{
    const QString log = LogTail::allText();
    QVERIFY(log.contains(QStringLiteral("Info: Registered OSX dock icon click handler by addition")));
    QVERIFY(log.contains(QStringLiteral("Info: Registered OSX dock icon right click quit handler by addition")));
    QVERIFY(desktop()->delegateHasMethod(LinuxDesktopIntegration::REOPEN_SELECTOR));
    QVERIFY(desktop()->delegateHasMethod(LinuxDesktopIntegration::TERMINATE_SELECTOR));
}

void TestSingleApplication::dockClickShowsTheWindow()
{
    // Without a window the click is still answered.
    QVERIFY(desktop()->invokeDelegateMethod(LinuxDesktopIntegration::REOPEN_SELECTOR));

    QuorvelWindow::initializeWindow(nullptr);
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QVERIFY(window);
    window->hide();
    desktop()->setActivationPolicy(DesktopIntegration::Accessory);

    QVERIFY(desktop()->invokeDelegateMethod(LinuxDesktopIntegration::REOPEN_SELECTOR));
    QVERIFY(window->isVisible());
    QCOMPARE(desktop()->activationPolicy(), DesktopIntegration::Regular);
}

void TestSingleApplication::terminateRequestForceCloses()
{
    QVERIFY(QuorvelWindow::getInstance());
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    QVERIFY(desktop()->invokeDelegateMethod(LinuxDesktopIntegration::TERMINATE_SELECTOR));
    QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QCOMPARE(QuorvelWindow::getInstance(), nullptr);
}

int main(int argc, char** argv)
{
    TestEnvironment::prepare("TestSingleApplication");
    TestEnvironment::setApplicationIdentity();
    Logger::initPLogger();
    SingleApplication app(argc, argv);
    TestSingleApplication tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleapplication.moc"
