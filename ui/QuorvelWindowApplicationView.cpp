// The main window's application view: the start-up crash check, the reactions to the outside, the
// menu bar and the update, driver and integration operations.

#include "ui/QuorvelWindow.h"

#include "BuildSettings.h"
#include "diagnostics/AWSS3Utility.h"
#include "diagnostics/ZendeskReport.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "diagnostics/CrashFinder.h"
#include "platform/MessageBoxPresenter.h"
#include "profiles/App.h"
#include "profiles/PresetController.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/MacUtilities.h"
#include "shell/SingleApplication.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"
#include "ui/HeadsUpDisplay.h"
#include "shell/SettingsWriter.h"
#include "ui/QuorvelNotificationBanner.h"
#include "ui/QuorvelWindowShared.h"
#include "ui/SystemTrayController.h"
#include "ui/TabController.h"
#include "ui/ToastController.h"
#include "updates/ExtensionInstaller.h"
#include "updates/OldCoreAndNativePluginUpdater.h"
#include "updates/SoftwareUpdater.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QUrl>

using namespace QuorvelWindowShared;

// Turns events from outside the window (the service, the device link, the updater, the tray and
// the menus) into dialogs, tray messages, toasts or messages to the service. Its state is static
// and shared with the rest of the window class, and its pointers are checked before use because a
// controller may not exist yet or may be gone. Dialogs that must wait go into dialogUrls and
// dialogProperties, two lists kept in step by index. Waits for a single event are connections that
// the receiving slot removes itself. setupMenuBar has to run before setActionEnabled and
// enableQuorvelHotkeys have anything to act on.
QPointer<SoftwareUpdater> QuorvelWindow::softwareUpdater;
QPointer<OldCoreAndNativePluginUpdater> QuorvelWindow::oldCoreAndNativePluginUpdater;
QPointer<QObject> QuorvelWindow::translationsBanner;
// Id of the toast last shown for a crashed service, empty until the first crash.
// onServiceProcessCrashed uses it to replace that toast instead of adding another.
QString QuorvelWindow::brenixCrashPopupId;
// Also serves as the mark that the menus are built. The group is a child of the menu bar, so this
// pointer turns null when the bar is deleted, and setupMenuBar can then build the menus for a new
// one.
QPointer<QActionGroup> QuorvelWindow::actionGroupToToggle;
QMap<QString, QuorvelDefinitions::ModuleType> QuorvelWindow::m_prevUuidMap;
// A plain pointer, unlike the QPointer members, so it does not clear itself when the dialog dies.
// setDeviceErrorDialogClosed has to reset it, and that call only forgets the dialog without
// deleting it.
QObject* QuorvelWindow::deviceErrorDialogObj = nullptr;

namespace {

const QString kCrashCountKey = QStringLiteral("crashCount");
const QString kReportedAppVerKey = QStringLiteral("reportedAppVer");
const QString kDriverInstalledKey = QStringLiteral("driverInstalled");

const QString kPreferencesUrl = QStringLiteral("qrc:/views/menu_dialogs/Preferences.qml");
const QString kUpdatesUrl = QStringLiteral("qrc:/views/menu_dialogs/Updates.qml");
const QString kGettingStartedUrl = QStringLiteral("qrc:/views/dialogs/GettingStarted.qml");
const QString kQuickStartIntroUrl = QStringLiteral("qrc:/views/dialogs/QuickStartIntro.qml");
const QString kDownloadUpdateUrl = QStringLiteral("qrc:/views/dialogs/DownloadUpdate.qml");
const QString kCrashReportConsentUrl = QStringLiteral("qrc:/views/dialogs/CrashReportConsent.qml");

// Written without the dot, because QFileInfo::suffix() returns only what follows the last dot.
const QStringList kProfileFileSuffixes = {QStringLiteral("vellacor"), QStringLiteral("qvp")};

// Not owned. Null selects the file dialogs, and whoever sets a prompt must keep it alive until it
// is replaced or reset to null.
QuorvelWindow::IntegrationSigningPrompt* s_signingPrompt = nullptr;

// A handler that does not exist counts as a closed link, so callers need no null check of their
// own.
bool deviceLinkOpen()
{
    const SerialHandler* serialHandler = SerialHandler::_instance;
    return serialHandler && serialHandler->state == SerialHandler::OPEN;
}

} // namespace

