/*
 * Keeps one listening process per user and collects the profile file names that reach it. A name
 * comes from the command line in the constructor, from a FileOpen event, or from a local socket.
 * It lands in m_fileName, and for the last two showUp follows, so a receiver reads the new name
 * through getQvpFile(). A connection is checked for its user, read once its sender has finished,
 * then closed. Dock clicks and quit requests go through handlers registered with the desktop
 * integration, and event() sends Qt's Quit the same way.
 */
#include "shell/SingleApplication.h"

#include "platform/LinuxDesktopIntegration.h"
#include "shell/Logger.h"
#include "shell/MacUtilities.h"
#include "shell/MainWindowHandle.h"
#include "shell/RunGuard.h"

#include <QFileOpenEvent>
#include <QLocalServer>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

SingleApplication* SingleApplication::_instance = nullptr;

namespace {

const QString kProfileSuffix = QStringLiteral(".vellacor");

// One desktop request with its handler and four log texts: installDockHandlers() picks the text by
// whether the method existed already (replacement) or not (addition), and by whether registering
// worked.
struct DelegateHandlerEntry
{
    const char* selector;
    DesktopIntegration::DelegateHandler handler;
    const char* registeredByReplacement;
    const char* registeredByAddition;
    const char* failedByReplacement;
    const char* failedByAddition;
};

const DelegateHandlerEntry kDelegateHandlers[] = {
    {LinuxDesktopIntegration::REOPEN_SELECTOR, &SingleApplication::dockClickHandler,
     "Registered OSX dock icon click handler by replacement", "Registered OSX dock icon click handler by addition",
     "Failed to register OSX dock icon click handler by replacement",
     "Failed to register OSX dock icon click handler by addition"},
    {LinuxDesktopIntegration::TERMINATE_SELECTOR, &SingleApplication::quitFromDockMenuHandler,
     "Registered OSX dock icon right click quit handler by replacement",
     "Registered OSX dock icon right click quit handler by addition",
     "Failed to registered OSX dock icon right click quit handler by replacement",
     "Failed to registered OSX dock icon right click quit handler by addition"},
};

// The peer's user, from the kernel's credentials of the connection.
bool isSameUser(QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket->socketDescriptor());
    // A closed socket gives descriptor -1. That and a failed query both count as another user, so
    // a peer that can't be identified is refused.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// A path is far shorter; anything beyond is not read.
constexpr qint64 kMaxHandOverBytes = 64 * 1024;

} // namespace

QString SingleApplication::handedOverFileName(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    QTextCodec::ConverterState state;
    // The state object makes the decoder count what it can't decode. A Latin-1 name such as
    // "caf\xE9.vellacor" gives a count above 0; it is logged as "caf%E9.vellacor" and yields an
    // empty name.
    const QString name = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return name;
    // Any decoding would change the name, and the service takes names as text: such a file can't be
    // loaded, which is said rather than loading a file of another name.
    Logger::getStream() << Logger::WARNING << "SingleApplication: the handed-over file name "
                        << QString::fromLatin1(bytes.toPercentEncoding("/"))
                        << " is not valid UTF-8; the profile is not loaded" << Qt::endl;
    return QString();
}

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The path is built from the organisation and application names as they are now, so both must
    // be set before construction; a later change would not move the server.
    const QString path = serverPath();
    m_fileName = profileFileArgument(arguments());

    m_server = new QLocalServer(this);
    // Must precede listen(), which applies the option when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed run would make listen() fail. This also takes the name from
    // a process still listening, so it must be settled beforehand that this one is the first.
    QLocalServer::removeServer(path);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::handleNewConnection);
    if (!m_server->listen(path))
        Logger::getStream() << Logger::WARNING << "SingleApplication: could not listen at " << path << ": "
                            << m_server->errorString() << Qt::endl;

    installDockHandlers();

    // The session manager asks for a commit at checkpoints as well as at logout: that is no reason
    // to close, and Qt's stand-in handling would close every window. The session really ends with
    // the session manager's quit, which event() turns into the terminate request.
    QGuiApplication::setFallbackSessionManagementEnabled(false);

    _instance = this;
}

SingleApplication::~SingleApplication()
{
    closeServer();
    // Clears the pointer only if it still refers to this object.
    if (_instance == this)
        _instance = nullptr;
}

QString SingleApplication::serverName()
{
    static const QRegularExpression unwanted(QStringLiteral("[^\\w\\-. ]"));
    QString name = QCoreApplication::organizationName() + QCoreApplication::applicationName();
    // The two names are joined without a separator: "Foo, Inc." and "Bar/2" give "Foo Inc.Bar2".
    // Slashes go too, so the name stays a single component in serverPath().
    return name.remove(unwanted);
}

QString SingleApplication::serverPath()
{
    return RunGuard::userScope() + QLatin1Char('/') + serverName();
}

QString SingleApplication::profileFileArgument(const QStringList& arguments)
{
    // Index 0 is the program itself, and only index 1 is looked at: {"app", "a.vellacor"} gives
    // "a.vellacor", {"app", "-x", "a.vellacor"} gives nothing.
    if (arguments.size() >= 2 && arguments.at(1).endsWith(kProfileSuffix))
        return arguments.at(1);
    return QString();
}

QString SingleApplication::getQvpFile() const
{
    return m_fileName;
}

