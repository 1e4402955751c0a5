/*
 * Feeds profile lists to the tab widget without a service and checks the tabs, the pages and the
 * actions that come out. A list goes from syncProfiles through the profile model's dataChanged to
 * TabController::sync, and what the tabs want from the service comes back as the model's dispatch
 * signal, recorded in m_dispatched. Before each test and data row init makes a new model, window
 * and tab widget, and cleanup removes the window. The application model, the tray and the
 * recording installer live on through all tests, so their records are cleared by hand.
 */
#include "AnalyticsCapture.h"
#include "LogTail.h"
#include "RecordingTrayIcon.h"
#include "TabTestSupport.h"
#include "TestEnvironment.h"

#include "profiles/App.h"
#include "servicelink/Brenix.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "ui/QuorvelWindow.h"
#include "ui/SystemTrayController.h"
#include "ui/ProfilePage.h"
#include "ui/TabBarController.h"
#include "ui/TabController.h"
#include "ui/TabLineEdit.h"
#include "updates/NativePluginInstaller.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

const QString kPremiere = QStringLiteral("com.adobe.premierepro");
const QString kPhotoshop = QStringLiteral("com.adobe.photoshop");
const QString kIllustrator = QStringLiteral("com.adobe.illustrator");
const QString kLightroom = QStringLiteral("com.adobe.lightroom");

// Counts the installer calls and answers with a chosen result.
class RecordingInstaller : public NativePluginInstaller
{
public:
    // Result and error are two separate answers: as installBatchTable shows, 1 with an empty error
    // is a success, 0 means up to date, and a non-empty error is a failure even when the result is
    // 1.
    int installPlugin(int type, QString& error) override
    {
        calls.append(type);
        error = errorText;
        return result;
    }
    // The types asked for, in the order of the calls.
    QList<int> calls;
    int result = 1;
    // Empty stands for no error. It is copied out on every call, so it also overwrites what the
    // caller had in its variable.
    QString errorText;
};

// The balloons the tray has shown so far.
QList<RecordingTrayIcon::Balloon>& balloons()
{
    // The cast is not checked at run time: the tray icon must exist and be a recording one, which
    // is why initTestCase makes the controller first. The list is returned by reference so that
    // init can clear it.
    return static_cast<RecordingTrayIcon*>(SystemTrayController::trayIcon)->balloons;
}

QStringList installMessages(const QString& appId)
{
    // The texts in the order they were added, without their status. The application must be in the
    // application model, since the result of getById is used unchecked.
    QStringList texts;
    for (const QVariant& message : AppModel::getInstance()->getById(appId)->installMessages())
        texts.append(message.toMap().value(QStringLiteral("message")).toString());
    return texts;
}

} // namespace

// The profile tabs without a service: how they follow the profile list, the rename in place, and
// the host plug-in installs they schedule.
class TestTabController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadingViewUntilFirstProfiles();
    void syncTable_data();
    void syncTable();
    void syncKeepsPagesAndLogsWhatItDid();
    void newTabButtonPlacement();
    void pagesShowGridOrLayout();
    void pagesAreBuiltWhenFirstShown();
    void pageBuiltWhileItsViewsLoadAheadIsWhole();
    void unshownPagesStillAskForTheirPlugins();
    void pagesNotShownForAWhileAreReleased();
    void closeButtonsOfTheTabsInView();
    void newTabLimit_data();
    void newTabLimit();

    void renameByKeyboard_data();
    void renameByKeyboard();
    void renameByFocusLoss();
    void renameLeftWithoutTypingKeepsTheProfileUntitled_data();
    void renameLeftWithoutTypingKeepsTheProfileUntitled();
    void renameNeedsCurrentTabWithApp();
    void renameCancelledByTabSwitchOrReorder();
    void everyReleaseEndsADrop();

    void installsAreBatched();
    void installBatchTable_data();
    void installBatchTable();
    void extensionOutcomes();

private:
    // An entry reads "id:title:application:number", where title and application may be empty. The
    // tab with the highest number becomes the current one: "a:A::1" and "b:B::2" make b current.
    void syncProfiles(const QStringList& entries);
    void startRename(int index);

    // Declared before the window and so destroyed after it: the views in the window were made with
    // this engine.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window through its layout; guarded, so it turns null when the window is reset.
    QPointer<TabController> m_tabs;
    // Tied to one profile model, hence made anew in init. It holds what would have gone to the
    // service.
    std::unique_ptr<QSignalSpy> m_dispatched;
    // The window code gets a plain pointer to it, so it has to live as long as the test object.
    RecordingInstaller m_installer;
};

void TestTabController::initTestCase()
{
    Logger::initPLogger();
    // Synchronised once for all tests. The records keep the install messages they collect, which
    // cleanup removes.
    AppModel::getInstance()->sync({appRecord(QString(), QStringLiteral("Universal")),
                                   appRecord(kPremiere, QStringLiteral("Premiere Pro")),
                                   appRecord(kPhotoshop, QStringLiteral("Photoshop")),
                                   appRecord(kIllustrator, QStringLiteral("Illustrator")),
                                   appRecord(kLightroom, QStringLiteral("Lightroom Classic"))},
                                  {});
    m_engine = makeTabEngine();
    QuorvelWindow::nativePluginInstaller = &m_installer;
    // The tray shows balloons only once the application view (with its profile file controller) exists.
    QuorvelWindow::applicationViewBuilt = true;
    // init already clears the balloons, and for that the icon has to exist.
    SystemTrayController::getInstance();
    QVERIFY(SystemTrayController::trayIcon);
}

