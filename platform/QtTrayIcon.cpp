/*
 * Passes each call straight to a QSystemTrayIcon that is a child of this object and dies with it,
 * and relays that icon's two signals as the base class's own, so users need only know TrayIcon.
 */
#include "platform/QtTrayIcon.h"

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
}

void QtTrayIcon::setContextMenu(QMenu* menu)
{
    // QSystemTrayIcon does not take ownership of the menu, so the caller must keep it alive.
    m_icon->setContextMenu(menu);
}

void QtTrayIcon::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void QtTrayIcon::setToolTip(const QString& text)
{
    m_icon->setToolTip(text);
}

QString QtTrayIcon::toolTip() const
{
    return m_icon->toolTip();
}

void QtTrayIcon::setVisible(bool visible)
{
    m_icon->setVisible(visible);
}

void QtTrayIcon::showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                             int milliseconds)
{
    m_icon->showMessage(title, message, icon, milliseconds);
}
