#include "ui/TabController.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "platform/TrayIcon.h"
#include "profiles/App.h"
#include "profiles/AppModel.h"
#include "servicelink/Brenix.h"
#include "BuildSettings.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/PreviewLayoutDialog.h"
#include "ui/ProfilePage.h"
#include "ui/QuorvelWindow.h"
#include "ui/SystemTrayController.h"
#include "ui/TabBarController.h"
#include "updates/ExtensionInstaller.h"
#include "updates/NativePluginInstaller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPushButton>
#include <QStyleOption>
#include <QSystemTrayIcon>

namespace {

const QString kLoadingPageUrl = QStringLiteral("qrc:/views/tab_content_loader/BusyContentLoader.qml");
const QString kProfilePageUrl = QStringLiteral("qrc:/views/tab_content_loader/TabContentLoader.qml");
// What the profile page shows once its profile has an application (TabContentLoader.qml loads it).
const QString kLayoutViewUrl = QStringLiteral("qrc:/views/module_layout/LayoutView.qml");
const QString kCloseTab = QStringLiteral("CLOSE_TAB");
const QString kTabBarClick = QStringLiteral("TAB_BAR_CLICK");
const QString kBalloonTitle = QStringLiteral("Vellacor Fabrane");
const QString kExtensionDescription = QStringLiteral("adobe");
const QString kExtensionDescriptionSuffix = QStringLiteral("adobe.json");

// One tab under the style sheet: 140 px wide, 5 px inner margin and a 1 px border on each side.
constexpr int kTabWidth = 152;
// Room the new-tab button needs after the last tab before it moves into the corner.
constexpr int kNewTabButtonRoom = 30;
constexpr int kInstallDebounceMs = 500;

// Tabs removed and re-inserted in one sync beyond which the tab widget is hidden while it changes.
constexpr int kTabBatchSize = 16;

// While the tab widget is visible, it lays out its whole tab bar again after every tab removed or
// inserted, which makes a sync of many tabs cost the square of their number. Hidden, it only notes
// that the layout is due and lays the tabs out once when shown again, before anything is painted.
class TabBarBatch
{
public:
    TabBarBatch(QTabWidget* tabs, int changes)
        : m_tabs(changes > kTabBatchSize && tabs->isVisible() ? tabs : nullptr)
    {
        if (m_tabs)
            m_tabs->hide();
    }
    ~TabBarBatch()
    {
        if (m_tabs)
            m_tabs->show();
    }
    TabBarBatch(const TabBarBatch&) = delete;
    TabBarBatch& operator=(const TabBarBatch&) = delete;

private:
    QTabWidget* m_tabs;
};

Logger& log(Logger::LogLevel level)
{
    return Logger::getStream() << level;
}

// An application key as the log shows it: a map as a JSON object, an id as it stands.
QByteArray keyForLog(const QVariant& key)
{
    if (key.userType() == QMetaType::QVariantMap)
        return QJsonDocument::fromVariant(key).toJson(QJsonDocument::Compact);
    return key.toString().toUtf8();
}

struct NativePlugin
{
    const char* appId;
    int type; // QuorvelDefinitions::NativePluginType; -1: nothing to install
};

// In the order in which an application id is tested.
const NativePlugin kNativePlugins[] = {
    {"com.adobe.premierepro", QuorvelDefinitions::PPRO_PLUGIN},
    {"com.adobe.audition", QuorvelDefinitions::AU_PLUGIN},
    {"com.adobe.lightroom", QuorvelDefinitions::LR_PLUGIN},
    {"com.adobe.captureone9", QuorvelDefinitions::CO9_PLUGIN},
    {"com.adobe.character-animator", -1},
};

QString nativeInstallMessage(const QString& appId)
{
    if (appId == QLatin1String("com.adobe.premierepro"))
        return TabController::tr("Please restart Adobe Premiere Pro if it is open. Navigate to Premiere Pro > "
                                 "Preferences > Control Surface.\n    Click Add and select \"Vellacor\" from the "
                                 "Device Class dropdown.");
    if (appId == QLatin1String("com.adobe.audition"))
        return TabController::tr("Please restart Adobe Audition if it is open. Navigate to Adobe Audition > "
                                 "Preferences > Control Surface. Select \"Vellacor\" from the Device Class dropdown.");
    if (appId == QLatin1String("com.adobe.lightroom"))
        return TabController::tr("Please restart Adobe Lightroom if it is open. Navigate to File > Plug-in Manager. "
                                 "Select \"Vellacor Plugin\" from the list and click \"Enable\".");
    if (appId == QLatin1String("com.adobe.captureone9"))
        return TabController::tr("Please restart Capture One if it is open. Then navigate to \"Capture One > Edit "
                                 "Keyboard Shortcuts...\"")
               + QLatin1Char('\n')
               + TabController::tr("From the dropdown, select \"Quorvel_KeyboardMap\" as the Shortcut Layout.");
    return TabController::tr("Character Animator support is experimental at the moment. If you are interested in "
                             "using Vellacor with Character Animator, we'd love to help you set it up. Get in touch "
                             "at ")
           + QStringLiteral("https://" FABRANE_HELP_CENTER_HOST "/support");
}

void showPluginsUpdatedBalloon()
{
    SystemTrayController::getInstance()->showMessage(
        kBalloonTitle,
        TabController::tr(
            "App plugins updated. Navigate to your profiles in Fabrane to see which apps need to be restarted."),
        QSystemTrayIcon::NoIcon, SystemTrayController::SHOW_WINDOW);
}

// Gives one install message to the application of every open profile that the host extension serves,
// once per application; returns the last application met, null when none.
QSharedPointer<App> tellExtensionApps(const QString& message, bool ok)
{
    QSet<QString> seen;
    QSharedPointer<App> last;
    for (const QSharedPointer<Profile>& profile : ProfileModel::getInstance()->profiles()) {
        if (!profile || !profile->hasAdobeExtensionApp() || !profile->hasApp())
            continue;
        const QSharedPointer<App> app = profile->app();
        if (!app || seen.contains(app->id()))
            continue;
        seen.insert(app->id());
        app->addInstallMessage(message, ok);
        last = app;
    }
    return last;
}

} // namespace

