#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include "shell/LogThrottle.h"

class QEvent;
class QTimer;
class QWebSocket;
class ServiceProcess;
class SocketTable;

// The client's WebSocket to the service it started: the attempts to open it, made only while that
// service runs and listens on the port, retried while it runs, each on a WebSocket of its own; the
// bounds on the service's answer and messages; and the commands, sent at once while connected and
// kept for the next connection otherwise.
class ServiceConnection : public QObject
{
    Q_OBJECT

public:
    // The most the service's answer to the connection request may take before the attempt fails:
    // a real answer is a few hundred bytes, and one that never ends would otherwise be held whole.
    static constexpr qint64 MAX_HANDSHAKE_HEADER_SIZE = 64 * 1024;

    using SocketTableLookup = SocketTable* (*)();
    // `authKey` goes with every connection request; `socketTable` tells whose the port is.
    ServiceConnection(ServiceProcess* process, const QByteArray& authKey, SocketTableLookup socketTable,
                      QObject* parent = nullptr);

    bool isConnected() const;
    // Sends one encoded command now when connected, else queues it for the next connection.
    void write(const QByteArray& bytes);
    // Sends what was queued while the connection was down, in its order.
    void writePending();

    // One connection attempt, made only while the service this client started runs and no other
    // attempt or connection is under way.
    void connectToStartedService();
    void handleSocketStateChanged(QAbstractSocket::SocketState state);
    void handleError(QAbstractSocket::SocketError error);
    // The service has ended: no attempt is due any more, and whoever holds the other end is not ours.
    void abandon();
    void stopRetrying();

    // The shut-down, in its steps: nothing from the socket or the retry timer reaches a handler any
    // more; the close frame leaves; the socket goes.
    void stopHandling();
    void sendClose();
    void releaseSocket();

    // While paused, the connection takes in nothing more from the service (TCP makes the service
    // wait); what it has taken in already may still arrive. Resumed, it reads on.
    void pauseReading(bool paused);
    bool isReadingPaused() const { return m_readingPaused; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void messageReceived(const QByteArray& message);
    // The connection is up; the connect sequence runs now.
    void established();
    // The connection is down.
    void lost();

private:
    // A fresh WebSocket for the next attempt, in place of the one before: a reset in the middle of a
    // frame leaves that one's frame reader waiting for the rest, which would cut the new connection
    // short.
    void replaceSocket();
    // The timers of the WebSocket's frame reader (its wait for the rest of a frame).
    QList<QObject*> frameReaderTimers() const;
    bool ourServiceListens() const;
    void openIfOurServiceListens();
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

    ServiceProcess* const m_serviceProcess;
    const SocketTableLookup m_socketTable;
    QNetworkRequest m_connectRequest;
    QWebSocket* m_webSocket = nullptr;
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
    LogThrottle m_foreignListenerWarnings;
    QList<QByteArray> m_pendingQueue;
    bool m_readingPaused = false;
};
