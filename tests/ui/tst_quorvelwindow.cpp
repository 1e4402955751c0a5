/*
 * Drives one QuorvelWindow through a whole process lifetime and checks what each stage leaves in
 * static members, settings, breadcrumbs and the QML context. Qt Test runs the private slots in the
 * order they are declared, and later ones build on earlier ones: the onboarding test reads the
 * state that the breadcrumb test stored, the tray tests use the window and preferences already
 * made, and the quit test takes them all down. Most of the shared state is therefore global, while
 * the fixture itself holds just the QML engine and the breadcrumb recorder. A new test has to go
 * where the state it needs exists, and has to leave the window usable for the tests after it.
 */
#include "LogTail.h"
#include "PlatformDoubles.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "platform/DesktopIntegration.h"
#include "servicelink/Brenix.h"
#include "servicelink/SerialHandler.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/OSUtilities.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"
#include "ui/HeadsUpDisplay.h"
#include "ui/QuorvelRemoteNotifications.h"
#include "ui/QuorvelWindow.h"
#include "ui/SystemTrayController.h"

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QScreen>
#include <QSettings>

#include <memory>

using namespace WindowTestSupport;

// One run of the window, from the first start on a computer through the onboarding, a close to the
// tray and the quit with its clean-up; the tests follow each other in that order.
class TestQuorvelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeLimits_data();
    void sizeLimits();
    void breadcrumbBeforeTheWindowCarriesTheTimeSinceTheEpoch();
    void firstStartShowsTheOnboarding();
    void closingTheOnboardingBuildsTheApplicationViewOnce();
    void relaunchStartsThisExecutableWithOneArgument();
    void closeToTrayNoticeNamesTheProfile();
    void closeToTrayWithoutATrayHostMinimizes();
    void closeToTrayOnlyHidesTheWindow();
    void quittingRunsTheCleanUpOnceInOrder();

private:
    // The onboarding test reads this engine's root context directly, so the engine has to stay
    // alive between the test functions and can't be a local of initTestCase().
    std::unique_ptr<GlobalEngine> m_engine;
    // Tests clear this right before the action they examine, so that written() can be compared as
    // an exact list without states from earlier tests.
    Breadcrumbs m_breadcrumbs;
};

void TestQuorvelWindow::initTestCase()
{
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    // The pointer isn't kept: later tests reach the object through UserPreferences::_instance, and
    // the quit test expects the window's clean-up to have deleted it.
    new UserPreferences(qApp);
}

// The rows fit a margin of 50 pixels on each axis: a 1440x900 screen leaves 1390x850 for the
// window. Within that, 925x675 is the default size and 617x450 the minimum.
void TestQuorvelWindow::sizeLimits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");

    // Exactly on the limit still fits, because 1440 - 50 = 1390 and 900 - 50 = 850.
    QTest::newRow("fits") << QSize(1440, 900) << QSize(1390, 850) << QSize(1390, 850) << QSize(617, 450);
    // Each axis is judged on its own. The width 1420 is over 1390 and drops to the minimum of 617,
    // not to the limit, while the height of 800 is kept.
    QTest::newRow("wider than the screen falls to the minimum")
        << QSize(1440, 900) << QSize(1420, 800) << QSize(617, 800) << QSize(617, 450);
    // One pixel too many is enough: 851 against a limit of 850.
    QTest::newRow("taller than the screen falls to the minimum")
        << QSize(1440, 900) << QSize(1000, 851) << QSize(1000, 450) << QSize(617, 450);
    QTest::newRow("smaller than the minimum") << QSize(1440, 900) << QSize(300, 200) << QSize(617, 450)
                                              << QSize(617, 450);
    // A zero size means that nothing is stored, so it gives the default and not the minimum,
    // unlike the merely too small 300x200 above.
    QTest::newRow("no size yet") << QSize(1440, 900) << QSize(0, 0) << QSize(925, 675) << QSize(617, 450);
    // Here the screen leaves 550x350, less than the usual 617x450, so the minimum shrinks to it.
    // The width 560 is over the limit and falls to 550; the height 340 is under the minimum and
    // rises to 350.
    QTest::newRow("small screen") << QSize(600, 400) << QSize(560, 340) << QSize(550, 350) << QSize(550, 350);
    // Taking 50 from 40x30 leaves nothing positive, so the screen is ignored, and so is the
    // requested 500x500: size and minimum both become the default.
    QTest::newRow("no usable screen") << QSize(40, 30) << QSize(500, 500) << QSize(925, 675) << QSize(925, 675);
}

