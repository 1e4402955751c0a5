#include "ui/SystemTrayController.h"

#include "platform/MessageBoxPresenter.h"
#include "platform/TrayIcon.h"
#include "shell/Logger.h"
#include "shell/MacUtilities.h"
#include "shell/QMLAdder.h"
#include "ui/PresetReadiness.h"
#include "ui/QuorvelWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QApplication>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWidget>
#include <QTimer>
#include <QUrl>

SystemTrayController* SystemTrayController::_instance = nullptr;
TrayIcon* SystemTrayController::trayIcon = nullptr;
const QString SystemTrayController::ACCESSIBILITY_SETTINGS_URL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

namespace {

const QString kTrayImage = QStringLiteral(":/img/tray.png");
const int kBalloonMilliseconds = 10000;

// Fills "$1" and "$2" in one pass, so that a name which itself holds "$2" is shown as it is.
QString fillPlaceholders(const QString& text, const QString& first, const QString& second)
{
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('$') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('1') || text.at(i + 1) == QLatin1Char('2'))) {
            result += text.at(i + 1) == QLatin1Char('1') ? first : second;
            ++i;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

} // namespace

SystemTrayController* SystemTrayController::getInstance()
{
    if (!_instance)
        _instance = new SystemTrayController();
    return _instance;
}

SystemTrayController::SystemTrayController()
{
    QObject* iconParent = this;
    if (QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine()) {
        quickWidget = new QQuickWidget(engine, nullptr);
        iconParent = quickWidget->rootContext();
    }
    trayIcon = TrayIcon::create(iconParent);
    if (!trayIcon) {
        MessageBoxPresenter::Message message;
        message.icon = QMessageBox::Critical;
        message.title = QObject::tr("SysTray");
        message.text = QObject::tr("Fabrane couldn't detect any system tray on this system.");
        message.buttons = QMessageBox::Ok;
        // Shown from the event loop rather than here: the main view's start-up goes on meanwhile, and a
        // quit (a termination signal, a second "Quit") still ends the run while the box waits.
        QTimer::singleShot(0, qApp, [message] { MessageBoxPresenter::instance()->exec(message); });
        return;
    }

    buildMenu();
    trayIcon->setContextMenu(menu);

    QIcon icon;
    icon.addFile(kTrayImage, QSize(32, 32), QIcon::Normal, QIcon::Off);
    // A mask icon is drawn as a template image that follows the menu bar's light or dark look.
    icon.setIsMask(true);
    trayIcon->setIcon(icon);
    trayIcon->setToolTip(tr("Vellacor Fabrane is running"));
    trayIcon->setVisible(true);

    connect(trayIcon, &TrayIcon::activated, this, &SystemTrayController::handleActivation);
    connect(trayIcon, &TrayIcon::messageClicked, this, &SystemTrayController::messageClicked);
}

SystemTrayController::~SystemTrayController()
{
    if (quickWidget) {
        quickWidget->setParent(nullptr);
        quickWidget->setSource(QUrl());
    }
    if (trayIcon) {
        // The icon may belong to the widget's context, which goes with the widget: it must not outlive
        // the controller that answers its clicks.
        trayIcon->disconnect(this);
        trayIcon->setVisible(false);
        trayIcon->deleteLater();
    }
    trayIcon = nullptr;
    if (menu)
        menu->deleteLater();
    if (quickWidget)
        quickWidget->deleteLater();
    if (QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine())
        engine->collectGarbage();
    if (_instance == this)
        _instance = nullptr;
}

void SystemTrayController::buildMenu()
{
    menu = new QMenu();
    menu->addAction(tr("Open Fabrane"), this, &SystemTrayController::showNormal);
    menu->addSeparator();
    dialogActions << menu->addAction(tr("Vellacor Updates"), this, &SystemTrayController::updatesClicked);
    dialogActions << menu->addAction(tr("Customer Support"), this, &SystemTrayController::reportClicked);
    menu->addSeparator();
    dialogActions << menu->addAction(tr("Preferences"), this, &SystemTrayController::preferencesClicked);
    menu->addSeparator();
    menu->addAction(tr("Quit"), this, [] {
        if (QuorvelWindow* window = QuorvelWindow::getInstance())
            window->forceClose();
    });
}

void SystemTrayController::showMessage(const QString& title, const QString& message,
                                       QSystemTrayIcon::MessageIcon icon, ClickAction action)
{
    if (!trayIcon || !isPresetControllerReady())
        return;
    // Only a balloon that is really shown may decide what a click does: a dropped message must not
    // change the action of the balloon still on screen.
    clickAction = action;
    // Desktop notification servers read a balloon's texts as markup, and they carry profile and
    // application names: markup in those is shown as written, and links or images are not loaded.
    trayIcon->showMessage(title.toHtmlEscaped(), message.toHtmlEscaped(), icon, kBalloonMilliseconds);
}

void SystemTrayController::messageClicked()
{
    switch (clickAction) {
    case OPEN_ACCESSIBILITY_SETTINGS:
        QDesktopServices::openUrl(QUrl(ACCESSIBILITY_SETTINGS_URL));
        break;
    case SHOW_WINDOW:
        showNormal();
        break;
    case NO_ACTION:
        break;
    }
}

void SystemTrayController::setSystemTrayToolTip(const QString& text)
{
    if (trayIcon)
        trayIcon->setToolTip(text);
}

void SystemTrayController::setSystemTrayToolTip(QString application, QString profile)
{
    if (application.isEmpty())
        setSystemTrayToolTip(tr("Vellacor Fabrane: please select an application"));
    else
        setSystemTrayToolTip(fillPlaceholders(tr("Vellacor Fabrane: $1 - $2"), application, profile));
}

void SystemTrayController::setDialogsEnabled(bool enabled)
{
    for (QAction* action : qAsConst(dialogActions))
        action->setEnabled(enabled);
}

void SystemTrayController::hide()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (QuorvelWindow* window = QuorvelWindow::getInstance())
        window->setWindowState(Qt::WindowMinimized);
}

void SystemTrayController::showNormal()
{
    Logger::getStream() << Logger::DEBUG << "SystemTrayController::showNormal" << Qt::endl;
    QGuiApplication::setQuitOnLastWindowClosed(true);
    MacUtilities::showDockIcon();
    QuorvelWindow* window = QuorvelWindow::getInstance();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowActive);
}

void SystemTrayController::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // A click on the icon only opens its menu, which the platform does by itself.
    Q_UNUSED(reason)
}

void SystemTrayController::reportClicked()
{
    emit showReporting();
}

void SystemTrayController::updatesClicked()
{
    emit showUpdates();
}

void SystemTrayController::preferencesClicked()
{
    emit showPreferences();
}
