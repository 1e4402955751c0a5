/*
 * Runs the tray controller against a recording tray host, so that its icon, menu, tooltips and
 * balloons can be read back and clicked from code. The tests share one window, one host and one
 * process-wide controller, and Qt Test runs them in the order they are declared. That order
 * matters: initTestCase builds the window with its tray, the first test deletes that tray, the
 * second makes the one which the following tests fetch through getInstance, and the last test ends
 * the event loop. After a controller is made, the host's last icon is the one in
 * SystemTrayController::trayIcon.
 */
#include "PlatformDoubles.h"
#include "RecordingTrayIcon.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"
#include "WindowTestSupport.h"

#include "platform/DesktopIntegration.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"
#include "ui/SystemTrayController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace WindowTestSupport;

// The tray icon of one run: its menu, tooltip and balloons, the way back to the window, and "Quit",
// which ends the run last.
class TestSystemTrayController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutATrayHostOnlyTheMessageIsShown();
    void menuEntriesOpenTheirDialogsAndAreSwitchedWhileADialogIsOpen();
    void toolTips_data();
    void toolTips();
    void balloonsWaitForTheMainViewAndClicksActOnTheShownBalloon();
    void hideAndShowNormalSwitchQuittingOnTheLastWindow();
    void deletedControllerIsNeverHandedOut();
    void quitEndsTheRunWhileTheWindowIsInTheTray();

private:
    // Declared before the host, so it is destroyed after it.
    std::unique_ptr<GlobalEngine> m_engine;
    // Takes the place of the desktop's tray: "available" says whether a tray is found, "last" is
    // the icon most recently made.
    std::unique_ptr<RecordingTrayHost> m_host;
};

void TestSystemTrayController::initTestCase()
{
    // The engine, the preferences and the host are in place before initializeWindow, because that
    // call already makes a tray; a host made later would not have recorded its icon.
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    // Not kept here: the quit test reaches the preferences through UserPreferences::_instance.
    new UserPreferences(qApp);
    m_host = std::make_unique<RecordingTrayHost>();
    // Stored before the window is initialised, so that the start-up already finds it; the check
    // below expects the application view to be there.
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    QuorvelWindow::initializeWindow(nullptr);
    QVERIFY(QuorvelWindow::hasApplicationView());
    // The application view's tray, published to the views.
    QVERIFY(SystemTrayController::_instance);
    QCOMPARE(contextObject(QStringLiteral("_systemTray")), SystemTrayController::_instance);
}

void TestSystemTrayController::withoutATrayHostOnlyTheMessageIsShown()
{
    // getInstance hands out an existing controller, so the window's own has to go before a new one
    // can look at the host.
    delete SystemTrayController::_instance;
    m_host->available = false;
    // Made before the controller, so that the message box is captured instead of blocking the
    // test.
    ScriptedMessageBoxPresenter messages;
    SystemTrayController* controller = SystemTrayController::getInstance();
    // Put back before the message appears: the missing tray was noticed while the controller was
    // made, and the message follows although a tray could be found by now.
    m_host->available = true;
    // The message comes from the event loop, not from inside getInstance, so the list is still
    // empty here and the next line has to wait.
    QVERIFY(messages.shown.isEmpty());
    QTRY_COMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().icon, QMessageBox::Critical);
    QCOMPARE(messages.shown.first().title, QStringLiteral("SysTray"));
    QCOMPARE(messages.shown.first().text, QStringLiteral("Fabrane couldn't detect any system tray on this system."));
    QCOMPARE(messages.shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A null icon with a live controller is the state in which the calls below have to cope.
    QCOMPARE(SystemTrayController::trayIcon, nullptr);

    // Everything that needs the icon quietly does nothing.
    controller->showMessage(QStringLiteral("t"), QStringLiteral("m"), QSystemTrayIcon::Information,
                            SystemTrayController::SHOW_WINDOW);
    controller->setSystemTrayToolTip(QStringLiteral("tip"));
    controller->setSystemTrayToolTip(QStringLiteral("App"), QStringLiteral("Profile"));
    controller->setDialogsEnabled(false);
    controller->messageClicked();
    // Deleting the controller clears _instance, so the next test gets a new one, this time with an
    // icon.
    delete controller;
    QCOMPARE(SystemTrayController::_instance, nullptr);
}

