#include "servicelink/ServiceUpdateRouter.h"

#include "servicelink/PreparedUpdate.h"
#include "servicelink/ServiceUpdateMessage.h"
#include "servicelink/ServiceUpdateQueue.h"
#include "shell/Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

static_assert(ServiceWire::INSTALL_WINDOWS_DRIVERS_EXIT_CODE < 32, "each kind of update has its bit in DroppedKinds");

namespace {

// The notice a parse's thread posts to its router once the result is in.
int parseDoneEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

} // namespace

// All that a parse's thread uses besides its message: the thread holds it, so it lives as long as the
// thread or the router that wants the result, whichever ends last.
struct ServiceUpdateRouter::BackgroundParse
{
    std::mutex mutex;
    std::condition_variable done;
    // The router while it wants the result; null once it does not. Set and cleared under the lock.
    ServiceUpdateRouter* client = nullptr;
    qint64 size = 0;
    std::optional<ServiceUpdateMessage> result;
};

ServiceUpdateRouter::ServiceUpdateRouter(Apply apply, QObject* parent)
    : QObject(parent)
    , m_apply(std::move(apply))
    , m_waitingUpdates(std::make_unique<ServiceUpdateQueue>())
{
    m_snapshotWait = new QTimer(this);
    m_snapshotWait->setSingleShot(true);
    connect(m_snapshotWait, &QTimer::timeout, this, [this]() { handleWaitingUpdates(true); });
}

ServiceUpdateRouter::~ServiceUpdateRouter()
{
    discardAll();
    // The values applied last may still be being freed; those threads read nothing but the values,
    // and take a moment. A parse under way is not waited for (see parseInBackground).
    m_threads.joinAll();
}

void ServiceUpdateRouter::discardAll()
{
    abandonBackgroundParse();
    m_droppedFromParse = 0;
    m_heldBack.clear();
    m_heldBackBytes = 0;
    m_heldBackDatagrams = 0;
    m_waitingUpdates->clear();
    m_snapshotWait->stop();
    updateReadingPaused();
}

void ServiceUpdateRouter::abandonBackgroundParse()
{
    if (!m_backgroundParse)
        return;
    std::optional<ServiceUpdateMessage> made;
    {
        const std::lock_guard<std::mutex> lock(m_backgroundParse->mutex);
        m_backgroundParse->client = nullptr;
        // A result already made goes with the router's threads, not with the parse's thread at a
        // moment nobody knows (the program's end among them).
        made = std::move(m_backgroundParse->result);
        m_backgroundParse->result.reset();
    }
    m_backgroundParse.reset();
    if (made)
        m_threads.start([made = std::move(made)]() mutable { made.reset(); });
}

void ServiceUpdateRouter::updateReadingPaused()
{
    const bool paused = m_heldBackBytes > HELD_BACK_BYTES || m_heldBackDatagrams > HELD_BACK_DATAGRAMS;
    if (paused == m_readingPaused)
        return;
    m_readingPaused = paused;
    emit readingPaused(paused);
}

void ServiceUpdateRouter::drop(ServiceWire::Update kind)
{
    m_waitingUpdates->drop(kind);
    // What is being parsed, and what waits behind it, came before this moment as well.
    if (m_backgroundParse)
        m_droppedFromParse |= bitOf(kind);
    for (HeldBack& held : m_heldBack)
        held.dropped |= bitOf(kind);
}

void ServiceUpdateRouter::handleMessageNow(const QByteArray& message)
{
    // At once: a parse still under way on its own thread, and what waits behind it, come first.
    while (m_backgroundParse)
        finishBackgroundParse(true);
    queueMessage(message, QDateTime::currentDateTimeUtc(), false);
    handleWaitingUpdates(false);
}

void ServiceUpdateRouter::receiveMessage(const QByteArray& message)
{
    // In UTC: the local time would cost a look at the time zone file for every message of a burst.
    const QDateTime receivedAt = QDateTime::currentDateTimeUtc();
    if (m_backgroundParse) {
        m_heldBack.push_back(HeldBack{false, message, QJsonObject(), receivedAt});
        m_heldBackBytes += message.size();
        // A service that sends faster than its messages are parsed waits: the socket is not read
        // until the parse has ended. The GUI thread never waits for a parse.
        updateReadingPaused();
    } else {
        queueMessage(message, receivedAt, true);
    }
    handleWaitingUpdates(true);
}

