#include "ui/QuorvelWindow.h"

#include "diagnostics/AWSS3Utility.h"
#include "diagnostics/ZendeskReport.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "diagnostics/CrashFinder.h"
#include "profiles/PresetController.h"
#include "profiles/ProfileModel.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "ui/PreviewLayoutDialog.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/MacUtilities.h"
#include "shell/QMLAdder.h"
#include "shell/SessionBreadcrumbs.h"
#include "shell/SettingsWriter.h"
#include "shell/SingleApplication.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"
#include "ui/FrameStamps.h"
#include "ui/FullViewProbe.h"
#include "ui/ModuleSettingsPlacement.h"
#include "ui/QuorvelRemoteNotifications.h"
#include "ui/SystemTrayController.h"
#include "ui/TabController.h"
#include "ui/ToastController.h"
#include "ui/QuorvelWindowShared.h"
#include "ui/WindowNotices.h"
#include "ui/WindowRunFacts.h"
#include "updates/NativePluginInstaller.h"
#include "updates/OldCoreAndNativePluginUpdater.h"
#include "updates/SoftwareUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>


const QString QuorvelWindow::LOGIN_INFO_QSETTING_PARAM = QStringLiteral("liqp!7dafe");
const QString QuorvelWindow::RESTART_ARGUMENT = QStringLiteral("appRestartedFromLanguageChange");

bool QuorvelWindow::isAppRestarting = false;

QuorvelWindow* QuorvelWindow::mainWindow = nullptr;
CrashFinder* QuorvelWindow::crashFinder = nullptr;
QPointer<QQmlContext> QuorvelWindow::rootContext;
QPointer<QVBoxLayout> QuorvelWindow::mainLayout;
QPointer<QQuickWidget> QuorvelWindow::onboardingView;
QPointer<QuorvelDefinitions> QuorvelWindow::pDefinitions;
bool QuorvelWindow::applicationViewBuilt = false;
QPointer<TabController> QuorvelWindow::tabController;
QPointer<PresetController> QuorvelWindow::presetController;
QPointer<NativePluginInstaller> QuorvelWindow::nativePluginInstaller;
QPointer<SystemTrayController> QuorvelWindow::systemTrayController;

QString& QuorvelWindow::lastState = SessionBreadcrumbs::previousState;
qint64& QuorvelWindow::m_lastSessionTIme = SessionBreadcrumbs::previousSessionTime;
bool QuorvelWindow::appClosingStartedPrevSession = false;
bool QuorvelWindow::isFirstAppLaunch = false;
bool QuorvelWindow::showAppsRestartRequiredNotification = false;
bool QuorvelWindow::isDoneInitializing = false;
bool QuorvelWindow::isDoneInitializingMainView = false;
bool QuorvelWindow::isForceClose = false;
bool QuorvelWindow::isClosing = false;
bool QuorvelWindow::isClosed = false;

QStringList QuorvelWindow::dialogUrls;
QList<QVariantMap> QuorvelWindow::dialogProperties;
QMap<QObject*, QMetaObject::Connection> QuorvelWindow::dialogs;
QMap<int, bool> QuorvelWindow::isDialogOpen;
bool QuorvelWindow::startupDialogsComplete = false;
int QuorvelWindow::moduleSettingsWindowX = 0;
int QuorvelWindow::moduleSettingsWindowY = 0;
bool QuorvelWindow::firstModuleSettingsLoad = true;

int QuorvelWindow::m_numModulesConnected = 0;
QVariantMap QuorvelWindow::m_moduleDisconnectionDataSession;
QVariantMap QuorvelWindow::m_moduleDisconnectionDataLifetime;
QVariantMap QuorvelWindow::m_moduleDisconnectionDataLastSession;

using namespace QuorvelWindowShared;

namespace {

const QString kFirstLaunchKey = QStringLiteral("ftadtlk");

const QString kWindowTitle = QStringLiteral("Fabrane (Legacy 4.1)");
const QString kOnboardingUrl = QStringLiteral("qrc:/views/Onboarding.qml");

constexpr int kDeferredCloseDelayMs = 1;

// The default size of a window that has none, and the limits that no screen makes smaller.
constexpr int kDefaultWidth = 925;
constexpr int kDefaultHeight = 675;
constexpr int kMinimumWidthCap = 617;
constexpr int kMinimumHeightCap = 450;
constexpr int kScreenMargin = 50;

} // namespace