TabController::TabController()
    : QTabWidget(nullptr)
{
    installTimer.setSingleShot(false);
    installTimer.setInterval(kInstallDebounceMs);

    setTabBar(new TabBarController(this));
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setObjectName(QStringLiteral("tabController"));
    setFocusPolicy(Qt::NoFocus);

    newTabButton = new QPushButton(this);
    newTabButton->setFlat(true);
    newTabButton->setToolTip(tr("New Profile"));
    newTabButton->setObjectName(QStringLiteral("newTabButton"));

    QMLAdder::setContextObject(QStringLiteral("tabController"), this);
    // Closable tabs, each with its close button once it is in view; the bar's close requests are the
    // tab widget's, as with the widget's own close buttons.
    tabBarController()->setCloseButtonsShown(true);
    connect(tabBar(), &QTabBar::tabCloseRequested, this, &QTabWidget::tabCloseRequested);
}

TabController::~TabController()
{
    // The tab widget's own destructor removes the pages, which changes the current one: by then the
    // recency list is gone.
    disconnect(pageShownConnection);
}

TabBarController* TabController::tabBarController() const
{
    return static_cast<TabBarController*>(tabBar());
}

void TabController::setupSignals()
{
    ProfileModel* profiles = ProfileModel::getInstance();
    connect(profiles, &ProfileModel::newAppSelected, this, &TabController::updateTitleForProfile);
    connect(newTabButton, SIGNAL(clicked()), this, SLOT(onNewTab()));
    connect(this, SIGNAL(tabCloseRequested(int)), this, SLOT(closeTab(int)));
    connect(this, &QTabWidget::tabBarClicked, this, &TabController::onTabClicked);
    connect(tabBar(), SIGNAL(setTabName(QString, int)), this, SLOT(updateProfileTitle(QString, int)));
    connect(&installTimer, &QTimer::timeout, this, &TabController::onAppInstallTriggered);
    Brenix* brenix = Brenix::getInstance();
    // Handled without reference to the tabs; the tab controller is only the context, so that no handler
    // outlives it.
    connect(brenix, &Brenix::appInstalled, this, &TabController::onExtensionInstalled, Qt::DirectConnection);
    connect(brenix, &Brenix::appInstallFailed, this, &TabController::onExtensionInstallFailed, Qt::DirectConnection);
    connect(tabBar(), &QTabBar::tabMoved, this, &TabController::onTabMoved);
    connect(tabBarController(), &TabBarController::tabDropped, this, &TabController::onTabDropped);
    // After the page's own show, which builds it; while the tabs rearrange, the sync notes the page
    // that ended up shown.
    pageShownConnection = connect(this, &QTabWidget::currentChanged, this, [this]() {
        if (!ProfilePage::buildsHeld())
            releasePagesNotShownRecently();
    });
}

