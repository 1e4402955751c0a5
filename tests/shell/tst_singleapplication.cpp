/*
 * Checks how the running application takes a hand-over from a second start and how it answers
 * desktop requests. A case plays the second start by connecting to the local socket, writing a
 * file name and closing. Turning the event loop then lets the application read the name, emit
 * `showUp` and keep the name for `getQvpFile`. File-open events, dock clicks and quit requests go
 * to the application or its delegate directly, and the log shows which path was taken. Started
 * with `--hand-over`, the same program is instead a small client that writes one name and exits.
 */
#include "TestEnvironment.h"

#include "LogTail.h"
#include "platform/LinuxDesktopIntegration.h"
#include "shell/RunGuard.h"
#include "shell/SingleApplication.h"
#include "ui/QuorvelWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Upper bound for waits that should succeed; they end as soon as the awaited thing happens. Checks
// that nothing happens use shorter times, since those run to their full length.
constexpr int kWaitMs = 5000;

// The cast is unchecked, so the integration in use has to be the Linux one. It is what offers the
// delegate calls by which the cases click the dock icon or ask for termination.
LinuxDesktopIntegration* desktop()
{
    return static_cast<LinuxDesktopIntegration*>(DesktopIntegration::instance());
}

// Returns null if no connection comes about in time; otherwise the caller owns the socket and
// deletes it. Connecting works although the application shares this thread, because the system
// completes a local connection once the server listens, before the application accepts it.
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

// QTest runs the slots in the order of their declaration, and some build on earlier ones: the
// session-end case replaces the window it closes, and the terminate case needs that new window.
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
    void otherUsersConnectionRefused();
    void sessionCheckpointClosesNothingSessionEndCloses();
    void terminateRequestForceCloses();
    // Last: it closes the server.
    void relaunchFindsGuardsAndServerFree();
};

// The server name follows the application name in force at the call. From "Fab/ra:ne 2.0" the
// slash and the colon are dropped, while the space, the digits and the dot stay.
void TestSingleApplication::serverNameDropsUnwantedCharacters()
{
    QCOMPARE(SingleApplication::serverName(), QStringLiteral("VellacorFabrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Fab/ra:ne 2.0"));
    QCOMPARE(SingleApplication::serverName(), QStringLiteral("VellacorFabrane 2.0"));
    // Later cases ask for the server's name and path again, so the usual identity has to be back
    // before this case ends.
    TestEnvironment::setApplicationIdentity();
    QVERIFY(SingleApplication::serverPath().startsWith(TestEnvironment::root()));
}

// Only the lower-case current extension is taken from the command line; the other rows expect an
// empty string. The legacy extension gives nothing here, although a hand-over and a file-open
// event both accept it.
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
    // The length is given because a plain C string would end at the NUL. Of the 16 bytes, 11 are
    // the name, one is the NUL and four are the tail, which must not reach the result.
    QTest::newRow("cut at NUL") << QByteArray("/a.vellacor\0tail", 16) << "/a.vellacor";
    // No text can keep such a name, and the service takes names as text: nothing is loaded.
    QTest::newRow("not UTF-8") << QByteArray("/home/u/caf\xe9.vellacor") << "";
    // The NUL comes first, so the name is empty, yet `handOver` still expects one `showUp`. A
    // connection that sends no bytes at all is different: see `emptyConnectionChangesNothing`.
    QTest::newRow("nothing before NUL") << QByteArray("\0/a.vellacor", 12) << "";
}

void TestSingleApplication::handOver()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, fileName);

    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QLocalSocket* socket = connectToApplication();
    QVERIFY(socket);
    socket->write(message);
    // The bytes have to be out before the socket is deleted. Closing it then marks the end of the
    // name, as the message carries no length or terminator of its own.
    socket->waitForBytesWritten(kWaitMs);
    socket->disconnectFromServer();
    delete socket;

    // Waiting turns the event loop, and only then can the application accept the connection and
    // read from it.
    QVERIFY(showUp.wait(kWaitMs));
    QCOMPARE(showUp.count(), 1);
    QCOMPARE(SingleApplication::_instance->getQvpFile(), fileName);
    // The tag is a plain C string, so comparing it with a QByteArray compares the text and not two
    // pointers.
    if (QTest::currentDataTag() == QByteArray("not UTF-8"))
        QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: SingleApplication: the handed-over file name "
                                                           "/home/u/caf%E9.vellacor is not valid UTF-8; the profile "
                                                           "is not loaded")));
}