void TestTabController::init()
{
    // Deleting the instance is enough for a clean start, because getInstance makes a new one. The
    // previous tabs are gone by then, removed in cleanup.
    delete ProfileModel::_instance;
    ProfileModel::getInstance();
    m_dispatched = std::make_unique<QSignalSpy>(ProfileModel::getInstance(), &ProfileModel::dispatch);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 700);
    auto* layout = new QVBoxLayout(m_window.get());
    m_tabs = new TabController();
    layout->addWidget(m_tabs);
    // An empty list given to a new tab widget brings up the loading view, the state from which
    // each test starts.
    m_tabs->sync(ProfileList());
    // While loading, mouse events pass through the tabs. The first list with profiles clears the
    // attribute, and without that the clicks in the tests below would not reach the tab bar.
    m_tabs->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Unique, so that connecting the same pair again cannot make one change of the model run sync
    // twice.
    connect(ProfileModel::getInstance(), &ProfileModel::dataChanged, m_tabs.data(), &TabController::sync,
            Qt::UniqueConnection);
    m_tabs->setupSignals();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The installer and the tray outlive the window; without this a test would count what an
    // earlier one left.
    m_installer.calls.clear();
    m_installer.result = 1;
    m_installer.errorText.clear();
    balloons().clear();
}

void TestTabController::cleanup()
{
    // Takes the tab widget with it, before init replaces the model the tabs are connected to.
    m_window.reset();
    for (const QSharedPointer<App>& app : AppModel::getInstance()->all())
        app->clearInstallMessages();
}

void TestTabController::syncProfiles(const QStringList& entries)
{
    // The tabs are updated inside this call, as dataChanged reaches them directly, so a test can
    // look at the result on its next line.
    ProfileModel::getInstance()->sync(profileRecords(entries));
}

void TestTabController::loadingViewUntilFirstProfiles()
{
    // The loading view is a tab of its own, with a single blank as its title.
    QCOMPARE(m_tabs->count(), 1);
    QCOMPARE(m_tabs->tabText(0), QStringLiteral(" "));
    QCOMPARE(m_tabs->currentIndex(), 0);
    QVERIFY(m_tabs->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* page = qobject_cast<ProfilePage*>(m_tabs->widget(0));
    QVERIFY(page && page->view() && page->view()->rootObject());
    QVERIFY(page->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("busyIndicator")));

    // The loading page is removed from the tabs at once but deleted later, so it is watched
    // through a guarded pointer.
    QPointer<QWidget> loading = page;
    syncProfiles({QStringLiteral("a:Alpha:com.adobe.photoshop:10")});
    QCOMPARE(tabTexts(*m_tabs), QStringList{QStringLiteral("Alpha")});
    QVERIFY(!m_tabs->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY(!loading);
}

void TestTabController::syncTable_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("current");

    // c brings the highest number, 3, and stands last, so the current index goes from 1 to 2.
    QTest::newRow("appended") << QStringList{"a:A::1", "b:B::2"} << QStringList{"a:A::1", "b:B::2", "c:C::3"}
                              << QStringList{"A", "B", "C"} << 2;
    // c keeps its 3 but moves from position 2 to position 1: the current index follows the profile
    // and not the place.
    QTest::newRow("rotated") << QStringList{"a:A::1", "b:B::2", "c:C::3"} << QStringList{"b:B::2", "c:C::3", "a:A::1"}
                             << QStringList{"B", "C", "A"} << 1;
    QTest::newRow("removed") << QStringList{"a:A::3", "b:B::2", "c:C::1"} << QStringList{"a:A::3", "c:C::1"}
                             << QStringList{"A", "C"} << 0;
    // The two profiles of the first application count as 1 and 2, and the two shown as "New
    // Profile" carry on with 3 and 4. s has the highest number, 4, which makes position 3 current.
    QTest::newRow("untitled numbered by application")
        << QStringList{"a:A::1"}
        << QStringList{"p::com.adobe.premierepro:1", "q::com.adobe.premierepro:2", "n:::3", "s::com.adobe.photoshop:4"}
        << QStringList{"Premiere 1", "Premiere 2", "New Profile 3", "New Profile 4"} << 3;
    // Both have 5: a later profile needs a strictly higher number to become current.
    QTest::newRow("tie keeps the earlier") << QStringList{"a:A::1"} << QStringList{"a:A::5", "b:B::5"}
                                           << QStringList{"A", "B"} << 0;
    QTest::newRow("titled tab follows its title") << QStringList{"a:A::1", "b:B::2"}
                                                  << QStringList{"a:A::1", "b:Renamed::2"}
                                                  << QStringList{"A", "Renamed"} << 1;
    // The 0 is a filler: syncTable does not compare the index when no tab is expected.
    QTest::newRow("emptied") << QStringList{"a:A::1"} << QStringList{} << QStringList{} << 0;
}

