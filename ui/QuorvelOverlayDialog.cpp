#include "ui/QuorvelOverlayDialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>

QuorvelOverlayDialog::QuorvelOverlayDialog(Qt::WindowFlags flags, int width, int height)
    : QDialog(nullptr)
{
    setWindowFlags(flags);
    setMinimumSize(width, height);
    setMaximumSize(width, height);
    setStyleSheet(QStringLiteral("background-color:black; border: 1px solid grey"));

    fadeAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    fadeAnimation->setDuration(FADE_MILLISECONDS);
    fadeAnimation->setStartValue(1);
    fadeAnimation->setEndValue(0);
    connect(fadeAnimation, &QPropertyAnimation::finished, this, &QWidget::hide);
    // Joining every desktop space is a window-manager matter here: a window that stays on top is shown
    // on the current desktop whichever that is.
}

QuorvelOverlayDialog::~QuorvelOverlayDialog()
{
    close();
}

void QuorvelOverlayDialog::showDialog()
{
    if (!isVisible()) {
        setWindowOpacity(1.0);
        show();
    }
    restoreDefaultState();
}

void QuorvelOverlayDialog::hideDialog()
{
    fadeAnimation->start();
}

void QuorvelOverlayDialog::restoreDefaultState()
{
    fadeAnimation->stop();
    // Shown again at every actuation record: the window system hears of the opacity only when it changes.
    if (windowOpacity() < 1.0)
        setWindowOpacity(1.0);
}

double QuorvelOverlayDialog::getPixelRatio()
{
    double ratio = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = qMax(ratio, screen->devicePixelRatio());
    return ratio;
}

void QuorvelOverlayDialog::mousePressEvent(QMouseEvent* event)
{
    dragStartPosition = event->localPos().toPoint();
    restoreDefaultState();
}

void QuorvelOverlayDialog::mouseMoveEvent(QMouseEvent* event)
{
    move(event->screenPos().toPoint() - dragStartPosition);
    restoreDefaultState();
}