// ---------------------------------------------------------------------------------------------------
// Pages and their profiles

void TabController::loadPageViewsAhead(QQmlEngine* engine)
{
    if (!engine)
        return;
    // Loaded asynchronously, each on its own; a page built before a load has finished completes that
    // load at once (the files are local).
    for (const QString& url : {kProfilePageUrl, kLayoutViewUrl})
        new QQmlComponent(engine, QUrl(url), QQmlComponent::Asynchronous, engine);
}

ProfilePage* TabController::createPage(const QUrl& url, Profile* profile, const QString& profileId)
{
    // A bare page: its view is built when the tab is first shown.
    auto* page = new ProfilePage(url, profile, profileId, this);
    return page;
}

void TabController::buildShownPage()
{
    if (auto* page = qobject_cast<ProfilePage*>(currentWidget()))
        page->buildIfShown();
    releasePagesNotShownRecently();
}

void TabController::releasePagesNotShownRecently()
{
    auto* shown = qobject_cast<ProfilePage*>(currentWidget());
    if (!shown || !shown->isBuilt() || shown == loadingWidget)
        return;
    recentlyShownPages.removeAll(shown->profileId());
    recentlyShownPages.prepend(shown->profileId());
    while (recentlyShownPages.size() > PAGES_KEPT_BUILT) {
        if (ProfilePage* page = profileWidgets.value(recentlyShownPages.takeLast()))
            page->release();
    }
}

QString TabController::profileIdOfPage(const QWidget* page) const
{
    const auto* profilePage = qobject_cast<const ProfilePage*>(page);
    if (!profilePage || profileWidgets.value(profilePage->profileId()) != profilePage)
        return QString();
    return profilePage->profileId();
}

QSharedPointer<Profile> TabController::profileOfTab(int index) const
{
    // By the tab's page, never by its position: after a drag, and until the service confirms the new
    // order, tab i need not show the profile at position i of the list.
    const ProfileModel* profiles = ProfileModel::getInstance();
    const QString id = profileIdOfPage(widget(index));
    return id.isEmpty() ? QSharedPointer<Profile>() : profiles->profileAtIndex(profiles->indexFromId(id));
}

QIcon TabController::iconFor(const Profile& profile)
{
    if (!profile.icon().isEmpty())
        return profile.iconPicture();
    if (const QSharedPointer<App> app = profile.app())
        return app->icon();
    return ProfileModel::defaultIcon();
}

QString TabController::numberedDefaultTitle(const Profile& profile)
{
    return tr("%1 %2").arg(profile.getDefaultTitle()).arg(++untitledTabCounter);
}

void TabController::setSaveShortCutsFor(const QSharedPointer<Profile>& profile)
{
    QuorvelWindow::setSaveShortCutEnabled(profile && profile->hasApp());
}

// ---------------------------------------------------------------------------------------------------
// Synchronisation with the profile list