// sizeLimitsFor() gets the screen as an argument, so the rows give the same result on any machine
// and need no window.
void TestQuorvelWindow::sizeLimits()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);

    const QuorvelWindow::SizeLimits limits = QuorvelWindow::sizeLimitsFor(screen, window);
    QCOMPARE(limits.size, size);
    QCOMPARE(limits.minimum, minimum);
}

// Runs before a window exists, so it covers the static path alone: setLastState() has to work from
// the first moment of a start.
void TestQuorvelWindow::breadcrumbBeforeTheWindowCarriesTheTimeSinceTheEpoch()
{
    // Taken before the call as a lower bound. A time counted from the start of the process would
    // be far smaller and fail the comparison.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QuorvelWindow::setLastState(QStringLiteral("tab sync end"));
    // The breadcrumb file has it at once; the settings file follows with the next write that another
    // change makes, never inside the caller's call and never by a write of its own.
    const CrashBreadcrumb::Record record = CrashBreadcrumb::read();
    QCOMPARE(record.state, QStringLiteral("tab sync end"));
    QVERIFY(record.sessionTime >= before);
    QVERIFY(!record.closing);
    // A QSettings of its own shows what has reached the stored settings, whereas SettingsWriter
    // also answers with values it still holds back. The next two checks rely on that difference.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("lastState")).toString(), QString());
    QCOMPARE(SettingsWriter::getInstance()->value(QStringLiteral("lastState")).toString(), QStringLiteral("tab sync end"));
    // This unrelated key supplies the other change that the breadcrumb waits for; without it the
    // polling below would run into its timeout.
    SettingsWriter::getInstance()->setValue(QStringLiteral("neighbourOfTheBreadcrumb"), true);
    QTRY_COMPARE(settings.value(QStringLiteral("lastState")).toString(), QStringLiteral("tab sync end"));
    QVERIFY(settings.value(QStringLiteral("lastSessionTime")).toLongLong() >= before);

    // The same state again still refreshes the time: the next start learns how long the run went on.
    QTRY_VERIFY((QuorvelWindow::setLastState(QStringLiteral("tab sync end")),
                 CrashBreadcrumb::read().sessionTime > record.sessionTime));
    QCOMPARE(CrashBreadcrumb::read().state, QStringLiteral("tab sync end"));
    // Compared with the time from the first record, so the repeated call must have refreshed the
    // writer's value as well as the breadcrumb file.
    QVERIFY(SettingsWriter::getInstance()->value(QStringLiteral("lastSessionTime")).toLongLong() > record.sessionTime);
    // Nothing may stay pending here: a late write of lastSessionTime could replace the 1234 that
    // the next test puts into the settings.
    SettingsWriter::getInstance()->flush();
}

