#include "RecordingTrayIcon.h"
#include "TabTestSupport.h"
#include "TestEnvironment.h"

#include "profiles/PresetController.h"
#include "servicelink/Brenix.h"
#include "shell/Logger.h"
#include "ui/QuorvelWindow.h"
#include "ui/SystemTrayController.h"
#include "ui/TabBarController.h"
#include "ui/TabController.h"
#include "ui/TabLineEdit.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

constexpr int kWaitMs = 10000;

// Profiles of the stand-in service's demonstration kit, in its order.
const QString kPhotoEditing = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QString kCutting = QStringLiteral("8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02");
const QString kMixing = QStringLiteral("c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03");

QStringList s_breadcrumbs;

void recordBreadcrumb(const QString& state)
{
    s_breadcrumbs.append(state);
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Every tab action against the stand-in service: what each sends, and how the tabs look once the
// service's next profiles update has been synchronised.
class TestTabActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tabsFollowTheService();
    void renameBeforeAnySwitchNamesTheTab();
    void clickSwitchesProfile();
    void renameRoundTrip();
    void dragThenClickHitsTheDraggedProfile();
    void nextAndPrevious();
    void newAndClose();

private:
    void click(int index);
    // Renames the tab in place, as a double click, typing and Return do.
    void rename(int index, const QString& name);
    // Waits until the service has answered everything sent so far with a profiles update.
    void waitForUpdate(int seen);

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QWidget> m_window;
    QPointer<TabController> m_tabs;
    std::unique_ptr<QSignalSpy> m_dispatched;
    std::unique_ptr<QSignalSpy> m_updates;
};

void TestTabActions::initTestCase()
{
    Logger::initPLogger();
    m_engine = makeTabEngine();
    SessionBreadcrumbs::setObserver(&recordBreadcrumb);

    ProfileModel* profiles = ProfileModel::getInstance();
    Brenix* brenix = Brenix::getInstance();
    m_dispatched = std::make_unique<QSignalSpy>(profiles, &ProfileModel::dispatch);
    m_updates = std::make_unique<QSignalSpy>(brenix, &Brenix::profilesData);

    // As the application view builds them: loading view first, the tabs follow once profiles arrive.
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 600);
    auto* layout = new QVBoxLayout(m_window.get());
    m_tabs = new TabController();
    layout->addWidget(m_tabs);
    m_tabs->sync(ProfileList());
    connect(profiles, &ProfileModel::dataChanged, m_tabs.data(), &TabController::sync, Qt::UniqueConnection);
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = connect(brenix, &Brenix::profilesData, this, [this, first]() {
        m_tabs->setupSignals();
        disconnect(*first);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    brenix->start();
}

void TestTabActions::cleanupTestCase()
{
    m_window.reset();
    SessionBreadcrumbs::setObserver(nullptr);
}

void TestTabActions::click(int index)
{
    TabBarController* bar = m_tabs->tabBarController();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

void TestTabActions::rename(int index, const QString& name)
{
    TabBarController* bar = m_tabs->tabBarController();
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QVERIFY(bar->isEditing());
    bar->nameField()->selectAll();
    QTest::keyClicks(bar->nameField(), name);
    QTest::keyClick(bar->nameField(), Qt::Key_Return);
}

void TestTabActions::waitForUpdate(int seen)
{
    QTRY_VERIFY_WITH_TIMEOUT(m_updates->count() > seen, kWaitMs);
}

void TestTabActions::tabsFollowTheService()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->count(), 3, kWaitMs);
    QCOMPARE(tabTexts(*m_tabs), (QStringList{"Photo Editing", "Cutting", "Mixing"}));
    QCOMPARE(m_tabs->currentIndex(), 0);
    QCOMPARE(m_tabs->getCurrentTabUuid(), kPhotoEditing);
    QCOMPARE(m_tabs->getTabUuid(2), kMixing);
    QCOMPARE(m_tabs->getTabUuid(3), QString());
    QCOMPARE(m_tabs->getTabTitle(), QStringLiteral("Photo Editing"));
    QVERIFY(!m_tabs->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(m_dispatched->count(), 0);
}

// The window makes the tray's controller as it starts, and the tooltip says that the application
// runs; the first rename of the active tab, before any switch, names it there.
void TestTabActions::renameBeforeAnySwitchNamesTheTab()
{
    SystemTrayController::getInstance();
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Vellacor Fabrane is running"));
    QCOMPARE(m_tabs->currentIndex(), 0);

    int seen = m_updates->count();
    rename(0, QStringLiteral("Retouching"));
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Retouching"));
    waitForUpdate(seen);
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Retouching"));

    // Back to the kit's name, which the tray follows; the tests after this one start from the kit.
    seen = m_updates->count();
    rename(0, QStringLiteral("Photo Editing"));
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Photo Editing"));
    waitForUpdate(seen);
    QTRY_COMPARE_WITH_TIMEOUT(ProfileModel::getInstance()->profileById(kPhotoEditing)->title(),
                              QStringLiteral("Photo Editing"), kWaitMs);
    m_dispatched->clear();
}

void TestTabActions::clickSwitchesProfile()
{
    // The active profile's tab: nothing goes to the service.
    click(0);
    QCOMPARE(m_dispatched->count(), 0);

    s_breadcrumbs.clear();
    const int seen = m_updates->count();
    click(1);
    QCOMPARE(m_tabs->currentIndex(), 1);
    const QList<QVariantMap> activations = actionsOfType(*m_dispatched, QStringLiteral("ACTIVATE_PROFILE"));
    QCOMPARE(activations.size(), 1);
    QCOMPARE(activations.first().value(QStringLiteral("profileId")).toString(), kCutting);
    QCOMPARE(s_breadcrumbs, (QStringList{"switching tab - software", "switching tab - hardware"}));
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Cutting"));

    waitForUpdate(seen);
    QCOMPARE(ProfileModel::getInstance()->activeProfileId(), kCutting);
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("ACTIVATE_PROFILE")).size(), 1);
}