void QuorvelWindow::showTrayMessage(const QString& title, const QString& text)
{
    SystemTrayController::getInstance()->showMessage(title, text, QSystemTrayIcon::NoIcon,
                                                     SystemTrayController::NO_ACTION);
}

namespace {

// The prompt used when none was set. Both dialogs return an empty string when the user cancels,
// which signIntegration takes as the wish to stop.
class FileDialogSigningPrompt : public QuorvelWindow::IntegrationSigningPrompt
{
public:
    QString integrationFolder() override
    {
        return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Select Integration Folder"), QString(),
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }
    QString privateKeyFile() override
    {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Select Private Key File"), QString(), QString(),
                                            nullptr, QFileDialog::DontUseNativeDialog);
    }
};

} // namespace

// --- Start-up crash check -----------------------------------------------------------------------

void QuorvelWindow::runStartupCrashCheck()
{
    // crashHandled is set only on the crash path below. After a clean previous run, a repeated
    // call comes through here again and simply looks at the tray preference once more.
    if (!crashFinder || crashFinder->crashHandled)
        return;

    // The dock icon is hidden only after a clean run. When the previous run crashed, this method
    // leaves the icon as it is, whatever the preference says.
    if (!crashFinder->crashedPrevSession) {
        const UserPreferences* preferences = UserPreferences::_instance;
        if (preferences && preferences->isCloseToTray())
            MacUtilities::hideDockIcon();
        return;
    }

    // Marked before any of the work, so a second call cannot count the same crash twice or upload
    // again. The counter starts from 0 when the key is missing: the first crash stores 1, and a
    // stored 4 becomes 5.
    crashFinder->crashHandled = true;
    QSettings settings;
    settings.setValue(kCrashCountKey, settings.value(kCrashCountKey, 0).toInt() + 1);
    log(Logger::WARNING) << "QuorvelWindow::runStartupCrashCheck the previous run crashed"
                         << (appClosingStartedPrevSession ? " while closing" : "") << Qt::endl;

    if (appClosingStartedPrevSession) {
        // The logs of the crashed close go to the storage at once; the consent dialog waits in the
        // start-up queue for what the user can tell about it.
        AWSS3Utility* uploader = AWSS3Utility::getInstance();
        // Connected before the upload starts, so that its completion cannot be missed. The signal
        // hands the object over to deleteInstance, and the unique connection keeps that from
        // happening twice. Signal and slot are matched by text at run time, so renaming either one
        // still compiles but breaks the connection. Without a main window the logs are still
        // uploaded, but nothing is connected to the completion.
        if (mainWindow)
            QObject::connect(uploader, SIGNAL(awsRequestsComplete(QObject*)), mainWindow,
                             SLOT(deleteInstance(QObject*)), Qt::UniqueConnection);
        uploader->uploadLogsToAWS(true);
        AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::CRASH_DETECTED,
                                                     QStringLiteral("Closing the app - detected on start"), QString(),
                                                     QString(), 0, {});
        queueDialog(kCrashReportConsentUrl);
    }
}

// The facts pointer must not be null. Fields whose source object does not exist keep the value the
// caller gave them, while the disconnections are overwritten in every case, with those of the last
// session and not the running one.
void QuorvelWindow::addIssueReportFacts(IssueReportMessage::Facts* facts)
{
    if (oldCoreAndNativePluginUpdater) {
        facts->firmwareVersion = oldCoreAndNativePluginUpdater->getFirmwareVersionSettings();
        facts->screenVersion = oldCoreAndNativePluginUpdater->getScreenVersionSettings();
    }
    if (tabController)
        facts->profileSkipMode = tabController->getProfileSkipMode();
    facts->sessionDisconnections = m_moduleDisconnectionDataLastSession;
}