void SingleApplication::closeServer()
{
    // The null check and the reset below let the destructor call this again after
    // relaunchAfterReleasing(). Sockets the server handed out are its children and are deleted
    // with it.
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleApplication::relaunchAfterReleasing(RunGuard& guard, RunGuard& olderGenerationGuard,
                                               const std::function<void()>& relaunch)
{
    // The new process may start as soon as relaunch() runs, so it comes last. Nothing here takes
    // the server or the guards back afterwards.
    closeServer();
    olderGenerationGuard.release();
    guard.release();
    relaunch();
}

void SingleApplication::installDockHandlers()
{
    DesktopIntegration* desktop = DesktopIntegration::instance();
    if (!desktop->hasDelegate())
        return;
    for (const DelegateHandlerEntry& entry : kDelegateHandlers) {
        // A method the delegate already has must be replaced, a missing one added. A failure is
        // only logged, and the next entry is still tried.
        if (desktop->delegateHasMethod(entry.selector)) {
            if (desktop->replaceDelegateMethod(entry.selector, entry.handler))
                Logger::getStream() << Logger::INFO << entry.registeredByReplacement << Qt::endl;
            else
                Logger::getStream() << Logger::WARNING << entry.failedByReplacement << Qt::endl;
        } else if (desktop->addDelegateMethod(entry.selector, entry.handler)) {
            Logger::getStream() << Logger::INFO << entry.registeredByAddition << Qt::endl;
        } else {
            Logger::getStream() << Logger::WARNING << entry.failedByAddition << Qt::endl;
        }
    }
}

bool SingleApplication::dockClickHandler(void*, const char*, void*)
{
    MainWindowHandle* window = MainWindowHandle::instance();
    MacUtilities::showDockIcon();
    if (window)
        window->bringToFront();
    return true;
}

bool SingleApplication::quitFromDockMenuHandler(void*, const char*, void*)
{
    if (MainWindowHandle* window = MainWindowHandle::instance())
        window->forceClose();
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

bool SingleApplication::event(QEvent* e)
{
    // The terminate handler runs only for Quit. If the integration reports that nothing handled
    // it, the event goes on to QApplication.
    if (e->type() == QEvent::Quit
        && static_cast<LinuxDesktopIntegration*>(DesktopIntegration::instance())
               ->invokeDelegateMethod(LinuxDesktopIntegration::TERMINATE_SELECTOR))
        return true;
    if (e->type() == QEvent::FileOpen) {
        // Stored before showUp, because the signal carries no name.
        m_fileName = static_cast<QFileOpenEvent*>(e)->file();
        Logger::getStream() << Logger::INFO << "SingleApplication::event : File open event received qvp file: "
                            << m_fileName << Qt::endl;
        emit showUp();
        return true;
    }
    return QApplication::event(e);
}

void SingleApplication::handleNewConnection()
{
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket) {
        Logger::getStream() << Logger::CRITICAL << "socket is null!" << Qt::endl;
        return;
    }
    if (!isSameUser(socket)) {
        Logger::getStream() << Logger::WARNING << "SingleApplication: refused a connection of another user"
                            << Qt::endl;
        // Nothing has been read or connected yet, so the deletion has to be requested here.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Remembers the newest connection only; earlier ones may still be open.
    m_socket = socket;
    // The message is whole only when the sender has closed its end; a sender that never does is
    // dropped after a while.
    connect(socket, &QLocalSocket::readChannelFinished, this, &SingleApplication::handleReadyRead);
    connect(socket, &QLocalSocket::errorOccurred, this, &SingleApplication::handleError);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The pointer is only compared, as the socket is already being destroyed. If A and then B
    // connected, the end of A leaves m_socket at B.
    connect(socket, &QObject::destroyed, this, [this, socket]() {
        if (m_socket == socket)
            m_socket = nullptr;
    });
    // Counts from the acceptance, not from the last byte. With the socket as context, the timer
    // lapses if the socket is deleted first.
    QTimer::singleShot(HAND_OVER_TIMEOUT_MS, socket, [socket]() { socket->abort(); });
}

void SingleApplication::handleReadyRead()
{
    // The sender is used rather than m_socket, which may already be a newer connection.
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        return;
    // A connection closed without data changes no name and emits nothing.
    if (socket->bytesAvailable() > 0) {
        QByteArray bytes = socket->read(kMaxHandOverBytes);
        // A terminating NUL is not part of the name: the 14 bytes of "/a/b.vellacor" plus NUL
        // become 13. A message that starts with NUL gives an empty name, and showUp is still
        // emitted.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        m_fileName = handedOverFileName(bytes);
        Logger::getStream() << "handleReadyRead: File read from the socket: " << m_fileName << Qt::endl;
        emit showUp();
    }
    // Disconnected before close(), so that no signal from closing can enter this slot again for
    // the same socket.
    disconnect(socket, &QLocalSocket::readChannelFinished, this, &SingleApplication::handleReadyRead);
    socket->close();
    socket->deleteLater();
}

void SingleApplication::handleError(QLocalSocket::LocalSocketError error)
{
    // The sender closing its end after writing is the normal end of a hand-over.
    if (error == QLocalSocket::PeerClosedError)
        return;
    // Only logs; the socket is removed through its disconnected signal or the timeout.
    Logger::getStream() << Logger::CRITICAL << "Socket Error Code: " << static_cast<int>(error) << Qt::endl;
}
