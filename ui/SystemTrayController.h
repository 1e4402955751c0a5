#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QQuickWidget;
class TrayIcon;

// The application's icon in the menu bar for as long as it runs: a short menu, a tooltip and balloon
// messages. Closing to the tray leaves this icon as the way back to the window.
class SystemTrayController : public QObject
{
    Q_OBJECT

public:
    // What a click on the last balloon does.
    enum ClickAction {
        OPEN_ACCESSIBILITY_SETTINGS = 0,
        SHOW_WINDOW = 1,
        NO_ACTION = 2,
    };
    Q_ENUM(ClickAction)

    static SystemTrayController* _instance;
    // The tray icon; null while there is no controller or the desktop has no tray host.
    static TrayIcon* trayIcon;

    // The one controller; the first call (and the first after the clean-up deleted it) creates it.
    static SystemTrayController* getInstance();

    SystemTrayController();
    ~SystemTrayController() override;

    void showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                     ClickAction action);
    void setSystemTrayToolTip(const QString& text);
    void setSystemTrayToolTip(QString application, QString profile);
    Q_INVOKABLE void setDialogsEnabled(bool enabled);

    // The address that opens the system settings at the accessibility page.
    static const QString ACCESSIBILITY_SETTINGS_URL;

signals:
    void showReporting();
    void showUpdates();
    void showPreferences();

public slots:
    void hide();
    void showNormal();
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    void reportClicked();
    void updatesClicked();
    void preferencesClicked();
    void messageClicked();

private:
    void buildMenu();

    QPointer<QQuickWidget> quickWidget;
    QMenu* menu = nullptr;
    ClickAction clickAction = NO_ACTION;
    // The entries that open a main-window dialog, switched off while one is open.
    QList<QAction*> dialogActions;
};
