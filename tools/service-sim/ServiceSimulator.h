#pragma once

#include "ServiceScript.h"
#include "ServiceState.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocketServer>

class QWebSocket;
class SocketTable;

// The stand-in service's side of the link: the WebSocket on 127.0.0.1:59177 that accepts one client
// per run, only a socket of this user whose "parentkey" header equals the key given after "--useAuth",
// answers topic requests and dispatch actions from its state, pushes device data from UDP port 59178
// to the port the application subscribes, replays a script, and ends on the exit command.
class ServiceSimulator : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 SERVICE_PORT = 59177;
    static constexpr quint16 DEVICE_DATA_PORT = 59178;
    // The file that gets a line per reported event (times of bursts, the exit command, the close of
    // the connection with its code, the termination signal).
    static constexpr const char* REPORT_VARIABLE = "FABRANE_SERVICE_SIM_REPORT";
    // When set, the exit command is reported but not obeyed: the service ends only on SIGTERM.
    static constexpr const char* ENDS_ONLY_ON_SIGTERM_VARIABLE = "FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM";

    // `sockets` tells whose a client's socket is; the machine's own table when null.
    ServiceSimulator(const QByteArray& authKey, ServiceState* state, const ServiceScript& script,
                     QObject* parent = nullptr, SocketTable* sockets = nullptr);
    ~ServiceSimulator() override;

    // Binds both ports; the text of what failed otherwise.
    bool listen(QString* error);

    // One line on standard output, which the application copies into its log.
    static void log(const QString& text);

signals:
    // The service is done and the process should end with this code.
    void finished(int exitCode);

private:
    void handleNewConnection();
    bool clientBelongsToThisUser(const QWebSocket* client) const;
    void handleMessage(QWebSocket* client, const QByteArray& message);
    void handleCommand(const QString& name, const QJsonValue& payload);
    void answerTopics(const QJsonValue& topics);
    // Notes the topics of a "get" and runs the script on when it waits for one of them.
    void resumeAwaitingScript(const QJsonValue& topics);
    void subscribe(const QJsonValue& payload);
    void broadcast(const QJsonObject& update);
    void sendDeviceData(const QJsonObject& message);
    void actuate(const QJsonObject& animation);
    void updateFirmware();
    void scheduleNextStep();
    void runStep();
    void sendBurst(const QJsonObject& burst);
    // Sends the burst's next messages: all of them, or with an interval the next one.
    void continueBurst();
    void sendBigMessage(const QJsonObject& big);
    void startProbe(const QJsonObject& probe);
    // Sends the probe's next datagram, or ends the probe.
    void continueProbe();
    // A flip command has arrived: the answer to the probe's datagram, if one waits for it.
    void noteFlipCommand();
    void reportProbedDatagram();
    // One line in the report file, if there is one.
    static void report(const QString& line);

    QByteArray m_authKey;
    ServiceState* m_state;
    ServiceScript m_script;
    QWebSocketServer m_server;
    QUdpSocket m_deviceSocket;
    QList<QWebSocket*> m_clients;
    SocketTable* m_sockets;
    bool m_clientAccepted = false;
    quint16 m_subscribedPort = 0;
    int m_nextStep = 0;
    bool m_scriptStarted = false;
    QTimer m_stepTimer;
    // Running since the last burst began.
    QElapsedTimer m_burstClock;
    QJsonObject m_burst;
    QString m_burstUpdate;
    int m_burstNext = 0;
    // The start of each answered burst whose link loss and return the application has not answered
    // yet, oldest first. Each layout request answers the oldest: an application that is still busy
    // when the next burst leaves answers both, one after the other, and each answer is timed from the
    // start of its own burst.
    QList<QElapsedTimer> m_unansweredBursts;
    QJsonObject m_probe;
    int m_probeNext = 0;
    qint64 m_probeSentNs = 0;
    qint64 m_probeFlipNs = 0;
    // Topics the application has asked for, and the one the script waits for (empty: none).
    QSet<QString> m_requestedTopics;
    QString m_awaitedTopic;
};
