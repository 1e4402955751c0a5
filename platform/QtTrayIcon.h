#pragma once

#include "platform/TrayIcon.h"

// The tray icon of a desktop with a tray host (a status-notifier or system-tray area), through Qt's
// QSystemTrayIcon.
class QtTrayIcon : public TrayIcon
{
    Q_OBJECT

public:
    explicit QtTrayIcon(QObject* parent = nullptr);

    void setContextMenu(QMenu* menu) override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    QString toolTip() const override;
    void setVisible(bool visible) override;
    void showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                     int milliseconds) override;

private:
    QSystemTrayIcon* m_icon;
};