void TestTabController::syncTable()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, texts);
    QFETCH(int, current);

    // Replaces the loading view, so that the second list meets real tabs and has to be merged with
    // them.
    syncProfiles(first);
    syncProfiles(second);
    QCOMPARE(tabTexts(*m_tabs), texts);
    // A tab widget without tabs has the current index -1.
    if (!texts.isEmpty())
        QCOMPARE(m_tabs->currentIndex(), current);
    // Pages are counted apart from tabs, so a page left behind by a removed profile would show
    // here.
    QCOMPARE(m_tabs->pageCount(), second.size());
    // Tab i shows the page of the profile at position i.
    for (int i = 0; i < m_tabs->count(); ++i)
        QCOMPARE(m_tabs->profileOfTab(i), ProfileModel::getInstance()->profileAtIndex(i));
    // Nothing the sync does goes back to the service.
    QCOMPARE(m_dispatched->count(), 0);
}

void TestTabController::syncKeepsPagesAndLogsWhatItDid()
{
    syncProfiles({"a:A::1", "b:B::2"});
    // Made after the first list, so that the lines are those of the second one: a and b stay, and
    // one tab is created.
    LogTail log;
    syncProfiles({"a:A::1", "b:B::2", "c:C::3"});
    QVERIFY(log.lines().contains(QStringLiteral("Info: TabController::sync created 1 new tab(s)")));
    QVERIFY(log.lines().filter(QStringLiteral("replaced")).isEmpty());

    // Kept to show that reordering moves the pages instead of building new ones: the same
    // addresses have to turn up at other positions.
    const QPointer<ProfilePage> a = m_tabs->pageOf("a"), b = m_tabs->pageOf("b"), c = m_tabs->pageOf("c");
    log.reset();
    // The rotation leaves no profile in its place: b goes from 1 to 0, c from 2 to 1 and a from 0
    // to 2. So three tabs are replaced and none is created.
    syncProfiles({"b:B::2", "c:C::3", "a:A::1"});
    QVERIFY(log.lines().contains(QStringLiteral("Info: TabController::sync no tabs (out of 3) stayed in the same position")));
    QVERIFY(log.lines().contains(QStringLiteral("Info: TabController::sync replaced 3 tab(s) with 3 tab(s)")));
    QVERIFY(log.lines().filter(QStringLiteral("created")).isEmpty());
    QCOMPARE(m_tabs->pageOf("a"), a.data());
    QCOMPARE(m_tabs->widget(0), b.data());
    QCOMPARE(m_tabs->widget(1), c.data());
    QCOMPARE(m_tabs->widget(2), a.data());

    // The list emptied: every tab goes; a later empty list shows the loading view again.
    syncProfiles({});
    QCOMPARE(m_tabs->count(), 0);
    // The pages of removed profiles are deleted as well, though not necessarily at once.
    QTRY_VERIFY(!a && !b && !c);
    m_tabs->sync(ProfileList());
    QCOMPARE(tabTexts(*m_tabs), QStringList{QStringLiteral(" ")});
}

void TestTabController::newTabButtonPlacement()
{
    QStringList entries;
    for (int i = 0; i < 10; ++i)
        entries.append(QStringLiteral("p%1:P%1::%1").arg(i));
    syncProfiles(entries);
    QPushButton* button = m_tabs->newTabPushButton();
    // With these ten tabs 1550 is the edge: the button still has room beside them, at x 1520, 30
    // pixels before the right border. One pixel less, and it moves into the corner of the tab
    // widget.
    m_tabs->resize(1550, 600);
    QCOMPARE(m_tabs->cornerWidget(Qt::TopRightCorner), nullptr);
    QCOMPARE(button->pos().x(), 1520);
    QVERIFY(button->isVisible());
    m_tabs->resize(1549, 600);
    QCOMPARE(m_tabs->cornerWidget(Qt::TopRightCorner), button);
    QVERIFY(button->isVisible());
}

void TestTabController::pagesShowGridOrLayout()
{
    syncProfiles({"a:A::1"});
    // The only tab, current in a shown window: its view is built at once.
    QQuickWidget* page = m_tabs->pageOf("a")->view();
    QVERIFY(page && page->rootObject());
    auto* loader = page->rootObject()->findChild<QObject*>(QStringLiteral("myLoader"));
    QVERIFY(loader);
    // The profile has no application, so its page offers the grid of applications to choose from.
    QCOMPARE(loader->property("source").toUrl(), QUrl(QStringLiteral("qrc:/views/app_grid/AppGrid.qml")));
    // The loader may need the event loop to finish its item, so the item is waited for.
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* grid = loader->property("item").value<QObject*>()->findChild<QObject*>(QStringLiteral("grid"));
    QVERIFY(grid);
    QCOMPARE(grid->property("count").toInt(), AppGridIconModel::_instance->rowCount());
    // Whole tiles, at most eight columns.
    const int width = qRound(grid->property("width").toReal());
    // A tile is 200 wide, so eight columns make 1600; any other remainder would mean a tile cut
    // off at the side.
    QVERIFY(width > 0 && width % 200 == 0 && width <= 1600);
}

