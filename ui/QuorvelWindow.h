#pragma once

#include "diagnostics/IssueReportMessage.h"
#include "shell/MainWindowHandle.h"
#include "shell/QuorvelDefinitions.h"
#include "shell/SessionBreadcrumbs.h"

#include <QMainWindow>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CrashFinder;
class NativePluginInstaller;
class OldCoreAndNativePluginUpdater;
class PresetController;
class QActionGroup;
class QMenuBar;
class QQmlContext;
class QuorvelLayout;
class SoftwareUpdater;
class SystemTrayController;
class QQuickWidget;
class QQuickWindow;
class QVBoxLayout;
class TabController;
class UserPreferences;

// The one main window of the application, and the access point through which the rest of the
// application reaches the shared controllers, writes the crash breadcrumb, opens QML dialogs and
// ends the run. There is only ever one window, so all state is static: code that runs before the
// window exists, or after it was deleted, still finds consistent answers.
class QuorvelWindow : public QMainWindow, public MainWindowHandle
{
    Q_OBJECT
    Q_PROPERTY(int numModulesConnected READ numModulesConnected NOTIFY modulesConnected)
    Q_PROPERTY(int moduleSettingsWindowX READ getModuleSettingsWindowX WRITE setModuleSettingsWindowX NOTIFY
                   moduleSettingsWindowXChanged)
    Q_PROPERTY(int moduleSettingsWindowY READ getModuleSettingsWindowY WRITE setModuleSettingsWindowY NOTIFY
                   moduleSettingsWindowYChanged)

public:
    // Settings key of the registration mark.
    static const QString LOGIN_INFO_QSETTING_PARAM;
    // The one argument a relaunched instance is given.
    static const QString RESTART_ARGUMENT;

    // What setWindowSizeLimits makes of a window on a screen.
    struct SizeLimits
    {
        QSize size;
        QSize minimum;
    };

    // --- Start-up -------------------------------------------------------------------------------

    // The whole start-up of the window; called once by the entry point with its crash check object.
    static void initializeWindow(CrashFinder* crashFinder);
    // The main window; null before the initialisation and once the window has been deleted.
    static QuorvelWindow* getInstance();

    // Crash breadcrumb: the milestone and the milliseconds since this run began its initialisation.
    // Safe from any thread: it opens its own settings object.
    Q_INVOKABLE static void setLastState(const QString& state);
    // The previous run's last breadcrumb.
    static QString getLastState();

    static void readGeometrySettings();
    static SizeLimits sizeLimitsFor(const QSize& screen, const QSize& window);
    Q_INVOKABLE static bool isLoggedInfo();
    static void addOnboardingView();
    static void addApplicationView();
    Q_INVOKABLE static void submitLoginInfo(const QString& name, const QString& email, const QString& store,
                                            const QString& otherStoreValue = QString());
    Q_INVOKABLE static void closeOnboarding();
    // Hides the floating layout preview (the module settings window opening).
    Q_INVOKABLE static void closePreviewLayout();
    static void cleanUpOnboarding();
    static UserPreferences* getUserPreferences();
    // The application view has been built (the profile tabs exist).
    static bool hasApplicationView();
    // The shared controllers; null until the application view (or the initialisation) made them.
    static TabController* getTabController();
    static PresetController* getPresetController();
    static NativePluginInstaller* getNativePluginInstaller();
    static OldCoreAndNativePluginUpdater* getUpdater();
    static SoftwareUpdater* getSoftwareUpdater();
    // Enables or disables the menu's save and share profile actions.
    static void setSaveShortCutEnabled(bool enabled);

    // --- Dialogs (the queue: ui/QuorvelWindowDialogQueue.cpp) ------------------------------------

