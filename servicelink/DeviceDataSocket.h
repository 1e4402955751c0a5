#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QVector>

#include "shell/LogThrottle.h"

#include <functional>

class QUdpSocket;
class SocketTable;

// The UDP socket on which the service pushes device data: bound to the loopback address, drained a
// bounded number of datagrams per turn of the event loop, and taking data only from a socket of the
// service process this run started while it talks to this client. Once the service's socket is
// known, the socket is connected to its pair, so that the kernel drops every other sender's datagram
// before it takes room in the queue.
class DeviceDataSocket : public QObject
{
    Q_OBJECT

public:
    // Datagrams handled per turn of the event loop; the rest wait for the next turn.
    static constexpr int DATAGRAMS_PER_TURN = 64;

    using SocketTableLookup = SocketTable* (*)();
    // `serviceTalksToUs`: whether the service this client started runs and is connected; device data
    // counts only then. `servicePid`: that service's process id (0 when it does not run), whose
    // sockets alone may send. `socketTable` tells whose a sender is.
    DeviceDataSocket(std::function<bool()> serviceTalksToUs, std::function<qint64()> servicePid,
                     SocketTableLookup socketTable, QObject* parent = nullptr);

    quint16 localPort() const;
    // A new connection: the service's sender is found again from its next datagram.
    void checkTrustedSenderAgain();
    // The service has ended: its sender is nobody's any more, and the socket takes any sender again.
    void forgetTrustedSender();
    void handleActuationReadyRead();

    // While paused, no datagram is read: the system keeps what its buffer holds and drops the rest,
    // as it does with any datagram not read in time. Resumed, the socket is drained as always.
    void pauseReading(bool paused);

    // The shut-down, in its steps: no datagram reaches a handler any more; the socket goes.
    void stopHandling();
    void close();

signals:
    void deviceDataReceived(const QJsonObject& data, const QDateTime& timestamp);

private:
    struct Datagram
    {
        QByteArray bytes;
        qint64 size = -1;
        QHostAddress sender;
        quint16 senderPort = 0;
    };

    // Reads the datagrams of one turn, then judges and hands them on in order; with
    // `readEvenIfNonePending`, one read is made even when the socket reports none.
    void drainActuationSocket(bool readEvenIfNonePending = false);
    void handleTurn(int count);
    // Whether a datagram from the pair the service sends from (the one found, else the one its
    // socket binds) counts: asked once per turn, after the turn's datagrams were read, so that each
    // counts only on a look made after it came.
    bool servicePairSends(qint64 pid, const QHostAddress& sender, quint16 senderPort);
    bool acceptsOtherSender(const QHostAddress& sender, quint16 senderPort, qint64 pid);
    // Whether the trusted sender's pair is still held by the socket found to be the service's;
    // forgets the sender otherwise.
    bool confirmTrustedSender();
    // Whether the socket sending from `sender`:`senderPort` is one of the service process `pid`; its
    // inode in `inode`.
    bool isServiceSocket(const QHostAddress& sender, quint16 senderPort, qint64 pid, quint64* inode) const;
    void trust(const QHostAddress& sender, quint16 senderPort, quint64 inode, qint64 pid);
    // Connects the socket to the trusted pair, or to nobody again.
    void connectToTrustedSender();
    void disconnectFromSender();
    // Whether a look-up for a sender other than the trusted one may be made now; one that is made
    // moves the next one out by its cost.
    bool otherSenderLookupDue() const;
    void countOtherSenderLookup(qint64 costMs);
    bool recentlyRefused(const QHostAddress& sender, quint16 senderPort) const;
    void rememberRefused(const QHostAddress& sender, quint16 senderPort);

    const std::function<bool()> m_serviceTalksToUs;
    const std::function<qint64()> m_servicePid;
    const SocketTableLookup m_socketTable;
    QUdpSocket* m_actuationSocket = nullptr;
    // Whether the socket holds its fixed port and may be connected to a sender: one bound to a free
    // port would give that port up on the disconnect.
    bool m_connectable = false;
    bool m_connected = false;
    bool m_drainScheduled = false;
    bool m_readingPaused = false;
    // The datagrams of the turn being handled; their buffers are kept for the next turns.
    QVector<Datagram> m_turn;
    LogThrottle m_datagramWarnings;
    LogThrottle m_foreignDatagramWarnings;
    // The pair the service process `pid` sends from, with its socket, and when that was last looked
    // at. While it is known, no other sender's datagram counts or costs a look-up.
    struct TrustedSender
    {
        QHostAddress address;
        quint16 port = 0;
        quint64 inode = 0;
        qint64 pid = 0;
        QElapsedTimer checked;
    } m_trustedSender;
    // Where the kernel cannot answer for one socket and each look reads the whole table, the service's
    // pair is looked at no sooner than this (on the clock below) and taken on its last look meanwhile.
    qint64 m_nextPairLookMs = 0;
    // Look-ups of other senders: the clock they are paced by, when the next may be made, and the
    // senders found to be somebody else's lately (the newest last).
    QElapsedTimer m_lookupClock;
    qint64 m_nextOtherLookupMs = 0;
    struct RefusedSender
    {
        QHostAddress address;
        quint16 port = 0;
        qint64 atMs = 0;
    };
    QVector<RefusedSender> m_refusedSenders;
};
