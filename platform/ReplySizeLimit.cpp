/*
 * Watches a running reply through its own signals and a timer, and aborts it when it grows too
 * large or lasts too long. The reason for an abort is kept as a dynamic property on the reply
 * itself, so no separate state has to be cleaned up, and the query functions merely read it back.
 */
#include "platform/ReplySizeLimit.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>

namespace {

const char* const kExceededProperty = "fabraneReplyTooLarge";
const char* const kPastDeadlineProperty = "fabraneReplyPastDeadline";
const QByteArray kAcceptEncoding = QByteArrayLiteral("Accept-Encoding");
const QByteArray kContentEncoding = QByteArrayLiteral("Content-Encoding");
const QByteArray kIdentity = QByteArrayLiteral("identity");

// `announced`: the length the server declared, -1 when it declared none.
void abortWhenPast(QNetworkReply* reply, qint64 received, qint64 announced, qint64 maxBytes)
{
    // An undeclared length of -1 passes this test, while a declared one above the limit aborts at
    // the first progress signal, before that much has arrived.
    if (received <= maxBytes && announced <= maxBytes && reply->bytesAvailable() <= maxBytes)
        return;
    if (reply->property(kExceededProperty).toBool())
        return;
    // Set before the abort, which emits `finished` from within the call: handlers of that signal
    // can already ask `exceeded`.
    reply->setProperty(kExceededProperty, true);
    reply->abort();
}

} // namespace

void ReplySizeLimit::askUncompressed(QNetworkRequest& request)
{
    request.setRawHeader(kAcceptEncoding, kIdentity);
}

void ReplySizeLimit::apply(QNetworkReply* reply, qint64 maxBytes, int deadlineMs)
{
    // Both signals: the progress counts what arrived, the buffer what is kept for the reader.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) { abortWhenPast(reply, received, total, maxBytes); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, maxBytes] { abortWhenPast(reply, 0, -1, maxBytes); });

    // The timer belongs to the reply, so it goes with it and never fires for a finished one.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished())
            return;
        reply->setProperty(kPastDeadlineProperty, true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(qMax(0, deadlineMs));
}

int ReplySizeLimit::deadlineFor(qint64 bodyBytes, int baseMs)
{
    // Whole seconds only, since the division comes first: 100000 bytes add 1000 ms, and anything
    // under 65536 bytes adds nothing.
    const qint64 bodyMs = qMax<qint64>(0, bodyBytes) / kSlowestUploadBytesPerSecond * 1000;
    // Summed in 64 bits and then capped, so a huge body cannot overflow the int.
    return int(qMin<qint64>(qint64(baseMs) + bodyMs, std::numeric_limits<int>::max()));
}

bool ReplySizeLimit::exceeded(const QNetworkReply* reply)
{
    return reply->property(kExceededProperty).toBool();
}

bool ReplySizeLimit::pastDeadline(const QNetworkReply* reply)
{
    return reply->property(kPastDeadlineProperty).toBool();
}

bool ReplySizeLimit::encodedAnyway(const QNetworkReply* reply)
{
    const QByteArray encoding = reply->rawHeader(kContentEncoding).trimmed().toLower();
    // A missing header reads as empty and counts as unencoded.
    return !encoding.isEmpty() && encoding != kIdentity;
}