void TestTabController::pagesAreBuiltWhenFirstShown()
{
    syncProfiles({"a:A:com.adobe.photoshop:1", "b::com.adobe.premierepro:3", "c:C::2"});
    // The tab bar is complete; only the page on screen has its view.
    QCOMPARE(tabTexts(*m_tabs), (QStringList{"A", "Premiere 1", "C"}));
    // b has the highest number, 3, so its page is the one on screen and the one that is built.
    QCOMPARE(m_tabs->currentIndex(), 1);
    QVERIFY(m_tabs->pageOf("b")->isBuilt());
    QVERIFY(!m_tabs->pageOf("a")->isBuilt());
    QVERIFY(!m_tabs->pageOf("c")->isBuilt());

    // Every tab moves: the tabs that pass through the current place for a moment stay unbuilt.
    syncProfiles({"c:C::2", "a:A:com.adobe.photoshop:1", "b::com.adobe.premierepro:3"});
    QCOMPARE(m_tabs->currentIndex(), 2);
    QVERIFY(!m_tabs->pageOf("a")->isBuilt());
    QVERIFY(!m_tabs->pageOf("c")->isBuilt());

    // Shown: built, with its profile.
    m_tabs->setCurrentIndex(0);
    // Changing the current tab builds the page within the call, so the view can be read without
    // waiting.
    QQuickWidget* view = m_tabs->pageOf("c")->view();
    QVERIFY(view && view->rootObject());
    QVERIFY(view->rootObject()->findChild<QObject*>(QStringLiteral("myLoader")));
    QVERIFY(!m_tabs->pageOf("a")->isBuilt());
    // Tab actions know the profile of a tab whose page was never shown.
    QCOMPARE(m_tabs->getTabUuid(1), QStringLiteral("a"));
}

void TestTabController::pageBuiltWhileItsViewsLoadAheadIsWhole()
{
    // A fresh engine that has loaded nothing of the page: the views' load ahead is still under way on
    // the loader thread when the profiles arrive in the same turn of the event loop.
    m_window.reset();
    // makeTabEngine also makes the new engine the global one, which the pages built below use; the
    // guard has to set the old one back.
    std::unique_ptr<QQmlApplicationEngine> fresh = makeTabEngine();
    // The window's views go before the engine they were made with.
    const auto restore = qScopeGuard([this] {
        // The guard is declared after the fresh engine and so runs before that engine is
        // destroyed, also when a check fails and returns early. Views left in the window would
        // otherwise outlive their engine.
        m_window.reset();
        QMLAdder::setGlobalQMLEngine(m_engine.get());
    });
    // Started before init builds the window, so that the first page is needed while the load is
    // still running.
    TabController::loadPageViewsAhead(fresh.get());
    // Called by hand a second time, because the window of the regular init was removed above.
    init();
    syncProfiles({"a:A::1"});

    // The page is whole at once, not left waiting for the load.
    QQuickWidget* view = m_tabs->pageOf("a")->view();
    QVERIFY(view && view->rootObject());
    auto* loader = view->rootObject()->findChild<QObject*>(QStringLiteral("myLoader"));
    QVERIFY(loader);
    // Read without waiting, unlike in pagesShowGridOrLayout: an item that arrived later would be
    // the very thing this test rules out.
    QVERIFY(loader->property("item").value<QObject*>());
}

void TestTabController::unshownPagesStillAskForTheirPlugins()
{
    // The page on screen has no application; the two others are not built.
    syncProfiles({"p:P:com.adobe.premierepro:1", "l:L:com.adobe.lightroom:2", "n:N::3"});
    QVERIFY(!m_tabs->pageOf("p")->isBuilt());
    // Two calls, for p and l; n has no application. The installs are collected and started by a
    // timer, hence the waiting, and the order of the two is left open.
    QTRY_COMPARE_WITH_TIMEOUT(m_installer.calls.size(), 2, 5000);
    QVERIFY(m_installer.calls.contains(QuorvelDefinitions::PPRO_PLUGIN));
    QVERIFY(m_installer.calls.contains(QuorvelDefinitions::LR_PLUGIN));

    // The page shown later is told that its plug-in was asked for (its view then does not ask again);
    // a page built at once is not.
    m_tabs->setCurrentIndex(0);
    // Reads the property from the QML context of the page's root object, where the page's own code
    // finds it.
    const auto askedByTabs = [this](const char* id) {
        QQuickWidget* view = m_tabs->pageOf(QLatin1String(id))->view();
        return QQmlEngine::contextForObject(view->rootObject())->contextProperty(QStringLiteral("tabInstallRequested"));
    };
    // p was asked for while its page was not built, so its view must not ask again. n was on
    // screen from the start, so its flag is false.
    QCOMPARE(askedByTabs("p"), QVariant(true));
    QCOMPARE(askedByTabs("n"), QVariant(false));
}

