#include "platform/OutsideImage.h"

#include <QIODevice>

namespace {

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
const QByteArray kJpegStart = QByteArrayLiteral("\xff\xd8\xff");
const QByteArray kJpegStartOfScan = QByteArrayLiteral("\xff\xda");
const QByteArray kPng = QByteArrayLiteral("png");
const QByteArray kJpeg = QByteArrayLiteral("jpeg");

} // namespace

QByteArray OutsideImage::rasterFormat(QIODevice* device)
{
    const QByteArray head = device->peek(kPngSignature.size());
    if (head.startsWith(kPngSignature))
        return kPng;
    if (head.startsWith(kJpegStart))
        return kJpeg;
    return QByteArray();
}

bool OutsideImage::decodesQuickly(const QByteArray& format, const QByteArray& bytes)
{
    if (format != kJpeg)
        return true;
    // Inside the compressed data a 0xFF is always followed by 0x00 or a restart marker, so every
    // FF DA starts a scan.
    int scans = 0;
    for (int at = bytes.indexOf(kJpegStartOfScan); at >= 0; at = bytes.indexOf(kJpegStartOfScan, at + 2)) {
        if (++scans > kMaxJpegScans)
            return false;
    }
    return true;
}