void ServiceUpdateRouter::parseInBackground(const QByteArray& message, const QDateTime& receivedAt,
                                            DroppedKinds dropped)
{
    auto parse = std::make_shared<BackgroundParse>();
    parse->client = this;
    parse->size = message.size();
    m_backgroundParse = parse;
    m_droppedFromParse = dropped;
    const auto doneEvent = static_cast<QEvent::Type>(parseDoneEventType());
    // The parse cannot be interrupted, and nobody waits for it: not the quit, not a new connection,
    // not the GUI thread. So the thread may outlive the router and run into the program's end, and
    // it uses nothing that either destroys. The parse itself reads the message and makes its values,
    // nothing else (ServiceUpdateMessage::parse); whatever touches more (the message's time and
    // records, which read the program's tables, and the notice) is done under the lock and only
    // while the router wants the result. The router's end clears that wish under the same lock,
    // before anything of the program goes, and takes any result already made; it waits at most for
    // the records being made (bounded by the lists' own bounds), never for the parse.
    std::thread([parse, bytes = QByteArray(message), receivedAt, doneEvent]() mutable {
        ServiceUpdateMessage::Parsed parsed = ServiceUpdateMessage::parse(bytes);
        bytes = QByteArray();
        const std::lock_guard<std::mutex> lock(parse->mutex);
        if (!parse->client)
            return;
        // The lists' records are made here too: the GUI thread only hands them on.
        ServiceUpdateMessage made(std::move(parsed), receivedAt);
        made.prepareUpdates();
        parse->result.emplace(std::move(made));
        parse->done.notify_all();
        // Posted, not invoked: an invocation would make this thread one of Qt's, to be torn down
        // when it ends. The notice carries nothing: what it announces is read under the lock.
        QCoreApplication::postEvent(parse->client, new QEvent(doneEvent));
    }).detach();
}

void ServiceUpdateRouter::customEvent(QEvent* event)
{
    if (event->type() == parseDoneEventType())
        takeFinishedParse();
    else
        QObject::customEvent(event);
}

void ServiceUpdateRouter::takeFinishedParse()
{
    // The notice of a parse that was waited for meanwhile finds another one under way, or none.
    if (!m_backgroundParse)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_backgroundParse->mutex);
        if (!m_backgroundParse->result)
            return;
    }
    finishBackgroundParse(false);
    handleWaitingUpdates(true);
}

void ServiceUpdateRouter::finishBackgroundParse(bool wait)
{
    const std::shared_ptr<BackgroundParse> parse = std::move(m_backgroundParse);
    m_backgroundParse.reset();
    std::optional<ServiceUpdateMessage> result;
    {
        std::unique_lock<std::mutex> lock(parse->mutex);
        if (wait)
            parse->done.wait(lock, [&parse]() { return parse->result.has_value(); });
        result = std::move(parse->result);
        parse->result.reset();
        parse->client = nullptr;
    }
    const DroppedKinds dropped = m_droppedFromParse;
    m_droppedFromParse = 0;
    if (result)
        addMessage(*result, parse->size, dropped);
    // What waited behind it, in its order, up to the next message that needs its own thread.
    while (!m_heldBack.empty() && !m_backgroundParse) {
        HeldBack next = std::move(m_heldBack.front());
        m_heldBack.pop_front();
        m_heldBackBytes -= next.message.size();
        if (next.isCoreData)
            --m_heldBackDatagrams;
        if (next.isCoreData) {
            if (!(next.dropped & bitOf(ServiceWire::CORE_UPDATE)))
                m_waitingUpdates->add(ServiceWire::CORE_UPDATE, next.coreData, next.receivedAt);
        } else {
            queueMessage(next.message, next.receivedAt, true, next.dropped);
        }
    }
    updateReadingPaused();
}

