#include "servicelink/Brenix.h"

#include "platform/ConnectionProbe.h"
#include "platform/ServiceExecutable.h"
#include "platform/SocketTable.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "servicelink/ServiceCommandMessage.h"
#include "servicelink/ServiceUpdateMessage.h"
#include "servicelink/ServiceUpdateQueue.h"
#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/UserNotices.h"
#include "shell/UserPreferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>
#include <QWebSocket>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

// A connection attempt that has not completed within this time is abandoned and started again.
constexpr int kConnectingTimeoutMs = 1000;
// A failed or lost connection is tried again after this time.
constexpr int kRetryAfterErrorMs = 3000;
// Time between launching the service (or asking to connect) and opening the connection, so that the
// service has had a moment to start listening.
constexpr int kConnectDelayMs = 500;
// The largest datagram there can be.
constexpr qint64 kMaxDatagramSize = 65536;
// How long the shut-down waits for the service to end after asking it to terminate.
constexpr int kTerminateWaitMs = 3000;
// How long a datagram sender found to be this user's is trusted before its owner is looked up again.
constexpr qint64 kSenderCheckValidMs = 1000;
// From this age on, a datagram of the trusted sender has its owner looked up again on the next turn,
// after the datagram: looking the owner up reads the kernel's socket tables, which would hold up the
// device data it guards. A sender that sends steadily is thus never looked up on the data's road, and
// no datagram is taken on a check older than the time above.
constexpr qint64 kSenderCheckRefreshMs = 250;

const QByteArray kParentKeyHeader = QByteArrayLiteral("parentkey");
// Members of the dispatch actions.
const QString kType = QStringLiteral("type");
const QString kPath = QStringLiteral("path");
const QString kServiceOutputPrefix = QStringLiteral("[BRENIX] ");

// The topics asked for at every connection, in the order the service is asked for them.
QJsonArray connectTopics()
{
    return QJsonArray{QStringLiteral("apps"),        QStringLiteral("profiles"),    QStringLiteral("layout"),
                      QStringLiteral("runningApps"), QStringLiteral("preferences"), QStringLiteral("firmwareInfo")};
}

} // namespace

Brenix* Brenix::_instance = nullptr;
SocketTable* Brenix::s_socketTable = nullptr;
Brenix::ListWiring Brenix::s_listWiring;

void Brenix::setListWiring(ListWiring wiring)
{
    s_listWiring = std::move(wiring);
}

void Brenix::useSocketTable(SocketTable* table)
{
    s_socketTable = table;
}

SocketTable* Brenix::socketTable()
{
    return s_socketTable ? s_socketTable : SocketTable::system();
}

const QMap<QString, Brenix::FirmwareUpdateStatus> Brenix::FIRMWARE_STATUS_TEXT = {
    {QStringLiteral("successReplugNeeded"), FW_SUCCESS_REPLUG_NEEDED},
    {QStringLiteral("successNoReplugNeeded"), FW_SUCCESS_NO_REPLUG_NEEDED},
    {QStringLiteral("error"), FW_ERROR_NOT_SPECIFIED},
    {QStringLiteral("errorNoDevice"), FW_ERROR_NO_DEVICE},
    {QStringLiteral("errorTooManyDevice"), FW_ERROR_TOO_MANY_DEVICE},
    {QStringLiteral("errorDriverInstall"), FW_ERROR_DRIVER_INSTALL},
    {QStringLiteral("errorChecksum"), FW_ERROR_CHECKSUM},
    {QStringLiteral("start"), FW_START},
    {QStringLiteral("bootloader"), FW_BOOTLOADER},
    {QStringLiteral("driverInstall"), FW_DRIVER_INSTALL},
    {QStringLiteral("flash"), FW_FLASH},
};

struct Brenix::BackgroundParse
{
    std::mutex mutex;
    std::condition_variable done;
    // Null once the client no longer wants the result.
    Brenix* client = nullptr;
    qint64 size = 0;
    std::optional<ServiceUpdateMessage> result;
};

Brenix* Brenix::getInstance(QObject* parent)
{
    if (!_instance) {
        Logger::getStream() << Logger::INFO << "Brenix::Brenix init" << Qt::endl;
        _instance = new Brenix(parent);
    }
    return _instance;
}

void Brenix::stop()
{
    // The shut-down waits a moment for the service, with events running: a second request to stop
    // (another termination signal) must not delete the client again.
    static bool stopping = false;
    if (!_instance || stopping)
        return;
    stopping = true;
    delete _instance;
    _instance = nullptr;
    stopping = false;
}

