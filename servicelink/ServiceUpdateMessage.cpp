#include "servicelink/ServiceUpdateMessage.h"

#include "servicelink/PreparedUpdate.h"
#include "servicelink/ServiceWire.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// An upper bound of the number of values in a JSON text: every value but the first follows a comma,
// a colon or an opening bracket outside strings. Malformed text gives some number; it is refused or
// fails to parse either way.
qint64 valueCountBound(const QByteArray& bytes, qint64 limit)
{
    qint64 values = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':' || c == '[' || c == '{') {
            if (++values > limit)
                break;
        }
    }
    return values;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

bool ServiceUpdateMessage::isTooDense(const QByteArray& bytes)
{
    const qint64 limit = valueLimit(bytes.size());
    return valueCountBound(bytes, limit) > limit;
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
    : m_timestamp(receivedAt)
{
    if (isTooDense(bytes)) {
        m_refused = true;
        return;
    }
    m_members = QJsonDocument::fromJson(bytes).object();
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
