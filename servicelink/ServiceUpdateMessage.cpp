#include "servicelink/ServiceUpdateMessage.h"

#include "servicelink/PreparedUpdate.h"
#include "servicelink/ServiceWire.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <vector>

namespace {

// What the parser's blocks cost, as measured against its own allocations: each object or list that is
// not empty has a block of its own, a block of elements (16 bytes each: a list's values, an object's
// names and values) and, when it holds texts, a block of their characters (each with a 4-byte head
// on average). An empty one is kept inline. Small blocks take the next power of two, and a large one
// half as much again while it grows.
constexpr qint64 kContainerBytes = 48;
constexpr qint64 kElementBytes = 16;
constexpr qint64 kBlockHeadBytes = 24;
constexpr qint64 kTextHeadBytes = 4;
constexpr qint64 kMallocHeadBytes = 16;
constexpr qint64 kLargeBlockBytes = 64 * 1024;
// The parser refuses deeper nesting; so does the estimate, which keeps a counter per open level.
constexpr int kMaxNesting = 1024;
// The most members of a refused message whose names the log is told.
constexpr int kMostNamedMembers = 32;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qint64 blockBytes(qint64 bytes)
{
    if (bytes > kLargeBlockBytes)
        return bytes + bytes / 2;
    qint64 block = 32;
    while (block < bytes)
        block *= 2;
    return block + kMallocHeadBytes;
}

// What a JSON text costs once parsed, in one pass over it: the blocks above, per object or list, from
// the count of its elements (the commas and colons at its level) and the length of its texts. Against
// the parser's allocations it comes within 1.1 to 1.2 times for real records, and within 0.9 to 1.5
// for other shapes (1.5 for a list of millions of numbers, whose block grows by halves). Counting stops once the limit is passed. Malformed text gives
// some figure; it is refused or fails to parse either way.
qint64 parsedCost(const QByteArray& bytes, qint64 byteLimit)
{
    struct Level
    {
        qint64 separators = 0;
        qint64 textBytes = 0;
    };
    std::vector<Level> levels(1);
    qint64 cost = kElementBytes;
    bool inString = false;
    bool escaped = false;
    // The last character outside strings and blanks: a closing bracket right after its opening one
    // ends an empty object or list.
    char previous = 0;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            if (inString && !escaped)
                ++levels.back().textBytes;
            continue;
        }
        if (isBlank(c))
            continue;
        if (c == '"') {
            inString = true;
            levels.back().textBytes += kTextHeadBytes;
        } else if (c == '[' || c == '{') {
            if (levels.size() > kMaxNesting)
                return byteLimit + 1;
            levels.emplace_back();
        } else if (c == ',' || c == ':') {
            ++levels.back().separators;
        } else if ((c == ']' || c == '}') && levels.size() > 1) {
            const Level level = levels.back();
            levels.pop_back();
            if (previous != '[' && previous != '{') {
                cost += kContainerBytes + blockBytes(kBlockHeadBytes + kElementBytes * (level.separators + 1));
                if (level.textBytes > 0)
                    cost += blockBytes(kBlockHeadBytes + level.textBytes);
                if (cost > byteLimit)
                    return cost;
            }
        }
        previous = c;
    }
    return cost + levels.front().textBytes;
}

} // namespace

bool ServiceUpdateMessage::isOverBudget(const QByteArray& bytes)
{
    return parsedCost(bytes, PARSE_BUDGET) > PARSE_BUDGET;
}

bool ServiceUpdateMessage::scanMembers(const QByteArray& bytes, QList<MemberStart>* members, int maxMembers)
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
        if (members->size() >= maxMembers)
            return false;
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
    if (!isOverBudget(bytes)) {
        parsed.members = QJsonDocument::fromJson(bytes).object();
        return parsed;
    }
    parsed.refused = true;
    // A real message holds a few updates and its time, so a text of more members than that is told
    // no further.
    QList<MemberStart> members;
    if (scanMembers(bytes, &members, kMostNamedMembers)) {
        for (const MemberStart& member : qAsConst(members))
            parsed.refusedMemberNames.append(member.name);
    }
    return parsed;
}

ServiceUpdateMessage::ServiceUpdateMessage(Parsed parsed, const QDateTime& receivedAt)
    : m_members(std::move(parsed.members))
    , m_timestamp(receivedAt)
    , m_refused(parsed.refused)
{
    // What a refused message held, for the log: only the names of updates count.
    for (const QByteArray& name : qAsConst(parsed.refusedMemberNames)) {
        const QString update = QString::fromUtf8(name);
        if (ServiceWire::UPDATE_KEY.contains(update))
            m_refusedUpdates.append(update);
    }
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
