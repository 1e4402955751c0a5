#include "servicelink/ServiceConnection.h"

#include "platform/ConnectionProbe.h"
#include "platform/SocketTable.h"
#include "servicelink/ServiceProcess.h"
#include "servicelink/ServiceWire.h"
#include "shell/Logger.h"

#include <QEvent>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace {

// A connection attempt that has not completed within this time is abandoned and started again.
constexpr int kConnectingTimeoutMs = 1000;
// A failed or lost connection is tried again after this time.
constexpr int kRetryAfterErrorMs = 3000;

const QByteArray kParentKeyHeader = QByteArrayLiteral("parentkey");

} // namespace

ServiceConnection::ServiceConnection(ServiceProcess* process, const QByteArray& authKey,
                                     SocketTableLookup socketTable, QObject* parent)
    : QObject(parent)
    , m_serviceProcess(process)
    , m_socketTable(socketTable)
{
    const QUrl serviceAddress(QStringLiteral("ws://%1:%2")
                                  .arg(QHostAddress(QHostAddress::LocalHost).toString())
                                  .arg(ServiceWire::SERVICE_PORT));
    m_connectRequest = QNetworkRequest(serviceAddress);
    m_connectRequest.setRawHeader(kParentKeyHeader, authKey);

    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(false);
    m_retryTimer->setInterval(kRetryAfterErrorMs);
    connect(m_retryTimer, &QTimer::timeout, this, &ServiceConnection::handleRetryTimeout);
}

void ServiceConnection::replaceSocket()
{
    if (m_webSocket) {
        // Ended with its signals, as an abandoned attempt always is, before it goes.
        m_webSocket->abort();
        m_webSocket->disconnect(this);
        m_webSocket->deleteLater();
    }
    disconnect(m_attemptWritten);
    disconnect(m_attemptRead);
    m_attemptSocket = nullptr;
    m_readingPaused = false;

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    m_webSocket = socket;
    socket->setMaxAllowedIncomingMessageSize(quint64(ServiceWire::MAX_INCOMING_MESSAGE_SIZE));
    socket->setMaxAllowedIncomingFrameSize(quint64(ServiceWire::MAX_INCOMING_MESSAGE_SIZE));
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { emit messageReceived(message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, &ServiceConnection::messageReceived);
    connect(socket, &QWebSocket::stateChanged, this, &ServiceConnection::handleSocketStateChanged);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &ServiceConnection::handleError);
    // The socket closes with its reason right when it refuses a message, whether the message came in
    // one frame or in fragments; by the time the connection is down, the service's answering close
    // frame may have replaced that reason.
    connect(socket, &QWebSocket::aboutToClose, this, [this, socket]() {
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData && !m_oversizeRefusalLogged) {
            m_oversizeRefusalLogged = true;
            Logger::getStream() << Logger::WARNING << "Brenix: refused a message larger than "
                                << ServiceWire::MAX_INCOMING_MESSAGE_SIZE
                                << " bytes; the connection is opened again (further refusals of this kind are not logged)"
                                << Qt::endl;
        }
    });
}

bool ServiceConnection::isConnected() const
{
    return m_webSocket && m_webSocket->state() == QAbstractSocket::ConnectedState;
}

