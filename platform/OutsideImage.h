#pragma once

#include <QByteArray>

class QIODevice;

// Pictures from files another user may have written (a profile's icon, an icon a running
// application names) are decoded only in the raster formats icons come in, told by their first
// bytes, never by their name: a vector or text format (an SVG above all) can keep the reader busy for
// minutes with a file of a megabyte.
class OutsideImage
{
public:
    // Each scan of a progressive JPEG is a pass over the whole picture; encoders write about ten.
    static constexpr int kMaxJpegScans = 64;

    // "png" or "jpeg" as the first bytes of `device` tell (they stay unread); empty for anything else.
    static QByteArray rasterFormat(QIODevice* device);

    // Whether `bytes` (a whole file of `format`) can be decoded in a moment: a JPEG with more scans
    // than kMaxJpegScans cannot.
    static bool decodesQuickly(const QByteArray& format, const QByteArray& bytes);
};