Brenix::Brenix(QObject* parent, const QString& serviceProgram)
    : QObject(parent)
    , m_waitingUpdates(std::make_unique<ServiceUpdateQueue>())
{
    m_serviceAddress = QUrl(QStringLiteral("ws://%1:%2")
                                .arg(QHostAddress(QHostAddress::LocalHost).toString())
                                .arg(SERVICE_PORT));
    m_connectRequest = QNetworkRequest(m_serviceAddress);

    // A fresh key per client: the service accepts only the client that started it with this key.
    m_authKey = QUuid::createUuid().toString(QUuid::WithBraces).toLatin1();
    m_connectRequest.setRawHeader(kParentKeyHeader, m_authKey);

    // Receivers of the update signal outside this class (views, test spies) need the kind by name.
    qRegisterMetaType<Brenix::Update>("Brenix::Update");
    qRegisterMetaType<Brenix::FirmwareUpdateStatus>("Brenix::FirmwareUpdateStatus");

    m_webSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    m_webSocket->setMaxAllowedIncomingMessageSize(quint64(MAX_INCOMING_MESSAGE_SIZE));
    m_webSocket->setMaxAllowedIncomingFrameSize(quint64(MAX_INCOMING_MESSAGE_SIZE));
    // Messages from the socket are handled within the time each turn of the event loop has for them.
    m_connections << connect(m_webSocket, &QWebSocket::textMessageReceived, this,
                             [this](const QString& message) { receiveMessage(message.toUtf8()); });
    m_connections << connect(m_webSocket, &QWebSocket::binaryMessageReceived, this, &Brenix::receiveMessage);
    m_connections << connect(m_webSocket, &QWebSocket::stateChanged, this, &Brenix::handleSocketStateChanged);
    m_connections << connect(m_webSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                             &Brenix::handleError);
    // The socket closes with its reason right when it refuses a message, whether the message came in
    // one frame or in fragments; by the time the connection is down, the service's answering close
    // frame may have replaced that reason.
    m_connections << connect(m_webSocket, &QWebSocket::aboutToClose, this, [this]() {
        if (m_webSocket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData && !m_oversizeRefusalLogged) {
            m_oversizeRefusalLogged = true;
            Logger::getStream() << Logger::WARNING << "Brenix: refused a message larger than "
                                << MAX_INCOMING_MESSAGE_SIZE
                                << " bytes; the connection is opened again (further refusals of this kind are not logged)"
                                << Qt::endl;
        }
    });
    // Direct: each update is handled to its end, its receivers' commands sent, before the next.
    m_connections << connect(this, &Brenix::update, this, &Brenix::handleUpdate, Qt::DirectConnection);

    m_snapshotWait = new QTimer(this);
    m_snapshotWait->setSingleShot(true);
    m_connections << connect(m_snapshotWait, &QTimer::timeout, this, [this]() { handleWaitingUpdates(true); });

    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(false);
    m_retryTimer->setInterval(kRetryAfterErrorMs);
    m_connections << connect(m_retryTimer, &QTimer::timeout, this, &Brenix::handleRetryTimeout);

    // Not shared: another user binding the port as well would receive the device data in our place.
    // When someone holds it already, any free port does; the subscription tells the service which.
    m_actuationSocket = new QUdpSocket(this);
    if (!m_actuationSocket->bind(QHostAddress(QHostAddress::LocalHost), ACTUATION_PORT,
                                 QAbstractSocket::DontShareAddress)) {
        Logger::getStream() << Logger::WARNING << "Brenix: UDP port " << ACTUATION_PORT << " is taken ("
                            << m_actuationSocket->errorString() << "); device data comes to a free port instead"
                            << Qt::endl;
        if (!m_actuationSocket->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress))
            Logger::getStream() << Logger::CRITICAL << "Brenix: no UDP port for device data ("
                                << m_actuationSocket->errorString() << ")" << Qt::endl;
    }
    m_connections << connect(m_actuationSocket, &QUdpSocket::readyRead, this, &Brenix::handleActuationReadyRead);

    const QString program = serviceProgram.isEmpty()
                                ? OSUtilities::absoluteFilePath(ServiceExecutable::relativePath())
                                : serviceProgram;
    m_serviceProcess = new QProcess(this);
    m_serviceProcess->setProgram(program);
    m_serviceProcess->setArguments({QStringLiteral("--useAuth"), QString::fromLatin1(m_authKey),
                                    QStringLiteral("--buildType"), QStringLiteral("external")});
    m_serviceProcess->setWorkingDirectory(QFileInfo(program).absolutePath());

    m_connections << connect(m_serviceProcess, &QProcess::readyReadStandardOutput, this,
                             [this]() { logServiceOutput(m_serviceProcess->readAllStandardOutput()); });
    m_connections << connect(m_serviceProcess, &QProcess::readyReadStandardError, this,
                             [this]() { logServiceOutput(m_serviceProcess->readAllStandardError()); });
    m_connections << connect(m_serviceProcess, &QProcess::started, this, []() {
        Logger::getStream() << Logger::INFO << "Brenix process started." << Qt::endl;
    });
    m_connections << connect(m_serviceProcess, &QProcess::errorOccurred, this, [](QProcess::ProcessError error) {
        Logger::getStream() << Logger::CRITICAL << "Brenix process error! Code: " << static_cast<int>(error)
                            << Qt::endl;
    });
    m_connections << connect(m_serviceProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                             &Brenix::handleFinished);

    // The application and profile lists, above this room, are connected by the wiring start-up
    // hands in, here where the client made those connections itself.
    if (s_listWiring)
        s_listWiring(this);

    m_serialPortConnection = connect(this, &Brenix::coreDataReceived, SerialHandler::getInstance(),
                                     &SerialHandler::readData);
    m_connections << m_serialPortConnection;
    m_connections << connect(this, &Brenix::screenRotationChanged, QuorvelLayout::getInstance(),
                             &QuorvelLayout::updateCoreRotation);

    // Every connection first tells the service the preferences it must act on; the preferences'
    // own changes travel the same way.
    UserPreferences* preferences = UserPreferences::getInstance();
    m_connections << connect(this, &Brenix::connected, preferences, &UserPreferences::sync);
    m_connections << connect(preferences, &UserPreferences::preferenceUpdateRequested, this,
                             &Brenix::updatePreference);

    // The first attempt does not wait for start(): the main window starts the service right after this,
    // and its connection is tried as soon as the service has had its moment. The key still only ever
    // reaches the service that start() launched, never whatever else listens on the port before that.
    QTimer::singleShot(kConnectDelayMs, this, &Brenix::connectToStartedService);
}