QList<QObject*> ServiceConnection::frameReaderTimers() const
{
    // The WebSocket's children are the TCP socket that carries it and its frame reader, whose timer
    // is the wait for the rest of a frame.
    QList<QObject*> timers;
    if (!m_webSocket)
        return timers;
    for (QObject* child : m_webSocket->children()) {
        if (qobject_cast<QAbstractSocket*>(child))
            continue;
        for (QTimer* timer : child->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            timers.append(timer);
    }
    return timers;
}

void ServiceConnection::pauseReading(bool paused)
{
    if (paused == m_readingPaused)
        return;
    QAbstractSocket* socket = m_attemptSocket;
    if (paused && (!socket || !isConnected()))
        return;
    m_readingPaused = paused;
    const QList<QObject*> timers = frameReaderTimers();
    if (paused) {
        // The socket takes nothing more from the system once it holds a byte: the system's buffers
        // fill, and TCP holds the service back.
        socket->setReadBufferSize(1);
        // A frame the pause cuts waits for its rest as long as the pause lasts: the frame reader's
        // timeout, which would close the connection, does not run meanwhile.
        for (QObject* timer : timers)
            timer->installEventFilter(this);
        return;
    }
    for (QObject* timer : timers)
        timer->removeEventFilter(this);
    if (!socket)
        return;
    socket->setReadBufferSize(0);
    // What the socket took in during the pause is read now: nothing new may come to announce it.
    if (socket->state() == QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
}

bool ServiceConnection::eventFilter(QObject* watched, QEvent* event)
{
    // Installed only on the frame reader's timers, and only while reading is paused.
    if (m_readingPaused && event->type() == QEvent::Timer)
        return true;
    return QObject::eventFilter(watched, event);
}

void ServiceConnection::writePending()
{
    const QList<QByteArray> queued = m_pendingQueue;
    m_pendingQueue.clear();
    for (const QByteArray& bytes : queued)
        write(bytes);
}

void ServiceConnection::abandon()
{
    m_retryTimer->stop();
    if (m_webSocket)
        m_webSocket->abort();
}

void ServiceConnection::stopRetrying()
{
    m_retryTimer->stop();
}

void ServiceConnection::stopHandling()
{
    if (m_webSocket)
        m_webSocket->disconnect(this);
    m_retryTimer->disconnect(this);
    disconnect(m_attemptWritten);
    disconnect(m_attemptRead);
}

void ServiceConnection::sendClose()
{
    if (!m_webSocket)
        return;
    m_webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Handed to the system now rather than at the next turn of an event loop, which the wait for the
    // service may not have.
    m_webSocket->flush();
}

void ServiceConnection::releaseSocket()
{
    if (m_webSocket)
        m_webSocket->deleteLater();
    m_webSocket = nullptr;
}

void ServiceConnection::connectToStartedService()
{
    // A service that is not started, or failed to start, has nobody listening for us; whatever holds
    // the port then is not ours to hand the key to.
    if (m_serviceProcess->state() == QProcess::NotRunning)
        return;
    // Opening again would tear down a working connection, or the attempt that the construction's
    // timer or a retry has under way; a retry that is due looks at the port in its time.
    if ((m_webSocket && m_webSocket->state() != QAbstractSocket::UnconnectedState) || m_retryTimer->isActive())
        return;
    openIfOurServiceListens();
}

void ServiceConnection::retryConnection()
{
    Logger::getStream() << Logger::INFO << "Brenix::Brenix retrying socket connection" << Qt::endl;
    m_retryTimer->stop();
    if (m_webSocket)
        m_webSocket->abort();
    if (m_serviceProcess->state() != QProcess::NotRunning)
        openIfOurServiceListens();
}

void ServiceConnection::followAttempt()
{
    disconnect(m_attemptWritten);
    disconnect(m_attemptRead);
    m_requestSent.invalidate();
    m_attemptWaitLogged = false;
    // The attempt's WebSocket carries it on a TCP socket of its own, its newest child.
    const QList<QTcpSocket*> sockets = m_webSocket->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
    m_attemptSocket = sockets.isEmpty() ? nullptr : sockets.last();
    if (!m_attemptSocket)
        return;
    m_attemptWritten = connect(m_attemptSocket, &QAbstractSocket::bytesWritten, this, [this]() {
        if (!m_requestSent.isValid())
            m_requestSent.start();
    });
    // Until the connection is up, the socket takes in no more than one byte beyond the bound at a
    // time, and the size of the answer so far is checked after each read.
    m_attemptSocket->setReadBufferSize(MAX_HANDSHAKE_HEADER_SIZE + 1);
    m_attemptRead = connect(m_attemptSocket, &QIODevice::readyRead, this, &ServiceConnection::checkHandshakeSize);
}

void ServiceConnection::checkHandshakeSize()
{
    QAbstractSocket* socket = m_attemptSocket;
    if (!socket || m_webSocket->state() != QAbstractSocket::ConnectingState)
        return;
    // The WebSocket takes the answer's lines out as they come and keeps them: what it has read is
    // counted by the kernel, what it has left is still in the socket.
    const qint64 received = ConnectionProbe::bytesReceived(socket->socketDescriptor());
    if (qMax(received, socket->bytesAvailable()) <= MAX_HANDSHAKE_HEADER_SIZE)
        return;
    if (!m_handshakeRefusalLogged) {
        m_handshakeRefusalLogged = true;
        Logger::getStream() << Logger::WARNING << "Brenix: the service's answer to the connection request exceeds "
                            << MAX_HANDSHAKE_HEADER_SIZE
                            << " bytes; the attempt is abandoned (further refusals of this kind are not logged)"
                            << Qt::endl;
    }
    // Counts as a failed attempt: tried again after the usual wait, while the service runs.
    disconnect(m_attemptRead);
    m_webSocket->abort();
    if (m_serviceProcess->state() != QProcess::NotRunning)
        m_retryTimer->start(kRetryAfterErrorMs);
}

void ServiceConnection::handleRetryTimeout()
{
    const QAbstractSocket::SocketState state = m_webSocket ? m_webSocket->state() : QAbstractSocket::UnconnectedState;
    // Connected while the timer was due: the connect sequence has run or is on its way.
    if (state == QAbstractSocket::ConnectedState) {
        m_retryTimer->stop();
        return;
    }
    if (state == QAbstractSocket::ConnectingState) {
        const int waitLeftMs = attemptWaitLeftMs();
        if (waitLeftMs > 0) {
            if (!m_attemptWaitLogged) {
                m_attemptWaitLogged = true;
                Logger::getStream() << Logger::INFO
                                    << "Brenix: the service accepted the connection; waiting for the handshake"
                                    << Qt::endl;
            }
            m_retryTimer->start(waitLeftMs);
            return;
        }
    }
    retryConnection();
}

int ServiceConnection::attemptWaitLeftMs() const
{
    QAbstractSocket* socket = m_attemptSocket;
    if (!socket)
        return 0;
    const qintptr descriptor = socket->socketDescriptor();
    // Not accepted by the service within the wait: abandoned, as every attempt always was.
    if (!ConnectionProbe::isEstablished(descriptor))
        return 0;
    // The next step is this thread's, which was busy: the connection is not taken in yet, our
    // request is not yet handed to the system, or the service's answer waits to be read.
    // (What the socket has read already and the WebSocket left there is an answer in part, which
    // only the service can complete.)
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0
        || ConnectionProbe::unreadBytes(descriptor) > 0)
        return kConnectingTimeoutMs;
    // The service has our request: it gets the whole wait from when it got it.
    if (!m_requestSent.isValid())
        return 0;
    return static_cast<int>(qMax<qint64>(0, kConnectingTimeoutMs - m_requestSent.elapsed()));
}

bool ServiceConnection::ourServiceListens() const
{
    const qint64 pid = m_serviceProcess->processId();
    if (pid <= 0)
        return false;
    SocketTable* sockets = m_socketTable();
    return SocketTable::listenersAreAmong(sockets->tcpSockets(), QHostAddress(QHostAddress::LocalHost),
                                         ServiceWire::SERVICE_PORT, sockets->socketInodesOf(pid));
}

void ServiceConnection::openIfOurServiceListens()
{
    // Any user may listen on the fixed port first; the key and every command go only to the
    // process this run started. Until it listens, the attempt counts as failed and is retried.
    if (ourServiceListens()) {
        replaceSocket();
        m_webSocket->open(m_connectRequest);
        followAttempt();
        return;
    }
    if (m_foreignListenerWarnings.admit())
        Logger::getStream() << Logger::WARNING << "Brenix: port " << ServiceWire::SERVICE_PORT
                            << " is not held by the service this run started; not connecting yet"
                            << m_foreignListenerWarnings.suppressedNote() << Qt::endl;
    m_retryTimer->start(kConnectingTimeoutMs);
}

void ServiceConnection::handleSocketStateChanged(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::ConnectingState:
        Logger::getStream() << Logger::INFO
                            << "Brenix::handleSocketStateChanged: Connecting (times out in 1 second if connection "
                               "not established)"
                            << Qt::endl;
        m_retryTimer->start(kConnectingTimeoutMs);
        break;
    case QAbstractSocket::ConnectedState:
        Logger::getStream() << Logger::INFO << "Brenix::handleSocketStateChanged: Connected!" << Qt::endl;
        // The answer is in: the connection's messages are read as they come, up to the message cap.
        disconnect(m_attemptRead);
        if (m_attemptSocket)
            m_attemptSocket->setReadBufferSize(0);
        // The connect sequence (subscriptions, topics, queued commands) follows at once.
        m_retryTimer->stop();
        emit established();
        break;
    default:
        Logger::getStream() << Logger::INFO << "Brenix::handleSocketStateChanged: " << static_cast<int>(state)
                            << Qt::endl;
        if (state == QAbstractSocket::UnconnectedState)
            emit lost();
        // A service that closes the connection cleanly raises no socket error; without this the
        // connection would stay down for the rest of the run although the service still runs.
        if (state == QAbstractSocket::UnconnectedState && !m_retryTimer->isActive()
            && m_serviceProcess->state() != QProcess::NotRunning)
            m_retryTimer->start(kRetryAfterErrorMs);
        break;
    }
}

void ServiceConnection::handleError(QAbstractSocket::SocketError error)
{
    Logger::getStream() << Logger::WARNING << "Brenix::handleError: Socket encountered error "
                        << static_cast<int>(error) << Qt::endl;
    Logger::getStream() << Logger::INFO << "Brenix::handleError: Retrying in 3 seconds..." << Qt::endl;
    m_retryTimer->start(kRetryAfterErrorMs);
}

void ServiceConnection::write(const QByteArray& bytes)
{
    if (!isConnected()) {
        m_pendingQueue.append(bytes);
        return;
    }
    const qint64 bytesWritten = m_webSocket->sendBinaryMessage(bytes);
    if (bytesWritten != bytes.length()) {
        Logger::getStream() << Logger::CRITICAL << "ERROR - Brenix::write - couldn't write all data. bytesWritten = "
                            << bytesWritten << " : bytes.length() = " << bytes.length() << Qt::endl;
    }
    // The socket would hand the bytes to the kernel only when the event loop comes round again, after
    // everything the caller still does (a new layout redraws every view before that): device commands
    // such as the flips must reach the service at once. The call does not block.
    m_webSocket->flush();
}
