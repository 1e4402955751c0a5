#include "TabTestSupport.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "shell/Logger.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"
#include "ui/TabController.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

using namespace WindowTestSupport;

// The application view builds the profile tabs; profiles that reached the list while the view was
// still being built (a message box runs the event loop) show at once and the tabs act on them.
class TestQuorvelWindowTabs : public QObject
{
    Q_OBJECT

private slots:
    void profilesKnownBeforeTheViewShowAtOnce();
};

void TestQuorvelWindowTabs::profilesKnownBeforeTheViewShowAtOnce()
{
    Logger::initPLogger();
    GlobalEngine engine(QUrl(QStringLiteral("qrc:/views/Onboarding.qml")));
    new UserPreferences(qApp);
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    ProfileModel* profiles = ProfileModel::getInstance();
    profiles->sync(profileRecords({QStringLiteral("a:Alpha::1"), QStringLiteral("b:Beta::2")}));
    QSignalSpy dispatched(profiles, &ProfileModel::dispatch);

    QuorvelWindow::initializeWindow(nullptr);
    TabController* tabs = QuorvelWindow::getTabController();
    QVERIFY(tabs);
    QVERIFY(QuorvelWindow::getPresetController());
    QCOMPARE(tabTexts(*tabs), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(!tabs->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The tabs are connected: the new-tab button asks the service for a profile.
    tabs->newTabPushButton()->click();
    QCOMPARE(actionsOfType(dispatched, QStringLiteral("ADD_PROFILE")).size(), 1);
}

FABRANE_TEST_MAIN(TestQuorvelWindowTabs)

#include "tst_quorvelwindow_tabs.moc"