Brenix::~Brenix()
{
    // However many updates wait, none is handled any more: the shut-down takes its bounded time.
    // A parse on its own thread is not waited for; its thread drops the result.
    if (m_backgroundParse) {
        const std::lock_guard<std::mutex> lock(m_backgroundParse->mutex);
        m_backgroundParse->client = nullptr;
    }
    m_backgroundParse.reset();
    m_heldBack.clear();
    m_heldBackBytes = 0;
    m_heldBackDatagrams = 0;
    m_waitingUpdates->clear();
    m_snapshotWait->stop();
    send(EXIT, QJsonValue(QDateTime::currentMSecsSinceEpoch()));
    m_retryTimer->stop();

    // Nothing that follows may reach a handler; in particular the end of the process is no crash.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    disconnect(m_attemptWritten);
    disconnect(m_attemptRead);

    m_actuationSocket->close();
    m_actuationSocket->deleteLater();
    m_actuationSocket = nullptr;

    m_webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Handed to the system now rather than at the next turn of an event loop, which the wait below
    // may not have.
    m_webSocket->flush();
    waitForServiceToTakeTheClose();
    m_webSocket->deleteLater();
    m_webSocket = nullptr;

    if (m_serviceProcess->state() != QProcess::NotRunning) {
        m_serviceProcess->terminate();
        if (!m_serviceProcess->waitForFinished(kTerminateWaitMs)) {
            m_serviceProcess->kill();
            m_serviceProcess->waitForFinished(kTerminateWaitMs);
        }
    }
    m_serviceProcess->deleteLater();

    if (_instance == this)
        _instance = nullptr;
}

void Brenix::waitForServiceToTakeTheClose()
{
    // The service ends on the exit command. One that ends on SIGTERM instead would never see the close
    // frame still on its way: it gets a moment to take it before it is asked to end.
    if (m_serviceProcess->state() == QProcess::NotRunning)
        return;
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        m_serviceProcess->waitForFinished(CLOSE_WAIT_MS);
        return;
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_serviceProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
            &QEventLoop::quit);
    timeout.start(CLOSE_WAIT_MS);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Brenix::start()
{
    if (m_serviceProcess->state() == QProcess::NotRunning)
        m_serviceProcess->start(QIODevice::ReadWrite);
    QTimer::singleShot(kConnectDelayMs, this, &Brenix::connectToStartedService);
}

void Brenix::connectToStartedService()
{
    // A service that is not started, or failed to start, has nobody listening for us; whatever holds
    // the port then is not ours to hand the key to.
    if (m_serviceProcess->state() == QProcess::NotRunning)
        return;
    // Opening again would tear down a working connection, or the attempt that the construction's
    // timer or a retry has under way; a retry that is due looks at the port in its time.
    if (m_webSocket->state() != QAbstractSocket::UnconnectedState || m_retryTimer->isActive())
        return;
    openIfOurServiceListens();
}

void Brenix::retryConnection()
{
    Logger::getStream() << Logger::INFO << "Brenix::Brenix retrying socket connection" << Qt::endl;
    m_retryTimer->stop();
    m_webSocket->abort();
    if (m_serviceProcess->state() != QProcess::NotRunning)
        openIfOurServiceListens();
}

void Brenix::followAttempt()
{
    disconnect(m_attemptWritten);
    disconnect(m_attemptRead);
    m_requestSent.invalidate();
    m_attemptWaitLogged = false;
    // The WebSocket carries each attempt on a TCP socket of its own, its newest child.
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
    m_attemptRead = connect(m_attemptSocket, &QIODevice::readyRead, this, &Brenix::checkHandshakeSize);
}

void Brenix::checkHandshakeSize()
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

void Brenix::handleRetryTimeout()
{
    const QAbstractSocket::SocketState state = m_webSocket->state();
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

int Brenix::attemptWaitLeftMs() const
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

bool Brenix::ourServiceListens() const
{
    const qint64 pid = m_serviceProcess->processId();
    if (pid <= 0)
        return false;
    SocketTable* sockets = socketTable();
    return SocketTable::listenersAreAmong(sockets->tcpSockets(), QHostAddress(QHostAddress::LocalHost), SERVICE_PORT,
                                         sockets->socketInodesOf(pid));
}

void Brenix::openIfOurServiceListens()
{
    // Any user may listen on the fixed port first; the key and every command go only to the
    // process this run started. Until it listens, the attempt counts as failed and is retried.
    if (ourServiceListens()) {
        m_webSocket->open(m_connectRequest);
        followAttempt();
        return;
    }
    if (m_foreignListenerWarnings.admit())
        Logger::getStream() << Logger::WARNING << "Brenix: port " << SERVICE_PORT
                            << " is not held by the service this run started; not connecting yet"
                            << m_foreignListenerWarnings.suppressedNote() << Qt::endl;
    m_retryTimer->start(kConnectingTimeoutMs);
}

void Brenix::handleSocketStateChanged(QAbstractSocket::SocketState state)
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
        runConnectSequence();
        break;
    default:
        Logger::getStream() << Logger::INFO << "Brenix::handleSocketStateChanged: " << static_cast<int>(state)
                            << Qt::endl;
        if (state == QAbstractSocket::UnconnectedState) {
            // Without the service nobody reports the device link: it counts as down until the
            // service says otherwise, so no device command is kept for a link that may be gone.
            SerialHandler::getInstance()->serviceConnectionLost();
            failRunningFirmwareUpdate(tr("The connection to the Vellacor Service ended during the firmware update."));
        }
        // A service that closes the connection cleanly raises no socket error; without this the
        // connection would stay down for the rest of the run although the service still runs.
        if (state == QAbstractSocket::UnconnectedState && !m_retryTimer->isActive()
            && m_serviceProcess->state() != QProcess::NotRunning)
            m_retryTimer->start(kRetryAfterErrorMs);
        break;
    }
}