void TestSingleApplication::handOverWaitsForThePeerToClose()
{
    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QLocalSocket* socket = connectToApplication();
    QVERIFY(socket);
    socket->write("/first/half");
    socket->waitForBytesWritten(kWaitMs);
    // This wait has to time out: half a name has arrived and the connection is still open, so the
    // application may not act yet. The two writes then count as one name,
    // "/first/half/second.vellacor".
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
    // The name kept from an earlier hand-over has to survive, so it is compared with its value
    // before the connection and not with an empty string.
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
    // `sendEvent` delivers the event before it returns, so the signal is counted without waiting.
    QCOMPARE(showUp.count(), 1);
    QCOMPARE(SingleApplication::_instance->getQvpFile(), QStringLiteral("/x/legacy.qvp"));
    QVERIFY(LogTail::allText().contains(
        QStringLiteral("Info: SingleApplication::event : File open event received qvp file: /x/legacy.qvp")));
}

void TestSingleApplication::dockHandlersAreRegistered()
{
    // Nothing in this case registers the handlers, so the whole log is searched and not just what
    // is added from here on.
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
    // The window is hidden and the policy set to Accessory first, so that the click has both to
    // change: it must show the window and bring the policy back to Regular.
    window->hide();
    desktop()->setActivationPolicy(DesktopIntegration::Accessory);

    QVERIFY(desktop()->invokeDelegateMethod(LinuxDesktopIntegration::REOPEN_SELECTOR));
    QVERIFY(window->isVisible());
    QCOMPARE(desktop()->activationPolicy(), DesktopIntegration::Regular);
}

void TestSingleApplication::otherUsersConnectionRefused()
{
    // Changing to another user id with `setpriv` needs root.
    if (::getuid() != 0)
        QSKIP("connecting as another user needs root");
    // Loosen the folders and the socket so that the other user gets as far as the server: the
    // kernel's credentials of the connection are what is left to refuse it.
    const QString socketPath = SingleApplication::serverPath();
    const QFileInfo socketInfo(socketPath);
    const QStringList folders = {TestEnvironment::root(), socketInfo.absolutePath()};
    QList<QFile::Permissions> before;
    for (const QString& folder : folders) {
        // The old permissions are kept in the same order as `folders`, so that both lists can be
        // walked together when they are put back. The execute bit lets others pass through a
        // folder without listing it.
        before.append(QFile::permissions(folder));
        QVERIFY(QFile::setPermissions(folder, before.last() | QFile::ExeOther));
    }
    // Connecting to a local socket needs write permission on the socket file itself, besides
    // passage through its folders.
    QVERIFY(::chmod(QFile::encodeName(socketPath).constData(), 0777) == 0);

    // The build folder may be closed to other users: the client runs from an open copy of this
    // program and the rooms' libraries beside it.
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    // QTemporaryDir makes a folder for its owner alone, so other users are let in explicitly.
    QVERIFY(QFile::setPermissions(programFolder.path(), QFile::permissions(programFolder.path())
                                                            | QFile::ReadOther | QFile::ExeOther));
    const QString program = programFolder.filePath(QStringLiteral("hand-over-client"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    const QDir libraries(QStringLiteral(FABRANE_ROOM_LIBRARY_DIR));
    for (const QString& library : libraries.entryList({QStringLiteral("libFabraneRoom_*.so")}, QDir::Files))
        QVERIFY(QFile::copy(libraries.filePath(library), programFolder.filePath(library)));
    for (const QString& file : QDir(programFolder.path()).entryList(QDir::Files))
        QVERIFY(QFile::setPermissions(programFolder.filePath(file), QFile::permissions(programFolder.filePath(file))
                                                                        | QFile::ReadOther | QFile::ExeOther));

    const QString fileBefore = SingleApplication::_instance->getQvpFile();
    QSignalSpy showUp(SingleApplication::_instance, &SingleApplication::showUp);
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader of the copied program has to find the copied libraries, as the folder they came
    // from may be closed to the other user.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), programFolder.path());
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), program, QStringLiteral("--hand-over"),
                                            socketPath, QStringLiteral("/evil.vellacor")});
    // This blocks without turning the application's event loop. The client can still connect,
    // write and exit, because the system holds the connection and its bytes until the application
    // looks at them in the wait below.
    QVERIFY(client.waitForFinished(kWaitMs));
    const QByteArray output = client.readAllStandardOutput() + client.readAllStandardError();
    // The folders get their permissions back before the exit code is checked, because a failed
    // check leaves the function at once.
    for (int k = 0; k < folders.size(); ++k)
        QFile::setPermissions(folders.at(k), before.at(k));
    // The client reached the server and wrote its name ...
    QVERIFY2(client.exitCode() == 0, output.constData());
    // ... which was dropped unread.
    QTRY_VERIFY_WITH_TIMEOUT(LogTail::allText().contains(
                                 QStringLiteral("Warning: SingleApplication: refused a connection of another user")),
                             kWaitMs);
    QVERIFY(!showUp.wait(300));
    QCOMPARE(SingleApplication::_instance->getQvpFile(), fileBefore);
}

