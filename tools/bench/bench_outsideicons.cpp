// What an icon in another user's file costs the GUI thread: App::imageFromFile (the road of a
// profile's icon, Profile::setIcon, and of an integration's) on files that belong to the user nobody
// (uid 65534), each read the number of times given (default 5), with the median and the largest
// time and the growth of the process's peak memory (VmHWM) over the case:
//   - a valid 64 × 64 icon behind 2000 compressed text chunks (15.6 MB, under the 16 MiB bound),
//   - a 4096 × 4096 PNG of zeros at 16 bits a channel,
//   - the largest picture decoded, 1024 × 1024 at 16 bits a channel, of noise (stored blocks),
//   - a plain 256 × 256 icon.
// Run as root (the files are given to another user):
//     build/bin/bench_outsideicons [--iterations N]

#include "profiles/App.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG of `width` × `height` RGBA pixels at 16 bits a channel, its rows as `row` makes them.
QByteArray png16(quint32 width, quint32 height, const std::function<QByteArray(quint32)>& row, int level)
{
    QByteArray raw;
    raw.reserve(int(height * (1 + width * 8)));
    for (quint32 y = 0; y < height; ++y)
        raw += QByteArray(1, '\0') + row(y);
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x10\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(raw, level).mid(4))
           + chunk("IEND", QByteArray());
}

// The peak memory counts from here on (the kernel's own reset of VmHWM).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    int iterations = 5;
    const QStringList arguments = application.arguments();
    const int at = arguments.indexOf(QStringLiteral("--iterations"));
    if (at >= 0 && at + 1 < arguments.size())
        iterations = qMax(1, arguments.at(at + 1).toInt());
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_outsideicons: run as root, the files are given to another user\n");
        return 1;
    }
    QTemporaryDir folder;

    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    {
        QImage icon(256, 256, QImage::Format_ARGB32);
        icon.fill(Qt::darkCyan);
        QByteArray plain;
        QImage small(64, 64, QImage::Format_ARGB32);
        small.fill(Qt::darkCyan);
        QByteArray smallBytes;
        {
            QBuffer buffer(&plain);
            buffer.open(QIODevice::WriteOnly);
            icon.save(&buffer, "PNG");
        }
        {
            QBuffer buffer(&smallBytes);
            buffer.open(QIODevice::WriteOnly);
            small.save(&buffer, "PNG");
        }
        cases.push_back({"plain 256 x 256 icon", plain});
        // Each text unpacks to 8 MB of one letter: about 7.8 kB compressed.
        const QByteArray text = "Comment" + QByteArray(2, '\0') + qCompress(QByteArray(8 * 1024 * 1024, 'x'), 9).mid(4);
        QByteArray texts;
        for (int k = 0; k < 2000; ++k)
            texts += chunk("zTXt", text);
        cases.push_back({"64 x 64 icon behind 2000 compressed texts", smallBytes.left(33) + texts + smallBytes.mid(33)});
        cases.push_back({"4096 x 4096 zeros, 16 bits", png16(4096, 4096, [](quint32) { return QByteArray(4096 * 8, '\0'); }, 9)});
        QRandomGenerator random(1);
        cases.push_back({"1024 x 1024 noise, 16 bits", png16(1024, 1024,
                                                             [&random](quint32) {
                                                                 QByteArray row(1024 * 8, '\0');
                                                                 random.fillRange(reinterpret_cast<quint32*>(row.data()),
                                                                                  row.size() / 4);
                                                                 return row;
                                                             },
                                                             0)});
    }

    std::printf("case | file | decoded | median ms | max ms | peak growth MB\n");
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::number(&c - cases.data()) + QStringLiteral(".png"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size())
            return 1;
        file.close();
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            return 1;
        std::vector<double> times;
        resetPeak();
        const qint64 peakBefore = peakKb();
        QSize size;
        for (int k = 0; k < iterations; ++k) {
            QElapsedTimer timer;
            timer.start();
            const QImage image = App::imageFromFile(path);
            times.push_back(timer.nsecsElapsed() / 1e6);
            size = image.size();
        }
        std::sort(times.begin(), times.end());
        std::printf("%s | %.1f MB | %s | %.1f | %.1f | %.1f\n", c.name, c.bytes.size() / 1e6,
                    size.isValid() ? qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())) : "no",
                    times[times.size() / 2], times.back(), (peakKb() - peakBefore) / 1024.0);
    }
    return 0;
}