void Brenix::runConnectSequence()
{
    m_retryTimer->stop();
    emit connected();
    m_trustedSender = {};
    send(ACTUATION_SUBSCRIBE, QJsonObject{{QStringLiteral("port"), m_actuationSocket->localPort()}});
    send(GET, QJsonValue(connectTopics()));

    const QList<QByteArray> queued = m_pendingQueue;
    m_pendingQueue.clear();
    for (const QByteArray& bytes : queued)
        write(bytes);
}

void Brenix::handleError(QAbstractSocket::SocketError error)
{
    Logger::getStream() << Logger::WARNING << "Brenix::handleError: Socket encountered error "
                        << static_cast<int>(error) << Qt::endl;
    Logger::getStream() << Logger::INFO << "Brenix::handleError: Retrying in 3 seconds..." << Qt::endl;
    m_retryTimer->start(kRetryAfterErrorMs);
}

void Brenix::handleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    Logger::getStream() << Logger::INFO << "BRENIX process finished" << Qt::endl;
    // Whoever still holds the other end, or takes the port next, is not the service of this run.
    m_retryTimer->stop();
    m_webSocket->abort();
    m_trustedSender = {};
    failRunningFirmwareUpdate(tr("The Vellacor Service ended during the firmware update."));
    if (exitStatus == QProcess::CrashExit || exitCode != 0) {
        Logger::getStream() << Logger::CRITICAL << "Brenix error!" << Qt::endl;
        Logger::getStream() << Logger::CRITICAL << m_serviceProcess->program() << " failed with error code "
                            << exitCode << Qt::endl;
        Logger::getStream() << Logger::FATAL << "Quitting app due to unexpected Brenix crash" << Qt::endl;
        emit brenixProcessCrashed(exitCode);
    }
}

void Brenix::logServiceOutput(const QByteArray& output)
{
    // Lines are not reassembled across reads: a line that arrives in two reads is logged as two.
    const QList<QByteArray> pieces = output.split('\n');
    for (const QByteArray& piece : pieces) {
        if (!piece.isEmpty())
            Logger::getStream() << Logger::INFO << kServiceOutputPrefix << QString::fromUtf8(piece) << Qt::endl;
    }
}

