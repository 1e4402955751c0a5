/*
 * Builds a service command's bytes without keeping state.
 */
#include "servicelink/ServiceCommandMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ServiceCommandMessage::encode(const QString& command, const QJsonValue& payload)
{
    QJsonObject message;
    message.insert(command, payload);
    // Compact JSON escapes line breaks within strings, so CR LF occurs only at the end.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + QByteArrayLiteral("\r\n");
}