void TestSystemTrayController::menuEntriesOpenTheirDialogsAndAreSwitchedWhileADialogIsOpen()
{
    // The window's tray, as the application view would have made it (the test above deleted that one).
    SystemTrayController* controller = SystemTrayController::getInstance();
    // The window's static pointer is set by hand, so that the dialogs launched further down switch
    // the entries of this menu.
    QuorvelWindow::systemTrayController = controller;
    QCOMPARE(QuorvelWindow::getSystemTrayController(), controller);
    RecordingTrayIcon* icon = m_host->last;
    QVERIFY(icon);
    QCOMPARE(SystemTrayController::trayIcon, icon);
    QVERIFY(icon->visible);
    QCOMPARE(icon->tip, QStringLiteral("Vellacor Fabrane is running"));
    // A mask icon lets the platform recolour it to suit a light or dark menu bar.
    QVERIFY(icon->icon.isMask());
    QVERIFY(!icon->icon.availableSizes().isEmpty());

    QVERIFY(icon->contextMenu);
    // Separators are in this list and count in the indexes used below: 2 is "Vellacor Updates", 3
    // "Customer Support" and 5 "Preferences".
    const QList<QAction*> actions = icon->contextMenu->actions();
    QStringList texts;
    for (QAction* action : actions) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(texts, (QStringList{"Open Fabrane", "-", "Vellacor Updates", "Customer Support", "-", "Preferences", "-",
                                 "Quit"}));

    QSignalSpy updates(controller, &SystemTrayController::showUpdates);
    QSignalSpy reporting(controller, &SystemTrayController::showReporting);
    QSignalSpy preferences(controller, &SystemTrayController::showPreferences);
    actions.at(2)->trigger();
    actions.at(3)->trigger();
    actions.at(5)->trigger();
    QCOMPARE(updates.count(), 1);
    QCOMPARE(reporting.count(), 1);
    QCOMPARE(preferences.count(), 1);

    // While a main-window dialog is open only the entries that would open another are off.
    controller->setDialogsEnabled(false);
    QList<bool> enabled;
    for (QAction* action : actions)
        if (!action->isSeparator())
            enabled << action->isEnabled();
    // Without the three separators five entries are left. The middle three open dialogs and are
    // off; opening the window and quitting stay possible.
    QCOMPARE(enabled, (QList<bool>{true, false, false, false, true}));
    controller->setDialogsEnabled(true);
    for (QAction* action : actions)
        QVERIFY(action->isEnabled());

    // The window switches them while its dialogs are open, and back once the last is gone.
    QPointer<QObject> first = QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/testdialogs/First.qml"),
                                                          QuorvelDefinitions::NORMAL, false, QVariantMap());
    // A second dialog of another type, open at the same time: closing the first one must not
    // switch the entries back on.
    QPointer<QObject> info = QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/testdialogs/Second.qml"),
                                                         QuorvelDefinitions::INFO, false, QVariantMap());
    QVERIFY(first && info);
    QVERIFY(!actions.at(5)->isEnabled());
    QuorvelWindow::destroyObject(first);
    // The dialog may be deleted only when the event loop runs, so the guarded pointer is polled.
    QTRY_VERIFY(first.isNull());
    QVERIFY(!actions.at(5)->isEnabled());
    QuorvelWindow::destroyObject(info);
    QTRY_VERIFY(info.isNull());
    QVERIFY(actions.at(2)->isEnabled());
    QVERIFY(actions.at(3)->isEnabled());
    QVERIFY(actions.at(5)->isEnabled());
}