void TabController::sync(ProfileList profiles)
{
    if (profiles.isEmpty() && profileWidgets.isEmpty()) {
        log(Logger::INFO) << "TabController::sync show loading view" << Qt::endl;
        const QSharedPointer<Profile> placeholder = ProfileModel::getInstance()->defaultProfile();
        loadingWidget = createPage(QUrl(kLoadingPageUrl), nullptr, placeholder->id());
        // The loading view is all there is to see: built at once.
        loadingWidget->build();
        profileWidgets.insert(placeholder->id(), loadingWidget);
        addTab(loadingWidget, ProfileModel::defaultIcon(), placeholder->title());
        setCurrentIndex(0);
        repositionNewTabButton();
        return;
    }

    log(Logger::INFO) << "TabController::sync start" << Qt::endl;
    QuorvelWindow::setLastState(QStringLiteral("tab sync start"));

    QList<ProfilePage*> createdPages;
    int activeIndex = -1;
    {
        // Removing and re-inserting tabs shows one neighbour after another: none of them is built
        // until the tabs are in place.
        const ProfilePage::BuildHold hold;
        activeIndex = syncTabs(profiles, &createdPages);
    }
    buildShownPage();

    // A page shows its view only once its tab is shown, and the view asks for the host plug-in of the
    // profile's application when it completes; for the pages not built now the tabs ask in their
    // place, so that every open profile's plug-in is installed as before.
    for (ProfilePage* page : qAsConst(createdPages)) {
        if (page->isBuilt())
            continue;
        const QSharedPointer<Profile> profile = ProfileModel::getInstance()->profileById(page->profileId());
        if (profile && profile->hasApp()) {
            scheduleAppInstall(profile->appId());
            page->setInstallRequested(true);
        }
    }

    setSaveShortCutsFor(activeIndex >= 0 ? profiles.at(activeIndex) : QSharedPointer<Profile>());
    if (activeIndex >= 0) {
        // Switches and renames made elsewhere (the menu, the hardware, the automatic switch by
        // application) reach the tabs only through the profiles update: the tray's tooltip follows
        // them here as it follows a tab click or a rename typed in the tab.
        const QSharedPointer<Profile>& active = profiles.at(activeIndex);
        if (!syncedActiveProfileId.isEmpty()
            && (active->id() != syncedActiveProfileId || active->title() != syncedActiveTitle))
            trayNamesProfile = true;
        syncedActiveProfileId = active->id();
        syncedActiveTitle = active->title();
        followCurrentTabInTray();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QuorvelWindow::setLastState(QStringLiteral("tab sync end"));
    log(Logger::INFO) << "TabController::sync end" << Qt::endl;
}

int TabController::syncTabs(const ProfileList& profiles, QList<ProfilePage*>* createdPages)
{
    const QStringList listedIds = ProfileModel::ids(profiles);
    const QSet<QString> listed(listedIds.cbegin(), listedIds.cend());
    const QStringList pageIds = profileWidgets.keys();
    for (const QString& id : pageIds) {
        if (listed.contains(id))
            continue;
        ProfilePage* page = profileWidgets.take(id);
        recentlyShownPages.removeAll(id);
        const int index = indexOf(page);
        if (index >= 0)
            removeTab(index);
        else
            log(Logger::WARNING) << "TabController::sync cannot removed profile " << id
                                 << " - no widget for it in tab bar" << Qt::endl;
        if (page == loadingWidget)
            loadingWidget = nullptr;
        page->close();
        page->deleteLater();
    }

    int activeIndex = -1;
    qint64 latest = 0;
    for (int i = 0; i < profiles.size(); ++i) {
        const QSharedPointer<Profile>& profile = profiles.at(i);
        if (!profile)
            continue;
        if (activeIndex < 0 || profile->lastActivated() > latest) {
            activeIndex = i;
            latest = profile->lastActivated();
        }
        if (!profileWidgets.contains(profile->id())) {
            ProfilePage* page = createPage(QUrl(kProfilePageUrl), profile.data(), profile->id());
            profileWidgets.insert(profile->id(), page);
            createdPages->append(page);
        }
    }
    if (!createdPages->isEmpty())
        log(Logger::INFO) << "TabController::sync created " << createdPages->size() << " new tab(s)" << Qt::endl;

    untitledTabCounter = 0;
    int i = 0;
    for (; i < profiles.size() && i < count(); ++i) {
        const QSharedPointer<Profile>& profile = profiles.at(i);
        if (!profile || widget(i) != profileWidgets.value(profile->id()))
            break;
        // A titled tab follows its profile's title as the service confirms it. Only what changed is
        // set: each change lays out the whole tab bar again.
        const QString text = profile->title().isEmpty() ? numberedDefaultTitle(*profile) : profile->title();
        if (tabText(i) != text)
            setTabText(i, text);
        const QIcon icon = iconFor(*profile);
        if (tabIcon(i).cacheKey() != icon.cacheKey())
            setTabIcon(i, icon);
    }
    if (i == 0 && count() > 0)
        log(Logger::INFO) << "TabController::sync no tabs (out of " << count() << ") stayed in the same position"
                          << Qt::endl;

    // A rename whose tab is about to move would otherwise commit its name to whichever tab lands there.
    TabBarController* bar = tabBarController();
    if (bar->editingIndex() >= i && i < count())
        bar->cancelCurrentTabNameChange();

    int removed = 0;
    int inserted = 0;
    {
        const TabBarBatch batch(this, count() - i + profiles.size() - i);
        while (i < count()) {
            removeTab(i);
            ++removed;
        }
        for (int j = i; j < profiles.size(); ++j) {
            const QSharedPointer<Profile>& profile = profiles.at(j);
            if (!profile)
                break;
            const QString text = profile->title().isEmpty() ? numberedDefaultTitle(*profile) : profile->title();
            insertTab(j, profileWidgets.value(profile->id()), iconFor(*profile), text);
            ++inserted;
        }
    }
    if (removed > 0)
        log(Logger::INFO) << "TabController::sync replaced " << removed << " tab(s) with " << inserted << " tab(s)"
                          << Qt::endl;

    repositionNewTabButton();

    if (activeIndex >= 0 && activeIndex != currentIndex())
        setCurrentIndex(activeIndex);
    return activeIndex;
}

void TabController::repositionNewTabButton()
{
    const int tabsWidth = count() * kTabWidth;
    if (width() >= tabsWidth + kNewTabButtonRoom) {
        setCornerWidget(nullptr, Qt::TopRightCorner);
        newTabButton->move(tabsWidth, 0);
        newTabButton->show();
    } else {
        setCornerWidget(newTabButton, Qt::TopRightCorner);
        newTabButton->show();
    }
}

void TabController::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    // The style sheet paints the background only through the plain widget primitive.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void TabController::resizeEvent(QResizeEvent* event)
{
    // The tab widget's own handling, so that the page area follows the new size too.
    QTabWidget::resizeEvent(event);
    repositionNewTabButton();
}

// ---------------------------------------------------------------------------------------------------
// Read-only accessors

QString TabController::getTabTitle(int index) const
{
    return ProfileModel::getInstance()->getTitle(index);
}

QString TabController::getCurrentTabUuid() const
{
    return ProfileModel::getInstance()->activeProfileId();
}

QString TabController::getTabUuid(int index) const
{
    // The profile the tab shows, which after a drag the service has not confirmed yet is not the
    // profile at the same position of the list.
    const QSharedPointer<Profile> profile = profileOfTab(index);
    return profile ? profile->id() : QString();
}

bool TabController::isAdobeExtensionProfile() const
{
    return ProfileModel::getInstance()->activeProfile()->hasAdobeExtensionApp();
}

// ---------------------------------------------------------------------------------------------------
// Tab actions

void TabController::onTabClicked(int index)
{
    log(Logger::INFO) << "TabController::onTabClicked() : index = " << index << Qt::endl;
    PreviewLayoutDialog::getInstance()->hide();

    ProfileModel* profiles = ProfileModel::getInstance();
    const QSharedPointer<Profile> profile = profileOfTab(index);
    if (!profile || profile->id() == profiles->activeProfileId())
        return;

    log(Logger::INFO) << "TabController::onTabClicked : Switching to tab index " << index
                      << " - Profile Type: " << keyForLog(profile->appKey()) << Qt::endl;
    QuorvelWindow::setLastState(QStringLiteral("switching tab - software"));
    setCurrentIndex(index);
    profiles->setActiveProfileId(profile->id());
    // From the first click on, the tray names the tab's profile; its controller is made if need be.
    SystemTrayController::getInstance();
    trayNamesProfile = true;
    followCurrentTabInTray();
    log(Logger::INFO) << "TabController::onTabClicked switching to index: " << index
                      << " - Running App Name: " << keyForLog(profile->appKey()) << Qt::endl;
    QuorvelWindow::setLastState(QStringLiteral("switching tab - hardware"));
    setTabSwitchMode(kTabBarClick);
    tabSwitchMode.clear();
    setSaveShortCutsFor(profile);
}

bool TabController::onNewTab()
{
    if (profileWidgets.size() >= maxTabs) {
        QuorvelWindow::launchInfoDialog(tr("Too many profiles!"), tr("You have reached the max number of profiles."));
        log(Logger::INFO) << "TabController::newTab : Max number of " << maxTabs << " tabs reached" << Qt::endl;
        return false;
    }
    QuorvelWindow::setSaveShortCutEnabled(false);
    // The new tab's application grid offers the running applications too.
    Brenix::getInstance()->send(Brenix::GET, QJsonValue(QJsonArray{QStringLiteral("runningApps")}));
    return ProfileModel::getInstance()->addTab();
}

void TabController::closeTab(int index)
{
    if (!tabBarController()->closeButtonsShown())
        return;
    PreviewLayoutDialog::getInstance()->hide();
    newTabButton->setEnabled(true);

    if (index == -1)
        index = currentIndex();
    if (index == currentIndex() && tabSwitchMode.isEmpty())
        tabSwitchMode = kCloseTab;
    removeAndDeleteTab(index);

    // The close ran a whole sync: the current tab is read again. The first tab follows the same rule.
    if (const QSharedPointer<Profile> current = profileOfTab(currentIndex()))
        setSaveShortCutsFor(current);
}

void TabController::removeAndDeleteTab(int index)
{
    const QSharedPointer<Profile> profile = profileOfTab(index);
    log(Logger::INFO) << "TabController::removeAndDeleteTab : Deleting tab at index: " << index
                      << " - Profile Type: " << keyForLog(profile ? profile->appKey() : QVariant()) << Qt::endl;
    if (!profile)
        return;

    const QString id = profile->id();
    {
        // The neighbour that becomes current for a moment is not built: the sync below picks the tab.
        const ProfilePage::BuildHold hold;
        removeTab(index);
    }
    if (ProfilePage* page = profileWidgets.take(id))
        page->deleteLater();
    recentlyShownPages.removeAll(id);
    repositionNewTabButton();
    ProfileModel* profiles = ProfileModel::getInstance();
    profiles->removeRows(profiles->indexFromId(id), 1);
}

void TabController::onTabMoved(int from, int to)
{
    if (dragFromIndex < 0)
        dragFromIndex = to;
    dragToIndex = from;
}

void TabController::onTabDropped()
{
    const int start = dragFromIndex;
    const int end = dragToIndex;
    dragFromIndex = -1;
    dragToIndex = -1;
    if (start == end)
        return;

    // The order the user sees: the tabs' pages, left to right. Profiles without a tab keep their place
    // at the end, so the service is never sent an order that drops one.
    ProfileModel* profiles = ProfileModel::getInstance();
    const QStringList listed = profiles->profileIds();
    QStringList order;
    for (int i = 0; i < count(); ++i) {
        const QString id = profileIdOfPage(widget(i));
        if (listed.contains(id) && !order.contains(id))
            order.append(id);
    }
    for (const QString& id : listed) {
        if (!order.contains(id))
            order.append(id);
    }
    if (order == listed)
        return;
    log(Logger::INFO) << "TabController::onTabMoved Brenix reorder" << Qt::endl;
    profiles->reorder(order);
}

void TabController::updateProfileTitle(QString title, int tabIndex)
{
    const QSharedPointer<Profile> profile = profileOfTab(tabIndex);
    if (!profile)
        return;
    // A name of blanks only would leave the tab without a readable title: the profile keeps its own.
    if (title.trimmed().isEmpty()) {
        setTabText(tabIndex, profile->title());
        setTabToolTip(tabIndex, profile->title());
        return;
    }
    if (profile->title() != title)
        profile->setTitle(title, true);
    // A rename of the active tab names it in the tray, also before any switch.
    if (tabIndex == currentIndex())
        trayNamesProfile = true;
    followCurrentTabInTray();
}

void TabController::updateTitleForProfile(QString profileId)
{
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->profileById(profileId);
    if (!profile)
        return;
    const int index = indexOf(profileWidgets.value(profileId));
    if (index >= 0)
        setTabText(index, profile->title());
    if (index >= 0 && index == currentIndex())
        trayNamesProfile = true;
    followCurrentTabInTray();
    QuorvelWindow::setSaveShortCutEnabled(true);
}

void TabController::followCurrentTabInTray()
{
    if (!trayNamesProfile || currentIndex() < 0 || !SystemTrayController::_instance)
        return;
    const QString shown = tabText(currentIndex());
    // Each tooltip change reaches the tray host; an unchanged one is not sent again.
    if (SystemTrayController::trayIcon && SystemTrayController::trayIcon->toolTip() == shown)
        return;
    SystemTrayController::_instance->setSystemTrayToolTip(shown);
}

void TabController::nextTab()
{
    ProfileModel::getInstance()->nextProfile();
}

void TabController::previousTab()
{
    ProfileModel::getInstance()->previousProfile();
}

void TabController::setTabSwitchMode(const QString& mode)
{
    if (tabSwitchMode.isEmpty())
        tabSwitchMode = mode;
}

// ---------------------------------------------------------------------------------------------------
// Host plug-in installs

void TabController::scheduleAppInstall(const QString& app)
{
    installTimer.stop();
    pendingInstallApps.insert(app);
    installTimer.start();
}

void TabController::onAppInstallTriggered()
{
    bool extensionRequested = false;
    bool succeeded = false;
    for (const QString& id : qAsConst(pendingInstallApps)) {
        log(Logger::INFO) << "TabController::onAppInstallTriggered installing " << id << Qt::endl;
        const NativePlugin* plugin = nullptr;
        for (const NativePlugin& candidate : kNativePlugins) {
            if (id == QLatin1String(candidate.appId)) {
                plugin = &candidate;
                break;
            }
        }
        if (!plugin) {
            if (Profile::ADOBE_EXTENSION_APP_IDS.contains(id))
                extensionRequested = true;
            continue;
        }

        int result = 1; // the experimental host needs nothing and counts as a success
        QString error;
        if (plugin->type >= 0) {
            NativePluginInstaller* installer = QuorvelWindow::getNativePluginInstaller();
            result = installer ? installer->installPlugin(plugin->type, error) : 0;
        }
        const QSharedPointer<App> app = AppModel::getInstance()->getById(id);
        if (!app) {
            log(Logger::WARNING) << "TabController::onAppInstallTriggered cannot find app " << id << Qt::endl;
            continue;
        }
        if (result == 1 && error.isEmpty()) {
            succeeded = true;
            app->addInstallMessage(nativeInstallMessage(id), true);
        } else if (result == 1) {
            app->addInstallMessage(error, false);
        }
    }

    if (extensionRequested)
        ExtensionInstaller::install(kExtensionDescription, false);
    else if (succeeded)
        showPluginsUpdatedBalloon();

    pendingInstallApps.clear();
    installTimer.stop();
}

void TabController::onExtensionInstalled(const QString& path)
{
    if (!path.endsWith(kExtensionDescriptionSuffix))
        return;
    const QSharedPointer<App> last =
        tellExtensionApps(tr("Adobe Extension installed successfully. Please restart all open Adobe apps."), true);
    AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::EXTENSION_INSTALLED,
                                                 last ? last->name() : QString(), QStringLiteral("Success"), QString(),
                                                 0, {});
    const QuorvelWindow* window = QuorvelWindow::getInstance();
    if (!window || !window->isVisible())
        showPluginsUpdatedBalloon();
}

void TabController::onExtensionInstallFailed(const QString& path)
{
    if (!path.endsWith(kExtensionDescriptionSuffix))
        return;
    const QSharedPointer<App> last =
        tellExtensionApps(tr("An error occured while installing Adobe Extension. Admin permissions are required to "
                             "install. Please try again."),
                          false);
    // The failure names the application by its id, as the service knows it.
    AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::EXTENSION_INSTALL_FAILED,
                                                 last ? last->id() : QString(), QStringLiteral("Fail"), QString(), 0,
                                                 {});
}