void TestTabActions::renameRoundTrip()
{
    const int seen = m_updates->count();
    rename(1, QStringLiteral("Rough cut"));
    QCOMPARE(m_tabs->tabText(1), QStringLiteral("Rough cut"));
    // The renamed tab is the active one: the tray names it as the tab does, at once.
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Rough cut"));

    waitForUpdate(seen);
    QCOMPARE(ProfileModel::getInstance()->profileById(kCutting)->title(), QStringLiteral("Rough cut"));
    QCOMPARE(tabTexts(*m_tabs), (QStringList{"Photo Editing", "Rough cut", "Mixing"}));
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Rough cut"));
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("UPDATE_PROFILE")).size(), 1);
}

void TestTabActions::dragThenClickHitsTheDraggedProfile()
{
    TabBarController* bar = m_tabs->tabBarController();
    const int seenUpdates = m_updates->count();
    m_dispatched->clear();

    // Mixing's tab dragged to the front, step by step as a hand would.
    const QPoint start = bar->tabRect(2).center();
    const QPoint end(bar->tabRect(0).left() + 5, start.y());
    sendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int x = start.x(); x >= end.x(); x -= 10)
        sendMouse(bar, QEvent::MouseMove, QPoint(x, start.y()), Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);

    const QList<QVariantMap> reorders = actionsOfType(*m_dispatched, QStringLiteral("REORDER_PROFILES"));
    QCOMPARE(reorders.size(), 1);
    QCOMPARE(reorders.first().value(QStringLiteral("order")).toStringList(),
             (QStringList{kMixing, kPhotoEditing, kCutting}));

    // Before the service confirms the order, the first tab already shows Mixing: a click on it
    // activates Mixing, whatever position the list still gives it.
    QCOMPARE(m_tabs->tabText(0), QStringLiteral("Mixing"));
    QCOMPARE(m_updates->count(), seenUpdates);

    // "Save Profile" in that moment saves the profile the current tab shows, not the one the list
    // still has at that place.
    const QMap<QString, QString> idOfTitle{
        {QStringLiteral("Mixing"), kMixing}, {QStringLiteral("Photo Editing"), kPhotoEditing}, {QStringLiteral("Rough cut"), kCutting}};
    const QString shown = idOfTitle.value(m_tabs->tabText(m_tabs->currentIndex()));
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown != ProfileModel::getInstance()->profileAtIndex(m_tabs->currentIndex())->id());
    QCOMPARE(m_tabs->getTabUuid(0), kMixing);
    const QString saved = TestEnvironment::root() + QStringLiteral("/saved.vellacor");
    PresetController::setWindowParts([this] { return m_tabs; }, [] { return nullptr; });
    {
        PresetController saver;
        QVERIFY(saver.save(saved, -1));
    }
    PresetController::setWindowParts(nullptr, nullptr);
    const auto savedId = [&saved]() {
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value("id").toString()
                                              : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(savedId(), shown, kWaitMs);
    click(0);
    const QList<QVariantMap> activations = actionsOfType(*m_dispatched, QStringLiteral("ACTIVATE_PROFILE"));
    QCOMPARE(activations.size(), 1);
    QCOMPARE(activations.first().value(QStringLiteral("profileId")).toString(), kMixing);

    QTRY_COMPARE_WITH_TIMEOUT(ProfileModel::getInstance()->profileIds(), (QStringList{kMixing, kPhotoEditing, kCutting}),
                              kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ProfileModel::getInstance()->activeProfileId(), kMixing, kWaitMs);
    QCOMPARE(tabTexts(*m_tabs), (QStringList{"Mixing", "Photo Editing", "Rough cut"}));
    QCOMPARE(m_tabs->currentIndex(), 0);
}

