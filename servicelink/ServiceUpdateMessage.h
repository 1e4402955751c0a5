#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QHash>
#include <QList>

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
    };
    static Parsed parse(const QByteArray& bytes);
    // The message that parse() made of its bytes.
    ServiceUpdateMessage(Parsed parsed, const QDateTime& receivedAt);

    // Every member, in ascending order of the names; of a repeated name the last value counts.
    const QJsonObject& members() const;
    // The message's "timestamp" when it has one (invalid unless it is an ISO 8601 date-time text),
    // else the time of receipt.
    QDateTime timestamp() const;
    // Whether the message was left unparsed because it holds far more values than real updates do
    // for its size: parsed, each value costs 16 bytes or more and each object or list that is not
    // empty about 160 more, so a message of tiny values (a long array of zeros, or of objects of one
    // short member) would cost many times its size.
    bool refused() const { return m_refused; }

    // The most values a message of `size` bytes may hold to be parsed.
    static qint64 valueLimit(qint64 size) { return size / 4 + 16384; }
    // The most bytes its values may take once parsed, as one pass over its text estimates them: with
    // the message itself and what its lists hand on, the peak stays under ten times its size. A
    // profile list of a thousand profiles with every module assigned comes to about seven.
    static qint64 parsedBytesLimit(qint64 size) { return 8 * size + 16384 * 16; }
    // Whether a message of these bytes would be refused unparsed (see refused()).
    static bool isTooDense(const QByteArray& bytes);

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
    // false when it does not look like one or a name holds an escape (then only parsing tells).
    static bool scanMembers(const QByteArray& bytes, QList<MemberStart>* members);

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
};