    static void queueDialog(const QString& url, const QVariantMap& properties = QVariantMap());
    static void prependDialog(const QString& url, const QVariantMap& properties = QVariantMap());
    // Creates and opens one QML dialog; null when a dialog of that kind is open or none could be made.
    static QObject* launchDialog(const QString& url, QuorvelDefinitions::DialogType type, bool launchQueued,
                                 const QVariantMap& properties);
    Q_INVOKABLE QObject* launchDialog(const QString& url, int type, bool launchQueued = false);
    Q_INVOKABLE static void launchInfoDialog(const QString& messageTitle, const QString& message);
    Q_INVOKABLE static QQuickWindow* findDialogWindow(QObject* dialogObj);
    Q_INVOKABLE static void setUpDialog(QObject* dialogObj);
    Q_INVOKABLE static void setUpWindow(QQuickWindow* window);
    Q_INVOKABLE static void setUpModuleSettingsWindow(QQuickWindow* window);
    // Moves the module settings window beside this window the first time, and to its remembered
    // position after that, always onto the visible screens.
    Q_INVOKABLE void placeModuleSettingsWindow(QQuickWindow* window);
    Q_INVOKABLE static void destroyObject(QObject* object);
    static bool isFirstModuleSettingsLoad();
    static void setFirstModuleSettingsLoad(bool firstLoad);
    static bool isStartupDialogsComplete();

    int getModuleSettingsWindowX() const;
    void setModuleSettingsWindowX(int x);
    int getModuleSettingsWindowY() const;
    void setModuleSettingsWindowY(int y);

    Q_INVOKABLE int numModulesConnected() const;

    // --- Closing (ui/QuorvelWindowCloseSequence.cpp) ---------------------------------------------

    static void cleanup();
    // The text of the close-to-tray notice for a profile and its application's name.
    static QString closeToTrayNotificationText(const QString& profileTitle, const QString& appName);
    static void restartQuorvelApp();
    static bool isAppRestarting;
    Q_INVOKABLE static void setIsAppRestarting(bool shouldRestart);
    static bool getIsClosed();
    static bool isAutoloadingTabsComplete();
    static bool getIsDoneInitializing();
    static bool getIsDoneInitializingMainView();

    Q_INVOKABLE static void startIssueReport(bool launchQueued = false);

    // --- Application view: crash check, reactions, menus, update dialogs -----------------------
    // (ui/QuorvelWindowApplicationView.cpp; the module tracking: ui/QuorvelWindowModuleTracking.cpp)

    // The start-up crash check: counts a crashed previous run and, when it crashed while closing,
    // queues the consent to upload its logs. Runs once per crash check object.
    static void runStartupCrashCheck();
    static void checkForLaunchAtStartupSetting();
    // What only the window knows for an issue report: the older core's versions, the tabs' skip
    // mode and the previous run's disconnections.
    static void addIssueReportFacts(IssueReportMessage::Facts* facts);
    static void showCloseToTrayNotification();
    // The hint, on a first start under a German system, that the language can be changed.
    static void showTranslationsBanner();
    // Reports a change of the installed versions once per version.
    static void reportUpdatedVersions();
    // Whether the given path may be handed to the service as a profile file: an existing regular
    // file with a profile file's extension.
    static bool isLoadableProfileFile(const QString& path);

    // The device-error dialog calls it when it is dismissed.
    Q_INVOKABLE static void setDeviceErrorDialogClosed();

    static void setupMenuBar(QMenuBar* menuBar);
    static void setActionEnabled(const QString& objectName, bool enabled);
    Q_INVOKABLE static void enableQuorvelHotkeys(bool enable);
    Q_INVOKABLE static void showGettingStarted();
    Q_INVOKABLE static void showQuickStartIntro(const QString& appKey, bool launchQueued = false);

    Q_INVOKABLE static void openVellacorUpdatesPage();
    Q_INVOKABLE static void installAdobeExtension(bool force = false);
    Q_INVOKABLE static void signIntegration();
    Q_INVOKABLE static bool osRequiresDriverInstallation();
    Q_INVOKABLE static void ensureDriverInstalled(bool force = false);
    static void handleDriverInstallationResult(int exitCode);
    static bool restartedFromLanguageChange();
    Q_INVOKABLE static void restoreHUDGeometry();

    // The folder and key-file questions of signIntegration; tests answer them.
    struct IntegrationSigningPrompt
    {
        virtual ~IntegrationSigningPrompt() = default;
        virtual QString integrationFolder() = 0;
        virtual QString privateKeyFile() = 0;
    };
    static void setIntegrationSigningPrompt(IntegrationSigningPrompt* prompt);

