#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

// One message from the background service: a JSON object whose members are updates, plus the
// optional member "timestamp" with the time of the message. Anything that is not a JSON object
// reads as an empty message.
class ServiceUpdateMessage
{
public:
    // `receivedAt` stands for the message's time when it carries no "timestamp".
    explicit ServiceUpdateMessage(const QByteArray& bytes, const QDateTime& receivedAt = QDateTime::currentDateTime());

    // Every member, in ascending order of the names; of a repeated name the last value counts.
    const QJsonObject& members() const;
    // The message's "timestamp" when it has one (invalid unless it is an ISO 8601 date-time text),
    // else the time of receipt.
    QDateTime timestamp() const;

private:
    QJsonObject m_members;
    QDateTime m_timestamp;
};
