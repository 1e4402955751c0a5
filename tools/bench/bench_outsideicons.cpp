// What an icon in another user's file costs the GUI thread: App::imageFromFile (the road of a
// profile's icon, Profile::setIcon, and of an integration's) on files that belong to the user nobody
// (uid 65534), each read the number of times given (default 5), with the median and the largest
// time and the growth of the process's resident memory at its peak over the case:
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
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "PngChunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using PngChunks::bigEndian;
using PngChunks::chunk;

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

// The process's resident memory in kB, as the kernel counts it now.
qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The largest resident memory seen while it lives, sampled every 200 µs on a thread of its own (the
// kernel's own high-water mark is brought up to date only now and then).
class PeakSampler
{
public:
    PeakSampler()
        : m_peak(residentKb())
        , m_thread([this]() {
            while (!m_stop.load()) {
                m_peak.store(qMax(m_peak.load(), residentKb()));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        })
    {
    }
    ~PeakSampler() { stop(); }
    qint64 stop()
    {
        if (m_thread.joinable()) {
            m_stop.store(true);
            m_thread.join();
        }
        return m_peak.load();
    }

private:
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Reads `path` `iterations` times as the road of a profile's icon does, and prints the case's line.
int decodeCase(const QString& path, const QByteArray& name, qint64 fileBytes, int iterations)
{
    std::vector<double> times;
    const qint64 before = residentKb();
    PeakSampler sampler;
    QSize size;
    for (int k = 0; k < iterations; ++k) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = App::imageFromFile(path);
        times.push_back(timer.nsecsElapsed() / 1e6);
        size = image.isNull() ? QSize() : image.size();
    }
    const qint64 peak = sampler.stop();
    std::sort(times.begin(), times.end());
    std::printf("%s | %.1f MB | %s | %.1f | %.1f | %.1f\n", name.constData(), fileBytes / 1e6,
                size.isValid() ? qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())) : "no",
                times[times.size() / 2], times.back(), (peak - before) / 1024.0);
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
    const int decode = arguments.indexOf(QStringLiteral("--decode"));
    if (decode >= 0 && decode + 4 < arguments.size())
        return decodeCase(arguments.at(decode + 1), arguments.at(decode + 2).toUtf8(),
                          arguments.at(decode + 3).toLongLong(), qMax(1, arguments.at(decode + 4).toInt()));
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
    std::fflush(stdout);
    int status = 0;
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::number(&c - cases.data()) + QStringLiteral(".png"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size())
            return 1;
        file.close();
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            return 1;
        // Each case in a fresh process, whose memory the making of the files has not grown.
        QProcess decoder;
        decoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        decoder.start(application.applicationFilePath(),
                      {QStringLiteral("--decode"), path, QString::fromUtf8(c.name), QString::number(c.bytes.size()),
                       QString::number(iterations)});
        decoder.waitForFinished(-1);
        const QList<QByteArray> lines = decoder.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith(c.name))
                std::printf("%s\n", line.constData());
        }
        status |= decoder.exitCode();
    }
    return status;
}