// Plants the remains of an earlier run, starts the window without a registration mark and checks
// that the start stops at the onboarding.
void TestQuorvelWindow::firstStartShowsTheOnboarding()
{
    QSettings settings;
    // These values have to be stored before initializeWindow(), which reads them. The last state
    // isn't planted, as it comes from the test before.
    settings.setValue(QStringLiteral("lastSessionTime"), 1234);
    const QVariantMap disconnections{{QStringLiteral("uuid-1"), QVariantMap{{QStringLiteral("Dial"), 2}}}};
    settings.setValue(QStringLiteral("moduleDisconnectionInfoSession"), disconnections);
    m_breadcrumbs.clear();

    // There is no crash check object in this run, so the start has to cope with a null pointer.
    QuorvelWindow::initializeWindow(nullptr);
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QVERIFY(window);

    // The previous run, as it left the settings.
    QCOMPARE(QuorvelWindow::getLastState(), QStringLiteral("tab sync end"));
    QCOMPARE(QuorvelWindow::m_lastSessionTIme, 1234);
    QCOMPARE(QuorvelWindow::m_moduleDisconnectionDataLastSession, disconnections);
    QVERIFY(QuorvelWindow::m_moduleDisconnectionDataLifetime.isEmpty());
    // The stored session map has moved to the last session's map, so the counting for this run
    // starts from an empty one.
    QVERIFY(QuorvelWindow::m_moduleDisconnectionDataSession.isEmpty());
    QCOMPARE(m_breadcrumbs.written(), (QStringList{QStringLiteral("initializing"), QStringLiteral("initialization completed")}));

    // No registration mark: the onboarding, and nothing of the application view.
    QVERIFY(QuorvelWindow::onboardingView);
    QVERIFY(QuorvelWindow::onboardingView->rootObject());
    QVERIFY(!QuorvelWindow::hasApplicationView());
    QVERIFY(!QuorvelWindow::isAutoloadingTabsComplete());
    // Two flags with different meanings: the main part of the window is ready now, but the start
    // as a whole is done only when the application view is there, which closeOnboarding() brings
    // about in the next test.
    QVERIFY(!QuorvelWindow::getIsDoneInitializing());
    QVERIFY(QuorvelWindow::getIsDoneInitializingMainView());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Fabrane (Legacy 4.1)"));
    QCOMPARE(window->centralWidget()->objectName(), QStringLiteral("central"));
    // With this attribute an accepted close deletes the window. The tray tests keep their window
    // only because the close event is refused there.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));

    // The minimum depends on the screen of the machine that runs the test, so it is worked out
    // with the same function instead of being written down.
    const QuorvelWindow::SizeLimits limits =
        QuorvelWindow::sizeLimitsFor(QGuiApplication::primaryScreen()->size(), QSize(0, 0));
    QCOMPARE(window->minimumSize(), limits.minimum);
    // Nothing stored yet: the default size.
    QCOMPARE(window->size(), QSize(925, 675));

    QCOMPARE(contextObject(QStringLiteral("_mainWindow")), window);
    // qobject_cast gives null for a missing object as well as for one of another type, so a single
    // check covers both.
    QVERIFY(qobject_cast<QuorvelDefinitions*>(contextObject(QStringLiteral("_quorvelDefinitions"))));
    QVERIFY(m_engine->engine.rootContext()->contextProperty(QStringLiteral("versionInfo")).canConvert<QVariantMap>());
    // This name is published together with the application view; the next test finds it after the
    // onboarding is closed.
    QVERIFY(!contextObject(QStringLiteral("_userPreferences")));
}