void Brenix::write(const QByteArray& bytes)
{
    if (m_webSocket->state() != QAbstractSocket::ConnectedState) {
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

void Brenix::send(Brenix::Command command, const QJsonValue& data)
{
    send(COMMAND_NAME.value(command), data);
}

void Brenix::send(Brenix::Command command, const QJsonObject& data)
{
    send(command, QJsonValue(data));
}

void Brenix::send(const QString& command, const QJsonValue& data)
{
    write(ServiceCommandMessage::encode(command, data));
}

void Brenix::send(const QString& command, const QVariant& data)
{
    send(command, QJsonValue::fromVariant(data));
}

void Brenix::dispatch(const QVariantMap& action)
{
    Logger::getStream() << Logger::INFO << "Brenix::dispatch " << action.value(kType).toString()
                        << Qt::endl;
    send(DISPATCH, QJsonValue::fromVariant(action));
}

void Brenix::handleDispatch(const QVariantMap& action)
{
    dispatch(action);
}

void Brenix::sendAppAdded(const QString& path)
{
    send(DISPATCH, QJsonValue(QJsonObject{{kType, QStringLiteral("ADD_APP")}, {kPath, path}}));
    send(GET, QJsonValue(QStringLiteral("apps")));
}

void Brenix::sendAppRemoved(const QString& path)
{
    send(DISPATCH, QJsonValue(QJsonObject{{kType, QStringLiteral("REMOVE_APP")}, {kPath, path}}));
}

void Brenix::sendAppsReload()
{
    send(RELOAD, QJsonValue(QStringLiteral("apps")));
}

void Brenix::sendClearCustomApps()
{
    send(DISPATCH, QJsonValue(QJsonObject{{kType, QStringLiteral("REMOVE_ALL_CUSTOM_APPS")}}));
}

void Brenix::adoptConnection(const QMetaObject::Connection& connection)
{
    m_connections << connection;
}

void Brenix::updatePreference(const QString& key, const QVariant& value)
{
    const QVariantMap update{{kType, key}, {QStringLiteral("value"), value}};
    dispatch({{kType, QStringLiteral("UPDATE_PREFERENCE")}, {QStringLiteral("update"), update}});
}

void Brenix::sendAnalytics(const QJsonObject& request)
{
    send(SEND_ANALYTICS, request);
}

void Brenix::startConnecting(const QString& appId)
{
    Logger::getStream() << Logger::INFO << "Brenix::startConnecting user requested " << appId << Qt::endl;
    send(CONNECT_TO, QJsonValue(appId));
}

void Brenix::disconnectSerialPortSignals()
{
    disconnect(m_serialPortConnection);
}

void Brenix::handleTextMessage(const QString& message)
{
    handleBinaryMessage(message.toUtf8());
}

void Brenix::handleBinaryMessage(const QByteArray& message)
{
    // At once: a parse still under way on its own thread, and what waits behind it, come first.
    while (m_backgroundParse)
        finishBackgroundParse(true);
    queueMessage(message, QDateTime::currentDateTimeUtc(), false);
    handleWaitingUpdates(false);
}

void Brenix::receiveMessage(const QByteArray& message)
{
    // In UTC: the local time would cost a look at the time zone file for every message of a burst.
    const QDateTime receivedAt = QDateTime::currentDateTimeUtc();
    if (m_backgroundParse) {
        m_heldBack.push_back(HeldBack{false, message, QJsonObject(), receivedAt});
        m_heldBackBytes += message.size();
        // A service that sends faster than its messages are parsed is held back the old way: the
        // socket is not read while the client waits for the parse.
        while (m_backgroundParse && m_heldBackBytes > HELD_BACK_BYTES)
            finishBackgroundParse(true);
    } else {
        queueMessage(message, receivedAt, true);
    }
    handleWaitingUpdates(true);
}

void Brenix::parseInBackground(const QByteArray& message, const QDateTime& receivedAt)
{
    auto parse = std::make_shared<BackgroundParse>();
    parse->client = this;
    parse->size = message.size();
    m_backgroundParse = parse;
    std::thread([parse, message, receivedAt]() {
        ServiceUpdateMessage parsed(message, receivedAt);
        const std::lock_guard<std::mutex> lock(parse->mutex);
        parse->result.emplace(std::move(parsed));
        parse->done.notify_all();
        // The client lives while its pointer is set: it clears it under the lock before it ends, and
        // a notice posted before that is dropped with it.
        if (parse->client)
            QMetaObject::invokeMethod(
                parse->client,
                [client = parse->client, parse]() {
                    if (client->m_backgroundParse == parse) {
                        client->finishBackgroundParse(false);
                        client->handleWaitingUpdates(true);
                    }
                },
                Qt::QueuedConnection);
    }).detach();
}

void Brenix::finishBackgroundParse(bool wait)
{
    const std::shared_ptr<BackgroundParse> parse = std::move(m_backgroundParse);
    m_backgroundParse.reset();
    std::optional<ServiceUpdateMessage> result;
    {
        std::unique_lock<std::mutex> lock(parse->mutex);
        if (wait)
            parse->done.wait(lock, [&parse]() { return parse->result.has_value(); });
        result = std::move(parse->result);
        parse->client = nullptr;
    }
    if (result)
        addMessage(*result, parse->size);
    // What waited behind it, in its order, up to the next message that needs its own thread.
    while (!m_heldBack.empty() && !m_backgroundParse) {
        HeldBack next = std::move(m_heldBack.front());
        m_heldBack.pop_front();
        m_heldBackBytes -= next.message.size();
        if (next.isCoreData)
            --m_heldBackDatagrams;
        if (next.isCoreData)
            m_waitingUpdates->add(CORE_UPDATE, next.coreData, next.receivedAt);
        else
            queueMessage(next.message, next.receivedAt, true);
    }
}

bool Brenix::queueMessage(const QByteArray& message, const QDateTime& receivedAt, bool mayParseInBackground)
{
    // A snapshot that would only replace a waiting one is parsed once it is applied, if ever; a large
    // one is parsed on its own thread instead, as it would be applied on the GUI thread.
    const bool large = message.size() >= BACKGROUND_PARSE_SIZE;
    if (!(large && mayParseInBackground) && m_waitingUpdates->hasWaitingSnapshot()
        && !ServiceUpdateMessage::isTooDense(message) && m_waitingUpdates->replaceUnparsed(message, receivedAt))
        return true;
    if (large && mayParseInBackground) {
        parseInBackground(message, receivedAt);
        return false;
    }
    addMessage(ServiceUpdateMessage(message, receivedAt), message.size());
    return true;
}

void Brenix::addMessage(const ServiceUpdateMessage& updateMessage, qint64 size)
{
    if (updateMessage.refused() && !m_denseRefusalLogged) {
        m_denseRefusalLogged = true;
        Logger::getStream() << Logger::WARNING << "Brenix: refused a message of " << size
                            << " bytes holding more values than " << ServiceUpdateMessage::valueLimit(size)
                            << "; further refusals of this kind are not logged" << Qt::endl;
    }
    const QJsonObject& members = updateMessage.members();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const auto kind = UPDATE_KEY.constFind(it.key());
        if (kind != UPDATE_KEY.constEnd())
            m_waitingUpdates->add(kind.value(), it.value(), updateMessage.timestamp());
    }
}

void Brenix::deliverCoreData(const QJsonObject& data, const QDateTime& timestamp)
{
    // Behind a message still being parsed, like any later message.
    if (m_backgroundParse) {
        m_heldBack.push_back(HeldBack{true, QByteArray(), data, timestamp});
        ++m_heldBackDatagrams;
        // Device data sent faster than the parse ends is held back the same way as messages.
        while (m_backgroundParse && m_heldBackDatagrams > HELD_BACK_DATAGRAMS)
            finishBackgroundParse(true);
        return;
    }
    m_waitingUpdates->add(CORE_UPDATE, data, timestamp);
    handleWaitingUpdates(true);
}

bool Brenix::updateTurnHasTimeLeft()
{
    if (!m_updateTurn.isValid()) {
        m_updateTurn.start();
        // Posted now, run once control is back in the event loop: the next turn starts afresh.
        QMetaObject::invokeMethod(this, [this]() { m_updateTurn.invalidate(); }, Qt::QueuedConnection);
        return true;
    }
    return m_updateTurn.elapsed() < UPDATE_TIME_PER_TURN_MS;
}

int Brenix::snapshotWaitMs() const
{
    const ServiceUpdateQueue::Snapshot snapshot = m_waitingUpdates->firstSnapshot();
    if (snapshot == ServiceUpdateQueue::NOT_A_SNAPSHOT)
        return 0;
    const QElapsedTimer applied = m_snapshotApplied.value(snapshot);
    if (!applied.isValid())
        return 0;
    return static_cast<int>(qMax<qint64>(SNAPSHOT_INTERVAL_MS - applied.elapsed(), 0));
}

void Brenix::handleWaitingUpdates(bool withinTurnBudget)
{
    // An update whose receiver turns a nested event loop (a dialog) is still being handled: the
    // next ones wait for its end rather than run inside it.
    if (m_handlingUpdate)
        return;
    while (!m_waitingUpdates->isEmpty()) {
        if (withinTurnBudget && !updateTurnHasTimeLeft()) {
            if (!m_updatesScheduled) {
                m_updatesScheduled = true;
                QMetaObject::invokeMethod(
                    this,
                    [this]() {
                        m_updatesScheduled = false;
                        handleWaitingUpdates(true);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        // Updates behind a snapshot that waits wait with it: their order is kept.
        const int snapshotWait = withinTurnBudget ? snapshotWaitMs() : 0;
        if (snapshotWait > 0) {
            if (!m_snapshotWait->isActive())
                m_snapshotWait->start(snapshotWait);
            return;
        }
        const ServiceUpdateQueue::Entry entry = m_waitingUpdates->takeFirst();
        if (entry.dropped)
            continue;
        if (entry.snapshot != ServiceUpdateQueue::NOT_A_SNAPSHOT)
            m_snapshotApplied[entry.snapshot].start();
        m_handlingUpdate = true;
        emit update(entry.kind, entry.value, entry.timestamp);
        m_handlingUpdate = false;
    }
}

QVariantList Brenix::shallowRecords(const QJsonArray& list)
{
    QVariantList records;
    records.reserve(list.size());
    for (const QJsonValue& record : list) {
        // Anything but an object is handed on as it is, for the receiver to refuse.
        records.append(record.isObject() ? QVariant(record.toObject()) : record.toVariant());
    }
    return records;
}

void Brenix::handleUpdate(Brenix::Update kind, const QJsonValue& data, const QDateTime& timestamp)
{
    switch (kind) {
    case CORE_UPDATE:
        emit coreDataReceived(data.toObject(), timestamp);
        break;
    case PROFILES:
        Logger::getStream() << Logger::INFO << "Brenix::handleUpdate received profiles" << Qt::endl;
        // Anything but a list is no list of profiles; taken as one, it would close every tab.
        // Each record stays the JSON object it arrived as: the profile list reads two members of
        // most records and converts only those it re-reads, so an update of many profiles costs no
        // deep copy of every one of them.
        if (data.isArray())
            emit profilesData(shallowRecords(data.toArray()));
        else
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate ignored profiles that are not a list"
                                << Qt::endl;
        break;
    case PROFILEQVP:
        emit profileShareAnswer(data.toObject());
        break;
    case APPS: {
        Logger::getStream() << Logger::INFO << "Brenix::handleUpdate received apps list" << Qt::endl;
        const QJsonObject apps = data.toObject();
        receiveApps(apps.value(QStringLiteral("list")).toArray(), apps.value(QStringLiteral("bundleErrors")).toObject());
        break;
    }
    case APP:
        updateAppStatus(data.toObject());
        break;
    case APP_INSTALLED:
        emit appInstalled(data.toString());
        break;
    case APP_NOT_INSTALLED:
        emit appInstallFailed(data.toString());
        break;
    case AVAILABLE_APPS_UPDATE:
        if (data.isArray())
            emit runningAppsData(data.toArray());
        break;
    case FEEDBACK_SENT:
        emit feedbackSent(data.toObject());
        break;
    case PREFERENCES:
        // Only the core screen's rotation is read; it is sent on every preferences update.
        emit screenRotationChanged(data.toObject().value(QStringLiteral("screenRotation")).toInt(0));
        break;
    case PREVIEW: {
        const bool show = data.toBool(false);
        if (UserNotices* notices = UserNotices::instance())
            notices->showPreview(show);
        emit updatePreview(show);
        break;
    }
    case NOTIFICATION:
        showNotification(data.toObject());
        break;
    case FIRMWARE_INFO:
        handleFirmwareInfo(data.toObject());
        break;
    case FIRMWARE_UPDATE_STATUS:
        handleFirmwareUpdateStatus(data.toObject());
        break;
    case ANIMATION_UPDATE:
        emit animationDataReceived(data.toObject().toVariantMap());
        break;
    case INSTALL_WINDOWS_DRIVERS_EXIT_CODE:
        emit installWindowsDriversExitCode(data.toInt(-1));
        break;
    }
}

void Brenix::receiveApps(const QJsonArray& list, const QJsonObject& bundleErrors)
{
    // Each record stays the JSON object it arrived as, converted only when the list takes it: a list
    // of many more records than are taken costs no deep copy of all of them.
    emit appsData(shallowRecords(list), bundleErrors.toVariantMap());
}

void Brenix::updateAppStatus(const QJsonObject& status)
{
    emit appStatus(status.value(QStringLiteral("id")).toString(),
                   status.value(QStringLiteral("status")).toString() == QLatin1String("connected"));
}

void Brenix::handleActuationReadyRead()
{
    // Anyone on this machine can send to the port: the work of one turn of the event loop is
    // bounded, and the rest is left for the next turn so that the views stay responsive.
    if (m_drainScheduled)
        return;
    if (!m_actuationSocket->hasPendingDatagrams()) {
        // A notice that outlived its datagrams (a later turn read them): the socket signals nothing
        // more until a read, so one is made; a datagram that has just come is taken as usual.
        readOneDatagram(kMaxDatagramSize);
        return;
    }
    drainActuationSocket();
}

void Brenix::readOneDatagram(qint64 bufferSize)
{
    // One buffer for every datagram: the live path reads many a second.
    if (m_datagramBuffer.size() < bufferSize)
        m_datagramBuffer.resize(static_cast<int>(bufferSize));
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 size = m_actuationSocket->readDatagram(m_datagramBuffer.data(), bufferSize, &sender, &senderPort);
    if (size > 0 && senderPort == DEVICE_DATA_PORT && !acceptsDatagramFrom(sender, senderPort)) {
        if (m_foreignDatagramWarnings.admit())
            Logger::getStream() << Logger::WARNING << "Brenix: dropped device data from " << sender.toString() << ":"
                                << senderPort << ", not the running service of this user over a live link"
                                << m_foreignDatagramWarnings.suppressedNote() << Qt::endl;
    } else if (size > 0 && senderPort == DEVICE_DATA_PORT) {
        // The parse copies what it keeps; the buffer is only read.
        deliverCoreData(
            QJsonDocument::fromJson(QByteArray::fromRawData(m_datagramBuffer.constData(), static_cast<int>(size))).object(),
            QDateTime::currentDateTimeUtc());
    } else if (size >= 0 && m_datagramWarnings.admit()) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleReadReady Invalid; received " << size
                            << " bytes from  address " << sender.toString() << ":" << senderPort
                            << m_datagramWarnings.suppressedNote() << Qt::endl;
    }
}

void Brenix::recheckTrustedSenderLater()
{
    if (m_senderRecheckScheduled)
        return;
    m_senderRecheckScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_senderRecheckScheduled = false;
            const TrustedSender sender = m_trustedSender;
            m_trustedSender = {};
            if (sender.checked.isValid())
                acceptsDatagramFrom(sender.address, sender.port);
        },
        Qt::QueuedConnection);
}

bool Brenix::acceptsDatagramFrom(const QHostAddress& sender, quint16 senderPort)
{
    // Device data counts only while the service of this run runs and talks to us; a datagram is
    // otherwise anyone's, a spoofed "open" state or layout included.
    if (m_serviceProcess->state() != QProcess::Running || m_webSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // The live path sees many datagrams a second from one sender: its owner is looked up now and then.
    if (m_trustedSender.port == senderPort && m_trustedSender.address == sender && m_trustedSender.checked.isValid()) {
        const qint64 age = m_trustedSender.checked.elapsed();
        if (age < kSenderCheckValidMs) {
            if (age >= kSenderCheckRefreshMs)
                recheckTrustedSenderLater();
            return true;
        }
    }
    if (!SocketTable::senderBelongsTo(socketTable()->udpSockets(), sender, senderPort,
                                      m_actuationSocket->localAddress(), m_actuationSocket->localPort(), ::getuid())) {
        m_trustedSender = {};
        return false;
    }
    m_trustedSender.address = sender;
    m_trustedSender.port = senderPort;
    m_trustedSender.checked.start();
    return true;
}

void Brenix::drainActuationSocket()
{
    m_drainScheduled = false;
    if (!m_actuationSocket)
        return;
    for (int handled = 0; handled < DATAGRAMS_PER_TURN; ++handled) {
        if (!m_actuationSocket->hasPendingDatagrams())
            return;
        readOneDatagram(qMax<qint64>(m_actuationSocket->pendingDatagramSize(), 0));
    }
    // The socket signals no more datagrams until the pending ones are read.
    if (m_actuationSocket->hasPendingDatagrams()) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(this, &Brenix::drainActuationSocket, Qt::QueuedConnection);
    }
}

void Brenix::showNotification(const QJsonObject& notification)
{
    static const QMap<QString, UserNotices::HeadsUpKind> kinds = {
        {QStringLiteral("ModeSwitched"), UserNotices::MODE_SWITCHED},
        {QStringLiteral("NewProfile"), UserNotices::NEW_PROFILE},
        {QStringLiteral("ModuleActuation"), UserNotices::MODULE_ACTUATION},
        {QStringLiteral("HUDReset"), UserNotices::HUD_RESET},
        {QStringLiteral("PluginConnection"), UserNotices::PLUGIN_CONNECTION},
    };
    const QString event = QStringLiteral("event");
    const QString action = QStringLiteral("action");
    if (!notification.contains(event) || !notification.contains(action)) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate invalid notification received" << Qt::endl;
        return;
    }
    const QString eventName = notification.value(event).toString();
    const auto kind = kinds.constFind(eventName);
    if (kind == kinds.constEnd()) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate notification type '" << eventName
                            << "' not valid" << Qt::endl;
        return;
    }
    if (UserNotices* notices = UserNotices::instance())
        notices->showHeadsUp(kind.value(), notification.value(action).toString());
}

