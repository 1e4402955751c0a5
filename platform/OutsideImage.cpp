#include "platform/OutsideImage.h"

#include <QIODevice>
#include <QImageReader>
#include <QSize>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
const QByteArray kJpegStart = QByteArrayLiteral("\xff\xd8\xff");
const QByteArray kJpegStartOfScan = QByteArrayLiteral("\xff\xda");
const QByteArray kPng = QByteArrayLiteral("png");
const QByteArray kJpeg = QByteArrayLiteral("jpeg");

// A chunk: length (4 bytes, big-endian), type (4), data, CRC (4).
constexpr int kChunkFrameBytes = 12;
constexpr int kHeaderDataBytes = 13;
constexpr quint32 kMaxChunkLength = 0x7FFFFFFFu;

quint32 bigEndian32(const char* bytes)
{
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8
           | quint32(quint8(bytes[3]));
}

// The bytes of the image data a PNG's header announces, filter bytes included; 0 when the header is
// broken or announces more than kMaxPixels.
qint64 pngImageBytes(const char* header)
{
    const qint64 width = bigEndian32(header);
    const qint64 height = bigEndian32(header + 4);
    const int depth = quint8(header[8]);
    const int colourType = quint8(header[9]);
    const int interlace = quint8(header[12]);
    if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength
        || width * height > OutsideImage::kMaxPixels || interlace > 1)
        return 0;
    int channels = 0;
    switch (colourType) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return 0;
    const qint64 rowBytes = (width * channels * depth + 7) / 8;
    // An interlaced picture's seven passes each start their rows with a filter byte and round them up.
    return height * (rowBytes + 1) + (interlace ? 7 * height * 2 : 0);
}

bool isChunkType(const char* type)
{
    for (int i = 0; i < 4; ++i) {
        const char c = type[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Cuts the PNG of `bytes` down to the chunks its pixels need, in place (the chunks kept move up over
// those left out, so no second copy of the file is made); false, with `bytes` of no further use, when
// its chunk list is broken, its header announces too much, or its image data is larger than any
// encoder writes for it.
bool cutToEssentialPng(QByteArray* bytes)
{
    if (!bytes->startsWith(kPngSignature))
        return false;
    char* data = bytes->data();
    const qint64 size = bytes->size();
    qint64 imageBytes = 0;
    qint64 dataBytes = 0;
    qint64 at = kPngSignature.size();
    qint64 kept = at;
    while (at + kChunkFrameBytes <= size) {
        const quint32 length = bigEndian32(data + at);
        const char* type = data + at + 4;
        if (length > kMaxChunkLength || at + kChunkFrameBytes + length > size || !isChunkType(type))
            return false;
        const QByteArray name = QByteArray::fromRawData(type, 4);
        const qint64 chunkBytes = kChunkFrameBytes + length;
        const bool header = name == "IHDR";
        // The header comes first, once.
        if (header != (imageBytes == 0))
            return false;
        if (header) {
            if (length != kHeaderDataBytes)
                return false;
            imageBytes = pngImageBytes(type + 4);
            if (imageBytes == 0)
                return false;
        } else if (name == "IDAT") {
            // Deflate writes incompressible data in stored blocks, a few bytes over the data; the
            // simplest encoders' fixed codes at most an eighth over it.
            dataBytes += length;
            if (dataBytes > imageBytes + imageBytes / 4 + 65536)
                return false;
        } else if (name != "PLTE" && name != "tRNS" && name != "IEND") {
            // Any other chunk the reader must understand cannot be left out; the optional ones
            // (texts, colour profiles, animation frames) are.
            if (type[0] >= 'A' && type[0] <= 'Z')
                return false;
            at += chunkBytes;
            continue;
        }
        const bool end = name == "IEND";
        if (kept != at)
            std::memmove(data + kept, data + at, size_t(chunkBytes));
        kept += chunkBytes;
        at += chunkBytes;
        if (end) {
            bytes->truncate(int(kept));
            return dataBytes > 0;
        }
    }
    return false;
}

} // namespace

bool OutsideImage::isOutsideFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return true;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return true;
    if (info.st_mode & S_IWOTH)
        return true;
    // A umask of 002 leaves files writable by the user's own group.
    return (info.st_mode & S_IWGRP) && info.st_gid != 0 && info.st_gid != ::getegid();
}

QByteArray OutsideImage::rasterFormat(QIODevice* device)
{
    const QByteArray head = device->peek(kPngSignature.size());
    if (head.startsWith(kPngSignature))
        return kPng;
    if (head.startsWith(kJpegStart))
        return kJpeg;
    return QByteArray();
}

bool OutsideImage::announcesIconSize(QIODevice* device, const QByteArray& format)
{
    if (format == kPng) {
        const QByteArray head = device->peek(kPngSignature.size() + kChunkFrameBytes + kHeaderDataBytes);
        const int header = kPngSignature.size();
        return head.size() == header + kChunkFrameBytes + kHeaderDataBytes && head.mid(header + 4, 4) == "IHDR"
               && bigEndian32(head.constData() + header) == quint32(kHeaderDataBytes)
               && pngImageBytes(head.constData() + header + 8) > 0;
    }
    if (format != kJpeg)
        return false;
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() <= kMaxPixels;
}

bool OutsideImage::makeQuickToDecode(const QByteArray& format, QByteArray* bytes)
{
    if (format == kPng)
        return cutToEssentialPng(bytes);
    if (format != kJpeg)
        return false;
    // Inside the compressed data a 0xFF is always followed by 0x00 or a restart marker, so every
    // FF DA starts a scan.
    int scans = 0;
    for (int at = bytes->indexOf(kJpegStartOfScan); at >= 0; at = bytes->indexOf(kJpegStartOfScan, at + 2)) {
        if (++scans > kMaxJpegScans)
            return false;
    }
    return true;
}
