#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QStringList>

#include <climits>
#include <memory>

class PreparedUpdate;

// One message from the background service: a JSON object whose members are updates, plus the
// optional member "timestamp" with the time of the message. Anything that is not a JSON object
// reads as an empty message.
class ServiceUpdateMessage
{
public:
    // `receivedAt` stands for the message's time when it carries no "timestamp".
    explicit ServiceUpdateMessage(const QByteArray& bytes, const QDateTime& receivedAt = QDateTime::currentDateTime());

    // The parse of a message's bytes alone: it reads nothing but `bytes` and writes nothing but what
    // it makes (no table or other object of the program), so that it may run on a thread that the
    // program's end does not wait for.
    struct Parsed
    {
        QJsonObject members;
        bool refused = false;
        // Of a refused message, the names of its members as far as they could be told unparsed.
        QList<QByteArray> refusedMemberNames;
    };
    static Parsed parse(const QByteArray& bytes);
    // The message that parse() made of its bytes.
    ServiceUpdateMessage(Parsed parsed, const QDateTime& receivedAt);

    // Every member, in ascending order of the names; of a repeated name the last value counts.
    const QJsonObject& members() const;
    // The message's "timestamp" when it has one (invalid unless it is an ISO 8601 date-time text),
    // else the time of receipt.
    QDateTime timestamp() const;
    // Whether the message was left unparsed because its values would take more than PARSE_BUDGET
    // bytes once parsed, as one pass over its text estimates them: real updates cost up to about
    // twelve times their size parsed, a message of the smallest objects or lists (records of one short
    // member, lists of one number) twenty times and more.
    bool refused() const { return m_refused; }
    // The names of the updates a refused message holds, found without parsing it ("profiles",
    // "apps", ...); empty when its members could not be told.
    const QStringList& refusedUpdates() const { return m_refusedUpdates; }

    // The most bytes the values of one message may take once parsed, as one pass over its text
    // estimates them, whatever its size. Every real update up to MAX_INCOMING_MESSAGE_SIZE, compact or
    // spaced, stays within it: a profile list of a thousand profiles with sixteen modules, each
    // holding a macro of eight MIDI notes, comes to about 51 MiB, and the size limit filled with the
    // smallest real records (macros of application actions) to about 109 MiB. With the message itself
    // and what its lists make of it, no one message grows the application's peak by more than about
    // 160 MiB.
    static constexpr qint64 PARSE_BUDGET = 112 * 1024 * 1024;
    // Whether a message of these bytes would be refused unparsed (see refused()).
    static bool isOverBudget(const QByteArray& bytes);

    // A member of a message found without parsing it: its name, the first character of its value
    // and where the value lies in the text (to the comma or brace after it, blanks included).
    struct MemberStart
    {
        QByteArray name;
        char valueStart = 0;
        int valueOffset = 0;
        int valueLength = 0;
    };
    // The members of a text that looks like a JSON object, in one pass without parsing the values;
    // false when it does not look like one, a name holds an escape (then only parsing tells) or it
    // holds more than `maxMembers` members.
    static bool scanMembers(const QByteArray& bytes, QList<MemberStart>* members, int maxMembers = INT_MAX);

    // Prepares every update of the message for its receivers (see PreparedUpdate); a message parsed
    // on a thread of its own has this done there as well.
    void prepareUpdates();
    // The prepared update of the member `name`; null unless prepareUpdates() ran.
    std::shared_ptr<const PreparedUpdate> prepared(const QString& name) const;

private:
    QJsonObject m_members;
    QHash<QString, std::shared_ptr<const PreparedUpdate>> m_prepared;
    QDateTime m_timestamp;
    bool m_refused = false;
    QStringList m_refusedUpdates;
};
