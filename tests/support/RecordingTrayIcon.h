#pragma once

#include "platform/TrayIcon.h"

#include <QList>
#include <QMenu>
#include <QPointer>

// Stands in for the desktop's tray icon: records what is asked of it, and clicks a balloon on demand.
class RecordingTrayIcon : public TrayIcon
{
    Q_OBJECT

public:
    struct Balloon
    {
        QString title;
        QString message;
        QSystemTrayIcon::MessageIcon icon;
        int milliseconds;
    };

    using TrayIcon::TrayIcon;

    void setContextMenu(QMenu* menu) override { contextMenu = menu; }
    void setIcon(const QIcon& icon) override { this->icon = icon; }
    void setToolTip(const QString& text) override { tip = text; }
    QString toolTip() const override { return tip; }
    void setVisible(bool visible) override { this->visible = visible; }
    void showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                     int milliseconds) override
    {
        balloons.append({title, message, icon, milliseconds});
    }

    void clickBalloon() { emit messageClicked(); }

    QPointer<QMenu> contextMenu;
    QIcon icon;
    QString tip;
    bool visible = false;
    QList<Balloon> balloons;
};

// Makes every tray icon a recording one while it lives; `last` is the newest. While `available` is
// false the desktop has no tray host.
class RecordingTrayHost
{
public:
    RecordingTrayHost()
    {
        TrayIcon::setFactory([this](QObject* parent) -> TrayIcon* {
            if (!available)
                return nullptr;
            last = new RecordingTrayIcon(parent);
            return last;
        });
    }
    // Back to the recording icons of every test.
    ~RecordingTrayHost()
    {
        TrayIcon::setFactory([](QObject* parent) -> TrayIcon* { return new RecordingTrayIcon(parent); });
    }

    bool available = true;
    QPointer<RecordingTrayIcon> last;
};
