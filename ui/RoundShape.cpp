#include "ui/RoundShape.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtQml>

#include <functional>

namespace {

// The pictures of one window, by what they show. A picture lives while a shape of the window draws
// it; the scene graph of a window may render on a thread of its own, so the table has a lock.
struct SharedPicture
{
    QSGTexture* texture = nullptr;
    int users = 0;
};

using PictureKey = QPair<QQuickWindow*, QByteArray>;

QMutex& pictureLock()
{
    static QMutex lock;
    return lock;
}

QHash<PictureKey, SharedPicture>& pictures()
{
    static QHash<PictureKey, SharedPicture> table;
    return table;
}

// The node of one shape: it holds its picture in the window's table and lets it go when it goes.
class ShapeNode : public QSGNode
{
public:
    explicit ShapeNode(QQuickWindow* window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        m_image->setFiltering(QSGTexture::Linear);
        // Mipmaps keep the thin rings smooth where a graphics API draws the picture much smaller.
        m_image->setMipmapFiltering(QSGTexture::Linear);
        appendChildNode(m_image);
    }

    ~ShapeNode() override { release(); }

    // Shows the picture named `key`, drawn by `draw` when the window has none of that name yet.
    void show(const QByteArray& key, const std::function<QImage()>& draw, const QRectF& rect)
    {
        if (key != m_key) {
            release();
            QMutexLocker locker(&pictureLock());
            SharedPicture& picture = pictures()[qMakePair(m_window, key)];
            if (!picture.texture)
                picture.texture = m_window->createTextureFromImage(draw());
            ++picture.users;
            m_key = key;
            m_image->setTexture(picture.texture);
            m_image->setSourceRect(QRectF(QPointF(0, 0), picture.texture->textureSize()));
        }
        m_image->setRect(rect);
    }

private:
    void release()
    {
        if (m_key.isEmpty())
            return;
        QMutexLocker locker(&pictureLock());
        const PictureKey key = qMakePair(m_window, m_key);
        auto it = pictures().find(key);
        if (it != pictures().end() && --it->users == 0) {
            delete it->texture;
            pictures().erase(it);
        }
        m_key.clear();
    }

    QQuickWindow* m_window;
    QSGImageNode* m_image;
    QByteArray m_key;
};

// A module of its own: registering into the application's types module would make that module exist
// wherever the ui room is loaded, before start-up registers the rest of its types.
void registerRoundShape()
{
    qmlRegisterType<RoundShape>("Vellacor.shapes", 1, 0, "RoundShape");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerRoundShape)

RoundShape::RoundShape(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RoundShape::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void RoundShape::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

void RoundShape::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    update();
    emit borderColorChanged();
}

void RoundShape::setBorderWidth(qreal width)
{
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    update();
    emit borderWidthChanged();
}

void RoundShape::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QImage RoundShape::drawShape(const QSizeF& size, qreal pixelsPerUnit, qreal radius, qreal borderWidth,
                             const QColor& color, const QColor& borderColor)
{
    const QSize pixels(qMax(1, qCeil(size.width() * pixelsPerUnit)), qMax(1, qCeil(size.height() * pixelsPerUnit)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels.width() / size.width(), pixels.height() / size.height());

    // As a Rectangle: the radius at most half the shorter side, the border inside the bounds and the
    // fill inside the border, its corners rounded by what is left of the radius.
    const qreal half = qMin(size.width(), size.height()) / 2;
    const qreal outerRadius = qBound<qreal>(0, radius, half);
    const qreal border = qBound<qreal>(0, borderWidth, half);
    const QRectF outer(QPointF(0, 0), size);
    const QRectF inner = outer.adjusted(border, border, -border, -border);
    const qreal innerRadius = qMax<qreal>(0, outerRadius - border);

    QPainterPath innerPath;
    innerPath.addRoundedRect(inner, innerRadius, innerRadius);
    if (border > 0 && borderColor.alpha() > 0) {
        QPainterPath ring;
        ring.addRoundedRect(outer, outerRadius, outerRadius);
        ring.addPath(innerPath);
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, borderColor);
    }
    if (color.alpha() > 0)
        painter.fillPath(innerPath, color);
    return image;
}

int RoundShape::sharedPictureCount()
{
    QMutexLocker locker(&pictureLock());
    return pictures().size();
}

QSGNode* RoundShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const bool drawsBorder = m_borderWidth > 0 && m_borderColor.alpha() > 0;
    if (width() <= 0 || height() <= 0 || !window() || (!drawsBorder && m_color.alpha() == 0)) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<ShapeNode*>(oldNode);
    if (!node)
        node = new ShapeNode(window());

    const qreal pixelsPerUnit = DRAWN_PER_UNIT * window()->effectiveDevicePixelRatio();
    const QByteArray key = QByteArray::number(width(), 'g', 6) + ' ' + QByteArray::number(height(), 'g', 6) + ' '
        + QByteArray::number(m_radius, 'g', 6) + ' ' + QByteArray::number(m_borderWidth, 'g', 6) + ' '
        + QByteArray::number(m_color.rgba(), 16) + ' ' + QByteArray::number(m_borderColor.rgba(), 16) + ' '
        + QByteArray::number(pixelsPerUnit, 'g', 6);
    node->show(
        key,
        [this, pixelsPerUnit] {
            return drawShape(size(), pixelsPerUnit, m_radius, m_borderWidth, m_color, m_borderColor);
        },
        boundingRect());
    return node;
}