void QuorvelWindow::checkForLaunchAtStartupSetting()
{
    // Works in one direction only: the launch at start-up is enabled again at every call while the
    // preference is on, and nothing is removed here when it is off.
    UserPreferences* preferences = getUserPreferences();
    if (preferences && preferences->isRunAtLoad())
        preferences->enableLaunchAtStartup();
}

void QuorvelWindow::reportUpdatedVersions()
{
    const QString versions = VersionUtility::getAllVersionsAsString();
    QSettings settings;
    // The combined text is compared as a whole, so a change of any single version in it counts, a
    // return to an older one included. On a first run the missing key reads as an empty string,
    // which differs from any real version text and so is reported too.
    if (versions == settings.value(kReportedAppVerKey, QString()).toString())
        return;
    AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::SOFTWARE_UPDATING, QStringLiteral("Updated"),
                                                 versions, QString(), 0, {});
    // Stored once sent, so that each installed version is reported once rather than at every start.
    settings.setValue(kReportedAppVerKey, versions);
}

// --- Handlers the application view connects -----------------------------------------------------

void QuorvelWindow::onUpdateWindowTriggered()
{
    // launchAppUpdateDialog only puts the offer into the queue. It has to run before
    // launchNextDialog, or the offer would still be missing when the queue moves on.
    launchAppUpdateDialog();
    launchNextDialog();
    startOrDeferCoreVersionCheck();
}

void QuorvelWindow::onRolloutsUpdated()
{
    const UserPreferences* preferences = UserPreferences::_instance;
    // Preferences that do not exist yet count as the feature being switched off, so no update
    // starts without an explicit yes.
    if (preferences && preferences->featureEnabled(UserPreferences::SOFTWARE_UPDATE)) {
        log(Logger::INFO) << "Rollout detected, starting updater" << Qt::endl;
        if (softwareUpdater)
            softwareUpdater->start();
    } else {
        log(Logger::INFO) << "Below update Rollout Threshold, skipping auto update" << Qt::endl;
    }
}

void QuorvelWindow::onServiceProcessCrashed()
{
    ToastController* toasts = ToastController::getInstance();
    // The earlier toast goes first, so repeated crashes leave one message on screen rather than a
    // stack. The hasToast check covers a toast that is already gone although its id is still
    // remembered here.
    if (!brenixCrashPopupId.isEmpty() && toasts->hasToast(brenixCrashPopupId))
        toasts->removeToast(brenixCrashPopupId);
    brenixCrashPopupId = toasts->addToast(
        tr("Fabrane Service is not responding. To resolve this, please restart your computer and reopen Vellacor "
           "Fabrane. If this problem persists, please contact %1 for help.")
            .arg(QStringLiteral(FABRANE_SUPPORT_EMAIL)),
        ToastController::INFO);
}

void QuorvelWindow::onDriverInstallationExitCode(int exitCode)
{
    log(Logger::INFO) << "QuorvelWindow::addApplicationView driver installation complete with exit code " << exitCode
                      << Qt::endl;
    AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::INSTALL_WINDOWS_DRIVERS_COMPLETE,
                                                 QVariantMap{{QStringLiteral("Exit Code"), exitCode}}, QVariantMap());
    // The exit code comes inside the service's message: a modal box opened here would keep every
    // later message waiting until the user closes it. It is shown from the event loop instead; results
    // that come while one waits or is shown are logged above and go no further.
    static bool resultWaiting = false;
    if (resultWaiting)
        return;
    resultWaiting = true;
    QMetaObject::invokeMethod(
        this,
        [exitCode]() {
            // The flag falls only after the handler returns, and for a failure that is after the
            // user has closed the box. If -1 arrives and -2 follows while the box is up, -2 is
            // logged and sent to the statistics but opens no second box.
            handleDriverInstallationResult(exitCode);
            resultWaiting = false;
        },
        Qt::QueuedConnection);
}