QuorvelWindow::QuorvelWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QuorvelWindow::~QuorvelWindow()
{
    SettingsWriter::getInstance()->setValues({{CrashFinder::CRASHED_KEY, false}});
    // Signal handlers, the dock and the single-instance server ask for the window at any time; once
    // it is gone they must find none rather than a dangling one.
    if (mainWindow == this) {
        mainWindow = nullptr;
        MainWindowHandle::setInstance(nullptr);
    }
}

// --- Start-up -----------------------------------------------------------------------------------

void QuorvelWindow::initializeWindow(CrashFinder* finder)
{
    QSettings settings;
    crashFinder = finder;
    WindowNotices::install();
    WindowRunFacts::install();
    FrameStamps::installFromEnvironment();
    // Whether the previous run had begun closing is the crash check's finding; without a crash check
    // object the previous run counts as not closing.
    appClosingStartedPrevSession = finder && finder->appClosingStartedPrevSession;

    // Read before this run's first breadcrumb overwrites them.
    SessionBreadcrumbs::beginSession();
    m_moduleDisconnectionDataLastSession = settings.value(kDisconnectionsSessionKey).toMap();
    m_moduleDisconnectionDataLifetime = settings.value(kDisconnectionsLifetimeKey).toMap();

    setLastState(QStringLiteral("initializing"));
    QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine();
    rootContext = engine ? engine->rootContext() : nullptr;

    // Updaters (the application view's part): created once, published under their class names. The
    // plug-in installer comes first: the coordinator records and reports its outcomes, and the
    // installer asks the coordinator's version check before it installs.
    if (!nativePluginInstaller)
        nativePluginInstaller = new NativePluginInstaller(nullptr);
    QMLAdder::setContextObject(QStringLiteral("NativePluginInstaller"), nativePluginInstaller);
    if (!oldCoreAndNativePluginUpdater) {
        oldCoreAndNativePluginUpdater = new OldCoreAndNativePluginUpdater(nullptr, nativePluginInstaller);
        QObject::connect(oldCoreAndNativePluginUpdater, &OldCoreAndNativePluginUpdater::appsRestartRequired,
                         []() { showAppsRestartRequiredNotification = true; });
    }
    nativePluginInstaller->setUpdater(oldCoreAndNativePluginUpdater);
    QMLAdder::setContextObject(QStringLiteral("OldCoreAndNativePluginUpdater"), oldCoreAndNativePluginUpdater);
    if (!softwareUpdater) {
        softwareUpdater = new SoftwareUpdater();
        // Once the maintenance tool runs, the application ends the orderly way.
        softwareUpdater->setCloseApplication([] {
            if (QuorvelWindow* window = getInstance())
                window->forceClose();
            else
                QCoreApplication::quit();
        });
    }
    QMLAdder::setContextObject(QStringLiteral("SoftwareUpdater"), softwareUpdater);

    if (mainWindow)
        return;

    mainWindow = new QuorvelWindow();
    MainWindowHandle::setInstance(mainWindow);
    QMLAdder::setContextObject(QStringLiteral("_mainWindow"), mainWindow);
    pDefinitions = new QuorvelDefinitions();
    QMLAdder::setContextObject(QStringLiteral("_quorvelDefinitions"), pDefinitions);
    if (rootContext)
        rootContext->setContextProperty(QStringLiteral("versionInfo"), VersionUtility::getAllVersionsAsQMap());

    mainLayout = new QVBoxLayout();
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    auto* central = new QWidget();
    central->setObjectName(QStringLiteral("central"));
    central->setLayout(mainLayout);

    readGeometrySettings();
    mainWindow->setUnifiedTitleAndToolBarOnMac(true);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, mainWindow, &QuorvelWindow::setWindowSizeLimits);
    mainWindow->setWindowSizeLimits();

    mainWindow->setWindowTitle(kWindowTitle);
    mainWindow->setCentralWidget(central);

    // The notices feed carries the feature roll-outs; the preferences decide with them.
    QObject::connect(QuorvelRemoteNotifications::getInstance(), &QuorvelRemoteNotifications::featureRollouts,
                     getUserPreferences(), &UserPreferences::setRollouts);

    if (isLoggedInfo())
        addApplicationView();
    else
        addOnboardingView();

    // By name: only the application object of a real run declares the signal.
    if (qApp->metaObject()->indexOfSignal("showUp()") >= 0)
        QObject::connect(qApp, SIGNAL(showUp()), mainWindow, SLOT(showUp()));

    // Growing the window by one pixel and back makes the layouts settle around the new view.
    mainWindow->resize(mainWindow->width() + 1, mainWindow->height() + 1);
    mainWindow->resize(mainWindow->width() - 1, mainWindow->height() - 1);

    mainWindow->setWindowIcon(QIcon(kAppIcon));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &QuorvelWindow::onAboutToQuit, Qt::DirectConnection);

    if (isClosing) {
        // A close arrived while the views were being built: carry it out now that they are.
        setLastState(QStringLiteral("deferring app close"));
        auto* timer = new QTimer(mainWindow);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, mainWindow, []() {
            log(Logger::WARNING) << "QuorvelWindow::initializeWindow : App close attempted while initializing window"
                                 << Qt::endl;
            if (mainWindow)
                mainWindow->close();
        });
        timer->start(kDeferredCloseDelayMs);
    }

    // Module connection tracking (the application view's part).
    QObject::connect(QuorvelLayout::getInstance(), &QuorvelLayout::layoutModelUpdated, mainWindow,
                     &QuorvelWindow::layoutUpdated);

    setLastState(QStringLiteral("initialization completed"));
    isDoneInitializingMainView = true;
    log(Logger::DEBUG) << "QuorvelWindow::initializeWindow : end" << Qt::endl;
}

