#include "TestEnvironment.h"

#include "updates/ScreenImageUpdaterWorker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kSide = 128;
constexpr int kRecordSize = ScreenImageUpdaterWorker::RECORD_SIZE;

int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The core's own reading of a record: 16 colours of red, green and blue, then the pixels, 4 bits
// each, the left one of a pair in the high half, rows from the bottom of the picture up.
QImage decode(const QByteArray& record, QVector<QRgb>* table)
{
    const auto byte = [&record](int at) { return static_cast<unsigned char>(record.at(at)); };
    table->clear();
    for (int n = 0; n < 16; ++n)
        table->append(qRgb(byte(3 * n), byte(3 * n + 1), byte(3 * n + 2)));
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int row = 0; row < kSide; ++row) {
        for (int x = 0; x < kSide; ++x) {
            const unsigned char pair = byte(48 + row * kSide / 2 + x / 2);
            image.setPixel(x, kSide - 1 - row, table->at(x % 2 == 0 ? pair >> 4 : pair & 0x0f));
        }
    }
    return image;
}

QImage renderDrawing(const QString& path)
{
    QSvgRenderer renderer(path);
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, kSide, kSide));
    return image;
}

} // namespace

class TestScreenImagePack : public QObject
{
    Q_OBJECT

private slots:
    void everyRecordDecodesToItsDrawing();
};

void TestScreenImagePack::everyRecordDecodesToItsDrawing()
{
    QFile pack(ScreenImageUpdaterWorker::PACK_PATH);
    QVERIFY(pack.open(QIODevice::ReadOnly));
    const QByteArray bytes = pack.readAll();
    QCOMPARE(bytes.size(), 189520);

    const QFileInfoList drawings =
        QDir(QStringLiteral(SCREEN_DRAWINGS_DIR)).entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    QCOMPARE(drawings.size(), 23);
    for (int i = 0; i < drawings.size(); ++i) {
        QVector<QRgb> table;
        const QImage decoded = decode(bytes.mid(i * kRecordSize, kRecordSize), &table);
        const QImage drawn = renderDrawing(drawings.at(i).filePath());
        // Every pixel is the table's closest colour to the drawing's pixel at the same place.
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const QRgb want = drawn.pixel(x, y);
                int closest = distance(table.first(), want);
                for (QRgb colour : qAsConst(table))
                    closest = qMin(closest, distance(colour, want));
                if (distance(decoded.pixel(x, y), want) != closest)
                    QFAIL(qPrintable(QStringLiteral("record %1 (%2) differs at %3,%4")
                                         .arg(i).arg(drawings.at(i).fileName()).arg(x).arg(y)));
            }
        }
        // And the table holds the drawing's main colours exactly: the background, at least.
        QCOMPARE(decoded.pixel(0, 0), drawn.pixel(0, 0));
    }
}

FABRANE_TEST_MAIN(TestScreenImagePack)
#include "tst_screenimagepack.moc"