void QuorvelWindow::onProfilesDataReceived()
{
    if (tabController)
        tabController->setupSignals();
    // Only the first delivery of profile data counts. The slot removes its own connection, so
    // later deliveries neither set up the tabs' signals again nor repeat the tray notice.
    if (Brenix* brenix = Brenix::_instance)
        QObject::disconnect(brenix, &Brenix::profilesData, this, &QuorvelWindow::onProfilesDataReceived);
    const UserPreferences* preferences = UserPreferences::_instance;
    // A run started with the restart argument stays quiet, since the user has just had the
    // application open and needs no reminder that it lives in the tray.
    if (preferences && preferences->isCloseToTray() && !restartedFromLanguageChange())
        showCloseToTrayNotification();
}

void QuorvelWindow::showCloseToTrayNotification()
{
    // Both texts stay empty unless each link of the chain exists: the profile model, its active
    // profile and that profile's application. A profile without an application still supplies its
    // title.
    QString title;
    QString appName;
    if (ProfileModel* profiles = ProfileModel::_instance) {
        if (const QSharedPointer<Profile> profile = profiles->activeProfile()) {
            title = profile->title();
            if (const QSharedPointer<App> app = profile->app())
                appName = app->name();
        }
    }
    showTrayMessage(QStringLiteral("Vellacor Fabrane"), closeToTrayNotificationText(title, appName));
}

// --- Reactions ----------------------------------------------------------------------------------

bool QuorvelWindow::isLoadableProfileFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Both tests must hold. "Work.QVP" passes because case is ignored, "Work.qvp.bak" fails
    // because its suffix is "bak", and a folder named "Work.qvp" fails because it is no file. The
    // content is not looked at here.
    return info.isFile() && kProfileFileSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

void QuorvelWindow::loadProfileFromQvpFile()
{
    // An empty path is the normal case of a start without a profile file and ends silently,
    // whereas a path that fails the check below is logged.
    const QString path = SingleApplication::_instance ? SingleApplication::_instance->getQvpFile() : QString();
    if (path.isEmpty())
        return;
    // The path came from outside (the command line, a second start, the operating system): only a
    // profile file that exists goes to the service, never a folder, a device or anything else.
    if (!isLoadableProfileFile(path)) {
        log(Logger::WARNING) << "QuorvelWindow::loadProfileFromQvpFile not a profile file: " << path << Qt::endl;
        return;
    }
    // The flipped modules travel in the same message as the path, as "flipData" beside "fileName".
    // With nothing flipped the array is sent empty rather than left out.
    QJsonArray flipped;
    for (const QString& uuid : QuorvelLayout::getInstance()->getFlippedUuids())
        flipped.append(uuid);
    Brenix::getInstance()->send(Brenix::LOAD_PROFILE, QJsonObject{{QStringLiteral("fileName"), path},
                                                                  {QStringLiteral("flipData"), flipped}});
}

void QuorvelWindow::checkFirmwareAndScreenUpdateFromCore()
{
    if (oldCoreAndNativePluginUpdater)
        oldCoreAndNativePluginUpdater->checkFirmwareAndScreenUpdateFromCore();
    // Ends the wait that startOrDeferCoreVersionCheck set up, so a later reconnection of the
    // device does not check again by itself. When the slot runs without such a wait, the
    // disconnect simply finds nothing.
    if (SerialHandler* serialHandler = SerialHandler::_instance)
        QObject::disconnect(serialHandler, &SerialHandler::dataResourceConnected, this,
                            &QuorvelWindow::checkFirmwareAndScreenUpdateFromCore);
}

void QuorvelWindow::handleDeviceError(QString errorMessage)
{
    showTrayMessage(QStringLiteral("Vellacor Console USB connection lost"), errorMessage);
}

void QuorvelWindow::setDeviceErrorDialogClosed()
{
    deviceErrorDialogObj = nullptr;
}

// --- Menu bar -----------------------------------------------------------------------------------