QuorvelWindow* QuorvelWindow::getInstance()
{
    return mainWindow;
}

void QuorvelWindow::setLastState(const QString& state)
{
    SessionBreadcrumbs::setLastState(state);
}

QString QuorvelWindow::getLastState()
{
    return lastState;
}

void QuorvelWindow::readGeometrySettings()
{
    if (!mainWindow)
        return;
    QSettings settings;
    mainWindow->restoreGeometry(settings.value(kGeometryKey).toByteArray());
    mainWindow->restoreState(settings.value(kWindowStateKey).toByteArray(), kWindowStateVersion);
}

QuorvelWindow::SizeLimits QuorvelWindow::sizeLimitsFor(const QSize& screen, const QSize& window)
{
    int minimumWidth = qMin(screen.width() - kScreenMargin, kMinimumWidthCap);
    if (minimumWidth <= 0)
        minimumWidth = kDefaultWidth;
    int minimumHeight = qMin(screen.height() - kScreenMargin, kMinimumHeightCap);
    if (minimumHeight <= 0)
        minimumHeight = kDefaultHeight;

    // A window too large for the screen falls back to the minimum, not to the screen's size.
    int width = window.width();
    if (width == 0)
        width = kDefaultWidth;
    else if (width < minimumWidth || width > screen.width() - kScreenMargin)
        width = minimumWidth;
    int height = window.height();
    if (height == 0)
        height = kDefaultHeight;
    else if (height < minimumHeight || height > screen.height() - kScreenMargin)
        height = minimumHeight;

    return {QSize(width, height), QSize(minimumWidth, minimumHeight)};
}

void QuorvelWindow::setWindowSizeLimits()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window that was never sized (no stored geometry) has only Qt's placeholder size: it counts
    // as having none, so that it opens at the default size.
    const QSize current = testAttribute(Qt::WA_Resized) ? size() : QSize(0, 0);
    const SizeLimits limits = sizeLimitsFor(screen->size(), current);
    resize(limits.size);
    setMinimumWidth(limits.minimum.width());
    setMinimumHeight(limits.minimum.height());
}

