#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "servicelink/DeviceDataSocket.h"
#include "servicelink/ServiceConnection.h"
#include "servicelink/ServiceProcess.h"
#include "servicelink/ServiceUpdateRouter.h"
#include "servicelink/ServiceWire.h"
#include "shell/LogThrottle.h"

#include <functional>

class PreparedUpdate;
class SocketTable;

// The client of the background service: starts the service process, holds one WebSocket to it on the
// loopback address, keeps commands in a queue while the connection is down, re-opens the connection
// while the process runs, logs what the process prints, reports an abnormal end of the process and
// shuts it down when the application ends. Every command to the service leaves through here.
// The work is done by its parts: the process (ServiceProcess), the connection and its retries
// (ServiceConnection), the device-data socket (DeviceDataSocket) and the road of the updates to the
// handlers below (ServiceUpdateRouter); the firmware update state is in BrenixFirmwareUpdate.cpp.
class Brenix : public QObject, public ServiceWire
{
    Q_OBJECT
    // The newer core's firmware, as the service reports it, and the update the service carries out.
    Q_PROPERTY(QString currentFirmwareVersion READ currentFirmwareVersion NOTIFY currentFirmwareVersionChanged)
    Q_PROPERTY(QString latestFirmwareVersion READ latestFirmwareVersion NOTIFY latestFirmwareVersionChanged)
    Q_PROPERTY(QString currentHardwareVersion READ currentHardwareVersion NOTIFY currentHardwareVersionChanged)
    Q_PROPERTY(FirmwareUpdateStatus firmwareUpdateStatus READ firmwareUpdateStatus NOTIFY firmwareUpdateStatusChanged)
    Q_PROPERTY(bool firmwareIsUpdating READ firmwareIsUpdating NOTIFY firmwareUpdateStatusChanged)
    Q_PROPERTY(double firmwareUpdateProgress READ firmwareUpdateProgress NOTIFY firmwareUpdateProgressChanged)
    Q_PROPERTY(QString firmwareUpdateError READ firmwareUpdateError NOTIFY firmwareUpdateErrorChanged)

public:
    // Where a firmware update of the newer core stands; the service reports it by the texts in
    // FIRMWARE_STATUS_TEXT. FW_START to FW_FLASH count as updating.
    enum FirmwareUpdateStatus {
        FW_UNDEFINED = 0,
        FW_SUCCESS_REPLUG_NEEDED = 1,
        FW_SUCCESS_NO_REPLUG_NEEDED = 2,
        FW_ERROR_NOT_SPECIFIED = 3,
        FW_ERROR_NO_DEVICE = 4,
        FW_ERROR_TOO_MANY_DEVICE = 5,
        FW_ERROR_DRIVER_INSTALL = 6,
        FW_ERROR_CHECKSUM = 7,
        FW_NOT_STARTED = 8,
        FW_START = 9,
        FW_BOOTLOADER = 10,
        FW_DRIVER_INSTALL = 11,
        FW_FLASH = 12,
    };
    Q_ENUM(FirmwareUpdateStatus)

    static const QMap<QString, FirmwareUpdateStatus> FIRMWARE_STATUS_TEXT;
    // The pacing of the service's updates (ServiceUpdateRouter), the device data per turn
    // (DeviceDataSocket), the bound on the service's answer to a connection request
    // (ServiceConnection) and the wait for the service at the shut-down (ServiceProcess).
    static constexpr int UPDATE_TIME_PER_TURN_MS = ServiceUpdateRouter::UPDATE_TIME_PER_TURN_MS;
    static constexpr int SNAPSHOT_INTERVAL_MS = ServiceUpdateRouter::SNAPSHOT_INTERVAL_MS;
    static constexpr int DATAGRAMS_PER_TURN = DeviceDataSocket::DATAGRAMS_PER_TURN;
    static constexpr qint64 MAX_HANDSHAKE_HEADER_SIZE = ServiceConnection::MAX_HANDSHAKE_HEADER_SIZE;
    static constexpr int CLOSE_WAIT_MS = ServiceProcess::CLOSE_WAIT_MS;
    static constexpr int BACKGROUND_PARSE_SIZE = ServiceUpdateRouter::BACKGROUND_PARSE_SIZE;
    static constexpr qint64 HELD_BACK_BYTES = ServiceUpdateRouter::HELD_BACK_BYTES;
    static constexpr int HELD_BACK_DATAGRAMS = ServiceUpdateRouter::HELD_BACK_DATAGRAMS;