void TestTabActions::nextAndPrevious()
{
    int seen = m_updates->count();
    m_dispatched->clear();
    m_tabs->nextTab();
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("NEXT_PROFILE")).size(), 1);
    waitForUpdate(seen);
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(ProfileModel::getInstance()->activeProfileId(), kPhotoEditing);
    // The switch came from the service: the tray's tooltip follows it all the same.
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), m_tabs->tabText(1));

    seen = m_updates->count();
    m_tabs->previousTab();
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("PREVIOUS_PROFILE")).size(), 1);
    waitForUpdate(seen);
    QCOMPARE(m_tabs->currentIndex(), 0);
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), m_tabs->tabText(0));
    // The service made the switches: nothing is sent back.
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("ACTIVATE_PROFILE")).size(), 0);
}

void TestTabActions::newAndClose()
{
    int seen = m_updates->count();
    QVERIFY(m_tabs->onNewTab());
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("ADD_PROFILE")).size(), 1);
    waitForUpdate(seen);
    QCOMPARE(m_tabs->count(), 4);
    const QString added = ProfileModel::getInstance()->profileAtIndex(3)->id();
    QCOMPARE(m_tabs->getTabUuid(3), added);
    QCOMPARE(m_tabs->profileOfTab(3)->id(), added);
    // The new profile is the active one, and the tray keeps naming it as its tab does once it is
    // renamed elsewhere (the service confirms the new name).
    QCOMPARE(m_tabs->currentIndex(), 3);
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), m_tabs->tabText(3));
    seen = m_updates->count();
    ProfileModel::getInstance()->profileById(added)->setTitle(QStringLiteral("Drums"), true);
    waitForUpdate(seen);
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->tabText(3), QStringLiteral("Drums"), kWaitMs);
    QCOMPARE(SystemTrayController::trayIcon->toolTip(), QStringLiteral("Drums"));

    // The menu's close closes the current tab, at once; the service confirms.
    m_tabs->setCurrentIndex(3);
    const QString current = m_tabs->profileOfTab(3)->id();
    seen = m_updates->count();
    m_tabs->closeTab();
    QCOMPARE(m_tabs->count(), 3);
    const QList<QVariantMap> closes = actionsOfType(*m_dispatched, QStringLiteral("CLOSE_PROFILE"));
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.first().value(QStringLiteral("profileId")).toString(), current);
    QVERIFY(!m_tabs->pageOf(current));

    // A close button on the first tab.
    m_dispatched->clear();
    emit m_tabs->tabCloseRequested(0);
    QCOMPARE(actionsOfType(*m_dispatched, QStringLiteral("CLOSE_PROFILE")).first().value("profileId").toString(),
             kMixing);
    QTRY_COMPARE_WITH_TIMEOUT(ProfileModel::getInstance()->rowCount(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabTexts(*m_tabs), (QStringList{"Photo Editing", "Rough cut"}), kWaitMs);
}

FABRANE_TEST_MAIN(TestTabActions)

#include "tst_tabactions.moc"