    static QPointer<SoftwareUpdater> softwareUpdater;
    static QPointer<OldCoreAndNativePluginUpdater> oldCoreAndNativePluginUpdater;
    static QPointer<QObject> translationsBanner;
    static QString brenixCrashPopupId;
    static QPointer<QActionGroup> actionGroupToToggle;
    static QMap<QString, QuorvelDefinitions::ModuleType> m_prevUuidMap;
    static QObject* deviceErrorDialogObj;

    // --- end of the application view's part ----------------------------------------------------

    ~QuorvelWindow() override;

public slots:
    static SystemTrayController* getSystemTrayController();
    void forceClose() override;
    // Shows, raises and repaints the window.
    void bringToFront() override;
    void showUp();
    void setWindowSizeLimits();
    static QObject* launchNextDialog();
    void deleteInstance(QObject* instance);
    static void autoLoadPresets();
    // Application view
    void layoutUpdated(const QuorvelLayout& layout);
    void loadProfileFromQvpFile();
    void checkFirmwareAndScreenUpdateFromCore();
    void handleDeviceError(QString errorMessage);
    void onProfilesDataReceived();
    void translationsBannerClicked();
    void translationsBannerClosed();
    static void launchAppUpdateDialog();
    void launchAllUpdateDialogs();

signals:
    void modulesConnected(int numModulesConnected);
    void aboutToQuit();
    void moduleSettingsWindowXChanged();
    void moduleSettingsWindowYChanged();

public:
    // The window's state, read (and a few flags set) across the application.
    static QuorvelWindow* mainWindow;
    static CrashFinder* crashFinder;
    static QPointer<QQmlContext> rootContext;
    static QPointer<QVBoxLayout> mainLayout;
    static QPointer<QQuickWidget> onboardingView;
    static QPointer<QuorvelDefinitions> pDefinitions;
    static bool applicationViewBuilt;
    static QPointer<TabController> tabController;
    static QPointer<PresetController> presetController;
    static QPointer<NativePluginInstaller> nativePluginInstaller;
    static QPointer<SystemTrayController> systemTrayController;

    // The previous run's last breadcrumb and its session time (the breadcrumb store's).
    static QString& lastState;
    static qint64& m_lastSessionTIme;
    static bool appClosingStartedPrevSession;
    static bool isFirstAppLaunch;
    static bool showAppsRestartRequiredNotification;
    static bool isDoneInitializing;
    static bool isDoneInitializingMainView;
    static bool isForceClose;
    static bool isClosing;
    static bool isClosed;

    static QStringList dialogUrls;
    static QList<QVariantMap> dialogProperties;
    static QMap<QObject*, QMetaObject::Connection> dialogs;
    static QMap<int, bool> isDialogOpen;
    static bool startupDialogsComplete;
    static int moduleSettingsWindowX;
    static int moduleSettingsWindowY;
    static bool firstModuleSettingsLoad;

    static int m_numModulesConnected;
    static QVariantMap m_moduleDisconnectionDataSession;
    static QVariantMap m_moduleDisconnectionDataLifetime;
    static QVariantMap m_moduleDisconnectionDataLastSession;

private slots:
    void onDriverInstallationExitCode(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    QuorvelWindow();

    enum class LaunchOutcome { Launched, KindOpen, Failed };
    static QObject* createDialog(const QString& url, QuorvelDefinitions::DialogType type, bool launchQueued,
                                 const QVariantMap& properties, LaunchOutcome* outcome);
    static void onDialogDestroyed(QObject* dialog, QuorvelDefinitions::DialogType type, bool launchQueued);
    static void onAboutToQuit();
    static void removeOnboardingView();
    static void showNormalFromTray();
    // Application view
    static void showTrayMessage(const QString& title, const QString& text);
    static void startOrDeferCoreVersionCheck();
    static void onUpdateWindowTriggered();
    static void onRolloutsUpdated();
    static void onServiceProcessCrashed();
};