bool Brenix::firmwareIsUpdating() const
{
    return static_cast<int>(m_firmwareUpdateStatus) > static_cast<int>(FW_NOT_STARTED);
}

void Brenix::handleFirmwareInfo(const QJsonObject& info)
{
    const QString current = info.value(QStringLiteral("currentVersion")).toString();
    if (current != m_currentFirmwareVersion) {
        m_currentFirmwareVersion = current;
        if (AnalyticsReporter* analytics = AnalyticsReporter::reporter())
            analytics->sendUserProperties(QuorvelDefinitions::FIRMWARE_ANALYTICS_INFO,
                                          {{QStringLiteral("firmware_user_property"), current}});
        emit currentFirmwareVersionChanged(current);
    }
    const QString latest = info.value(QStringLiteral("latestVersion")).toString();
    if (latest != m_latestFirmwareVersion) {
        m_latestFirmwareVersion = latest;
        emit latestFirmwareVersionChanged(latest);
    }
    const QString hardware = info.value(QStringLiteral("hardwareVersion")).toString();
    if (hardware != m_currentHardwareVersion) {
        m_currentHardwareVersion = hardware;
        emit currentHardwareVersionChanged(hardware);
    }
    updateFirmwareUpdateToast(info.value(QStringLiteral("firmwareUpdatePrompt")).toBool(false));
}