void TestQuorvelWindow::closingTheOnboardingBuildsTheApplicationViewOnce()
{
    // "Later" leaves the mark unset; a registration with an address sets it.
    QuorvelWindow::submitLoginInfo(QStringLiteral("Ada"), QString(), QStringLiteral("store"));
    QVERIFY(!QuorvelWindow::isLoggedInfo());
    QuorvelWindow::submitLoginInfo(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("store"));
    QVERIFY(QuorvelWindow::isLoggedInfo());

    m_breadcrumbs.clear();
    // Started before the first closeOnboarding() so that it covers both calls. The single "end"
    // line counted at the bottom then shows that the second call built nothing.
    LogTail log;
    QuorvelWindow::closeOnboarding();
    QVERIFY(!QuorvelWindow::onboardingView);
    QVERIFY(QuorvelWindow::hasApplicationView());
    QVERIFY(QuorvelWindow::isAutoloadingTabsComplete());
    QVERIFY(QuorvelWindow::getIsDoneInitializing());
    QVERIFY(QuorvelWindow::isStartupDialogsComplete());
    QCOMPARE(contextObject(QStringLiteral("_userPreferences")), UserPreferences::_instance);
    // The analytics client's own breadcrumbs (around each event it sends) aside.
    QStringList milestones = m_breadcrumbs.written();
    // remove_if moves the states to keep to the front in their old order and erase cuts off the
    // rest, so the comparison below still checks the order.
    milestones.erase(std::remove_if(milestones.begin(), milestones.end(),
                                    [](const QString& state) { return state.startsWith(QLatin1String("Amplitude ")); }),
                     milestones.end());
    QCOMPARE(milestones,
             (QStringList{QStringLiteral("autoloading tabs"), QStringLiteral("initialization completed"),
                          QStringLiteral("finished launching startup dialogs")}));

    // The first launch is stamped once.
    QVERIFY(QuorvelWindow::isFirstAppLaunch);
    // Kept as text to compare after the second call. Text that isn't a number would convert to 0
    // and fail the next check.
    const QString firstLaunch = QSettings().value(QStringLiteral("ftadtlk")).toString();
    QVERIFY(firstLaunch.toLongLong() > 0);

    // The onboarding is already gone here, so a repeated call must neither build a second view nor
    // stamp the first launch again.
    QuorvelWindow::closeOnboarding();
    QCOMPARE(log.lines().count(QStringLiteral("Debug: QuorvelWindow::addApplicationView : end")), 1);
    QCOMPARE(QSettings().value(QStringLiteral("ftadtlk")).toString(), firstLaunch);
}

void TestQuorvelWindow::relaunchStartsThisExecutableWithOneArgument()
{
    // Nothing hands this object to the window, so constructing it is enough to have the relaunch
    // recorded instead of a second process started.
    RecordingProcessLauncher launcher;
    QuorvelWindow::restartQuorvelApp();
    QCOMPARE(launcher.started.size(), 1);
    const QString program = launcher.started.first().first;
    QVERIFY(QDir::isAbsolutePath(program));
    QCOMPARE(program, QCoreApplication::applicationFilePath());
    QCOMPARE(launcher.started.first().second, QStringList{QStringLiteral("appRestartedFromLanguageChange")});

    // A relaunch that can't start is logged; nothing else depends on it.
    LogTail log;
    launcher.startSucceeds = false;
    QuorvelWindow::restartQuorvelApp();
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::restartQuorvelApp could not start ") + program));
}

// The first argument lands between the quotation marks and the second after them. With an empty
// second argument both surrounding spaces stay, hence the two spaces before "profile".
void TestQuorvelWindow::closeToTrayNoticeNamesTheProfile()
{
    QCOMPARE(QuorvelWindow::closeToTrayNotificationText(QStringLiteral("Edit"), QStringLiteral("Darkroom")),
             QStringLiteral("Fabrane is running in the menu bar. You are on the \"Edit\" Darkroom profile."));
    // A profile without an application leaves its place empty.
    QCOMPARE(QuorvelWindow::closeToTrayNotificationText(QStringLiteral("Default"), QString()),
             QStringLiteral("Fabrane is running in the menu bar. You are on the \"Default\"  profile."));
}

void TestQuorvelWindow::closeToTrayWithoutATrayHostMinimizes()
{
    QuorvelWindow* window = QuorvelWindow::getInstance();
    // Starts from a window that isn't minimized, so that the minimized state found later must come
    // from the close.
    window->showNormal();
    UserPreferences::_instance->setCloseToTray(true);
    // The icon object lives on while the static pointer is null, so the address is saved in order
    // to put it back.
    TrayIcon* const icon = SystemTrayController::trayIcon;
    QVERIFY(icon);
    // As on a desktop without a tray host, where the controller has no icon.
    SystemTrayController::trayIcon = nullptr;

    // False means that the close event was refused. An accepted one would delete the window that
    // the following tests need.
    QVERIFY(!window->close());
    // Put back ahead of the remaining checks, because a failing QVERIFY returns from the function
    // at once.
    SystemTrayController::trayIcon = icon;
    // Qt counts a minimized window as visible, so this tells minimizing from the hiding that the
    // next test expects.
    QVERIFY(window->isVisible());
    QVERIFY(window->windowState() & Qt::WindowMinimized);
    QVERIFY(!QuorvelWindow::getIsClosed());
    window->showNormal();
}

