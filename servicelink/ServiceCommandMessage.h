#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// The bytes of one command to the background service: a compact JSON object whose only member is
// named after the command and holds the payload, followed by CR LF. The service reads its commands
// line by line, so the line end is part of the format even though each command travels in a
// WebSocket message of its own.
class ServiceCommandMessage
{
public:
    static QByteArray encode(const QString& command, const QJsonValue& payload);
};
