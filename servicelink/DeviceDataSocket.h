#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>

#include "shell/LogThrottle.h"

#include <functional>

class QUdpSocket;
class SocketTable;

// The UDP socket on which the service pushes device data: bound to the loopback address, drained a
// bounded number of datagrams per turn of the event loop, and taking data only from the running
// service of this user while it talks to this client.
class DeviceDataSocket : public QObject
{
    Q_OBJECT

public:
    // Datagrams handled per turn of the event loop; the rest wait for the next turn.
    static constexpr int DATAGRAMS_PER_TURN = 64;

    using SocketTableLookup = SocketTable* (*)();
    // `serviceTalksToUs`: whether the service this client started runs and is connected; device data
    // counts only then. `socketTable` tells whose a sender is.
    DeviceDataSocket(std::function<bool()> serviceTalksToUs, SocketTableLookup socketTable, QObject* parent = nullptr);

    quint16 localPort() const;
    // The sender is looked up again before its next datagram counts (a new connection, an ended service).
    void forgetTrustedSender();
    void handleActuationReadyRead();

    // The shut-down, in its steps: no datagram reaches a handler any more; the socket goes.
    void stopHandling();
    void close();

signals:
    void deviceDataReceived(const QJsonObject& data, const QDateTime& timestamp);

private:
    void drainActuationSocket();
    void readOneDatagram(qint64 bufferSize);
    bool acceptsDatagramFrom(const QHostAddress& sender, quint16 senderPort);
    // Looks the trusted sender's owner up again on a later turn of the event loop.
    void recheckTrustedSenderLater();

    const std::function<bool()> m_serviceTalksToUs;
    const SocketTableLookup m_socketTable;
    QUdpSocket* m_actuationSocket = nullptr;
    bool m_drainScheduled = false;
    // Where datagrams are read into; as large as the largest read so far.
    QByteArray m_datagramBuffer;
    LogThrottle m_datagramWarnings;
    LogThrottle m_foreignDatagramWarnings;
    // The datagram sender last found to be this user's, and since when.
    struct TrustedSender
    {
        QHostAddress address;
        quint16 port = 0;
        QElapsedTimer checked;
    } m_trustedSender;
    bool m_senderRecheckScheduled = false;
};