void QuorvelWindow::setupMenuBar(QMenuBar* menuBar)
{
    if (actionGroupToToggle || !menuBar)
        return;
    log(Logger::INFO) << "QuorvelWindow::setupMenuBar start" << Qt::endl;

    // QMenuBar::addMenu does not take ownership of a menu passed to it. The parent given here is
    // what deletes these menus together with the bar.
    QMenu* fileMenu = new QMenu(tr("File"), menuBar);
    QMenu* windowMenu = new QMenu(tr("Window"), menuBar);
    QMenu* communityMenu = new QMenu(tr("Community"), menuBar);
    QMenu* helpMenu = new QMenu(tr("Help"), menuBar);
    actionGroupToToggle = new QActionGroup(menuBar);
    // The group exists to switch its actions on and off together, not to make a choice among them,
    // whereas a new QActionGroup is exclusive by default.
    actionGroupToToggle->setExclusive(false);

    // One row of the menu table. Rows appear in their menu in list order, and a row without a
    // handler becomes a separator whose other fields are ignored.
    struct MenuEntry
    {
        QMenu* menu;
        QString text;
        QString shortcut;
        // A second key for the same action, such as Ctrl+N beside Ctrl+T for a new profile.
        QString extraShortcut;
        // The name by which setActionEnabled finds the action. Actions without one cannot be
        // switched individually from outside.
        QString objectName;
        // The state at the start. Save Profile and Share Profile begin disabled and wait for
        // setActionEnabled.
        bool enabled;
        // True for the File and Window actions, which enableQuorvelHotkeys switches as a block.
        // Community and Help stay out of the group and remain usable meanwhile.
        bool grouped;
        std::function<void()> handler;
    };
    // Read when the action fires, not when the menu is built. The handlers look up the tab and
    // preset controllers in the same late way, so one created after the menus is found and a
    // deleted one makes the action do nothing.
    const auto window = [] { return mainWindow; };
    const QList<MenuEntry> entries = {
        {fileMenu, tr("Preferences"), {}, {}, QStringLiteral("preferencesAction"), true, true,
         [] { launchDialog(kPreferencesUrl, QuorvelDefinitions::NORMAL, true, QVariantMap()); }},
        {fileMenu, {}, {}, {}, {}, true, false, nullptr},
        {fileMenu, tr("New Profile"), QStringLiteral("Ctrl+T"), QStringLiteral("Ctrl+N"), {}, true, true,
         [] {
             if (tabController)
                 tabController->onNewTab();
         }},
        {fileMenu, tr("Close Profile"), QStringLiteral("Ctrl+Alt+W"), {}, {}, true, true,
         [] {
             if (tabController)
                 tabController->closeTab();
         }},
        {fileMenu, tr("Close Window"), QStringLiteral("Ctrl+W"), {}, {}, true, true,
         [window] {
             // Close Window takes the ordinary close(), which passes through closeEvent and can be
             // turned down there. Quit asks for forceClose instead.
             if (QuorvelWindow* w = window())
                 w->close();
         }},
        {fileMenu, {}, {}, {}, {}, true, false, nullptr},
        {fileMenu, tr("Save Profile"), QStringLiteral("Ctrl+S"), {}, QStringLiteral("saveTab"), false, true,
         [] {
             if (presetController)
                 presetController->save(QString(), -1);
         }},
        {fileMenu, tr("Load Profile"), QStringLiteral("Ctrl+O"), {}, {}, true, true,
         [] {
             if (presetController)
                 presetController->load(QString(), false, false, false);
         }},
        {fileMenu, {}, {}, {}, {}, true, false, nullptr},
        {fileMenu, tr("Quit"), QStringLiteral("Ctrl+Q"), {}, {}, true, true,
         [window] {
             if (QuorvelWindow* w = window())
                 w->forceClose();
         }},
        {windowMenu, tr("Minimize"), QStringLiteral("Ctrl+M"), {}, {}, true, true,
         [] { SystemTrayController::getInstance()->hide(); }},
        {windowMenu, {}, {}, {}, {}, true, false, nullptr},
        {windowMenu, tr("Select Next Profile"), QStringLiteral("Meta+Tab"), QStringLiteral("Meta+PgDown"), {}, true,
         true, [] {
             if (tabController)
                 tabController->nextTab();
         }},
        {windowMenu, tr("Select Previous Profile"), QStringLiteral("Meta+Shift+Tab"), QStringLiteral("Meta+PgUp"), {},
         true, true, [] {
             if (tabController)
                 tabController->previousTab();
         }},
        {communityMenu, tr("Share Profile"), {}, {}, QStringLiteral("shareProfile"), false, false,
         [] {
             if (tabController && presetController)
                 presetController->sendCurrentProfile(tabController->getTabTitle(-1));
         }},
        {communityMenu, tr("Community Profiles"), {}, {}, {}, true, false,
         [] {
             QDesktopServices::openUrl(
                 QUrl(QStringLiteral("https://") + QStringLiteral(FABRANE_ORGANIZATION_DOMAIN) + QStringLiteral("/profiles")));
         }},
        {helpMenu, tr("Vellacor Updates"), {}, {}, QStringLiteral("updatesAction"), true, false,
         [] { openVellacorUpdatesPage(); }},
        {helpMenu, tr("Customer Support"), {}, {}, {}, true, false, [] { startIssueReport(true); }},
        {helpMenu, tr("Help Articles"), {}, {}, {}, true, false,
         [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QStringLiteral(FABRANE_HELP_CENTER_HOST))); }},
        {helpMenu, tr("Getting Started"), {}, {}, {}, true, false, [] { showGettingStarted(); }},
    };

    // The developer tools come first in Help.
    QMenu* developerTools = helpMenu->addMenu(tr("Developer Tools"));
    // Added outside the table because it sits in a submenu, so it has no shortcut, no object name
    // and no place in the switched group.
    QAction* signAction = developerTools->addAction(tr("Sign Integration"));
    QObject::connect(signAction, &QAction::triggered, [] { signIntegration(); });

    // Keyed by the translated label, so the lookups below must use exactly the same source text as
    // the table. After a rename on one side only, value() would return null.
    QMap<QString, QAction*> byText;
    for (const MenuEntry& entry : entries) {
        if (!entry.handler) {
            entry.menu->addSeparator();
            continue;
        }
        QAction* action = entry.menu->addAction(entry.text);
        byText.insert(entry.text, action);
        // In portable text on macOS, Ctrl stands for the Command key and Meta for the Control key,
        // so "Ctrl+S" is Command-S and "Meta+Tab" is Control-Tab.
        if (!entry.shortcut.isEmpty())
            action->setShortcut(QKeySequence(entry.shortcut, QKeySequence::PortableText));
        if (!entry.objectName.isEmpty())
            action->setObjectName(entry.objectName);
        action->setEnabled(entry.enabled);
        if (entry.grouped)
            actionGroupToToggle->addAction(action);
        // The connection keeps its own copy of the handler, because the table is a local list and
        // is gone long before the user clicks.
        const std::function<void()> handler = entry.handler;
        QObject::connect(action, &QAction::triggered, action, [handler] { handler(); });
        // The extra key triggers the action instead of calling the handler, so menu and key share
        // one path. It belongs to the main window but works in every window of the application,
        // and it is left out when no main window exists yet.
        if (!entry.extraShortcut.isEmpty() && mainWindow) {
            auto* shortcut = new QShortcut(QKeySequence(entry.extraShortcut, QKeySequence::PortableText), mainWindow);
            shortcut->setContext(Qt::ApplicationShortcut);
            QObject::connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
        }
    }
    // Places the entry in the application menu on macOS. Setting the role outright avoids Qt's
    // default of guessing it from the label, which is a translation here.
    byText.value(tr("Preferences"))->setMenuRole(QAction::PreferencesRole);

    // The tray's entries trigger the same actions, so they open the same dialogs under the same rules.
    SystemTrayController* tray = SystemTrayController::getInstance();
    QObject::connect(tray, &SystemTrayController::showPreferences, byText.value(tr("Preferences")), &QAction::trigger);
    QObject::connect(tray, &SystemTrayController::showUpdates, byText.value(tr("Vellacor Updates")), &QAction::trigger);
    QObject::connect(tray, &SystemTrayController::showReporting, byText.value(tr("Customer Support")),
                     &QAction::trigger);

    menuBar->addMenu(fileMenu);
    menuBar->addMenu(windowMenu);
    menuBar->addMenu(communityMenu);
    menuBar->addMenu(helpMenu);
    log(Logger::INFO) << "QuorvelWindow::setupMenuBar end" << Qt::endl;
}

