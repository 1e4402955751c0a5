#include "servicelink/ServiceUpdateRouter.h"

#include "servicelink/PreparedUpdate.h"
#include "servicelink/ServiceUpdateMessage.h"
#include "servicelink/ServiceUpdateQueue.h"
#include "shell/Logger.h"

#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>

static_assert(ServiceWire::INSTALL_WINDOWS_DRIVERS_EXIT_CODE < 32, "each kind of update has its bit in DroppedKinds");

struct ServiceUpdateRouter::BackgroundParse
{
    std::mutex mutex;
    std::condition_variable done;
    // Null once the client no longer wants the result.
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
    // A parse reads the program's static tables, which go when the program ends: it ends first. Its
    // message is at most MAX_INCOMING_MESSAGE_SIZE, and one no longer wanted skips its records.
    m_threads.joinAll();
}

void ServiceUpdateRouter::discardAll()
{
    if (m_backgroundParse) {
        const std::lock_guard<std::mutex> lock(m_backgroundParse->mutex);
        m_backgroundParse->client = nullptr;
    }
    m_backgroundParse.reset();
    m_droppedFromParse = 0;
    m_heldBack.clear();
    m_heldBackBytes = 0;
    m_heldBackDatagrams = 0;
    m_waitingUpdates->clear();
    m_snapshotWait->stop();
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
        // A service that sends faster than its messages are parsed is held back the old way: the
        // socket is not read while the client waits for the parse.
        while (m_backgroundParse && m_heldBackBytes > HELD_BACK_BYTES)
            finishBackgroundParse(true);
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
    m_threads.start([parse, bytes = QByteArray(message), receivedAt]() mutable {
        ServiceUpdateMessage parsed(bytes, receivedAt);
        bytes = QByteArray();
        {
            // Nobody wants it any more (the connection or the client has ended): the records are
            // not made, so that an end waiting for this thread waits no longer than the parse.
            const std::lock_guard<std::mutex> lock(parse->mutex);
            if (!parse->client)
                return;
        }
        // The lists' records are made here too: the GUI thread only hands them on.
        parsed.prepareUpdates();
        const std::lock_guard<std::mutex> lock(parse->mutex);
        parse->result.emplace(std::move(parsed));
        parse->done.notify_all();
        // The client lives while its pointer is set: it clears it under the lock before it ends, and
        // a notice posted before that is dropped with it. The notice carries nothing: what it
        // announces is read under the lock.
        if (parse->client)
            QMetaObject::invokeMethod(parse->client, "takeFinishedParse", Qt::QueuedConnection);
    });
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
        while (m_backgroundParse && m_heldBackDatagrams > HELD_BACK_DATAGRAMS)
            finishBackgroundParse(true);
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