void TestTabController::pagesNotShownForAWhileAreReleased()
{
    // The falling numbers make a, with 5, the current tab at position 0 and the first page to be
    // built.
    syncProfiles({"a:A:com.adobe.premierepro:5", "b:B::4", "c:C::3", "d:D::2", "e:E::1"});
    QCOMPARE(m_tabs->currentIndex(), 0);
    const QPointer<ProfilePage> a = m_tabs->pageOf("a");
    QPointer<QQuickWidget> firstView = a->view();
    QVERIFY(firstView);

    // Shown in turn: only the most recently shown pages keep their views.
    for (int index = 1; index < 5; ++index)
        m_tabs->setCurrentIndex(index);
    // Three pages keep their views. After a, b, c, d and e were shown in turn, those are c, d and
    // e.
    QStringList built;
    for (const char* id : {"a", "b", "c", "d", "e"})
        if (m_tabs->pageOf(QLatin1String(id))->isBuilt())
            built.append(QLatin1String(id));
    QCOMPARE(built, (QStringList{"c", "d", "e"}));
    QTRY_VERIFY(!firstView);

    // The page, its profile and its tab stay; shown again, it is built again and does not ask for
    // the plug-in a second time.
    QCOMPARE(m_tabs->pageOf("a"), a.data());
    QCOMPARE(m_tabs->tabText(0), QStringLiteral("A"));
    QCOMPARE(m_tabs->getTabUuid(0), QStringLiteral("a"));
    m_tabs->setCurrentIndex(0);
    QQuickWidget* view = a->view();
    QVERIFY(view && view->rootObject());
    QCOMPARE(QQmlEngine::contextForObject(view->rootObject())->contextProperty(QStringLiteral("tabInstallRequested")),
             QVariant(true));
    // Showing a again makes it the most recent beside e and d, so c, now the oldest of four, gives
    // up its view.
    QVERIFY(!m_tabs->pageOf("c")->isBuilt());
}

void TestTabController::closeButtonsOfTheTabsInView()
{
    QStringList entries;
    for (int i = 0; i < 40; ++i)
        entries.append(QStringLiteral("p%1:P%1::%2").arg(i).arg(i == 0 ? 100 : 1));
    // p0 gets 100 and the others 1, so the first tab is current and in view. Forty tabs do not fit
    // into a window 1200 pixels wide, which leaves tab 39 outside.
    syncProfiles(entries);
    TabBarController* bar = m_tabs->tabBarController();
    const auto side = QTabBar::RightSide;
    // The buttons are added from the event loop, not during the sync.
    QTRY_VERIFY(bar->tabButton(0, side));
    // The tabs out of view get theirs once they come into view.
    QVERIFY(!bar->tabButton(39, side));
    m_tabs->setCurrentIndex(39);
    QTRY_VERIFY(bar->tabButton(39, side));

    // A tab's button closes that tab.
    QWidget* button = bar->tabButton(39, side);
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<QVariantMap> closes = actionsOfType(*m_dispatched, QStringLiteral("CLOSE_PROFILE"));
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.first().value(QStringLiteral("profileId")).toString(), QStringLiteral("p39"));
    // The tab goes at once: there is no service here that could confirm the closing.
    QCOMPARE(m_tabs->count(), 39);
}

void TestTabController::newTabLimit_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("accepted");
    // The limit is 15 tabs: from 14 one more is allowed, from 15 none.
    QTest::newRow("14 open") << 14 << true;
    QTest::newRow("15 open") << 15 << false;
}

void TestTabController::newTabLimit()
{
    QFETCH(int, open);
    QFETCH(bool, accepted);
    QStringList entries;
    for (int i = 0; i < open; ++i)
        entries.append(QStringLiteral("p%1:P%1::%1").arg(i));
    syncProfiles(entries);
    LogTail log;
    QCOMPARE(m_tabs->onNewTab(), accepted);
    // An accepted request goes out as an action and adds no tab by itself; the tab would come with
    // the service's next list.
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("ADD_PROFILE")).size(), accepted ? 1 : 0);
    QCOMPARE(log.lines().contains(QStringLiteral("Info: TabController::newTab : Max number of 15 tabs reached")),
             !accepted);

    // The refusal is shown to the user: the information dialog, on screen, with the title and text.
    QCOMPARE(QuorvelWindow::dialogs.size(), accepted ? 0 : 1);
    QCOMPARE(QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::INFO), !accepted);
    if (accepted)
        return;
    // The dialogs are kept in a static map that outlives this test, so the one opened here has to
    // be removed before returning.
    QPointer<QObject> dialog = QuorvelWindow::dialogs.firstKey();
    QCOMPARE(dialog->property("messageText").toString(), QStringLiteral("You have reached the max number of profiles."));
    QQuickWindow* window = QuorvelWindow::findDialogWindow(dialog);
    QVERIFY(window);
    // The dialog is registered at once, but its window may appear only after some events.
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->title(), QStringLiteral("Too many profiles!"));
    // Gone as its Close button makes it go (this test's engine has no main window to call back).
    dialog->setProperty("isCleanedUp", true);
    QuorvelWindow::destroyObject(dialog);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::INFO));
}

// --- Rename ---------------------------------------------------------------------------------------

