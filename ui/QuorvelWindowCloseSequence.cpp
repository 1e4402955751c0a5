// The main window's close sequence: a close to the tray, or the end of the run with its settings
// written last, its clean-up in order, the service client stopped and the relaunch.

#include "ui/QuorvelWindow.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "diagnostics/CrashFinder.h"
#include "diagnostics/ZendeskReport.h"
#include "platform/ProcessLauncher.h"
#include "profiles/PresetController.h"
#include "servicelink/Brenix.h"
#include "servicelink/SerialHandler.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/MacUtilities.h"
#include "shell/OSUtilities.h"
#include "shell/SessionBreadcrumbs.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"
#include "ui/HeadsUpDisplay.h"
#include "ui/PreviewLayoutDialog.h"
#include "ui/QuorvelRemoteNotifications.h"
#include "ui/QuorvelWindowShared.h"
#include "ui/SystemTrayController.h"
#include "ui/TabController.h"
#include "updates/NativePluginInstaller.h"
#include "updates/OldCoreAndNativePluginUpdater.h"
#include "updates/SoftwareUpdater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QQuickWindow>

using namespace QuorvelWindowShared;

namespace {

const QString kLastSessionTimeKey = QStringLiteral("lastSessionTime");
const QString kAppClosingStartedKey = QStringLiteral("appClosingStarted");

} // namespace

void QuorvelWindow::closeEvent(QCloseEvent* event)
{
    log(Logger::DEBUG) << "QuorvelWindow::closeEvent : start" << Qt::endl;
    for (QObject* dialog : dialogs.keys())
        dialog->deleteLater();

    const UserPreferences* preferences = UserPreferences::_instance;
    if (preferences && preferences->isCloseToTray() && hasApplicationView() && !isForceClose
        && !SystemTrayController::trayIcon) {
        // Without a tray host there is no icon to bring a hidden window back: the window goes to the
        // task bar instead, and the application keeps running as the user asked.
        log(Logger::INFO) << "QuorvelWindow::closeEvent : no system tray, minimizing instead" << Qt::endl;
        event->ignore();
        setWindowState(windowState() | Qt::WindowMinimized);
    } else if (preferences && preferences->isCloseToTray() && hasApplicationView() && !isForceClose) {
        setLastState(QStringLiteral("closing to menu bar"));
        log(Logger::DEBUG) << "QuorvelWindow::closeEvent : Start closing to system tray" << Qt::endl;
        event->ignore();
        hide();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        MacUtilities::hideDockIcon();
        log(Logger::INFO) << "QuorvelWindow::closeEvent : Finished closing to system tray" << Qt::endl;
    } else {
        emit aboutToQuit();
        // Every settings change of the shut-down waits for its one write at the very end, after the
        // exit command and the close frame have left. The breadcrumb file has the closing mark at
        // once: a run that dies during the clean-up is seen as one that died while closing.
        SettingsWriter* settings = SettingsWriter::getInstance();
        settings->holdUntilLastWrite();
        CrashBreadcrumb::markClosing();
        settings->setValues({{kLastSessionTimeKey, SessionBreadcrumbs::sessionTime()}});
        settings->setValues({{kAppClosingStartedKey, true}});
        log(Logger::DEBUG) << "QuorvelWindow::closeEvent : Attempting to clean up application" << Qt::endl;

        if (!isDoneInitializingMainView) {
            event->ignore();
            if (!isClosing) {
                log(Logger::DEBUG) << "QuorvelWindow::closeEvent : Deferring application quit until initialization complete"
                                   << Qt::endl;
                isClosing = true;
            }
            return;
        }
        if (isClosed) {
            event->ignore();
        } else {
            settings->setValues({{kGeometryKey, saveGeometry()}});
            settings->setValues({{kWindowStateKey, saveState(kWindowStateVersion)}});
            cleanup();
            event->accept();
            // The service client stops while the event loop still turns: its close frame must leave
            // and the service gets its bounded moment to end before it is terminated. Once quit() has
            // been called, no event loop runs any more, so the stop has to come first.
            Brenix::stop();
            // The window may not be the last one on screen (a tray or preview window), so the run is
            // ended here rather than left to the last window's close.
            QCoreApplication::quit();
        }
        settings->setValues({{CrashFinder::CRASHED_KEY, false}});
        log(Logger::DEBUG) << "QuorvelWindow::closeEvent : Finished application cleanup" << Qt::endl;
    }
    log(Logger::DEBUG) << "QuorvelWindow::closeEvent : end" << Qt::endl;
}

void QuorvelWindow::forceClose()
{
    log(Logger::WARNING) << "QuorvelWindow::forceClose() : Started" << Qt::endl;
    isForceClose = true;
    close();
    Brenix::stop();
    SettingsWriter::getInstance()->setValues({{CrashFinder::CRASHED_KEY, false}});
    log(Logger::INFO) << "QuorvelWindow::forceClose() : Force Close Successful" << Qt::endl;
}

