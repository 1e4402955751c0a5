#include "servicelink/ServiceUpdateQueue.h"

#include <QJsonObject>

namespace {

// Members of a device-state message, in the order the device-state proxy looks at them.
const QString kLinkStateKey = QStringLiteral("state");
const QString kLayoutKey = QStringLiteral("l");

} // namespace

ServiceUpdateQueue::Snapshot ServiceUpdateQueue::snapshotOf(Brenix::Update kind, const QJsonValue& value)
{
    switch (kind) {
    case Brenix::CORE_UPDATE: {
        // The first member present decides what a device-state message is; the link state comes first.
        const QJsonObject message = value.toObject();
        return !message.contains(kLinkStateKey) && message.contains(kLayoutKey) ? LAYOUT : NOT_A_SNAPSHOT;
    }
    case Brenix::APPS:
        return APPLICATIONS;
    case Brenix::AVAILABLE_APPS_UPDATE:
        // Anything but a list is ignored when applied; it must not take the place of a real list.
        return value.isArray() ? RUNNING_APPLICATIONS : NOT_A_SNAPSHOT;
    case Brenix::PROFILES:
        return value.isArray() ? PROFILES : NOT_A_SNAPSHOT;
    case Brenix::PREFERENCES:
        return PREFERENCES;
    default:
        return NOT_A_SNAPSHOT;
    }
}

bool ServiceUpdateQueue::add(Brenix::Update kind, const QJsonValue& value, const QDateTime& timestamp)
{
    const Snapshot snapshot = snapshotOf(kind, value);
    if (snapshot != NOT_A_SNAPSHOT) {
        const auto waiting = m_waitingSnapshots.constFind(snapshot);
        if (waiting != m_waitingSnapshots.constEnd()) {
            Entry& entry = m_entries[static_cast<size_t>(waiting.value() - m_firstSequence)];
            entry.value = value;
            entry.timestamp = timestamp;
            return false;
        }
        m_waitingSnapshots.insert(snapshot, m_firstSequence + m_entries.size());
    } else if (kind == Brenix::CORE_UPDATE) {
        m_waitingSnapshots.remove(LAYOUT);
    }
    m_entries.push_back(Entry{kind, value, timestamp, snapshot});
    return true;
}

ServiceUpdateQueue::Snapshot ServiceUpdateQueue::firstSnapshot() const
{
    if (m_entries.empty() || m_entries.front().dropped)
        return NOT_A_SNAPSHOT;
    return m_entries.front().snapshot;
}

ServiceUpdateQueue::Entry ServiceUpdateQueue::takeFirst()
{
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    for (auto it = m_waitingSnapshots.begin(); it != m_waitingSnapshots.end(); ++it) {
        if (it.value() == m_firstSequence) {
            m_waitingSnapshots.erase(it);
            break;
        }
    }
    ++m_firstSequence;
    return entry;
}

void ServiceUpdateQueue::drop(Brenix::Update kind)
{
    for (Entry& entry : m_entries) {
        if (entry.kind == kind) {
            entry.dropped = true;
            entry.value = QJsonValue();
        }
    }
}

void ServiceUpdateQueue::clear()
{
    m_firstSequence += m_entries.size();
    m_entries.clear();
    m_waitingSnapshots.clear();
}