void TestTabController::startRename(int index)
{
    // Real mouse events instead of the bare signal: the first press makes the tab current, and a
    // rename needs the current tab.
    TabBarController* bar = m_tabs->tabBarController();
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

void TestTabController::renameByKeyboard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // How often setTabName is emitted, which is not the same as a title being sent: a name of
    // blanks is emitted once, but the title in the last column is empty and no update goes out.
    QTest::addColumn<int>("names");
    QTest::addColumn<QString>("sentTitle");

    QTest::newRow("enter commits") << "Colour" << int(Qt::Key_Return) << "Colour" << 1 << "Colour";
    QTest::newRow("keypad enter commits") << "Grade" << int(Qt::Key_Enter) << "Grade" << 1 << "Grade";
    QTest::newRow("escape cancels") << "Colour" << int(Qt::Key_Escape) << "Photo" << 0 << "";
    // Without a typed key the rename still ends, as a cancel: nothing is named, nothing sent.
    QTest::newRow("enter without typing") << "" << int(Qt::Key_Return) << "Photo" << 0 << "";
    // A name of blanks only keeps the profile's own title.
    QTest::newRow("blank name") << "   " << int(Qt::Key_Return) << "Photo" << 1 << "";
}

void TestTabController::renameByKeyboard()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, names);
    QFETCH(QString, sentTitle);

    // b has the higher number and is current, so the rename starts on tab 1.
    syncProfiles({"a:Alpha:com.adobe.premierepro:1", "b:Photo:com.adobe.photoshop:2"});
    TabBarController* bar = m_tabs->tabBarController();
    QSignalSpy named(bar, &TabBarController::setTabName);
    startRename(1);
    QVERIFY(bar->isEditing());
    // Tabs cannot be dragged during a rename, which keeps the field over the tab it belongs to.
    QVERIFY(!bar->isMovable());
    QVERIFY(bar->nameField()->isVisible());
    QCOMPARE(bar->nameField()->text(), QStringLiteral("Photo"));

    // The row with no text must not touch the field at all, so that the ending key is the only one
    // the rename sees.
    if (!typed.isEmpty()) {
        bar->nameField()->selectAll();
        QTest::keyClicks(bar->nameField(), typed);
    }
    // The same line ends the rename in each row, by Return, Enter or Escape.
    QTest::keyClick(bar->nameField(), Qt::Key(key));

    QVERIFY(!bar->isEditing());
    QVERIFY(bar->isMovable());
    QVERIFY(!bar->nameField()->isVisible());
    QCOMPARE(m_tabs->tabText(1), text);
    QCOMPARE(named.count(), names);
    // The second argument of the signal is the index of the renamed tab.
    if (names)
        QCOMPARE(named.first().at(1).toInt(), 1);
    const QList<QVariantMap> updates = actionsOfType(*m_dispatched, QStringLiteral("UPDATE_PROFILE"));
    QCOMPARE(updates.size(), sentTitle.isEmpty() ? 0 : 1);
    if (!sentTitle.isEmpty()) {
        QCOMPARE(updates.first().value(QStringLiteral("profileId")).toString(), QStringLiteral("b"));
        QCOMPARE(updates.first().value(QStringLiteral("title")).toString(), sentTitle);
    }
    // Ended means ended: another double click starts a new rename.
    startRename(1);
    QVERIFY(bar->isEditing());
}

void TestTabController::renameByFocusLoss()
{
    auto* elsewhere = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(elsewhere);
    // A field can have the focus only in an active window, and this test is about losing it.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    syncProfiles({"a:Alpha:com.adobe.premierepro:2", "b:Photo:com.adobe.photoshop:1"});
    TabBarController* bar = m_tabs->tabBarController();
    startRename(0);
    QTRY_VERIFY(bar->nameField()->hasFocus());
    // Typed without selecting the old text first: the tab ends up as "Edit" and not "AlphaEdit",
    // so the first key replaces the name shown.
    QTest::keyClicks(bar->nameField(), QStringLiteral("Edit"));
    // A click into another field takes the focus: the name is committed.
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    // Makes sure that the focus moves for the reason a click gives, whether or not the simulated
    // click has moved it already.
    elsewhere->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!bar->isEditing());
    QCOMPARE(m_tabs->tabText(0), QStringLiteral("Edit"));
    QCOMPARE(m_tabs->tabToolTip(0), QStringLiteral("Edit"));
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("UPDATE_PROFILE")).size(), 1);
}

void TestTabController::renameLeftWithoutTypingKeepsTheProfileUntitled_data()
{
    QTest::addColumn<bool>("byFocusLoss");
    QTest::newRow("enter") << false;
    QTest::newRow("focus loss") << true;
}

void TestTabController::renameLeftWithoutTypingKeepsTheProfileUntitled()
{
    QFETCH(bool, byFocusLoss);
    auto* elsewhere = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(elsewhere);
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // No title of its own: the tab shows a numbered placeholder.
    syncProfiles({"a::com.adobe.photoshop:2", "b:Photo:com.adobe.photoshop:1"});
    // Read from the tab instead of written out, as the number in it depends on how untitled
    // profiles are counted.
    const QString placeholder = m_tabs->tabText(0);
    QVERIFY2(QRegularExpression(QStringLiteral("^New Profile \\d+$")).match(placeholder).hasMatch(), qPrintable(placeholder));
    TabBarController* bar = m_tabs->tabBarController();
    startRename(0);
    QTRY_VERIFY(bar->nameField()->hasFocus());
    // The field starts with the placeholder. Committing it unchanged would turn "New Profile" and
    // its number into a real title.
    QCOMPARE(bar->nameField()->text(), placeholder);

    if (byFocusLoss) {
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        elsewhere->setFocus(Qt::MouseFocusReason);
    } else {
        QTest::keyClick(bar->nameField(), Qt::Key_Return);
    }
    QTRY_VERIFY(!bar->isEditing());
    QCOMPARE(m_tabs->tabText(0), placeholder);
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("UPDATE_PROFILE")).size(), 0);
    // The title has to stay empty in the model too, or the tab would no longer be numbered by
    // later lists.
    QVERIFY(ProfileModel::getInstance()->profileById(QStringLiteral("a"))->title().isEmpty());
}