void TestSystemTrayController::toolTips_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("tip");
    QTest::newRow("application and profile") << "Photo Editor" << "Retouch" << "Vellacor Fabrane: Photo Editor - Retouch";
    QTest::newRow("no application, whatever the profile") << "" << "Retouch"
                                                          << "Vellacor Fabrane: please select an application";
    // Filling in the names one after the other would break this row: "A $2 B" put in for the first
    // placeholder brings a new $2, which the profile "$1" would then replace, giving "A $1 B -
    // $1".
    QTest::newRow("names holding placeholders stay as they are") << "A $2 B" << "$1"
                                                                 << "Vellacor Fabrane: A $2 B - $1";
}

void TestSystemTrayController::toolTips()
{
    QFETCH(QString, application);
    QFETCH(QString, profile);
    QFETCH(QString, tip);
    SystemTrayController::getInstance()->setSystemTrayToolTip(application, profile);
    QCOMPARE(m_host->last->tip, tip);
    // The form with one argument replaces the whole tip, without the prefix. It also leaves a
    // neutral text, so the next row cannot pass on the tip of this one.
    SystemTrayController::getInstance()->setSystemTrayToolTip(QStringLiteral("Plain text"));
    QCOMPARE(m_host->last->tip, QStringLiteral("Plain text"));
}

void TestSystemTrayController::balloonsWaitForTheMainViewAndClicksActOnTheShownBalloon()
{
    SystemTrayController* controller = SystemTrayController::getInstance();
    RecordingTrayIcon* icon = m_host->last;
    QuorvelWindow* window = QuorvelWindow::getInstance();
    // Collects the URLs opened with this scheme, so the click on the last balloon can be checked
    // without opening the system settings.
    UrlRecorder urls({QStringLiteral("x-apple.systempreferences")});
    // The icon is shared with the earlier tests, and the sizes below are counted from zero.
    icon->balloons.clear();

    // Before the main view exists nothing is shown.
    QuorvelWindow::applicationViewBuilt = false;
    controller->showMessage(QStringLiteral("Early"), QStringLiteral("m"), QSystemTrayIcon::Information,
                            SystemTrayController::SHOW_WINDOW);
    // The flag is static and shared by the whole process; the next balloon is shown only with it
    // set again.
    QuorvelWindow::applicationViewBuilt = true;
    QVERIFY(icon->balloons.isEmpty());

    controller->showMessage(QStringLiteral("Installed"), QStringLiteral("The plug-in is ready"),
                            QSystemTrayIcon::Warning, SystemTrayController::SHOW_WINDOW);
    QCOMPARE(icon->balloons.size(), 1);
    QCOMPARE(icon->balloons.first().title, QStringLiteral("Installed"));
    QCOMPARE(icon->balloons.first().message, QStringLiteral("The plug-in is ready"));
    QCOMPARE(icon->balloons.first().icon, QSystemTrayIcon::Warning);
    QCOMPARE(icon->balloons.first().milliseconds, 10000);

    // Names in a balloon are text: markup in them is shown, not acted on.
    controller->showMessage(QStringLiteral("<b>A & B</b>"), QStringLiteral("<img src=\"http://127.0.0.1:9/x\"> \"q\""),
                            QSystemTrayIcon::Warning, SystemTrayController::SHOW_WINDOW);
    QCOMPARE(icon->balloons.size(), 2);
    QCOMPARE(icon->balloons.last().title, QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt;"));
    QCOMPARE(icon->balloons.last().message, QStringLiteral("&lt;img src=&quot;http://127.0.0.1:9/x&quot;&gt; &quot;q&quot;"));
    // Back to one balloon for the count below. Both balloons carried SHOW_WINDOW, so the action
    // waiting for a click is the same.
    icon->balloons.removeLast();

    // A message dropped meanwhile does not change what the balloon on screen does.
    QuorvelWindow::applicationViewBuilt = false;
    // NO_ACTION makes the difference visible: if the action were stored before the message is
    // dropped, the click below would leave the window minimised.
    controller->showMessage(QStringLiteral("Dropped"), QStringLiteral("m"), QSystemTrayIcon::Information,
                            SystemTrayController::NO_ACTION);
    QuorvelWindow::applicationViewBuilt = true;
    QCOMPARE(icon->balloons.size(), 1);

    // Minimised first, so that the click has something to undo.
    window->showMinimized();
    icon->clickBalloon();
    QVERIFY(window->isVisible());
    QVERIFY(!(window->windowState() & Qt::WindowMinimized));
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);

    // A newer balloon without action replaces the older one's action.
    controller->showMessage(QStringLiteral("Note"), QStringLiteral("m"), QSystemTrayIcon::Information,
                            SystemTrayController::NO_ACTION);
    // The window stays minimised after this click only if SHOW_WINDOW of the earlier balloon has
    // been forgotten.
    window->showMinimized();
    icon->clickBalloon();
    QVERIFY(window->windowState() & Qt::WindowMinimized);

    controller->showMessage(QStringLiteral("Access"), QStringLiteral("m"), QSystemTrayIcon::Information,
                            SystemTrayController::OPEN_ACCESSIBILITY_SETTINGS);
    icon->clickBalloon();
    QCOMPARE(urls.opened, QList<QUrl>{QUrl(SystemTrayController::ACCESSIBILITY_SETTINGS_URL)});
    // The following tests share this window and start from its normal state.
    window->showNormal();
}