void TestQuorvelWindow::closeToTrayOnlyHidesTheWindow()
{
    QuorvelWindow* window = QuorvelWindow::getInstance();
    UserPreferences::_instance->setCloseToTray(true);
    QSettings settings;
    // The exit path sets this to false, as the quit test shows. Finding it still true at the end
    // proves that the exit path didn't run.
    settings.setValue(QStringLiteral("crashed"), true);
    for (const char* key : {"appClosingStarted", "geometry", "windowState"})
        settings.remove(QLatin1String(key));

    // The QPointer turns null when the dialog is destroyed, which is how the test notices that
    // hiding the window also takes down its open dialogs.
    QPointer<QObject> dialog = QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/testdialogs/First.qml"),
                                                           QuorvelDefinitions::NORMAL, false, QVariantMap());
    QVERIFY(dialog);
    m_breadcrumbs.clear();

    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());
    QCOMPARE(QuorvelWindow::getInstance(), window);
    // Accessory is the macOS policy for an application without a Dock icon, which suits one that
    // lives on in the menu bar alone.
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Accessory);
    // With the Qt default of true, the disappearance of the last window could end the application.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    QCOMPARE(m_breadcrumbs.written(), QStringList{QStringLiteral("closing to menu bar")});
    // Polled, because the dialog may go away only once the event loop runs.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));

    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), true);
    for (const char* key : {"appClosingStarted", "geometry", "windowState"})
        QVERIFY2(!settings.contains(QLatin1String(key)), key);
    QVERIFY(!QuorvelWindow::getIsClosed());
}