bool QuorvelWindow::isLoggedInfo()
{
    return QSettings().value(LOGIN_INFO_QSETTING_PARAM, false).toBool();
}

void QuorvelWindow::addOnboardingView()
{
    QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine();
    if (!engine) {
        log(Logger::WARNING) << "QuorvelWindow::addOnboardingView : no QML engine, the onboarding is not shown"
                             << Qt::endl;
        mainWindow->show();
        return;
    }
    onboardingView = new QQuickWidget(engine, mainWindow);
    onboardingView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    onboardingView->setSource(QUrl(kOnboardingUrl));
    for (const QQmlError& error : onboardingView->errors())
        log(Logger::WARNING) << "QuorvelWindow::addOnboardingView : " << error.toString() << Qt::endl;
    // The view's QML may have closed the window (and so deleted the view) while it was created.
    if (!onboardingView)
        return;
    onboardingView->setContentsMargins(0, 0, 0, 0);
    onboardingView->setAttribute(Qt::WA_AlwaysStackOnTop);
    onboardingView->setMinimumWidth(300);
    onboardingView->show();
    mainLayout->addWidget(onboardingView);
    mainWindow->show();
}

void QuorvelWindow::addApplicationView()
{
    // The service starts first, so that its start and the wait before the connection overlap the
    // building of the view. The entry point creates the service client before the window; without
    // one (tests) there is no service to start.
    Brenix* brenix = Brenix::_instance;
    if (brenix)
        brenix->start();

    AmplitudeAnalytics* analytics = AmplitudeAnalytics::getInstance();
    UserPreferences* preferences = getUserPreferences();

    QString features = preferences->getEnabledFeatures().join(QLatin1Char(','));
    if (features.isEmpty())
        features = QStringLiteral("-");
    analytics->sendEvent(QuorvelDefinitions::APP_STARTED, features, QString(), QString(), 0, {});

    QMLAdder::setContextObject(QStringLiteral("_userPreferences"), preferences);

    ZendeskReport::setWindowHooks({addIssueReportFacts, setLastState});
    QMLAdder::setContextObject(QStringLiteral("zendeskReport"), ZendeskReport::getInstance(nullptr));

    if (softwareUpdater)
        QObject::connect(softwareUpdater, &SoftwareUpdater::triggerUpdateWindow, mainWindow,
                         &QuorvelWindow::onUpdateWindowTriggered);
    QObject::connect(preferences, &UserPreferences::rolloutsUpdated, mainWindow, &QuorvelWindow::onRolloutsUpdated);

    QObject::connect(SerialHandler::getInstance(), SIGNAL(deviceError(QString)), mainWindow,
                     SLOT(handleDeviceError(QString)));

    QSettings settings;
    if (!settings.contains(kFirstLaunchKey)) {
        isFirstAppLaunch = true;
        settings.setValue(kFirstLaunchKey, QString::number(QDateTime::currentMSecsSinceEpoch()));
        log(Logger::INFO) << "First time user launch: " << settings.value(kFirstLaunchKey).toLongLong() << Qt::endl;
    }

    if (brenix)
        QMLAdder::setContextObject(QStringLiteral("brenix"), brenix);

    QuorvelRemoteNotifications::getInstance()->getRemoteNotifications();

    tabController = new TabController();
    if (mainLayout)
        mainLayout->addWidget(tabController);
    FullViewProbe::watch(tabController);
    if (isFirstAppLaunch && QLocale::system().language() == QLocale::German)
        showTranslationsBanner();
    presetController = new PresetController();
    PresetController::setWindowParts([] { return static_cast<ProfileTabs*>(tabController.data()); },
                                     [] { return static_cast<QWidget*>(mainWindow); });
    QMLAdder::setContextObject(QStringLiteral("_presetController"), presetController);

    systemTrayController = SystemTrayController::getInstance();
    QMLAdder::setContextObject(QStringLiteral("_systemTray"), systemTrayController);

    applicationViewBuilt = true;
    setupMenuBar(mainWindow->menuBar());
    autoLoadPresets();

    if (showAppsRestartRequiredNotification)
        showTrayMessage(QStringLiteral("Vellacor Fabrane"),
                        tr("Plugins updated. Navigate to your profiles in Fabrane to see which apps need to be "
                           "restarted."));
    mainWindow->loadProfileFromQvpFile();

    dialogUrls.clear();
    dialogProperties.clear();

    // Until the service's first profiles arrive the tabs show the loading view and let clicks through.
    tabController->sync(ProfileList());
    tabController->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(ProfileModel::getInstance(), &ProfileModel::dataChanged, tabController, &TabController::sync,
                     Qt::UniqueConnection);
    if (brenix) {
        QObject::connect(brenix, &Brenix::profilesData, mainWindow, &QuorvelWindow::onProfilesDataReceived);
        // The profile list prepares a shared profile from the service's answer; the storage and the
        // community page take it from there.
        QObject::connect(ProfileModel::getInstance(), &ProfileModel::profileShareReady, mainWindow,
                         [](const QString& file, const QString& description, const QString& title) {
                             QObject::connect(AWSS3Utility::uploadProfileToAWS(file, description, title),
                                              &AWSS3Utility::profileUploadFinished, [](bool stored) {
                                                  if (!stored)
                                                      ToastController::getInstance()->addToast(
                                                          tr("The profile could not be shared."),
                                                          ToastController::FAILURE);
                                              });
                         });
        QObject::connect(brenix, &Brenix::brenixProcessCrashed, brenix, &QuorvelWindow::onServiceProcessCrashed,
                         Qt::DirectConnection);
        QObject::connect(brenix, &Brenix::installWindowsDriversExitCode, brenix,
                         [](int exitCode) {
                             // The client can outlive the window (the clean-up deletes the window
                             // first): a result that comes then has no one to tell.
                             if (QuorvelWindow* window = mainWindow)
                                 window->onDriverInstallationExitCode(exitCode);
                         },
                         Qt::DirectConnection);
    }

    reportUpdatedVersions();

    // A message box shown while the view was built (no tray host) runs the event loop: the service's
    // first profiles may already be here, and no later update need follow.
    const ProfileList known = ProfileModel::getInstance()->profiles();
    if (!known.isEmpty() && mainWindow) {
        tabController->sync(known);
        mainWindow->onProfilesDataReceived();
    }

    setLastState(QStringLiteral("initialization completed"));
    isDoneInitializing = true;
    log(Logger::DEBUG) << "QuorvelWindow::addApplicationView : end" << Qt::endl;

    checkForLaunchAtStartupSetting();
    runStartupCrashCheck();

    launchNextDialog();
    showNormalFromTray();
}