    static Brenix* _instance;

    // Where the client looks up whose the service's port and the datagram senders are; the
    // machine's own table unless a test puts one of its own in place (null gives it back).
    static void useSocketTable(SocketTable* table);

    // Connects a client with the application and profile lists; every client runs it while it is
    // made. Start-up hands it in before the first client; without it a client talks to no list.
    using ListWiring = std::function<void(Brenix*)>;
    static void setListWiring(ListWiring wiring);

    // The application's one client; the first call creates it with `parent`. Its service process is
    // started by start(), not here.
    static Brenix* getInstance(QObject* parent = nullptr);
    // Shuts the client down (see the destructor) and forgets it.
    static void stop();

    // getInstance() is the application's way in. `serviceProgram` replaces the service executable
    // beside the application; the tests use it to run stand-in processes.
    explicit Brenix(QObject* parent = nullptr, const QString& serviceProgram = QString());
    ~Brenix() override;

    // Launches the service process unless it runs already, and connects 500 ms later.
    void start();
    // Sends one encoded command now when connected, else queues it for the next connection.
    void write(const QByteArray& bytes);

    void send(Brenix::Command command, const QJsonValue& data);
    void send(Brenix::Command command, const QJsonObject& data);
    Q_INVOKABLE void send(const QString& command, const QJsonValue& data);
    void send(const QString& command, const QVariant& data);

    Q_INVOKABLE void dispatch(const QVariantMap& action);
    // A connection made by the wiring that ends with the client's shut-down, before the shut-down
    // waits for the service, like the client's own.
    void adoptConnection(const QMetaObject::Connection& connection);
    void updatePreference(const QString& key, const QVariant& value);
    void sendAnalytics(const QJsonObject& request);
    Q_INVOKABLE void startConnecting(const QString& appId);

    // Device data no longer reaches the device-state proxy; the window's clean-up calls this first.
    void disconnectSerialPortSignals();

    QString currentFirmwareVersion() const { return m_currentFirmwareVersion; }
    QString latestFirmwareVersion() const { return m_latestFirmwareVersion; }
    QString currentHardwareVersion() const { return m_currentHardwareVersion; }
    FirmwareUpdateStatus firmwareUpdateStatus() const { return m_firmwareUpdateStatus; }
    bool firmwareIsUpdating() const;
    double firmwareUpdateProgress() const { return m_firmwareUpdateProgress; }
    QString firmwareUpdateError() const { return m_firmwareUpdateError; }

    // Asks the service to update the core's firmware; refused while an update runs or while the
    // service is not connected.
    Q_INVOKABLE void startFirmwareUpdate();
    Q_INVOKABLE void resetFirmwareUpdateProgress();
    // Offers the firmware update as a toast, replacing an offered one, or withdraws it.
    void updateFirmwareUpdateToast(bool show);
    void handleFirmwareUpdateStatus(const QJsonObject& report);

signals:
    void connected();
    void update(Brenix::Update update, const QJsonValue& data, const QDateTime& timestamp);
    void coreDataReceived(const QJsonObject& data, const QDateTime& timestamp);
    // The open profiles, as the service reports them in every profiles update: each record a
    // QJsonObject in a QVariant (toMap() gives the QVariantMap form).
    void profilesData(QVariantList profilesData);
    void screenRotationChanged(int rotation);
    void brenixProcessCrashed(int exitCode);
    void appInstalled(const QString& path);
    void appInstallFailed(const QString& path);
    void feedbackSent(const QJsonObject& data);
    void updatePreview(bool show);
    void animationDataReceived(const QVariantMap& data);
    void installWindowsDriversExitCode(int code);
    // The service's application list ("apps"), the connection status of one integration ("app"),
    // the running applications ("availableAppsUpdate", an array) and the answer to a share request
    // ("profileqvp"); the application and profile lists take them.
    void appsData(QVariantList apps, QVariantMap bundleErrors);
    void appStatus(const QString& id, bool connected);
    void runningAppsData(const QJsonArray& apps);
    void profileShareAnswer(const QJsonObject& answer);