void QuorvelWindow::setActionEnabled(const QString& objectName, bool enabled)
{
    if (!mainWindow)
        return;
    // The search reaches the actions because each is a child of its menu and each menu a child of
    // the bar. An unknown name is ignored.
    if (QAction* action = mainWindow->menuBar()->findChild<QAction*>(objectName))
        action->setEnabled(enabled);
}

void QuorvelWindow::enableQuorvelHotkeys(bool enable)
{
    // Switching the group back on does not revive an action that was disabled on its own: Save
    // Profile stays grey until setActionEnabled enables it.
    if (actionGroupToToggle)
        actionGroupToToggle->setEnabled(enable);
}

void QuorvelWindow::showGettingStarted()
{
    launchDialog(kGettingStartedUrl, QuorvelDefinitions::NORMAL, true, QVariantMap());
}

void QuorvelWindow::showQuickStartIntro(const QString& appKey, bool launchQueued)
{
    launchDialog(kQuickStartIntroUrl, QuorvelDefinitions::NORMAL, launchQueued,
                 QVariantMap{{QStringLiteral("appKey"), appKey}});
}

void QuorvelWindow::showTranslationsBanner()
{
    if (!mainLayout)
        return;
    QuorvelNotificationBanner* banner = QuorvelNotificationBanner::showBanner(
        mainLayout, tr("We noticed your system language is German. Language settings can be changed in preferences."));
    // Stored before the null check, so that a failed attempt also clears the reference to an
    // earlier banner.
    translationsBanner = banner;
    if (!banner)
        return;
    QObject::connect(banner, &QuorvelNotificationBanner::bannerPressed, mainWindow,
                     &QuorvelWindow::translationsBannerClicked);
    QObject::connect(banner, &QuorvelNotificationBanner::closeButtonPressed, mainWindow,
                     &QuorvelWindow::translationsBannerClosed);
}

