#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

// The application's icon in the desktop's status area, as far as the tray controller needs one: a
// picture, a tooltip, a context menu and balloon messages. A plain interface, so that tests can record
// what the controller asks of it on machines without a tray host.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<TrayIcon*(QObject* parent)>;

    explicit TrayIcon(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual QString toolTip() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                             int milliseconds) = 0;

    // A new tray icon with the given parent: the test's factory when one is set, else the platform's
    // own. Null when the desktop has no tray host.
    static TrayIcon* create(QObject* parent);
    // Replaces the platform's tray icons (tests); an empty factory restores them.
    static void setFactory(Factory factory);

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void messageClicked();
};
