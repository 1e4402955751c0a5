#pragma once

#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// Bounds what a server's reply may put into this process's memory, and how long it may keep a
// request open. The network layer keeps every byte of a reply's body until it is read, whether anyone
// reads it or not, so a server that answers an upload with an endless body, or a small compressed
// body that unpacks to gigabytes, would otherwise take the process's memory with it. And the
// transfer time-out only notices silence: a server that sends a byte every few seconds would keep a
// request, and whatever waits for its end, for ever.
class ReplySizeLimit
{
public:
    // The longest any request may take, from the moment it is made to its last byte.
    static constexpr int kDefaultDeadlineMs = 60000;
    // An upload's deadline grows with its body, which a slow line needs time to carry.
    static constexpr qint64 kSlowestUploadBytesPerSecond = 64 * 1024;

    // `baseMs` and the time `bodyBytes` take at the slowest upload rate allowed for.
    static int deadlineFor(qint64 bodyBytes, int baseMs = kDefaultDeadlineMs);

    // Asks for the body as the server stores it. Left to itself the network layer asks for a
    // compressed body and unpacks it before any count can see it; without compression the bytes
    // counted are the bytes kept.
    static void askUncompressed(QNetworkRequest& request);

    // Aborts `reply` as soon as its body holds more than `maxBytes`, or when it has not finished
    // `deadlineMs` after this call; the reply then ends with QNetworkReply::OperationCanceledError,
    // and `exceeded` and `pastDeadline` tell these apart from other aborts.
    static void apply(QNetworkReply* reply, qint64 maxBytes, int deadlineMs = kDefaultDeadlineMs);

    static bool exceeded(const QNetworkReply* reply);
    static bool pastDeadline(const QNetworkReply* reply);

    // Whether the reply's body came in an encoding other than the one asked for.
    static bool encodedAnyway(const QNetworkReply* reply);
};