void TestTabController::renameNeedsCurrentTabWithApp()
{
    syncProfiles({"a:Alpha:com.adobe.premierepro:2", "b:Photo:com.adobe.photoshop:1", "n:::0"});
    TabBarController* bar = m_tabs->tabBarController();
    // a has the highest number, so the signal for tab 1 concerns a tab that is not current.
    QCOMPARE(m_tabs->currentIndex(), 0);
    // Not current: the double click's first press makes it current in a real click; here it is not.
    emit bar->tabBarDoubleClicked(1);
    QVERIFY(!bar->isEditing());
    // Current, but the profile has no application yet (its page is the application grid).
    m_tabs->setCurrentIndex(2);
    emit bar->tabBarDoubleClicked(2);
    QVERIFY(!bar->isEditing());
}

void TestTabController::renameCancelledByTabSwitchOrReorder()
{
    syncProfiles({"a:Alpha:com.adobe.premierepro:2", "b:Photo:com.adobe.photoshop:1"});
    TabBarController* bar = m_tabs->tabBarController();
    // Watches both parts of the test: neither cancelled rename may emit a name.
    QSignalSpy named(bar, &TabBarController::setTabName);

    // Another tab becomes current.
    startRename(0);
    // Something is typed, so that the cancel has a name to throw away; an untouched field would
    // end as a cancel anyway.
    QTest::keyClicks(bar->nameField(), QStringLiteral("X"));
    m_tabs->setCurrentIndex(1);
    QVERIFY(!bar->isEditing());
    QCOMPARE(m_tabs->tabText(0), QStringLiteral("Alpha"));
    QVERIFY(!bar->nameField()->isVisible());

    // The service moves the tab under rename: the name cannot land on another profile's tab.
    startRename(1);
    QTest::keyClicks(bar->nameField(), QStringLiteral("Y"));
    // The tab being renamed moves from position 1 to 0, and a takes its former place.
    syncProfiles({"b:Photo:com.adobe.photoshop:1", "a:Alpha:com.adobe.premierepro:2"});
    QVERIFY(!bar->isEditing());
    // A late Return must find nothing to commit: with the old index 1 the typed "Y" would now go
    // to the profile a.
    QTest::keyClick(bar->nameField(), Qt::Key_Return);
    QCOMPARE(tabTexts(*m_tabs), (QStringList{"Photo", "Alpha"}));
    QCOMPARE(named.count(), 0);
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("UPDATE_PROFILE")).size(), 0);
}

void TestTabController::everyReleaseEndsADrop()
{
    syncProfiles({"a:A::1", "b:B::2"});
    TabBarController* bar = m_tabs->tabBarController();
    QSignalSpy dropped(bar, &TabBarController::tabDropped);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
    // The drop is announced for a plain click too, so whoever listens has to compare the order
    // before sending it.
    QCOMPARE(dropped.count(), 1);
    // A click without a drag sends no reorder.
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("REORDER_PROFILES")).size(), 0);
}

// --- Host plug-in installs ------------------------------------------------------------------------

void TestTabController::installsAreBatched()
{
    // A profile without an application, so that the list itself schedules no install and the
    // counts come from the calls below.
    syncProfiles({"a:A::1"});
    for (int i = 0; i < 3; ++i)
        m_tabs->scheduleAppInstall(kPremiere);
    // Scheduling starts a timer and installs nothing yet. The three requests for one application
    // then end in a single installer call.
    QCOMPARE(m_installer.calls.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_installer.calls, QList<int>{QuorvelDefinitions::PPRO_PLUGIN}, 5000);
    QCOMPARE(installMessages(kPremiere).size(), 1);
    QVERIFY(installMessages(kPremiere).first().startsWith(QStringLiteral("Please restart Adobe Premiere Pro")));
    // The batch stops its timer: nothing more runs.
    QTest::qWait(700);
    QCOMPARE(m_installer.calls.size(), 1);
}

void TestTabController::installBatchTable_data()
{
    QTest::addColumn<QStringList>("apps");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("installerCalls");
    QTest::addColumn<bool>("extensionRequested");
    QTest::addColumn<bool>("balloon");

    // This application gets its plug-in through the extension installer, so the native installer
    // is not called.
    QTest::newRow("extension host only") << QStringList{kPhotoshop} << 1 << "" << 0 << true << false;
    // Both ways in one batch. The native part succeeds, yet no balloon appears while the outcome
    // of the extension is still to come.
    QTest::newRow("native and extension") << QStringList{kPremiere, kIllustrator} << 1 << "" << 1 << true << false;
    QTest::newRow("native success") << QStringList{kLightroom} << 1 << "" << 1 << false << true;
    // The installer is called, but 0 means that nothing was changed, so there is nothing to tell
    // the user.
    QTest::newRow("native up to date") << QStringList{kLightroom} << 0 << "" << 1 << false << false;
    // The result is 1 as in a success; the error text alone turns it into a failure and suppresses
    // the balloon.
    QTest::newRow("native failure") << QStringList{kLightroom} << 1 << "Installation failed: denied" << 1 << false
                                    << false;
    // An application without a known plug-in is skipped without any request.
    QTest::newRow("unknown host") << QStringList{"org.example.other"} << 1 << "" << 0 << false << false;
}