void QuorvelWindow::translationsBannerClicked()
{
    // Opening the preferences answers the hint, so the banner is closed along with it, whether or
    // not the dialog could be opened.
    launchDialog(kPreferencesUrl, QuorvelDefinitions::NORMAL, true, QVariantMap());
    translationsBannerClosed();
}

void QuorvelWindow::translationsBannerClosed()
{
    // Casting a null pointer gives null, so a call after the banner has gone does nothing.
    if (auto* banner = qobject_cast<QuorvelNotificationBanner*>(translationsBanner.data()))
        QuorvelNotificationBanner::closeBanner(banner);
}

// --- Update, driver and integration dialogs -----------------------------------------------------

void QuorvelWindow::launchAppUpdateDialog()
{
    // The offer may be triggered repeatedly while it still waits, and it must not be queued twice.
    if (dialogUrls.contains(kDownloadUpdateUrl))
        return;
    // The offer comes first, after a crash report's consent only.
    const int index = dialogUrls.contains(kCrashReportConsentUrl) ? 1 : 0;
    // Both lists take the entry at the same place, or a dialog would get another one's properties.
    // With the consent in front, [consent, A] becomes [consent, offer, A]; without it, [A] becomes
    // [offer, A]. The qMin keeps the index within each list.
    dialogUrls.insert(qMin(index, dialogUrls.size()), kDownloadUpdateUrl);
    dialogProperties.insert(qMin(index, dialogProperties.size()), QVariantMap());
}

