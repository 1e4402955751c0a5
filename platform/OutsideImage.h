#pragma once

#include <QByteArray>

class QIODevice;

// Pictures from files another user may have written (a profile's icon, an icon a running
// application names) are decoded only in the raster formats icons come in, told by their first
// bytes, never by their name: a vector or text format (an SVG above all) can keep the reader busy for
// minutes with a file of a megabyte. Within those formats, only what makes the pixels of a picture of
// an icon's size is decoded: a PNG's texts and profiles are compressed too, and a file under the size
// bound can hold thousands of them.
class OutsideImage
{
public:
    // Each scan of a progressive JPEG is a pass over the whole picture; encoders write about ten.
    static constexpr int kMaxJpegScans = 64;
    // The most pixels such a picture may announce: every icon size of the desktops fits, and at 16
    // bits a channel the pixels stay within a few megabytes.
    static constexpr qint64 kMaxPixels = 1024 * 1024;

    // Whether the file open at `fd` may hold what another user wrote: owned by neither this user nor
    // root, or writable by others or by a group other than this user's own. Files of this user and of
    // root that only they can write keep every format Qt reads.
    static bool isOutsideFile(int fd);

    // "png" or "jpeg" as the first bytes of `device` tell (they stay unread); empty for anything else.
    static QByteArray rasterFormat(QIODevice* device);

    // Whether the header at the start of `device` (of `format`) announces at most kMaxPixels; a PNG's
    // header is read from its first bytes alone, without the reader.
    static bool announcesIconSize(QIODevice* device, const QByteArray& format);

    // Makes `bytes` (a whole file of `format`) ready for a decode that takes a moment: a PNG keeps
    // only the chunks that make its pixels (IHDR, PLTE, tRNS, IDAT, IEND), when its header announces
    // at most kMaxPixels and its image data is not much larger than those pixels; a JPEG is kept as
    // it is when it has at most kMaxJpegScans scans. False when the file cannot be decoded so (`bytes`
    // is then of no further use).
    static bool makeQuickToDecode(const QByteArray& format, QByteArray* bytes);
};