void Brenix::updateFirmwareUpdateToast(bool show)
{
    UserNotices* toasts = UserNotices::instance();
    if (!toasts)
        return;
    // The user may have closed the toast already; then there is nothing to withdraw.
    if (!m_firmwareToastId.isEmpty() && toasts->hasToast(m_firmwareToastId))
        toasts->removeToast(m_firmwareToastId);
    m_firmwareToastId = show ? toasts->addToast(tr("Firmware update available. Open <a href=\"vellacorUpdatesPage\">"
                                                   "Help &gt; Vellacor Updates</a> to install the latest firmware."),
                                                UserNotices::INFO_TOAST)
                             : QString();
}

void Brenix::startFirmwareUpdate()
{
    if (firmwareIsUpdating()) {
        Logger::getStream() << Logger::WARNING << "Brenix::startFirmwareUpdate cannot start while update already in progress"
                            << Qt::endl;
        return;
    }
    // Queued until a later connection, the request could start an update long after the user asked
    // for it, and nothing would report on it meanwhile.
    if (m_webSocket->state() != QAbstractSocket::ConnectedState) {
        Logger::getStream() << Logger::WARNING
                            << "Brenix::startFirmwareUpdate cannot start while the service is not connected" << Qt::endl;
        setFirmwareUpdateState(FW_ERROR_NOT_SPECIFIED, 0,
                               tr("The Vellacor Service is not connected. Try again once it is running."));
        return;
    }
    setFirmwareUpdateState(FW_START, 0, QString());
    send(FIRMWARE_UPDATE, QJsonValue(QString()));
}