void TestSingleApplication::sessionCheckpointClosesNothingSessionEndCloses()
{
    // Qt's stand-in session handling would close every window at each commit request, checkpoints
    // included: it is off.
    QVERIFY(!QGuiApplication::isFallbackSessionManagementEnabled());

    // The session manager's quit at the real end is the terminate request: an orderly close.
    if (!QuorvelWindow::getInstance())
        QuorvelWindow::initializeWindow(nullptr);
    // QPointer turns null when the window is deleted, which a plain pointer would not show.
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    LogTail log;
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(SingleApplication::_instance, &quit);
    // The forced close starts while the quit event is being delivered, so its line is there at
    // once. The window's deletion may need the event loop, hence the wait that follows.
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    // The next test wants a window again.
    QuorvelWindow::initializeWindow(nullptr);
}

void TestSingleApplication::terminateRequestForceCloses()
{
    QVERIFY(QuorvelWindow::getInstance());
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    QVERIFY(desktop()->invokeDelegateMethod(LinuxDesktopIntegration::TERMINATE_SELECTOR));
    QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    // The clean-up runs once per run and the quit test above has had it, so the window itself stays:
    // what counts here is that the request took the forced close.
    QVERIFY(QuorvelWindow::getIsClosed());
}

// `--hand-over <socket> <name>`: the second start's side of a hand-over, without any Qt, so that it
// can run as another user; exits with 0 once the name is written.
void TestSingleApplication::relaunchFindsGuardsAndServerFree()
{
    // Both guards are held, as in a running application, so that the checks in the callback can
    // tell whether they were released before the new process starts.
    RunGuard guard(SingleApplication::serverName());
    RunGuard olderGeneration(QStringLiteral("QuorvelQuorvelAppV2"));
    QVERIFY(guard.tryToRun() && olderGeneration.tryToRun());
    bool relaunched = false;
    SingleApplication::_instance->relaunchAfterReleasing(guard, olderGeneration, [&]() {
        // Set before the checks, because a failing QVERIFY returns from the lambda only. The flag
        // read after the call shows that the callback ran before `relaunchAfterReleasing`
        // returned.
        relaunched = true;
        // What the new process finds as it starts.
        QVERIFY(!RunGuard(SingleApplication::serverName()).isAnotherRunning());
        QVERIFY(!RunGuard(QStringLiteral("QuorvelQuorvelAppV2")).isAnotherRunning());
        QLocalSocket socket;
        // With the server closed nobody listens at this path, so the connection has to fail.
        socket.connectToServer(SingleApplication::serverPath());
        QVERIFY(!socket.waitForConnected(1000));
    });
    QVERIFY(relaunched);
}

// Returns 0 once the whole name is written, 1 if no connection was made and 2 if the write failed
// or was short. The name goes without its terminating NUL; closing the descriptor ends the
// message.
int handOverAsClient(const char* socketPath, const char* name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The address starts zeroed and the copy leaves out the last byte, so the path stays
    // terminated; a longer path is cut.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    // A failed `socket` call is caught before `connect` is tried. The message goes to standard
    // error, which the parent shows if the exit code is not 0.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::perror("connect");
        return 1;
    }
    const ssize_t length = ssize_t(::strlen(name));
    const bool written = ::write(fd, name, size_t(length)) == length;
    ::close(fd);
    return written ? 0 : 2;
}

int main(int argc, char** argv)
{
    // The client branch comes before anything else, so that the other user's process sets up
    // neither the test environment nor an application of its own. The four arguments are the
    // program, the option, the socket path and the name.
    if (argc == 4 && ::strcmp(argv[1], "--hand-over") == 0)
        return handOverAsClient(argv[2], argv[3]);
    // The environment and the identity are set before the application object exists, because the
    // server's name and path depend on them.
    TestEnvironment::prepare("TestSingleApplication");
    TestEnvironment::setApplicationIdentity();
    Logger::initPLogger();
    SingleApplication app(argc, argv);
    TestSingleApplication tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleapplication.moc"
