#include "servicelink/Brenix.h"

#include "platform/ServiceExecutable.h"
#include "platform/SocketTable.h"
#include "servicelink/DeviceDataSocket.h"
#include "servicelink/PreparedUpdate.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "servicelink/ServiceCommandMessage.h"
#include "servicelink/ServiceConnection.h"
#include "servicelink/ServiceProcess.h"
#include "servicelink/ServiceUpdateRouter.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/UserNotices.h"
#include "shell/UserPreferences.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>
#include <QUuid>

namespace {

// Time between launching the service (or asking to connect) and opening the connection, so that the
// service has had a moment to start listening.
constexpr int kConnectDelayMs = 500;

// Members of the dispatch actions.
const QString kType = QStringLiteral("type");
const QString kPath = QStringLiteral("path");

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
{
    // A fresh key per client: the service accepts only the client that started it with this key.
    const QByteArray authKey = QUuid::createUuid().toString(QUuid::WithBraces).toLatin1();

    // Receivers of the update signal outside this class (views, test spies) need the kind by name.
    qRegisterMetaType<Brenix::Update>("Brenix::Update");
    qRegisterMetaType<Brenix::FirmwareUpdateStatus>("Brenix::FirmwareUpdateStatus");

    const QString program = serviceProgram.isEmpty()
                                ? OSUtilities::absoluteFilePath(ServiceExecutable::relativePath())
                                : serviceProgram;
    m_serviceProcess = new ServiceProcess(program, authKey, this);

    m_connection = new ServiceConnection(m_serviceProcess, authKey, &Brenix::socketTable, this);
    // Messages from the socket are handled within the time each turn of the event loop has for them.
    m_updates = new ServiceUpdateRouter(
        [this](Update kind, const QJsonValue& value, const QDateTime& timestamp, const PreparedUpdate* prepared) {
            m_preparedUpdate = prepared;
            emit update(kind, value, timestamp);
            m_preparedUpdate = nullptr;
        },
        this);
    m_connections << connect(m_connection, &ServiceConnection::messageReceived, m_updates,
                             &ServiceUpdateRouter::receiveMessage);
    // Whatever waits behind a parse beyond its bound holds the service back, not the GUI thread.
    m_connections << connect(m_updates, &ServiceUpdateRouter::readingPaused, m_connection,
                             &ServiceConnection::pauseReading);
    m_connections << connect(m_connection, &ServiceConnection::established, this, &Brenix::runConnectSequence);
    m_connections << connect(m_connection, &ServiceConnection::lost, this, [this]() {
        // What the service sent before the end and still waits (a message being parsed on its
        // thread, what is held behind it, updates beyond a turn's time) goes with the connection:
        // applied after the loss, a layout would be shown as connected, a firmware report would
        // bring back an update nobody follows. The next connection asks for every snapshot again.
        m_updates->discardAll();
        // Without the service nobody reports the device link: it counts as down until the
        // service says otherwise, so no device command is kept for a link that may be gone.
        SerialHandler::getInstance()->serviceConnectionLost();
        failRunningFirmwareUpdate(tr("The connection to the Vellacor Service ended during the firmware update."));
    });
    // Direct: each update is handled to its end, its receivers' commands sent, before the next.
    m_connections << connect(this, &Brenix::update, this, &Brenix::handleUpdate, Qt::DirectConnection);

    m_deviceData = new DeviceDataSocket(
        [this]() { return m_serviceProcess->state() == QProcess::Running && m_connection->isConnected(); },
        [this]() { return m_serviceProcess->processId(); }, &Brenix::socketTable, this);
    m_connections << connect(m_deviceData, &DeviceDataSocket::deviceDataReceived, m_updates,
                             &ServiceUpdateRouter::deliverCoreData);
    m_connections << connect(m_updates, &ServiceUpdateRouter::readingPaused, m_deviceData,
                             &DeviceDataSocket::pauseReading);

    m_connections << connect(m_serviceProcess, &ServiceProcess::finished, this, &Brenix::handleFinished);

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
    QTimer::singleShot(kConnectDelayMs, m_connection, &ServiceConnection::connectToStartedService);
}

Brenix::~Brenix()
{
    // However many updates wait, none is handled any more: the shut-down takes its bounded time.
    m_updates->discardAll();
    send(EXIT, QJsonValue(QDateTime::currentMSecsSinceEpoch()));
    m_connection->stopRetrying();

    // Nothing that follows may reach a handler; in particular the end of the process is no crash.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_connection->stopHandling();
    m_deviceData->stopHandling();
    m_serviceProcess->stopReporting();

    m_deviceData->close();

    m_connection->sendClose();
    m_serviceProcess->waitForServiceToTakeTheClose();
    m_connection->releaseSocket();

    m_serviceProcess->terminate();

    if (_instance == this)
        _instance = nullptr;
}

void Brenix::start()
{
    m_serviceProcess->start();
    QTimer::singleShot(kConnectDelayMs, m_connection, &ServiceConnection::connectToStartedService);
}

void Brenix::runConnectSequence()
{
    emit connected();
    m_deviceData->checkTrustedSenderAgain();
    send(ACTUATION_SUBSCRIBE, QJsonObject{{QStringLiteral("port"), m_deviceData->localPort()}});
    send(GET, QJsonValue(connectTopics()));
    m_connection->writePending();
}

void Brenix::handleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    Logger::getStream() << Logger::INFO << "BRENIX process finished" << Qt::endl;
    // Whoever still holds the other end, or takes the port next, is not the service of this run.
    m_connection->abandon();
    m_deviceData->forgetTrustedSender();
    failRunningFirmwareUpdate(tr("The Vellacor Service ended during the firmware update."));
    if (exitStatus == QProcess::CrashExit || exitCode != 0) {
        Logger::getStream() << Logger::CRITICAL << "Brenix error!" << Qt::endl;
        Logger::getStream() << Logger::CRITICAL << m_serviceProcess->program() << " failed with error code "
                            << exitCode << Qt::endl;
        Logger::getStream() << Logger::FATAL << "Quitting app due to unexpected Brenix crash" << Qt::endl;
        emit brenixProcessCrashed(exitCode);
    }
}