void QuorvelWindow::autoLoadPresets()
{
    SerialHandler::setAutoloadingTabsComplete(false);
    setLastState(QStringLiteral("autoloading tabs"));
    if (presetController)
        presetController->autoLoad();
    SerialHandler::setAutoloadingTabsComplete(true);
}

bool QuorvelWindow::hasApplicationView()
{
    return applicationViewBuilt;
}

TabController* QuorvelWindow::getTabController()
{
    return tabController;
}

PresetController* QuorvelWindow::getPresetController()
{
    return presetController;
}

NativePluginInstaller* QuorvelWindow::getNativePluginInstaller()
{
    return nativePluginInstaller;
}

OldCoreAndNativePluginUpdater* QuorvelWindow::getUpdater()
{
    return oldCoreAndNativePluginUpdater;
}

SoftwareUpdater* QuorvelWindow::getSoftwareUpdater()
{
    return softwareUpdater;
}

SystemTrayController* QuorvelWindow::getSystemTrayController()
{
    return systemTrayController;
}

void QuorvelWindow::setSaveShortCutEnabled(bool enabled)
{
    if (!mainWindow)
        return;
    for (const char* name : {"saveTab", "shareProfile"})
        setActionEnabled(QLatin1String(name), enabled);
}

void QuorvelWindow::showNormalFromTray()
{
    // As the tray's own "Open Fabrane": a window shown again is a normal one, whose close quits (a
    // close to the tray switched that off).
    QGuiApplication::setQuitOnLastWindowClosed(true);
    if (!mainWindow)
        return;
    MacUtilities::showDockIcon();
    mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void QuorvelWindow::submitLoginInfo(const QString& name, const QString& email, const QString& store,
                                    const QString& otherStoreValue)
{
    // The registration form has validated the address already; an empty one means "Later". The
    // user information itself goes to analytics, never to the log.
    if (!email.isEmpty())
        QSettings().setValue(LOGIN_INFO_QSETTING_PARAM, true);
    AmplitudeAnalytics::getInstance()->sendUserInfo(name, email, store, otherStoreValue);
}

void QuorvelWindow::closeOnboarding()
{
    removeOnboardingView();
    if (!hasApplicationView())
        addApplicationView();
}

void QuorvelWindow::cleanUpOnboarding()
{
    removeOnboardingView();
}

void QuorvelWindow::removeOnboardingView()
{
    if (!onboardingView)
        return;
    onboardingView->close();
    if (mainWindow && mainWindow->centralWidget() && mainWindow->centralWidget()->layout())
        mainWindow->centralWidget()->layout()->removeWidget(onboardingView);
    onboardingView->deleteLater();
    onboardingView = nullptr;
}

UserPreferences* QuorvelWindow::getUserPreferences()
{
    return UserPreferences::getInstance();
}

// --- Module settings window ---------------------------------------------------------------------

void QuorvelWindow::setUpModuleSettingsWindow(QQuickWindow* window)
{
    if (window)
        window->setIcon(QIcon(kAppIcon));
}

void QuorvelWindow::placeModuleSettingsWindow(QQuickWindow* window)
{
    if (!window)
        return;
    // The remembered position is the window's client position (QML's x and y), and it comes back as a
    // client position: converting it to a frame position with margins the window manager has not
    // told yet moved the window down by its title bar at every opening.
    const bool hasStored = moduleSettingsWindowX != 0 || moduleSettingsWindowY != 0;
    QVector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect mainFrame = isVisible() && !isMinimized() ? frameGeometry() : QRect();
    window->setPosition(ModuleSettingsPlacement::clientPosition(
        mainFrame, window->size(), window->frameMargins(), hasStored,
        QPoint(moduleSettingsWindowX, moduleSettingsWindowY), screens));
}

bool QuorvelWindow::isFirstModuleSettingsLoad()
{
    return firstModuleSettingsLoad;
}

void QuorvelWindow::setFirstModuleSettingsLoad(bool firstLoad)
{
    firstModuleSettingsLoad = firstLoad;
}

int QuorvelWindow::getModuleSettingsWindowX() const
{
    return moduleSettingsWindowX;
}

void QuorvelWindow::setModuleSettingsWindowX(int x)
{
    if (x == moduleSettingsWindowX)
        return;
    moduleSettingsWindowX = x;
    emit moduleSettingsWindowXChanged();
}

int QuorvelWindow::getModuleSettingsWindowY() const
{
    return moduleSettingsWindowY;
}

void QuorvelWindow::setModuleSettingsWindowY(int y)
{
    if (y == moduleSettingsWindowY)
        return;
    moduleSettingsWindowY = y;
    emit moduleSettingsWindowYChanged();
}

void QuorvelWindow::closePreviewLayout()
{
    // Only an existing preview can be showing; asking for the singleton would build one to hide it.
    if (PreviewLayoutDialog* preview = PreviewLayoutDialog::_instance)
        preview->hide();
}

// --- Run state ----------------------------------------------------------------------------------

void QuorvelWindow::bringToFront()
{
    show();
    raise();
    repaint();
}

bool QuorvelWindow::isAutoloadingTabsComplete()
{
    return SerialHandler::isAutoloadingTabsComplete();
}

bool QuorvelWindow::getIsDoneInitializing()
{
    return isDoneInitializing;
}

bool QuorvelWindow::getIsDoneInitializingMainView()
{
    return isDoneInitializingMainView;
}

// --- Reactions ----------------------------------------------------------------------------------

void QuorvelWindow::showUp()
{
    showNormalFromTray();
    loadProfileFromQvpFile();
}
