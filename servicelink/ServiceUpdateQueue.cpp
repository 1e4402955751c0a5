#include "servicelink/ServiceUpdateQueue.h"

#include "servicelink/ServiceUpdateMessage.h"

#include <QJsonObject>

namespace {

// Members of a device-state message, in the order the device-state proxy looks at them.
const QString kLinkStateKey = QStringLiteral("state");
const QString kLayoutKey = QStringLiteral("l");
const QByteArray kTimestampName = QByteArrayLiteral("timestamp");
const QByteArray kLinkStateName = QByteArrayLiteral("state");
const QByteArray kLayoutName = QByteArrayLiteral("l");

// Whether the device-state message `member` of `message` holds a layout record and no link state,
// told from its members' names as snapshotOf() tells it from the parsed value.
bool holdsLayoutOnly(const QByteArray& message, const ServiceUpdateMessage::MemberStart& member)
{
    QList<ServiceUpdateMessage::MemberStart> inner;
    if (member.valueStart != '{'
        || !ServiceUpdateMessage::scanMembers(
            QByteArray::fromRawData(message.constData() + member.valueOffset, member.valueLength), &inner))
        return false;
    bool layout = false;
    for (const ServiceUpdateMessage::MemberStart& name : qAsConst(inner)) {
        if (name.name == kLinkStateName)
            return false;
        layout = layout || name.name == kLayoutName;
    }
    return layout;
}

} // namespace

ServiceUpdateQueue::Snapshot ServiceUpdateQueue::snapshotOf(ServiceWire::Update kind, const QJsonValue& value)
{
    switch (kind) {
    case ServiceWire::CORE_UPDATE: {
        // The first member present decides what a device-state message is; the link state comes first.
        const QJsonObject message = value.toObject();
        return !message.contains(kLinkStateKey) && message.contains(kLayoutKey) ? LAYOUT : NOT_A_SNAPSHOT;
    }
    case ServiceWire::APPS:
        return APPLICATIONS;
    case ServiceWire::AVAILABLE_APPS_UPDATE:
        // Anything but a list is ignored when applied; it must not take the place of a real list.
        return value.isArray() ? RUNNING_APPLICATIONS : NOT_A_SNAPSHOT;
    case ServiceWire::PROFILES:
        return value.isArray() ? PROFILES : NOT_A_SNAPSHOT;
    case ServiceWire::PREFERENCES:
        return PREFERENCES;
    default:
        return NOT_A_SNAPSHOT;
    }
}

bool ServiceUpdateQueue::add(ServiceWire::Update kind, const QJsonValue& value, const QDateTime& timestamp,
                             std::shared_ptr<const PreparedUpdate> prepared)
{
    const Snapshot snapshot = snapshotOf(kind, value);
    if (snapshot != NOT_A_SNAPSHOT) {
        const auto waiting = m_waitingSnapshots.constFind(snapshot);
        if (waiting != m_waitingSnapshots.constEnd()) {
            Entry& entry = m_entries[static_cast<size_t>(waiting.value() - m_firstSequence)];
            entry.value = value;
            entry.timestamp = timestamp;
            entry.unparsed.clear();
            entry.unparsedBytes = 0;
            entry.prepared = std::move(prepared);
            return false;
        }
        m_waitingSnapshots.insert(snapshot, m_firstSequence + m_entries.size());
    } else if (kind == ServiceWire::CORE_UPDATE) {
        m_waitingSnapshots.remove(LAYOUT);
    }
    Entry entry;
    entry.kind = kind;
    entry.value = value;
    entry.timestamp = timestamp;
    entry.snapshot = snapshot;
    entry.prepared = std::move(prepared);
    m_entries.push_back(std::move(entry));
    return true;
}

ServiceUpdateQueue::Snapshot ServiceUpdateQueue::firstSnapshot() const
{
    if (m_entries.empty() || m_entries.front().dropped)
        return NOT_A_SNAPSHOT;
    return m_entries.front().snapshot;
}