void QuorvelWindow::launchAllUpdateDialogs()
{
    // Adds no download offer, unlike onUpdateWindowTriggered: it moves the queue on as it stands
    // and then sees to the core's version check.
    launchNextDialog();
    startOrDeferCoreVersionCheck();
}

void QuorvelWindow::startOrDeferCoreVersionCheck()
{
    // With the link open the check runs at once, or not at all if the updater is missing.
    // Otherwise it waits for the link, and the unique connection makes any number of deferred
    // calls end in a single check.
    if (deviceLinkOpen()) {
        if (oldCoreAndNativePluginUpdater)
            oldCoreAndNativePluginUpdater->checkFirmwareAndScreenUpdateFromCore();
        return;
    }
    // Once, when the link next opens: the slot removes this connection again.
    if (mainWindow)
        QObject::connect(SerialHandler::getInstance(), &SerialHandler::dataResourceConnected, mainWindow,
                         &QuorvelWindow::checkFirmwareAndScreenUpdateFromCore, Qt::UniqueConnection);
}

void QuorvelWindow::openVellacorUpdatesPage()
{
    // Opened as its own kind, while the other dialogs launched here are NORMAL. launchDialog
    // refuses a kind that is already open, so a second request does not stack another updates
    // page.
    launchDialog(kUpdatesUrl, QuorvelDefinitions::UPDATE, true, QVariantMap());
}

void QuorvelWindow::installAdobeExtension(bool force)
{
    ExtensionInstaller::install(QStringLiteral("adobe"), force);
}

void QuorvelWindow::setIntegrationSigningPrompt(IntegrationSigningPrompt* prompt)
{
    s_signingPrompt = prompt;
}

void QuorvelWindow::signIntegration()
{
    // Lives on the stack until the method ends, which covers both questions asked through the
    // pointer below.
    FileDialogSigningPrompt fileDialogs;
    IntegrationSigningPrompt* prompt = s_signingPrompt ? s_signingPrompt : &fileDialogs;
    // The key file is asked for only once a folder is chosen, and cancelling either question ends
    // the operation without a message.
    const QString folder = prompt->integrationFolder();
    if (folder.isEmpty())
        return;
    const QString keyFile = prompt->privateKeyFile();
    if (keyFile.isEmpty())
        return;
    // The array is read by position, folder first and key file second. Only the path of the key is
    // put into the message, not its content.
    Brenix::getInstance()->send(Brenix::SIGN_PACKAGE, QJsonArray{folder, keyFile});
}

bool QuorvelWindow::osRequiresDriverInstallation()
{
    // The answer is no in every case, and ensureDriverInstalled correspondingly does nothing,
    // whatever force says.
    return false;
}

void QuorvelWindow::ensureDriverInstalled(bool force)
{
    Q_UNUSED(force)
}

void QuorvelWindow::handleDriverInstallationResult(int exitCode)
{
    // Only negative codes count as failure: -1 shows the warning, while 0 and any positive code
    // store the mark. A failure leaves a mark from an earlier success in place. exec returns only
    // when the box is closed, which is why the caller defers this method to the event loop.
    if (exitCode < 0) {
        MessageBoxPresenter::Message message;
        message.icon = QMessageBox::Warning;
        message.text = tr("Driver not installed (Exit code %1)").arg(exitCode);
        message.informativeText =
            tr("Admin privileges are required to install the driver. Go to Help > Vellacor Updates to try again.");
        message.buttons = QMessageBox::Close;
        MessageBoxPresenter::instance()->exec(message);
        return;
    }
    QSettings().setValue(kDriverInstalledKey, true);
}

bool QuorvelWindow::restartedFromLanguageChange()
{
    for (const QString& argument : QCoreApplication::arguments()) {
        // The whole argument must match, apart from case; one that merely contains the text does
        // not count.
        if (argument.compare(RESTART_ARGUMENT, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool QuorvelWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // Returning false passes each native message on to Qt's usual handling, whereas true would
    // stop it here.
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
    return false;
}

void QuorvelWindow::restoreHUDGeometry()
{
    HeadsUpDisplay::getInstance()->resetHUDGeometry();
}