bool ServiceUpdateRouter::queueMessage(const QByteArray& message, const QDateTime& receivedAt, bool mayParseInBackground,
                                       DroppedKinds dropped)
{
    // A snapshot that would only replace a waiting one is parsed once it is applied, if ever; a large
    // one is parsed on its own thread instead, as it would be applied on the GUI thread. One with a
    // kind dropped while it waited is parsed now, so that the kind can be left out.
    const bool large = message.size() >= BACKGROUND_PARSE_SIZE;
    if (!(large && mayParseInBackground) && dropped == 0 && m_waitingUpdates->hasWaitingSnapshot()
        && !ServiceUpdateMessage::isOverBudget(message) && m_waitingUpdates->replaceUnparsed(message, receivedAt))
        return true;
    if (large && mayParseInBackground) {
        parseInBackground(message, receivedAt, dropped);
        return false;
    }
    addMessage(ServiceUpdateMessage(message, receivedAt), message.size(), dropped);
    return true;
}

void ServiceUpdateRouter::addMessage(const ServiceUpdateMessage& updateMessage, qint64 size, DroppedKinds dropped)
{
    // Every refusal is told with what it held: a snapshot refused leaves its view as it was, and the
    // next one asked for (at the next connection or link event) may be refused as well.
    if (updateMessage.refused() && m_refusalLog.admit()) {
        const QStringList& updates = updateMessage.refusedUpdates();
        Logger::getStream() << Logger::WARNING << "Brenix: refused a message of " << size << " bytes holding "
                            << (updates.isEmpty() ? QStringLiteral("no update it names") : updates.join(QStringLiteral(", ")))
                            << ": parsed, its values would take more than " << ServiceUpdateMessage::PARSE_BUDGET
                            << " bytes" << m_refusalLog.suppressedNote() << Qt::endl;
    }
    const QJsonObject& members = updateMessage.members();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const auto kind = ServiceWire::UPDATE_KEY.constFind(it.key());
        if (kind != ServiceWire::UPDATE_KEY.constEnd() && !(dropped & bitOf(kind.value())))
            m_waitingUpdates->add(kind.value(), it.value(), updateMessage.timestamp(), updateMessage.prepared(it.key()));
    }
}

void ServiceUpdateRouter::deliverCoreData(const QJsonObject& data, const QDateTime& timestamp)
{
    // Behind a message still being parsed, like any later message.
    if (m_backgroundParse) {
        m_heldBack.push_back(HeldBack{true, QByteArray(), data, timestamp});
        ++m_heldBackDatagrams;
        // Device data sent faster than the parse ends is held back the same way as messages.
        updateReadingPaused();
        return;
    }
    m_waitingUpdates->add(ServiceWire::CORE_UPDATE, data, timestamp);
    handleWaitingUpdates(true);
}

bool ServiceUpdateRouter::updateTurnHasTimeLeft()
{
    if (!m_updateTurn.isValid()) {
        m_updateTurn.start();
        // Posted now, run once control is back in the event loop: the next turn starts afresh.
        QMetaObject::invokeMethod(this, [this]() { m_updateTurn.invalidate(); }, Qt::QueuedConnection);
        return true;
    }
    return m_updateTurn.elapsed() < UPDATE_TIME_PER_TURN_MS;
}

int ServiceUpdateRouter::snapshotWaitMs() const
{
    const ServiceUpdateQueue::Snapshot snapshot = m_waitingUpdates->firstSnapshot();
    if (snapshot == ServiceUpdateQueue::NOT_A_SNAPSHOT)
        return 0;
    const QElapsedTimer applied = m_snapshotApplied.value(snapshot);
    if (!applied.isValid())
        return 0;
    return static_cast<int>(qMax<qint64>(SNAPSHOT_INTERVAL_MS - applied.elapsed(), 0));
}

void ServiceUpdateRouter::handleWaitingUpdates(bool withinTurnBudget)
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
        ServiceUpdateQueue::Entry entry = m_waitingUpdates->takeFirst();
        if (entry.dropped)
            continue;
        if (entry.snapshot != ServiceUpdateQueue::NOT_A_SNAPSHOT)
            m_snapshotApplied[entry.snapshot].start();
        m_handlingUpdate = true;
        m_apply(entry.kind, entry.value, entry.timestamp, entry.prepared.get());
        m_handlingUpdate = false;
        if (entry.prepared)
            PreparedUpdate::releaseElsewhere(std::move(entry.value), std::move(entry.prepared), m_threads);
    }
}