// Takes weak pointers to the objects before the quit, lets a real event loop run until it ends,
// then compares the order of the clean-up and checks that neither objects nor pointers to them
// remain.
void TestQuorvelWindow::quittingRunsTheCleanUpOnceInOrder()
{
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    UserPreferences::_instance->setCloseToTray(false);
    QPointer<UserPreferences> preferences = UserPreferences::_instance;
    QPointer<SerialHandler> serialHandler = SerialHandler::getInstance();
    QPointer<OSUtilities> utilities = OSUtilities::getUtilities();
    QPointer<SystemTrayController> tray = SystemTrayController::_instance;
    QVERIFY(tray);
    QPointer<HeadsUpDisplay> hud = HeadsUpDisplay::getInstance();
    QPointer<QuorvelRemoteNotifications> notices = QuorvelRemoteNotifications::_instance;
    QVERIFY(notices);
    // The service client; its destructor ends the service.
    Brenix::_instance = new Brenix(nullptr, QStringLiteral("/nonexistent/service"));
    // Tells real deletion from a mere reset of Brenix::_instance; both are checked at the end.
    QPointer<Brenix> brenix = Brenix::_instance;
    QPointer<AmplitudeAnalytics> analytics = AmplitudeAnalytics::getInstance();
    window->show();
    m_breadcrumbs.clear();
    // The function returns a reference to a shared flag, so it can be reset here and then reflects
    // this quit alone.
    Breadcrumbs::analyticsOffWhenDeviceDataStopped() = false;

    LogTail log;
    // The close has to happen inside the loop that runUntilQuit() starts, since Qt ignores a quit
    // requested before the loop runs.
    QTimer::singleShot(0, window, &QWidget::close);
    QCOMPARE(runUntilQuit(), 0);

    // Compared as a whole list, so a missing, repeated or swapped step fails the test. A new step
    // in the clean-up has to be added here at its place.
    const QStringList expected = {QStringLiteral("performing closing operations"),
                                  QStringLiteral("serial closing operations completed"),
                                  QStringLiteral("closing open dialogs"),
                                  QStringLiteral("closed open dialogs"),
                                  QStringLiteral("oldCoreAndNativePluginUpdater deleted"),
                                  QStringLiteral("tab controller deleted"),
                                  QStringLiteral("preset controller deleted"),
                                  QStringLiteral("system tray controller deleted"),
                                  QStringLiteral("OS utilities deleted"),
                                  QStringLiteral("closing operations completed"),
                                  QStringLiteral("about to quit")};
    QCOMPARE(m_breadcrumbs.written(), expected);
    QCOMPARE(log.lines().count(QStringLiteral("Debug: QuorvelWindow::cleanup : Quitting application")), 1);
    // Analytics go off first, before the device data and the dialogs are taken down.
    QVERIFY(Breadcrumbs::analyticsOffWhenDeviceDataStopped());

    // The close marks the breadcrumb file at once; the settings wait for the exit path's one write.
    QVERIFY(CrashBreadcrumb::read().closing);
    QSettings settings;
    // Still the old value: the writer is holding the new one, which the flush() below brings into
    // the settings.
    QCOMPARE(settings.value(QStringLiteral("appClosingStarted")).toBool(), false);
    SettingsWriter::getInstance()->flush();
    QCOMPARE(settings.value(QStringLiteral("appClosingStarted")).toBool(), true);
    // The tray test left this at true, so false can only come from this exit.
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), false);
    QVERIFY(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("windowState")).toByteArray().isEmpty());
    // The close to the tray had switched this off; the quit has to switch it on again.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());

    // Everything the clean-up deleted is gone, and nothing leads to it any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Objects given to deleteLater() need an event loop to be destroyed, and that loop has ended.
    // Their deletion events were therefore sent by hand just above, without which these pointers
    // could still be set.
    QVERIFY(window.isNull());
    QVERIFY(preferences.isNull());
    QVERIFY(serialHandler.isNull());
    QVERIFY(utilities.isNull());
    QVERIFY(tray.isNull());
    QVERIFY(hud.isNull());
    QVERIFY(notices.isNull());
    QVERIFY(analytics.isNull());
    // The static pointers are checked separately from the objects, since a deleted object with its
    // pointer left set would be used by the next caller.
    QCOMPARE(SystemTrayController::_instance, nullptr);
    QCOMPARE(HeadsUpDisplay::_instance, nullptr);
    QCOMPARE(QuorvelRemoteNotifications::_instance, nullptr);
    QVERIFY(brenix.isNull());
    QCOMPARE(Brenix::_instance, nullptr);
    QCOMPARE(QuorvelWindow::getInstance(), nullptr);
    QCOMPARE(UserPreferences::_instance, nullptr);
    QCOMPARE(SerialHandler::_instance, nullptr);
    QCOMPARE(OSUtilities::m_staticUtilities, nullptr);
    QVERIFY(!QuorvelWindow::pDefinitions);
    QVERIFY(!QuorvelWindow::mainLayout);
    for (const char* name : {"_mainWindow", "_userPreferences", "_quorvelDefinitions", "_systemTray"})
        QVERIFY2(!contextObject(QLatin1String(name)), name);

    // A closed window launches nothing more from its queue.
    QVERIFY(QuorvelWindow::getIsClosed());
    // Queuing after the close is allowed, but the launch must return null and leave no dialog
    // behind.
    QuorvelWindow::queueDialog(QStringLiteral("qrc:/views/testdialogs/First.qml"));
    QCOMPARE(QuorvelWindow::launchNextDialog(), nullptr);
    QVERIFY(QuorvelWindow::dialogs.isEmpty());
}

// The test class has Q_OBJECT in a .cpp file, so the generated .moc has to be included here, after
// the class.
FABRANE_TEST_MAIN(TestQuorvelWindow)
#include "tst_quorvelwindow.moc"
