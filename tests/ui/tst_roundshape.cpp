#include "TestEnvironment.h"

#include "ui/RoundShape.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include <memory>

class TestRoundShape : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeTheRectangle_data();
    void looksLikeTheRectangle();
    void windowSharesOnePicturePerLook();
};

namespace {

// A page of the size of the application's, its content at the layout view's largest scale.
std::unique_ptr<QQuickWidget> showPage(const QByteArray& content)
{
    auto page = std::make_unique<QQuickWidget>();
    page->setResizeMode(QQuickWidget::SizeRootObjectToView);
    page->setSource(QUrl(QStringLiteral("data:text/plain,")
                         + QString::fromLatin1("import QtQuick 2.15; import Vellacor.shapes 1.0; Rectangle { "
                                               "color: 'white'; Item { scale: 0.36; transformOrigin: Item.TopLeft; "
                                               + content + " } }")));
    page->resize(900, 400);
    page->show();
    return page;
}

// The mean difference of the two pictures' channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// How much darker than white the picture is, summed.
double ink(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    }
    return sum;
}

// The items below `item` on screen whose names begin with `prefix` (a Repeater's items are not its
// QObject children).
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& prefix)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName().startsWith(prefix))
            found << child;
        found << itemsNamed(child, prefix);
    }
    return found;
}

} // namespace

void TestRoundShape::looksLikeTheRectangle_data()
{
    QTest::addColumn<QByteArray>("look");

    // The kit's shapes: a dial's ring, a button's filled overlay, a triple button's oblong, a border
    // wider than the radius, a circle drawn in a square smaller than its radius asks for.
    QTest::newRow("ring") << QByteArray("width: 230; height: 230; radius: 400; color: 'transparent'; %1: 'darkgray'; %2: 15");
    QTest::newRow("filled disc") << QByteArray("width: 320; height: 320; radius: 175; color: 'steelblue'; %1: 'darkgray'; %2: 0");
    QTest::newRow("oblong") << QByteArray("width: 270; height: 211; radius: 20; color: 'transparent'; %1: 'black'; %2: 15");
    QTest::newRow("wide border") << QByteArray("width: 300; height: 150; radius: 10; color: 'gold'; %1: 'navy'; %2: 40");
    QTest::newRow("thin ring") << QByteArray("width: 650; height: 650; radius: 700; color: 'transparent'; %1: 'dimgray'; %2: 5");
}

// Drawn side by side at the layout view's scale, the shape and the Rectangle it stands for differ only
// in the smoothing of their edges: same place, size, border, fill and darkness.
void TestRoundShape::looksLikeTheRectangle()
{
    QFETCH(QByteArray, look);
    const QByteArray rectangle = QByteArray(look).replace("%1", "border.color").replace("%2", "border.width");
    const QByteArray shape = QByteArray(look).replace("%1", "borderColor").replace("%2", "borderWidth");
    auto page = showPage("Rectangle { x: 50; y: 50; " + rectangle + " } RoundShape { x: 1250; y: 50; " + shape
                         + " }");
    QVERIFY2(page->status() == QQuickWidget::Ready, qPrintable(page->errors().isEmpty()
                                                                   ? QString()
                                                                   : page->errors().first().toString()));
    const QImage frame = page->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // Both drawn at (50, 50) of their halves, 0.36 of 1200 units apart, with a margin for the edges.
    const QRect left(qRound(50 * 0.36) - 3, qRound(50 * 0.36) - 3, 250, 250);
    const QImage fromRectangle = frame.copy(left);
    const QImage fromShape = frame.copy(left.translated(qRound(1200 * 0.36), 0));

    const double inkOfRectangle = ink(fromRectangle);
    QVERIFY(inkOfRectangle > 0);
    QVERIFY2(qAbs(ink(fromShape) - inkOfRectangle) < 0.1 * inkOfRectangle,
             qPrintable(QStringLiteral("ink %1 against %2").arg(ink(fromShape)).arg(inkOfRectangle)));
    const double difference = meanDifference(fromRectangle, fromShape);
    QVERIFY2(difference < 1.5, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

// Shapes that look alike draw one picture between them; a change of look takes a picture of its own,
// and the last shape to let a picture go frees it.
void TestRoundShape::windowSharesOnePicturePerLook()
{
    QCOMPARE(RoundShape::sharedPictureCount(), 0);
    {
        auto page = showPage("Repeater { model: 5; RoundShape { objectName: 'dial' + index; x: index * 300; "
                             "width: 230; height: 230; radius: 400; color: 'transparent'; borderColor: 'grey'; "
                             "borderWidth: 15 } }");
        page->grabFramebuffer();
        QCOMPARE(RoundShape::sharedPictureCount(), 1);

        const QList<QQuickItem*> dials = itemsNamed(page->rootObject(), QStringLiteral("dial"));
        QCOMPARE(dials.size(), 5);
        QQuickItem* hovered = dials.at(3);
        hovered->setProperty("borderWidth", 18);
        page->grabFramebuffer();
        QCOMPARE(RoundShape::sharedPictureCount(), 2);
        hovered->setProperty("borderWidth", 15);
        page->grabFramebuffer();
        QCOMPARE(RoundShape::sharedPictureCount(), 1);

        // A shape with nothing to draw holds no picture.
        for (QQuickItem* dial : dials)
            dial->setProperty("borderColor", QColor(Qt::transparent));
        page->grabFramebuffer();
        QCOMPARE(RoundShape::sharedPictureCount(), 0);
        hovered->setProperty("borderColor", QColor(Qt::gray));
        page->grabFramebuffer();
        QCOMPARE(RoundShape::sharedPictureCount(), 1);
    }
    QCOMPARE(RoundShape::sharedPictureCount(), 0);
}

FABRANE_TEST_MAIN(TestRoundShape)

#include "tst_roundshape.moc"
