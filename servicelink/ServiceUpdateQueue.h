#pragma once

#include "servicelink/ServiceWire.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>

#include <deque>
#include <memory>
#include <vector>

class PreparedUpdate;

// Updates from the service that wait for their turn on the GUI thread, oldest first. What the service
// sends as a whole snapshot (the layout, the applications, the running applications, the profiles,
// the preferences) replaces a snapshot of its kind that still waits, in that one's place: a burst of
// snapshots is applied once, with the newest, and every other update keeps its place and its meaning.
class ServiceUpdateQueue
{
public:
    // A "core" update carrying a layout record is a snapshot; one carrying a link state or a hardware
    // error is not, and it ends the waiting layout's chance to be replaced: a layout that came after
    // an unplug must be built after it.
    enum Snapshot { NOT_A_SNAPSHOT, LAYOUT, APPLICATIONS, RUNNING_APPLICATIONS, PROFILES, PREFERENCES };
    static constexpr int SNAPSHOT_KINDS = PREFERENCES + 1;

    // A message holding one snapshot, the name of its update and when it came.
    struct UnparsedSnapshot
    {
        QByteArray message;
        QByteArray name;
        QDateTime receivedAt;
    };

    // The most bytes of unparsed messages one entry keeps: beyond them the newest is parsed at once.
    static constexpr qint64 UNPARSED_BYTES_PER_ENTRY = 2 * ServiceWire::MAX_INCOMING_MESSAGE_SIZE;

    struct Entry
    {
        ServiceWire::Update kind = ServiceWire::CORE_UPDATE;
        QJsonValue value;
        QDateTime timestamp;
        Snapshot snapshot = NOT_A_SNAPSHOT;
        // Dropped while it waited: taken like any other, applied never.
        bool dropped = false;
        // Newer messages that replaced the snapshot before they were parsed, oldest first; when the
        // entry is taken, the newest of them that parses is applied.
        std::vector<UnparsedSnapshot> unparsed;
        qint64 unparsedBytes = 0;
        // The value as its receivers take it, made on the thread that parsed a large message; null
        // for the others, which are prepared as they are applied.
        std::shared_ptr<const PreparedUpdate> prepared;
    };

    // Adds one update. Returns false when a waiting snapshot took its value instead of a new entry.
    bool add(ServiceWire::Update kind, const QJsonValue& value, const QDateTime& timestamp,
             std::shared_ptr<const PreparedUpdate> prepared = nullptr);
    // Takes a message that holds nothing but one snapshot (and its time) in place of a waiting
    // snapshot of its kind, unparsed: of a burst only the message applied is ever parsed. False, and
    // nothing taken, for any other message. A taken message that turns out not to parse, or not to
    // hold that snapshot, changes nothing when its entry is taken: the newest one taken that does is
    // applied, else the last parsed snapshot of the entry.
    bool replaceUnparsed(const QByteArray& message, const QDateTime& receivedAt);
    bool hasWaitingSnapshot() const { return !m_waitingSnapshots.isEmpty(); }
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    // The snapshot kind of the first entry; NOT_A_SNAPSHOT for other updates and dropped ones.
    Snapshot firstSnapshot() const;
    Entry takeFirst();
    // Drops every waiting update of this kind.
    void drop(ServiceWire::Update kind);
    void clear();

private:
    // Parses the unparsed messages of `entry`, newest first, up to the first that holds the entry's
    // snapshot: that one becomes its value. All of them are gone afterwards.
    static void applyNewestParsable(Entry& entry);
    static Snapshot snapshotOf(ServiceWire::Update kind, const QJsonValue& value);

    std::deque<Entry> m_entries;
    // Sequence number of the first entry; entries are numbered in the order they came.
    quint64 m_firstSequence = 0;
    // The waiting snapshot of each kind, by sequence number.
    QHash<int, quint64> m_waitingSnapshots;
};
