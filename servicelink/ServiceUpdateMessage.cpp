#include "servicelink/ServiceUpdateMessage.h"

#include "servicelink/Brenix.h"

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

} // namespace

ServiceUpdateMessage::ServiceUpdateMessage(const QByteArray& bytes, const QDateTime& receivedAt)
    : m_timestamp(receivedAt)
{
    const qint64 limit = valueLimit(bytes.size());
    if (valueCountBound(bytes, limit) > limit) {
        m_refused = true;
        return;
    }
    m_members = QJsonDocument::fromJson(bytes).object();
    const auto timestamp = m_members.constFind(Brenix::TIMESTAMP_KEY);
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
