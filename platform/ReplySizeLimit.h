#pragma once

#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// Bounds what a server's reply may put into this process's memory. The network layer keeps every
// byte of a reply's body until it is read, whether anyone reads it or not, so a server that answers
// an upload with an endless body, or a small compressed body that unpacks to gigabytes, would
// otherwise take the process's memory with it.
class ReplySizeLimit
{
public:
    // Asks for the body as the server stores it. Left to itself the network layer asks for a
    // compressed body and unpacks it before any count can see it; without compression the bytes
    // counted are the bytes kept.
    static void askUncompressed(QNetworkRequest& request);

    // Aborts `reply` as soon as its body holds more than `maxBytes`; the reply then ends with
    // QNetworkReply::OperationCanceledError and `exceeded` tells that apart from other aborts.
    static void apply(QNetworkReply* reply, qint64 maxBytes);

    static bool exceeded(const QNetworkReply* reply);

    // Whether the reply's body came in an encoding other than the one asked for.
    static bool encodedAnyway(const QNetworkReply* reply);
};