void TestSystemTrayController::hideAndShowNormalSwitchQuittingOnTheLastWindow()
{
    SystemTrayController* controller = SystemTrayController::getInstance();
    QuorvelWindow* window = QuorvelWindow::getInstance();
    controller->hide();
    // With quitting on the last window switched off, a window that goes to the tray does not end
    // the application.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(window->windowState() & Qt::WindowMinimized);

    // Sets up the farthest state to come back from: minimised, hidden, and with the policy of an
    // application that has no Dock icon. showNormal has to undo all of it.
    DesktopIntegration::instance()->setActivationPolicy(DesktopIntegration::Accessory);
    window->hide();
    controller->showNormal();
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(window->isVisible());
    QVERIFY(!(window->windowState() & Qt::WindowMinimized));
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);

    // The window brought back by the start-up or a second launch is a normal window again too.
    controller->hide();
    window->hide();
    // A second way back, through the window instead of the controller; it has to restore quitting
    // on the last window as well.
    window->showUp();
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(window->isVisible());
    QVERIFY(!(window->windowState() & Qt::WindowMinimized));
}

void TestSystemTrayController::deletedControllerIsNeverHandedOut()
{
    // Guarded pointers turn null when their objects are deleted, which makes each deletion
    // checkable without touching freed memory.
    QPointer<SystemTrayController> controller = SystemTrayController::getInstance();
    QPointer<RecordingTrayIcon> icon = m_host->last;
    QPointer<QMenu> menu = icon->contextMenu;
    controller->deleteLater();
    // Carries out the pending deferred deletions here, without returning to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(controller.isNull());
    QCOMPARE(SystemTrayController::_instance, nullptr);
    QCOMPARE(SystemTrayController::trayIcon, nullptr);
    // A second pass for the icon and the menu, whose own deferred deletion may be posted only
    // while the controller is being destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(icon.isNull());
    QVERIFY(menu.isNull());

    // Besides showing that a new controller comes with a new icon, this leaves the quit test a
    // tray to work with.
    SystemTrayController* fresh = SystemTrayController::getInstance();
    QVERIFY(fresh);
    QCOMPARE(SystemTrayController::trayIcon, m_host->last.data());
}

void TestSystemTrayController::quitEndsTheRunWhileTheWindowIsInTheTray()
{
    // With this preference close() is refused and the window is hidden instead, so the application
    // runs on without a visible window.
    UserPreferences::_instance->setCloseToTray(true);
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());

    QAction* quit = m_host->last->contextMenu->actions().last();
    // Queued so that it fires inside runUntilQuit: a quit requested before the event loop runs
    // would have no effect, and the loop would go on.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QCOMPARE(runUntilQuit(), 0);
    // The refused close left the run going; after "Quit" the window counts as closed.
    QVERIFY(QuorvelWindow::getIsClosed());
}

FABRANE_TEST_MAIN(TestSystemTrayController)
#include "tst_systemtraycontroller.moc"
