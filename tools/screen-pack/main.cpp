// fabrane-screen-pack OUTPUT DRAWING... [--preview PNG]
//
// Writes the older core's screen-image pack: one record per drawing, in the order given, each the
// drawing rendered at 128 x 128 and reduced to 16 colours. A record is the core's own picture format:
// a colour table of 16 entries of red, green and blue (48 bytes), then 128 x 128 pixels of 4 bits,
// two to a byte with the left pixel in the high half, each row left to right and the bottom row
// first (8192 bytes). With --preview, the pack is also read back into one PNG for review.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSide = 128;
constexpr int kColours = 16;
constexpr int kTableSize = 3 * kColours;
constexpr int kRecordSize = kTableSize + kSide * kSide / 2;

int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

int nearest(const QVector<QRgb>& table, QRgb colour)
{
    int best = 0;
    for (int i = 1; i < table.size(); ++i) {
        if (distance(table.at(i), colour) < distance(table.at(best), colour))
            best = i;
    }
    return best;
}

// The drawing's most used colour first, then, one at a time, the colour that is both frequent and
// far from those already chosen; the edges' blended shades then fall to their nearest entry.
QVector<QRgb> chooseColours(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    // Sorted so that ties are decided the same way on every run.
    QVector<QRgb> colours = QVector<QRgb>::fromList(counts.keys());
    std::sort(colours.begin(), colours.end());

    QVector<QRgb> table;
    while (table.size() < kColours) {
        QRgb chosen = 0;
        qint64 bestScore = 0;
        for (QRgb colour : qAsConst(colours)) {
            const qint64 spread = table.isEmpty() ? 1 : distance(table.at(nearest(table, colour)), colour);
            const qint64 score = spread * counts.value(colour);
            if (score > bestScore) {
                bestScore = score;
                chosen = colour;
            }
        }
        if (bestScore == 0)
            break;
        table.append(chosen);
    }
    while (table.size() < kColours)
        table.append(qRgb(0, 0, 0));
    return table;
}

bool render(const QString& path, QImage* image)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return false;
    *image = QImage(kSide, kSide, QImage::Format_RGB32);
    image->fill(Qt::black);
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, kSide, kSide));
    return true;
}

QByteArray encode(const QImage& image)
{
    const QVector<QRgb> table = chooseColours(image);
    QByteArray record;
    record.reserve(kRecordSize);
    for (QRgb colour : table) {
        record.append(static_cast<char>(qRed(colour)));
        record.append(static_cast<char>(qGreen(colour)));
        record.append(static_cast<char>(qBlue(colour)));
    }
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; x += 2) {
            const int left = nearest(table, image.pixel(x, y));
            const int right = nearest(table, image.pixel(x + 1, y));
            record.append(static_cast<char>((left << 4) | right));
        }
    }
    return record;
}

QImage decode(const QByteArray& record)
{
    const auto byte = [&record](int at) { return static_cast<unsigned char>(record.at(at)); };
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        const int row = kTableSize + (kSide - 1 - y) * kSide / 2;
        for (int x = 0; x < kSide; ++x) {
            const int index = x % 2 == 0 ? byte(row + x / 2) >> 4 : byte(row + x / 2) & 0x0f;
            image.setPixel(x, y, qRgb(byte(3 * index), byte(3 * index + 1), byte(3 * index + 2)));
        }
    }
    return image;
}

bool writePreview(const QByteArray& pack, const QString& path)
{
    const int count = pack.size() / kRecordSize;
    constexpr int perRow = 6;
    QImage sheet(perRow * (kSide + 4), ((count + perRow - 1) / perRow) * (kSide + 4), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i)
        painter.drawImage((i % perRow) * (kSide + 4) + 2, (i / perRow) * (kSide + 4) + 2,
                          decode(pack.mid(i * kRecordSize, kRecordSize)));
    painter.end();
    return sheet.save(path);
}

int fail(const QString& message)
{
    fprintf(stderr, "fabrane-screen-pack: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString preview;
    const int previewAt = arguments.indexOf(QStringLiteral("--preview"));
    if (previewAt >= 0 && previewAt + 1 < arguments.size()) {
        preview = arguments.takeAt(previewAt + 1);
        arguments.removeAt(previewAt);
    }
    if (arguments.size() < 2)
        return fail(QStringLiteral("usage: fabrane-screen-pack OUTPUT DRAWING... [--preview PNG]"));

    const QString output = arguments.takeFirst();
    QByteArray pack;
    for (const QString& drawing : qAsConst(arguments)) {
        QImage image;
        if (!render(drawing, &image))
            return fail(QStringLiteral("%1 is not a drawing that can be rendered").arg(drawing));
        pack.append(encode(image));
    }

    // Written whole or not at all, so that a failed run never leaves a torn pack for the build.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(pack) != pack.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    if (!preview.isEmpty() && !writePreview(pack, preview))
        return fail(QStringLiteral("cannot write the preview %1").arg(preview));
    return 0;
}