void TestTabController::installBatchTable()
{
    QFETCH(QStringList, apps);
    QFETCH(int, result);
    QFETCH(QString, error);
    QFETCH(int, installerCalls);
    QFETCH(bool, extensionRequested);
    QFETCH(bool, balloon);

    m_installer.result = result;
    m_installer.errorText = error;
    LogTail log;
    for (const QString& app : apps)
        m_tabs->scheduleAppInstall(app);
    // Runs the batch directly instead of waiting for its timer, so the results can be checked
    // right away.
    m_tabs->onAppInstallTriggered();

    QCOMPARE(m_installer.calls.size(), installerCalls);
    // The blank at the end of the filter picks the line that goes on with the path of the package.
    QCOMPARE(log.lines().filter(QStringLiteral("ExtensionInstaller::install ")).size(), extensionRequested ? 1 : 0);
    if (extensionRequested)
        QVERIFY(log.lines().filter(QStringLiteral("ExtensionInstaller::install ")).first().endsWith("/adobe.json"));
    QCOMPARE(balloons().size(), balloon ? 1 : 0);
    if (balloon) {
        QCOMPARE(balloons().first().title, QStringLiteral("Vellacor Fabrane"));
        QVERIFY(balloons().first().message.startsWith(QStringLiteral("App plugins updated.")));
        QCOMPARE(balloons().first().icon, QSystemTrayIcon::NoIcon);
    }
    // The installer's error text is passed on to the application's messages unchanged.
    if (!error.isEmpty())
        QCOMPARE(installMessages(kLightroom), QStringList{error});
    if (result == 0)
        QCOMPARE(installMessages(kLightroom), QStringList());
}

void TestTabController::extensionOutcomes()
{
    // The outcomes reach analytics through the real client: the tabs listen to that client.
    AnalyticsCapture analytics;
    QVERIFY(analytics.connect());
    // Called again because init ran before this analytics client was connected. The counts of one
    // below also show that the second call does not make the outcomes be handled twice.
    m_tabs->setupSignals();
    // Two profiles share one application, and d uses one whose plug-in is installed natively, so
    // both sharing and exclusion can be seen below.
    syncProfiles({"a:A:com.adobe.photoshop:1", "b:B:com.adobe.photoshop:2", "c:C:com.adobe.illustrator:3",
                  "d:D:com.adobe.lightroom:4"});
    Brenix* brenix = Brenix::getInstance();

    // The outcome of another package: it must leave no message, no balloon and no analytics event.
    emit brenix->appInstalled(QStringLiteral("/setup/other.json"));
    QCOMPARE(installMessages(kPhotoshop), QStringList());
    QCOMPARE(balloons().size(), 0);

    QCOMPARE(analytics.events(QStringLiteral("Extension Installed")).size(), 0);

    emit brenix->appInstalled(QStringLiteral("/Resources/setup/adobe.json"));
    // The last application told, by name.
    const QList<QJsonObject> installed = analytics.events(QStringLiteral("Extension Installed"));
    // One event for the whole package, although two applications are told.
    QCOMPARE(installed.size(), 1);
    QCOMPARE(installed.first().value(QStringLiteral("event_properties")).toObject(),
             (QJsonObject{{"Adobe Application:", "Illustrator"}, {"Result:", "Success"}}));
    // One message per application, however many of its profiles are open.
    QCOMPARE(installMessages(kPhotoshop).size(), 1);
    QCOMPARE(installMessages(kIllustrator).size(), 1);
    // Its plug-in is not part of the extension package, so the outcome does not concern it.
    QCOMPARE(installMessages(kLightroom).size(), 0);

    // No main window on screen: the tray tells the user.
    QCOMPARE(balloons().size(), 1);

    emit brenix->appInstallFailed(QStringLiteral("/Resources/setup/adobe.json"));
    // Still the balloon of the success: a failure is told through the application's messages and
    // adds none.
    QCOMPARE(balloons().size(), 1);
    // The failure is added after the earlier success and does not replace it.
    QCOMPARE(installMessages(kPhotoshop).size(), 2);
    QVERIFY(installMessages(kPhotoshop).last().startsWith(QStringLiteral("An error occured")));
    // Each message carries a status beside its text, and false marks the failure.
    QCOMPARE(AppModel::getInstance()->getById(kPhotoshop)->installMessages().last().toMap().value("status"),
             QVariant(false));
    // A failure names the application by its id.
    const QList<QJsonObject> failed = analytics.events(QStringLiteral("Extension Installation Failed"));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().value(QStringLiteral("event_properties")).toObject(),
             (QJsonObject{{"Adobe Application:", kIllustrator}, {"Result:", "Fail"}}));
}

FABRANE_TEST_MAIN(TestTabController)

#include "tst_tabcontroller.moc"