void Brenix::setFirmwareUpdateState(FirmwareUpdateStatus status, double progress, const QString& error)
{
    m_firmwareUpdateStatus = status;
    m_firmwareUpdateProgress = progress;
    m_firmwareUpdateError = error;
    emit firmwareUpdateStatusChanged(status);
    emit firmwareUpdateProgressChanged(progress);
    emit firmwareUpdateErrorChanged(error);
}

void Brenix::failRunningFirmwareUpdate(const QString& reason)
{
    // Reports that came before the end still wait their turn; applied now, they would bring back
    // an update that nobody follows any more.
    m_waitingUpdates->drop(FIRMWARE_UPDATE_STATUS);
    if (!firmwareIsUpdating())
        return;
    Logger::getStream() << Logger::WARNING << "Brenix::failRunningFirmwareUpdate: " << reason << Qt::endl;
    setFirmwareUpdateState(FW_ERROR_NOT_SPECIFIED, m_firmwareUpdateProgress, reason);
}

void Brenix::resetFirmwareUpdateProgress()
{
    m_firmwareUpdateProgress = 0;
    emit firmwareUpdateProgressChanged(0);
}

void Brenix::handleFirmwareUpdateStatus(const QJsonObject& report)
{
    const QString statusText = report.value(QStringLiteral("status")).toString();
    const auto status = FIRMWARE_STATUS_TEXT.constFind(statusText);
    if (status == FIRMWARE_STATUS_TEXT.constEnd()) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleFirmwareUpdateStatus unknown status, not handled"
                            << Qt::endl;
        return;
    }
    m_firmwareUpdateStatus = status.value();
    emit firmwareUpdateStatusChanged(m_firmwareUpdateStatus);
    m_firmwareUpdateProgress = report.value(QStringLiteral("progress")).toDouble(0);
    emit firmwareUpdateProgressChanged(m_firmwareUpdateProgress);
    Logger::getStream() << Logger::INFO << "Brenix::handleFirmwareUpdateStatus: " << statusText << "; progress: "
                        << QString::number(m_firmwareUpdateProgress * 100, 'g', 6) << Qt::endl;
    const auto error = report.constFind(QStringLiteral("error"));
    if (error != report.constEnd()) {
        m_firmwareUpdateError = error->toString();
        emit firmwareUpdateErrorChanged(m_firmwareUpdateError);
    }
}