void QuorvelWindow::cleanup()
{
    log(Logger::DEBUG) << "QuorvelWindow::cleanup : Starting" << Qt::endl;
    if (isClosed)
        return;
    isClosed = true;

    setLastState(QStringLiteral("performing closing operations"));
    log(Logger::DEBUG) << "QuorvelWindow::cleanup : Quitting application" << Qt::endl;
    // Off before anything is taken down: what the steps below set off is not reported.
    if (AmplitudeAnalytics* analytics = AmplitudeAnalytics::_instance)
        analytics->cleanUp();

    if (mainWindow && qApp->metaObject()->indexOfSignal("showUp()") >= 0)
        QObject::disconnect(qApp, SIGNAL(showUp()), mainWindow, SLOT(showUp()));

    // The accessors would create what is already gone; only what still exists is stopped or deleted.
    if (SerialHandler* serialHandler = SerialHandler::_instance)
        serialHandler->stopDeviceEvents();
    if (Brenix* brenix = Brenix::_instance)
        brenix->disconnectSerialPortSignals();
    log(Logger::DEBUG) << "QuorvelWindow::cleanup : SerialHandler flushed" << Qt::endl;
    setLastState(QStringLiteral("serial closing operations completed"));

    QGuiApplication::setQuitOnLastWindowClosed(true);

    setLastState(QStringLiteral("closing open dialogs"));
    for (QObject* dialog : dialogs.keys()) {
        if (QQuickWindow* window = findDialogWindow(dialog))
            window->close();
    }
    removeOnboardingView();
    log(Logger::DEBUG) << "QuorvelWindow::cleanup : Finished automatically closing open dialogs" << Qt::endl;
    setLastState(QStringLiteral("closed open dialogs"));

    // Only what still exists is deleted: the accessors would build it anew.
    if (HeadsUpDisplay::_instance)
        HeadsUpDisplay::_instance->deleteLater();
    if (QuorvelRemoteNotifications::_instance)
        QuorvelRemoteNotifications::_instance->deleteLater();

    if (pDefinitions)
        pDefinitions->deleteLater();
    if (UserPreferences* preferences = UserPreferences::_instance)
        preferences->deleteLater();

    if (nativePluginInstaller)
        nativePluginInstaller->deleteLater();
    if (oldCoreAndNativePluginUpdater)
        oldCoreAndNativePluginUpdater->deleteLater();
    if (softwareUpdater)
        softwareUpdater->deleteLater();
    setLastState(QStringLiteral("oldCoreAndNativePluginUpdater deleted"));
    if (ZendeskReport* mailer = ZendeskReport::_instance)
        mailer->deleteLater();
    if (Brenix* brenix = Brenix::_instance)
        brenix->deleteLater();

    if (tabController) {
        tabController->deleteLater();
        setLastState(QStringLiteral("tab controller deleted"));
    }
    if (presetController) {
        presetController->deleteLater();
        setLastState(QStringLiteral("preset controller deleted"));
    }
    if (systemTrayController) {
        systemTrayController->deleteLater();
        setLastState(QStringLiteral("system tray controller deleted"));
    }

    if (OSUtilities* utilities = OSUtilities::m_staticUtilities)
        utilities->deleteLater();
    setLastState(QStringLiteral("OS utilities deleted"));

    if (AmplitudeAnalytics* analytics = AmplitudeAnalytics::_instance)
        analytics->deleteLater();
    if (SerialHandler* serialHandler = SerialHandler::_instance)
        serialHandler->deleteLater();

    if (PreviewLayoutDialog* preview = PreviewLayoutDialog::_instance)
        preview->deleteLater();

    log(Logger::DEBUG) << "QuorvelWindow::cleanup : Finished cleanup operations" << Qt::endl;
    setLastState(QStringLiteral("closing operations completed"));
}

void QuorvelWindow::onAboutToQuit()
{
    setLastState(QStringLiteral("about to quit"));
    SettingsWriter::getInstance()->setValues({{CrashFinder::CRASHED_KEY, false}});
}

QString QuorvelWindow::closeToTrayNotificationText(const QString& profileTitle, const QString& appName)
{
    return tr("Fabrane is running in the menu bar. You are on the \"%1\" %2 profile.").arg(profileTitle, appName);
}

void QuorvelWindow::restartQuorvelApp()
{
    // The absolute path of this executable: the first argument may be relative to a working folder
    // that is not the new process's.
    const QString program = QCoreApplication::applicationFilePath();
    if (!ProcessLauncher::instance()->startDetached(program, {RESTART_ARGUMENT}))
        log(Logger::WARNING) << "QuorvelWindow::restartQuorvelApp could not start " << program << Qt::endl;
}

void QuorvelWindow::setIsAppRestarting(bool shouldRestart)
{
    isAppRestarting = shouldRestart;
}

bool QuorvelWindow::getIsClosed()
{
    return isClosing || isClosed;
}
