#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include "servicelink/JoinedThreads.h"
#include "servicelink/ServiceWire.h"
#include "shell/LogThrottle.h"

#include <deque>
#include <functional>
#include <memory>

class PreparedUpdate;
class QEvent;
class QTimer;
class ServiceUpdateMessage;
class ServiceUpdateQueue;

// The road of the service's updates from the socket and the device-data datagrams to the client's
// handlers: each message's updates wait in their order, a large message is parsed on a thread of its
// own, snapshots are paced, and the waiting updates are applied within each turn's time budget.
class ServiceUpdateRouter : public QObject
{
    Q_OBJECT

public:
    // Updates are handled in the turn of the event loop that brought them while this much of the turn
    // is left; the rest wait for the next turn, so that a burst never starves timers, repaints or the
    // termination signals.
    static constexpr int UPDATE_TIME_PER_TURN_MS = 8;
    // A snapshot kind (the layout, the applications, ...) is applied at most once in this time: a
    // newer one that comes sooner waits in its place, and others that come meanwhile replace it, so
    // that a burst, back to back or trickling in, costs a few applications instead of one per
    // message. The first one after a quiet time is applied at once.
    static constexpr int SNAPSHOT_INTERVAL_MS = 100;
    // A message from the socket of this size or more is parsed on a thread of its own, so that the
    // event loop keeps turning (a request to quit among it) while it is parsed; whatever comes from
    // the service meanwhile waits behind it, in the order it came.
    static constexpr int BACKGROUND_PARSE_SIZE = 256 * 1024;
    // The most bytes that may wait behind a message parsed on its thread; beyond them the socket is
    // not read (readingPaused) until that parse has ended and what waited behind it has gone on.
    static constexpr qint64 HELD_BACK_BYTES = 2 * ServiceWire::MAX_INCOMING_MESSAGE_SIZE;
    // The most datagrams' device data that may wait behind such a parse, with the same consequence.
    static constexpr int HELD_BACK_DATAGRAMS = 4096;

    // `apply` handles one update to its end; it is called on this thread, one update at a time, with
    // the update's prepared form when its message was parsed on its own thread (else null).
    using Apply =
        std::function<void(ServiceWire::Update, const QJsonValue&, const QDateTime&, const PreparedUpdate*)>;
    explicit ServiceUpdateRouter(Apply apply, QObject* parent = nullptr);
    ~ServiceUpdateRouter() override;

    // A message from the socket: its updates join the waiting ones, which are handled while this turn
    // of the event loop has time for them; a large one is parsed on its own thread first.
    void receiveMessage(const QByteArray& message);
    // One message, handled at once with every update still waiting before it.
    void handleMessageNow(const QByteArray& message);
    // Device data from a datagram: at once, unless updates from the WebSocket still wait (then it
    // takes its place behind them, so that an older layout never overwrites a newer one), the turn's
    // time for updates is spent, or it is a layout that waits for its kind's interval.
    void deliverCoreData(const QJsonObject& data, const QDateTime& timestamp);
    // Waiting updates of this kind are not applied any more: those in the queue, in the message being
    // parsed on its thread and in the messages and device data held behind it.
    void drop(ServiceWire::Update kind);
    // However many updates wait, none is handled any more; a parse on its own thread is not waited
    // for, and its thread drops the result.
    void discardAll();
    bool isReadingPaused() const { return m_readingPaused; }

signals:
    // More waits behind a parse than HELD_BACK_BYTES or HELD_BACK_DATAGRAMS (true), or no longer
    // (false): the socket and the device data are not read meanwhile, so that the service waits
    // instead of the GUI thread.
    void readingPaused(bool paused);

protected:
    // Its thread's notice that a parse has ended.
    void customEvent(QEvent* event) override;

private:
    // Kinds of update, one bit each, that were dropped while their message waited.
    using DroppedKinds = quint32;
    static DroppedKinds bitOf(ServiceWire::Update kind) { return DroppedKinds(1) << int(kind); }
    // `mayParseInBackground`: a large message goes to its own thread; false when it was.
    bool queueMessage(const QByteArray& message, const QDateTime& receivedAt, bool mayParseInBackground,
                      DroppedKinds dropped = 0);
    void addMessage(const ServiceUpdateMessage& message, qint64 size, DroppedKinds dropped = 0);
    // The parse on its own thread: its message, and its result once done. The router that started it
    // forgets it when it ends or no longer wants it; the thread then drops the result.
    struct BackgroundParse;
    void parseInBackground(const QByteArray& message, const QDateTime& receivedAt, DroppedKinds dropped);
    // Takes the result of the parse under way, waiting for it when `wait`, then what waited behind it
    // up to the next message that goes to its own thread.
    void finishBackgroundParse(bool wait);
    // The parse under way is taken if its result is in.
    void takeFinishedParse();
    // No longer wants the parse under way: its thread, which nobody waits for, drops what it made.
    void abandonBackgroundParse();
    // Tells whether the socket is to be read, by what waits behind a parse.
    void updateReadingPaused();
    // What came while a message was parsed on its thread: a message, or device data from a datagram.
    struct HeldBack
    {
        bool isCoreData = false;
        QByteArray message;
        QJsonObject coreData;
        QDateTime receivedAt;
        DroppedKinds dropped = 0;
    };
    // Applies waiting updates, oldest first: all of them, or while the turn of the event loop has time.
    void handleWaitingUpdates(bool withinTurnBudget);
    bool updateTurnHasTimeLeft();
    // How long the first waiting update, a snapshot applied a moment ago, still waits; 0 for none.
    int snapshotWaitMs() const;

    const Apply m_apply;
    LogThrottle m_refusalLog;
    std::unique_ptr<ServiceUpdateQueue> m_waitingUpdates;
    std::shared_ptr<BackgroundParse> m_backgroundParse;
    // The kinds dropped from the message being parsed.
    DroppedKinds m_droppedFromParse = 0;
    std::deque<HeldBack> m_heldBack;
    qint64 m_heldBackBytes = 0;
    int m_heldBackDatagrams = 0;
    bool m_readingPaused = false;
    // Time spent on updates in this turn of the event loop; invalid until the turn's first update.
    QElapsedTimer m_updateTurn;
    bool m_updatesScheduled = false;
    // When each snapshot kind was last applied, by ServiceUpdateQueue::Snapshot.
    QHash<int, QElapsedTimer> m_snapshotApplied;
    // Runs while the first waiting update is a snapshot that waits for its kind's interval.
    QTimer* m_snapshotWait = nullptr;
    bool m_handlingUpdate = false;
    // The releases of applied values; the router's end waits for them. (A parse runs on a thread
    // of its own that nobody waits for; see parseInBackground.)
    JoinedThreads m_threads;
};
