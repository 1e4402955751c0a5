#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>

// A rectangle with round corners (a circle when the radius reaches half its side), drawn as the
// Rectangle of Qt Quick draws it: the border inside the bounds, the fill inside the border.
//
// The kit's dials, buttons and rings are such shapes, hundreds of units wide, and the layout views
// show them at a third of that at most. The software renderer draws a round Rectangle from a picture
// of the rectangle's full size in its own units, one per Rectangle; this item draws from a picture at
// DRAWN_PER_UNIT pixels per unit instead, shared by every shape of the same size, radius, border and
// colours in a window.
class RoundShape : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)

public:
    // Pixels of the picture per unit of the item, at a device pixel ratio of 1: the largest scale at
    // which the layout views draw their items (the page's 0.4 at most, less its margin), so that a
    // picture is never drawn larger than it was made.
    static constexpr qreal DRAWN_PER_UNIT = 0.36;

    explicit RoundShape(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);

    // The picture of a shape `size` units large at `pixelsPerUnit`.
    static QImage drawShape(const QSizeF& size, qreal pixelsPerUnit, qreal radius, qreal borderWidth,
                            const QColor& color, const QColor& borderColor);
    // How many pictures the windows hold now, for all the shapes they show.
    static int sharedPictureCount();

signals:
    void colorChanged();
    void radiusChanged();
    void borderColorChanged();
    void borderWidthChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor m_color = Qt::white;
    qreal m_radius = 0;
    QColor m_borderColor = Qt::black;
    qreal m_borderWidth = 0;
};
