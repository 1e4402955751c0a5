#include "servicelink/ServiceUpdateMessage.h"

#include "servicelink/PreparedUpdate.h"
#include "servicelink/ServiceWire.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// What a JSON text costs once parsed, as far as one pass over it tells: an upper bound of the number
// of values (every value but the first follows a comma, a colon or an opening bracket outside
// strings) and an estimate of the bytes they take: 16 for each value, 8 more for each text beside
// its characters, and about 160 more for each object or list that is not empty (its own block, its
// element list and its text block; an empty one is kept inline). Counting stops once a limit is
// passed. Malformed text gives some figures; it is refused or fails to parse either way.
struct ParsedCost
{
    qint64 values = 1;
    qint64 bytes = 16;
};

constexpr qint64 kValueBytes = 16;
constexpr qint64 kTextBytes = 8;
constexpr qint64 kContainerBytes = 160;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

ParsedCost parsedCost(const QByteArray& bytes, qint64 valueLimit, qint64 byteLimit)
{
    ParsedCost cost;
    bool inString = false;
    bool escaped = false;
    // The last character outside strings and blanks: a closing bracket right after its opening one
    // ends an empty object or list.
    char previous = 0;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) {
                escaped = false;
                ++cost.bytes;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            } else {
                ++cost.bytes;
            }
            continue;
        }
        if (isBlank(c))
            continue;
        if (c == '"') {
            inString = true;
            cost.bytes += kTextBytes;
        } else if (c == '[' || c == '{') {
            ++cost.values;
            cost.bytes += kValueBytes + kContainerBytes;
        } else if (c == ',' || c == ':') {
            ++cost.values;
            cost.bytes += kValueBytes;
        } else if ((c == ']' && previous == '[') || (c == '}' && previous == '{')) {
            cost.bytes -= kContainerBytes;
        }
        previous = c;
        // An opening bracket may still turn out to be an empty object or list.
        if (cost.values > valueLimit || (cost.bytes > byteLimit && c != '[' && c != '{'))
            break;
    }
    return cost;
}

} // namespace

bool ServiceUpdateMessage::isTooDense(const QByteArray& bytes)
{
    const qint64 values = valueLimit(bytes.size());
    const qint64 parsedBytes = parsedBytesLimit(bytes.size());
    const ParsedCost cost = parsedCost(bytes, values, parsedBytes);
    return cost.values > values || cost.bytes > parsedBytes;
}

bool ServiceUpdateMessage::scanMembers(const QByteArray& bytes, QList<MemberStart>* members)
{
    const char* c = bytes.constData();
    const char* const end = c + bytes.size();
    const auto skipBlanks = [&c, end]() {
        while (c < end && isBlank(*c))
            ++c;
    };
    skipBlanks();
    if (c == end || *c++ != '{')
        return false;
    skipBlanks();
    if (c < end && *c == '}')
        return true;
    for (;;) {
        // A name, without escapes.
        if (c == end || *c++ != '"')
            return false;
        const char* const nameStart = c;
        while (c < end && *c != '"' && *c != '\\')
            ++c;
        if (c == end || *c == '\\')
            return false;
        MemberStart member;
        member.name = QByteArray(nameStart, static_cast<int>(c - nameStart));
        ++c;
        skipBlanks();
        if (c == end || *c++ != ':')
            return false;
        skipBlanks();
        if (c == end)
            return false;
        member.valueStart = *c;
        member.valueOffset = static_cast<int>(c - bytes.constData());
        // The value, to the comma or brace that ends it at the object's own depth.
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        for (; c < end; ++c) {
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (*c == '\\')
                    escaped = true;
                else if (*c == '"')
                    inString = false;
            } else if (*c == '"') {
                inString = true;
            } else if (*c == '{' || *c == '[') {
                ++depth;
            } else if (*c == '}' || *c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (*c == ',' && depth == 0) {
                break;
            }
        }
        if (c == end)
            return false;
        member.valueLength = static_cast<int>(c - bytes.constData()) - member.valueOffset;
        members->append(member);
        if (*c++ == '}') {
            skipBlanks();
            return c == end;
        }
        skipBlanks();
    }
}

ServiceUpdateMessage::ServiceUpdateMessage(const QByteArray& bytes, const QDateTime& receivedAt)
    : ServiceUpdateMessage(parse(bytes), receivedAt)
{
}

ServiceUpdateMessage::Parsed ServiceUpdateMessage::parse(const QByteArray& bytes)
{
    Parsed parsed;
    if (isTooDense(bytes))
        parsed.refused = true;
    else
        parsed.members = QJsonDocument::fromJson(bytes).object();
    return parsed;
}

ServiceUpdateMessage::ServiceUpdateMessage(Parsed parsed, const QDateTime& receivedAt)
    : m_members(std::move(parsed.members))
    , m_timestamp(receivedAt)
    , m_refused(parsed.refused)
{
    const auto timestamp = m_members.constFind(ServiceWire::TIMESTAMP_KEY);
    if (timestamp != m_members.constEnd())
        m_timestamp = QDateTime::fromString(timestamp->toString(), Qt::ISODateWithMs);
}

const QJsonObject& ServiceUpdateMessage::members() const
{
    return m_members;
}

QDateTime ServiceUpdateMessage::timestamp() const
{
    return m_timestamp;
}

void ServiceUpdateMessage::prepareUpdates()
{
    for (auto member = m_members.constBegin(); member != m_members.constEnd(); ++member) {
        const auto kind = ServiceWire::UPDATE_KEY.constFind(member.key());
        if (kind != ServiceWire::UPDATE_KEY.constEnd())
            m_prepared.insert(member.key(),
                              std::make_shared<const PreparedUpdate>(PreparedUpdate::prepare(kind.value(), member.value())));
    }
}

std::shared_ptr<const PreparedUpdate> ServiceUpdateMessage::prepared(const QString& name) const
{
    return m_prepared.value(name);
}