void Brenix::write(const QByteArray& bytes)
{
    m_connection->write(bytes);
}

void Brenix::handleBinaryMessage(const QByteArray& message)
{
    m_updates->handleMessageNow(message);
}

void Brenix::receiveMessage(const QByteArray& message)
{
    m_updates->receiveMessage(message);
}

void Brenix::handleSocketStateChanged(QAbstractSocket::SocketState state)
{
    m_connection->handleSocketStateChanged(state);
}

void Brenix::handleError(QAbstractSocket::SocketError error)
{
    m_connection->handleError(error);
}

void Brenix::handleActuationReadyRead()
{
    m_deviceData->handleActuationReadyRead();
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

QVariantList Brenix::handedOnRecords(const PreparedUpdate& list)
{
    if (list.leftOut > 0 && m_listCuts.admit())
        Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate handed on the first "
                            << PreparedUpdate::MAX_LIST_ELEMENTS << " elements of a list and left out "
                            << list.leftOut << m_listCuts.suppressedNote() << Qt::endl;
    return list.records;
}

PreparedUpdate Brenix::preparedUpdate(Update kind, const QJsonValue& data) const
{
    if (m_preparedUpdate && m_preparedUpdate->kind == kind)
        return *m_preparedUpdate;
    return PreparedUpdate::prepare(kind, data);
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
            emit profilesData(handedOnRecords(preparedUpdate(kind, data)));
        else
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate ignored profiles that are not a list"
                                << Qt::endl;
        break;
    case PROFILEQVP:
        emit profileShareAnswer(data.toObject());
        break;
    case APPS: {
        Logger::getStream() << Logger::INFO << "Brenix::handleUpdate received apps list" << Qt::endl;
        const PreparedUpdate apps = preparedUpdate(kind, data);
        emit appsData(handedOnRecords(apps), apps.map);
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
    case ANIMATION_UPDATE: {
        const PreparedUpdate record = preparedUpdate(kind, data);
        if (!record.refused)
            emit animationDataReceived(record.map);
        else if (m_animationRefusals.admit())
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate ignored an animation record of more than "
                                << PreparedUpdate::MAX_ANIMATION_MEMBERS << " members"
                                << m_animationRefusals.suppressedNote() << Qt::endl;
        break;
    }
    case INSTALL_WINDOWS_DRIVERS_EXIT_CODE:
        emit installWindowsDriversExitCode(data.toInt(-1));
        break;
    }
}

void Brenix::receiveApps(const QJsonArray& list, const QJsonObject& bundleErrors)
{
    // Each record stays the JSON object it arrived as, converted only when the list takes it: a list
    // of many more records than are taken costs no deep copy of all of them.
    PreparedUpdate apps;
    apps.records = PreparedUpdate::recordsOf(list, &apps.leftOut);
    emit appsData(handedOnRecords(apps), bundleErrors.toVariantMap());
}

void Brenix::updateAppStatus(const QJsonObject& status)
{
    emit appStatus(status.value(QStringLiteral("id")).toString(),
                   status.value(QStringLiteral("status")).toString() == QLatin1String("connected"));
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
        if (m_invalidNotificationLines.admit())
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate invalid notification received"
                                << m_invalidNotificationLines.suppressedNote() << Qt::endl;
        return;
    }
    const QString eventName = notification.value(event).toString();
    const auto kind = kinds.constFind(eventName);
    if (kind == kinds.constEnd()) {
        if (m_invalidNotificationLines.admit())
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate notification type '" << eventName.left(128)
                                << "' not valid" << m_invalidNotificationLines.suppressedNote() << Qt::endl;
        return;
    }
    if (UserNotices* notices = UserNotices::instance())
        notices->showHeadsUp(kind.value(), notification.value(action).toString());
}