    void currentFirmwareVersionChanged(const QString& version);
    void latestFirmwareVersionChanged(const QString& version);
    void currentHardwareVersionChanged(const QString& version);
    void firmwareUpdateStatusChanged(Brenix::FirmwareUpdateStatus status);
    void firmwareUpdateProgressChanged(double progress);
    void firmwareUpdateErrorChanged(const QString& error);

public slots:
    void handleDispatch(const QVariantMap& action);
    // Edits of the application list made in the views become the service's changes; after an added
    // application the service is asked for the new list.
    void sendAppAdded(const QString& path);
    void sendAppRemoved(const QString& path);
    void sendAppsReload();
    void sendClearCustomApps();
    void handleUpdate(Brenix::Update update, const QJsonValue& data, const QDateTime& timestamp);
    void receiveApps(const QJsonArray& list, const QJsonObject& bundleErrors);
    // One message, handled at once with every update still waiting before it.
    void handleTextMessage(const QString& message);
    void handleBinaryMessage(const QByteArray& message);
    // A message from the socket: its updates join the waiting ones, which are handled while this turn
    // of the event loop has time for them; a large one is parsed on its own thread first.
    void receiveMessage(const QByteArray& message);
    void handleSocketStateChanged(QAbstractSocket::SocketState state);
    void handleError(QAbstractSocket::SocketError error);
    void handleFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void handleActuationReadyRead();

private:
    // The connection is up: the preferences, the device-data subscription, the topics and then the
    // commands that waited, in this order.
    void runConnectSequence();
    // The connection status of one integration, as the service reports it.
    void updateAppStatus(const QJsonObject& status);
    void showNotification(const QJsonObject& notification);
    // The firmware facts and update state (BrenixFirmwareUpdate.cpp).
    void handleFirmwareInfo(const QJsonObject& info);
    void setFirmwareUpdateState(FirmwareUpdateStatus status, double progress, const QString& error);
    // A running update can no longer be followed once the service or the connection has ended.
    void failRunningFirmwareUpdate(const QString& reason);
    static SocketTable* socketTable();
    // The update being handled as its receivers take it: prepared with its message when that was
    // parsed on its thread, else now.
    PreparedUpdate preparedUpdate(Update kind, const QJsonValue& data) const;
    // The records of a prepared list, with a warning when some were left out.
    QVariantList handedOnRecords(const PreparedUpdate& list);

    ServiceProcess* m_serviceProcess = nullptr;
    ServiceConnection* m_connection = nullptr;
    ServiceUpdateRouter* m_updates = nullptr;
    DeviceDataSocket* m_deviceData = nullptr;
    QList<QMetaObject::Connection> m_connections;
    // The prepared form of the update being handled, if its message brought one.
    const PreparedUpdate* m_preparedUpdate = nullptr;
    // Animation records too large to be one, logged once a second.
    LogThrottle m_animationRefusals{1};
    // Lists cut at PreparedUpdate::MAX_LIST_ELEMENTS, logged once a second.
    LogThrottle m_listCuts{1};
    // Notifications come message by message: a flood of broken ones writes a few lines a second.
    LogThrottle m_invalidNotificationLines;
    QMetaObject::Connection m_serialPortConnection;

    QString m_currentFirmwareVersion;
    QString m_latestFirmwareVersion;
    QString m_currentHardwareVersion;
    FirmwareUpdateStatus m_firmwareUpdateStatus = FW_NOT_STARTED;
    double m_firmwareUpdateProgress = 0;
    QString m_firmwareUpdateError;
    // The firmware toast on offer; empty when none.
    QString m_firmwareToastId;

    static SocketTable* s_socketTable;
    static ListWiring s_listWiring;
};
