#pragma once

#include "profiles/ProfileModel.h"
#include "profiles/ProfileTabs.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QTabWidget>
#include <QTimer>

class ProfilePage;
class QPushButton;
class QQmlEngine;
class QUrl;
class TabBarController;

// The central area of the main window: one tab per open profile, in the service's order, each
// showing its profile's page, and a new-tab button after the last tab. The tabs never change the
// profile list: every user action goes to the service through ProfileModel, and sync() brings the
// tabs back in line with the list the service confirms.
class TabController : public QTabWidget, public ProfileTabs
{
    Q_OBJECT

public:
    // Pages whose views stay built, the one on screen included: switching among a few tabs never
    // rebuilds them, and many open tabs do not each keep a whole scene in memory.
    static constexpr int PAGES_KEPT_BUILT = 3;

    TabController();
    ~TabController() override;

    // Starts loading the profile pages' QML (the page and the layout view it shows) on the engine's
    // loader thread, so that a page built later only makes its objects. The components belong to the
    // engine.
    static void loadPageViewsAhead(QQmlEngine* engine);

    // Connects the tabs to the profile list, the tab bar and the service; called once.
    void setupSignals();

    // A negative index means the active profile.
    Q_INVOKABLE QString getTabTitle(int index = -1) const override;
    QString getCurrentTabUuid() const override;
    QString getTabUuid(int index) const override;
    int currentTabIndex() const override { return currentIndex(); }
    Q_INVOKABLE bool getProfileSkipMode() const { return profileSkipMode; }
    Q_INVOKABLE void setProfileSkipMode(bool skipMode) { profileSkipMode = skipMode; }
    Q_INVOKABLE bool isAdobeExtensionProfile() const;
    Q_INVOKABLE QString getCurrentFunctionsList() const { return QString(); }
    void repositionNewTabButton();

    // The profile whose page the tab at `index` shows; null for the loading tab or no tab.
    QSharedPointer<Profile> profileOfTab(int index) const;
    TabBarController* tabBarController() const;
    QPushButton* newTabPushButton() const { return newTabButton; }
    int pageCount() const { return profileWidgets.size(); }
    // The page of a profile's tab; its view exists once the tab has been shown.
    ProfilePage* pageOf(const QString& profileId) const { return profileWidgets.value(profileId); }

    // Asks for the host plug-in of an application; requests are handled together 500 ms after the last.
    Q_INVOKABLE void scheduleAppInstall(const QString& app);

    void setTabSwitchMode(const QString& mode);
    void nextTab();
    void previousTab();
    void removeAndDeleteTab(int index);

public slots:
    void sync(ProfileList profiles);
    void onTabClicked(int index);
    bool onNewTab();
    void closeTab(int index = -1);
    void onTabMoved(int from, int to);
    void onTabDropped();
    void updateProfileTitle(QString title, int tabIndex);
    void updateTitleForProfile(QString profileId);
    void onAppInstallTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ProfilePage* createPage(const QUrl& url, Profile* profile, const QString& profileId);
    // Builds the view of the page on screen, once nothing holds the builds any more.
    void buildShownPage();
    // Notes the page on screen as the most recently shown and releases the views of the pages shown
    // longest ago beyond the PAGES_KEPT_BUILT most recent ones.
    void releasePagesNotShownRecently();
    // The tabs brought into line with the list; returns the index of the most recently activated
    // profile (-1 for none). The pages it creates are added to `createdPages`.
    int syncTabs(const ProfileList& profiles, QList<ProfilePage*>* createdPages);
    QString profileIdOfPage(const QWidget* page) const;
    QString numberedDefaultTitle(const Profile& profile);
    static QIcon iconFor(const Profile& profile);
    static void onExtensionInstalled(const QString& path);
    static void onExtensionInstallFailed(const QString& path);
    static void setSaveShortCutsFor(const QSharedPointer<Profile>& profile);
    // Once a switch or a rename of the active tab has named a profile in the tray's tooltip, the
    // tooltip follows the current tab's text through every rename, whether typed here or confirmed by
    // the service.
    void followCurrentTabInTray();

    int untitledTabCounter = 0;
    QMap<QString, ProfilePage*> profileWidgets;
    // Profile ids of the pages shown, most recent first.
    QStringList recentlyShownPages;
    QMetaObject::Connection pageShownConnection;
    ProfilePage* loadingWidget = nullptr;
    bool profileSkipMode = true;
    QPushButton* newTabButton = nullptr;
    QString tabSwitchMode;
    int dragFromIndex = -1;
    int dragToIndex = -1;
    int maxTabs = 15;
    QTimer installTimer;
    QSet<QString> pendingInstallApps;
    // The active profile of the last synchronisation and its title, whose name the tray's tooltip
    // shows once the active profile or its title has changed.
    QString syncedActiveProfileId;
    QString syncedActiveTitle;
    // Whether the tooltip names the active profile yet (at start it says that the application runs,
    // until the first switch or rename of the active tab).
    bool trayNamesProfile = false;
};
