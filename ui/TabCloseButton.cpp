/*
 * Draws a tab's close button through the widget's style: enter and leave events only request a
 * repaint, and painting reads hover, press and current-tab state afresh, so none of it is stored
 * here.
 */
#include "ui/TabCloseButton.h"

#include <QPainter>
#include <QStyleOption>
#include <QTabBar>

TabCloseButton::TabCloseButton(QWidget* tabBar)
    : QAbstractButton(tabBar)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Close Tab"));
    // TabBarController keys its cached tab sizes on the button's actual width and height, so these
    // are set before the button joins a tab.
    resize(sizeHint());
}

QSize TabCloseButton::sizeHint() const
{
    // The constructor asks for the size before the button is ever shown; polishing first lets
    // style sheet metrics count.
    ensurePolished();
    return QSize(style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
                 style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this));
}

void TabCloseButton::enterEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::enterEvent(event);
}

void TabCloseButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::leaveEvent(event);
}

void TabCloseButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_AutoRaise;
    if (isEnabled() && underMouse() && !isChecked() && !isDown())
        option.state |= QStyle::State_Raised;
    if (isChecked())
        option.state |= QStyle::State_On;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (const auto* bar = qobject_cast<const QTabBar*>(parentWidget())) {
        const auto side = static_cast<QTabBar::ButtonPosition>(
            style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
        // With no current tab the index is -1, tabButton gives null and the button stays
        // unselected.
        if (bar->tabButton(bar->currentIndex(), side) == this)
            option.state |= QStyle::State_Selected;
    }
    style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
}