bool ServiceUpdateQueue::replaceUnparsed(const QByteArray& message, const QDateTime& receivedAt)
{
    QList<ServiceUpdateMessage::MemberStart> members;
    if (m_waitingSnapshots.isEmpty() || !ServiceUpdateMessage::scanMembers(message, &members))
        return false;
    const ServiceUpdateMessage::MemberStart* update = nullptr;
    for (const ServiceUpdateMessage::MemberStart& member : qAsConst(members)) {
        if (member.name == kTimestampName)
            continue;
        if (update)
            return false;
        update = &member;
    }
    if (!update)
        return false;
    const auto kind = ServiceWire::UPDATE_KEY.constFind(QString::fromUtf8(update->name));
    if (kind == ServiceWire::UPDATE_KEY.constEnd())
        return false;
    Snapshot snapshot = NOT_A_SNAPSHOT;
    switch (kind.value()) {
    case ServiceWire::APPS:
        snapshot = APPLICATIONS;
        break;
    case ServiceWire::PREFERENCES:
        snapshot = PREFERENCES;
        break;
    case ServiceWire::AVAILABLE_APPS_UPDATE:
        snapshot = update->valueStart == '[' ? RUNNING_APPLICATIONS : NOT_A_SNAPSHOT;
        break;
    case ServiceWire::PROFILES:
        snapshot = update->valueStart == '[' ? PROFILES : NOT_A_SNAPSHOT;
        break;
    case ServiceWire::CORE_UPDATE:
        // A layout is told from a link state by the members inside, whose names are found the same way.
        snapshot = holdsLayoutOnly(message, *update) ? LAYOUT : NOT_A_SNAPSHOT;
        break;
    default:
        break;
    }
    const auto waiting = m_waitingSnapshots.constFind(snapshot);
    if (snapshot == NOT_A_SNAPSHOT || waiting == m_waitingSnapshots.constEnd())
        return false;
    Entry& entry = m_entries[static_cast<size_t>(waiting.value() - m_firstSequence)];
    // Every one is kept until the entry is taken: the newest may turn out not to parse, and then
    // the one before it counts. A burst of big ones is settled as it comes, so that it is not held
    // in memory all at once.
    entry.unparsed.push_back(UnparsedSnapshot{message, update->name, receivedAt});
    entry.unparsedBytes += message.size();
    if (entry.unparsedBytes > UNPARSED_BYTES_PER_ENTRY)
        applyNewestParsable(entry);
    return true;
}

void ServiceUpdateQueue::applyNewestParsable(Entry& entry)
{
    for (auto candidate = entry.unparsed.crbegin(); candidate != entry.unparsed.crend(); ++candidate) {
        const ServiceUpdateMessage message(candidate->message, candidate->receivedAt);
        const QJsonValue value = message.members().value(QString::fromUtf8(candidate->name));
        if (!value.isUndefined() && snapshotOf(entry.kind, value) == entry.snapshot) {
            entry.value = value;
            entry.timestamp = message.timestamp();
            entry.prepared.reset();
            break;
        }
    }
    entry.unparsed.clear();
    entry.unparsedBytes = 0;
}

ServiceUpdateQueue::Entry ServiceUpdateQueue::takeFirst()
{
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    if (!entry.unparsed.empty())
        applyNewestParsable(entry);
    for (auto it = m_waitingSnapshots.begin(); it != m_waitingSnapshots.end(); ++it) {
        if (it.value() == m_firstSequence) {
            m_waitingSnapshots.erase(it);
            break;
        }
    }
    ++m_firstSequence;
    return entry;
}

void ServiceUpdateQueue::drop(ServiceWire::Update kind)
{
    for (Entry& entry : m_entries) {
        if (entry.kind == kind) {
            entry.dropped = true;
            entry.value = QJsonValue();
            entry.prepared.reset();
            entry.unparsed.clear();
            entry.unparsedBytes = 0;
        }
    }
}

void ServiceUpdateQueue::clear()
{
    m_firstSequence += m_entries.size();
    m_entries.clear();
    m_waitingSnapshots.clear();
}
