#include "servicelink/ServiceUpdateMessage.h"

#include "servicelink/Brenix.h"

#include <QJsonDocument>
#include <QJsonValue>

ServiceUpdateMessage::ServiceUpdateMessage(const QByteArray& bytes, const QDateTime& receivedAt)
    : m_members(QJsonDocument::fromJson(bytes).object())
    , m_timestamp(receivedAt)
{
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
