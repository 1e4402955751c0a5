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

#include "servicelink/ServiceWire.h"
#include "shell/LogThrottle.h"

#include <QElapsedTimer>

#include <deque>
#include <functional>
#include <memory>

class QTimer;
class SocketTable;
class QUdpSocket;
class ServiceUpdateMessage;
class ServiceUpdateQueue;
class QWebSocket;

// The client of the background service: starts the service process, holds one WebSocket to it on the
// loopback address, keeps commands in a queue while the connection is down, re-opens the connection
// while the process runs, logs what the process prints, reports an abnormal end of the process and
// shuts it down when the application ends. Every command to the service leaves through here.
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
    // Updates are handled in the turn of the event loop that brought them while this much of the turn
    // is left; the rest wait for the next turn, so that a burst never starves timers, repaints or the
    // termination signals.
    static constexpr int UPDATE_TIME_PER_TURN_MS = 8;
    // A snapshot kind (the layout, the applications, ...) is applied at most once in this time: a
    // newer one that comes sooner waits in its place, and others that come meanwhile replace it, so
    // that a burst, back to back or trickling in, costs a few applications instead of one per
    // message. The first one after a quiet time is applied at once.
    static constexpr int SNAPSHOT_INTERVAL_MS = 100;
    // Datagrams handled per turn of the event loop; the rest wait for the next turn.
    static constexpr int DATAGRAMS_PER_TURN = 64;
    // The most the service's answer to the connection request may take before the attempt fails:
    // a real answer is a few hundred bytes, and one that never ends would otherwise be held whole.
    static constexpr qint64 MAX_HANDSHAKE_HEADER_SIZE = 64 * 1024;
    // How long the shut-down waits for the service to end by itself after the exit command and the
    // close frame, before it terminates it.
    static constexpr int CLOSE_WAIT_MS = 500;
    // A message from the socket of this size or more is parsed on a thread of its own, so that the
    // event loop keeps turning (a request to quit among it) while it is parsed; whatever comes from
    // the service meanwhile waits behind it, in the order it came.
    static constexpr int BACKGROUND_PARSE_SIZE = 256 * 1024;
    // The most bytes that may wait behind a message parsed on its thread; beyond them the client
    // waits for that parse, as it would for one of its own.
    static constexpr qint64 HELD_BACK_BYTES = 2 * ServiceWire::MAX_INCOMING_MESSAGE_SIZE;
    // The most datagrams' device data that may wait behind such a parse, with the same consequence.
    static constexpr int HELD_BACK_DATAGRAMS = 4096;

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
    // Device data from a datagram: at once, unless updates from the WebSocket still wait (then it
    // takes its place behind them, so that an older layout never overwrites a newer one), the turn's
    // time for updates is spent, or it is a layout that waits for its kind's interval.
    void deliverCoreData(const QJsonObject& data, const QDateTime& timestamp);
    // `mayParseInBackground`: a large message goes to its own thread; false when it was.
    bool queueMessage(const QByteArray& message, const QDateTime& receivedAt, bool mayParseInBackground);
    void addMessage(const ServiceUpdateMessage& message, qint64 size);
    // The parse on its own thread: its message, and its result once done. The client that started it
    // forgets it when it ends; the thread then drops the result.
    struct BackgroundParse;
    void parseInBackground(const QByteArray& message, const QDateTime& receivedAt);
    // Takes the result of the parse under way, waiting for it when `wait`, then what waited behind it
    // up to the next message that goes to its own thread.
    void finishBackgroundParse(bool wait);
    // What came while a message was parsed on its thread: a message, or device data from a datagram.
    struct HeldBack
    {
        bool isCoreData = false;
        QByteArray message;
        QJsonObject coreData;
        QDateTime receivedAt;
    };
    // Applies waiting updates, oldest first: all of them, or while the turn of the event loop has time.
    void handleWaitingUpdates(bool withinTurnBudget);
    bool updateTurnHasTimeLeft();
    // How long the first waiting update, a snapshot applied a moment ago, still waits; 0 for none.
    int snapshotWaitMs() const;
    // The connection status of one integration, as the service reports it.
    void updateAppStatus(const QJsonObject& status);
    void showNotification(const QJsonObject& notification);
    void handleFirmwareInfo(const QJsonObject& info);
    void setFirmwareUpdateState(FirmwareUpdateStatus status, double progress, const QString& error);
    // A running update can no longer be followed once the service or the connection has ended.
    void failRunningFirmwareUpdate(const QString& reason);
    // One connection attempt, made only while the service this client started runs and no other
    // attempt or connection is under way.
    void connectToStartedService();
    static SocketTable* socketTable();
    // The records of a list, each the JSON object it arrived as (toMap() converts it).
    static QVariantList shallowRecords(const QJsonArray& list);
    bool ourServiceListens() const;
    void openIfOurServiceListens();
    bool acceptsDatagramFrom(const QHostAddress& sender, quint16 senderPort);
    void retryConnection();
    // The retry timer's end: an attempt still connecting is abandoned only when the service has not
    // accepted it, or has had our request for the whole wait without answering.
    void handleRetryTimeout();
    // How much longer the attempt under way may wait, judged by its socket's real state; 0: abandon it.
    int attemptWaitLeftMs() const;
    // Follows the attempt just opened: the TCP socket that carries it and when our request went out.
    void followAttempt();
    // Fails the attempt under way once the service's answer has grown beyond
    // MAX_HANDSHAKE_HEADER_SIZE without its end.
    void checkHandshakeSize();
    void runConnectSequence();
    void logServiceOutput(const QByteArray& output);
    void drainActuationSocket();
    void readOneDatagram(qint64 bufferSize);
    void waitForServiceToTakeTheClose();

    QUrl m_serviceAddress;
    QWebSocket* m_webSocket = nullptr;
    QProcess* m_serviceProcess = nullptr;
    QTimer* m_retryTimer = nullptr;
    // The TCP socket of the attempt under way and when our handshake request reached it; invalid
    // until it has.
    QPointer<QAbstractSocket> m_attemptSocket;
    QMetaObject::Connection m_attemptWritten;
    QElapsedTimer m_requestSent;
    bool m_attemptWaitLogged = false;
    QMetaObject::Connection m_attemptRead;
    // Each kind of refusal is logged once a run: a service that repeats it at every connection would
    // otherwise fill the log.
    bool m_handshakeRefusalLogged = false;
    bool m_oversizeRefusalLogged = false;
    bool m_denseRefusalLogged = false;
    QUdpSocket* m_actuationSocket = nullptr;
    QByteArray m_authKey;
    QList<QByteArray> m_pendingQueue;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_serialPortConnection;
    QNetworkRequest m_connectRequest;

    QString m_currentFirmwareVersion;
    QString m_latestFirmwareVersion;
    QString m_currentHardwareVersion;
    FirmwareUpdateStatus m_firmwareUpdateStatus = FW_NOT_STARTED;
    double m_firmwareUpdateProgress = 0;
    QString m_firmwareUpdateError;
    // The firmware toast on offer; empty when none.
    QString m_firmwareToastId;
    bool m_drainScheduled = false;
    std::unique_ptr<ServiceUpdateQueue> m_waitingUpdates;
    std::shared_ptr<BackgroundParse> m_backgroundParse;
    std::deque<HeldBack> m_heldBack;
    qint64 m_heldBackBytes = 0;
    int m_heldBackDatagrams = 0;
    // Time spent on updates in this turn of the event loop; invalid until the turn's first update.
    QElapsedTimer m_updateTurn;
    bool m_updatesScheduled = false;
    // When each snapshot kind was last applied, by ServiceUpdateQueue::Snapshot.
    QHash<int, QElapsedTimer> m_snapshotApplied;
    // Runs while the first waiting update is a snapshot that waits for its kind's interval.
    QTimer* m_snapshotWait = nullptr;
    bool m_handlingUpdate = false;
    // Where datagrams are read into; as large as the largest read so far.
    QByteArray m_datagramBuffer;
    LogThrottle m_datagramWarnings;
    LogThrottle m_foreignDatagramWarnings;
    LogThrottle m_foreignListenerWarnings;
    // The datagram sender last found to be this user's, and since when.
    struct TrustedSender
    {
        QHostAddress address;
        quint16 port = 0;
        QElapsedTimer checked;
    } m_trustedSender;
    bool m_senderRecheckScheduled = false;
    // Looks the trusted sender's owner up again on a later turn of the event loop.
    void recheckTrustedSenderLater();

    static SocketTable* s_socketTable;
    static ListWiring s_listWiring;
};
