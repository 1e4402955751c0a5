/*
 * Drives the static dialog queue of QuorvelWindow with small QML dialogs, in one application view
 * that initTestCase builds once for all tests. The tests queue or launch dialogs, close them
 * through dismiss(), and read the queue lists, the map of open dialogs, the log and the
 * breadcrumbs to see how the window reacted. That state is static and outlives a test, so cleanup
 * has to empty the queue and close what is still open before the next one runs. The last test
 * leaves the dialogs aside and covers the remembered position of the module settings window.
 */
#include "LogTail.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "platform/DesktopIntegration.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace WindowTestSupport;

namespace {

const QString kFirst = QStringLiteral("qrc:/views/testdialogs/First.qml");
const QString kSecond = QStringLiteral("qrc:/views/testdialogs/Second.qml");
const QString kThird = QStringLiteral("qrc:/views/testdialogs/Third.qml");
const QString kInfo = QStringLiteral("qrc:/views/testdialogs/Info.qml");
const QString kBroken = QStringLiteral("qrc:/views/testdialogs/BrokenDialog.qml");
const QString kWindowless = QStringLiteral("qrc:/views/testdialogs/WindowlessDialog.qml");

// Initial properties for a test dialog. openDialogShowing() finds a dialog by this same text, so
// dialogs that a test must tell apart need different texts.
QVariantMap message(const QString& text)
{
    return {{QStringLiteral("messageText"), text}};
}

// The open dialog that shows `text`, or null.
QObject* openDialogShowing(const QString& text)
{
    for (QObject* dialog : QuorvelWindow::dialogs.keys()) {
        if (dialog->property("messageText").toString() == text)
            return dialog;
    }
    return nullptr;
}

// Dismisses a dialog as its user would, and waits until it is gone.
bool dismiss(QObject* dialog)
{
    // The guard turns null when the dialog is destroyed, which a plain pointer could not show.
    QPointer<QObject> guarded(dialog);
    QMetaObject::invokeMethod(dialog, "close");
    // Runs a pending deleteLater() at once, but no other posted event: a launch of the next dialog
    // that was posted meanwhile stays pending. The wait below returns immediately if the dialog is
    // already gone, and gives false after five seconds if it is not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QTest::qWaitFor([&guarded]() { return guarded.isNull(); }, 5000);
}

} // namespace

class TestQuorvelWindowDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queueHoldsEachUrlOnce();
    void queuedDialogsOpenOneAfterAnother();
    void anOpenDialogOfTheKindHoldsTheQueue();
    void aDialogThatCannotBeMadeIsDropped();
    void dialogWithoutAWindow();
    void lastDialogHidesTheDockIconOfAHiddenWindow_data();
    void lastDialogHidesTheDockIconOfAHiddenWindow();
    void moduleSettingsWindowPosition();

private:
    // Made in initTestCase before the window and kept until the test object goes, so one engine
    // serves all the tests.
    std::unique_ptr<GlobalEngine> m_engine;
    // Emptied by init(), because closing dialogs in cleanup() can itself write the "finished"
    // line, which the next test would otherwise count as its own.
    Breadcrumbs m_breadcrumbs;
};

void TestQuorvelWindowDialogs::initTestCase()
{
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    new UserPreferences(qApp);
    // Stored before initializeWindow; the two checks below then expect the application view and no
    // onboarding view.
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    QuorvelWindow::initializeWindow(nullptr);
    QVERIFY(QuorvelWindow::hasApplicationView());
    QVERIFY(!QuorvelWindow::onboardingView);
}

void TestQuorvelWindowDialogs::init()
{
    m_breadcrumbs.clear();
}

void TestQuorvelWindowDialogs::cleanup()
{
    // The queue goes first: a dialog that continues the queue opens the next entry once it is
    // destroyed, and that new dialog would be missed by the loop below.
    QuorvelWindow::dialogUrls.clear();
    QuorvelWindow::dialogProperties.clear();
    // keys() gives a separate list, so the loop stays valid while each dismissal takes its entry
    // out of the map.
    for (QObject* dialog : QuorvelWindow::dialogs.keys())
        dismiss(dialog);
    // The launches that the dismissed dialogs asked for, now with an empty queue.
    QCoreApplication::sendPostedEvents();
    QVERIFY(QuorvelWindow::dialogs.isEmpty());
}

void TestQuorvelWindowDialogs::queueHoldsEachUrlOnce()
{
    LogTail log;
    // Only this call and the first prependDialog change the queue. The second queueDialog finds
    // kFirst already there and leaves its message as "first"; prepending kSecond gives {kSecond,
    // kFirst}; prepending kFirst neither moves it to the front nor replaces its message.
    QuorvelWindow::queueDialog(kFirst, message(QStringLiteral("first")));
    QuorvelWindow::queueDialog(kFirst, message(QStringLiteral("again")));
    QuorvelWindow::prependDialog(kSecond, message(QStringLiteral("second")));
    QuorvelWindow::prependDialog(kFirst, message(QStringLiteral("ahead")));

    QCOMPARE(QuorvelWindow::dialogUrls, (QStringList{kSecond, kFirst}));
    // The two lists run in step: the properties at an index belong to the URL at the same index.
    QCOMPARE(QuorvelWindow::dialogProperties,
             (QList<QVariantMap>{message(QStringLiteral("second")), message(QStringLiteral("first"))}));
    // One line for four calls: neither the refused queueDialog nor the two prependDialog calls add
    // another. The text is compared in full, spelling included.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Debug: QuorvelWindow::queueDialog - Queing: ") + kFirst});
}

void TestQuorvelWindowDialogs::queuedDialogsOpenOneAfterAnother()
{
    QuorvelWindow::queueDialog(kFirst, message(QStringLiteral("one")));
    QuorvelWindow::queueDialog(kSecond, message(QStringLiteral("two")));

    QObject* first = QuorvelWindow::launchNextDialog();
    QVERIFY(first);
    QCOMPARE(first->property("messageText").toString(), QStringLiteral("one"));
    // Launching takes the head off the queue straight away, so just the second URL is left while
    // the first dialog is open.
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kSecond});
    QVERIFY(QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);

    // The window is set up: modal, fixed in size.
    QQuickWindow* window = QuorvelWindow::findDialogWindow(first);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->modality(), Qt::ApplicationModal);
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());

    // Destroying a queued dialog opens the next one.
    QVERIFY(dismiss(first));
    // Retried, because the next launch comes through the event loop and need not have happened
    // when dismiss() returns.
    QTRY_VERIFY(openDialogShowing(QStringLiteral("two")));
    QObject* second = openDialogShowing(QStringLiteral("two"));
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
    // The queue is already empty here, yet nothing has been written: the end is reported only
    // after the last dialog has gone and no other is found.
    QVERIFY(m_breadcrumbs.written().isEmpty());

    // ... and the last one ends the start-up dialogs.
    QVERIFY(dismiss(second));
    QVERIFY(QuorvelWindow::dialogs.isEmpty());
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));
    QTRY_COMPARE(m_breadcrumbs.written(), QStringList{QStringLiteral("finished launching startup dialogs")});
    QVERIFY(QuorvelWindow::isStartupDialogsComplete());
}

void TestQuorvelWindowDialogs::anOpenDialogOfTheKindHoldsTheQueue()
{
    // A menu dialog opened directly, that continues the queue when it goes.
    QObject* preferences = QuorvelWindow::launchDialog(kFirst, QuorvelDefinitions::NORMAL, true, message("menu"));
    QVERIFY(preferences);
    QuorvelWindow::queueDialog(kSecond, message(QStringLiteral("waiting")));

    LogTail log;
    // The NORMAL kind is taken by the open dialog, so the result is null and the entry goes back
    // to the head of the queue with its properties, as the next two checks show.
    QCOMPARE(QuorvelWindow::launchNextDialog(), nullptr);
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kSecond});
    QCOMPARE(QuorvelWindow::dialogProperties, QList<QVariantMap>{message(QStringLiteral("waiting"))});
    QVERIFY(log.lines().contains(QStringLiteral("Info: QuorvelWindow::launchNextDialog - Prepended dialog ") + kSecond));
    // A null result also stands for a dialog that could not be created; the log tells the two
    // cases apart.
    QVERIFY(!log.lines().contains(QStringLiteral("Warning: QuorvelWindow::launchDialog failed to create dialog component")));

    // Kinds are apart: one information dialog opens beside it, a second one does not.
    QObject* info = QuorvelWindow::launchDialog(kInfo, QuorvelDefinitions::INFO, false, message("info"));
    QVERIFY(info);
    QCOMPARE(QuorvelWindow::launchDialog(kInfo, QuorvelDefinitions::INFO, false, message("info 2")), nullptr);
    // The menu dialog and the first information dialog. The refused launch left no entry behind.
    QCOMPARE(QuorvelWindow::dialogs.size(), 2);

    // The information dialog was not launched from the queue: its end launches nothing.
    QVERIFY(dismiss(info));
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kSecond});
    // The INFO kind is free again as soon as its dialog is gone. This one stays open until
    // cleanup().
    QVERIFY(QuorvelWindow::launchDialog(kInfo, QuorvelDefinitions::INFO, false, message("info 3")));

    // This dialog was launched with the flag that continues the queue, so its end opens the
    // waiting one. "info 3" is still open but is of another kind and does not hold it back.
    QVERIFY(dismiss(preferences));
    QTRY_VERIFY(openDialogShowing(QStringLiteral("waiting")));
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
}

void TestQuorvelWindowDialogs::aDialogThatCannotBeMadeIsDropped()
{
    QuorvelWindow::queueDialog(kBroken, message(QStringLiteral("broken")));
    QuorvelWindow::queueDialog(kThird, message(QStringLiteral("behind it")));

    LogTail log;
    // One call passes over the broken entry and returns the dialog behind it, so a dialog that
    // fails to load does not block the queue.
    QObject* dialog = QuorvelWindow::launchNextDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("messageText").toString(), QStringLiteral("behind it"));
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
    QVERIFY(QuorvelWindow::dialogProperties.isEmpty());
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::launchDialog failed to create dialog component")));
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::launchNextDialog - Dropped dialog ") + kBroken));
    QVERIFY(log.allText().contains(QStringLiteral("Fatal: ") + kBroken));
    QCOMPARE(QuorvelWindow::dialogs.size(), 1);

    // Alone in the queue, it is dropped and the start-up dialogs are done.
    m_breadcrumbs.clear();
    QVERIFY(dismiss(dialog));
    QTRY_COMPARE(m_breadcrumbs.written(), QStringList{QStringLiteral("finished launching startup dialogs")});
    QuorvelWindow::queueDialog(kBroken);
    // Drops the "finished" line that the previous step wrote, since the same text is expected
    // again below.
    m_breadcrumbs.clear();
    QCOMPARE(QuorvelWindow::launchNextDialog(), nullptr);
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
    // Compared without a retry: with nothing left to open, launchNextDialog() writes the line
    // before it returns.
    QCOMPARE(m_breadcrumbs.written(), QStringList{QStringLiteral("finished launching startup dialogs")});
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));
}

void TestQuorvelWindowDialogs::dialogWithoutAWindow()
{
    QObject* dialog = QuorvelWindow::launchDialog(kWindowless, QuorvelDefinitions::NORMAL, false, message("plain"));
    QVERIFY(dialog);
    QVERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("messageText").toString(), QStringLiteral("plain"));
    QCOMPARE(QuorvelWindow::findDialogWindow(dialog), nullptr);
    // There is no window to set up here; the call must simply come back and leave the dialog
    // usable.
    QuorvelWindow::setUpDialog(dialog);

    QPointer<QObject> guarded(dialog);
    // Closed through the window's own function instead of dismiss(). The object may go later, from
    // the event loop, hence the guard and the retry.
    QuorvelWindow::destroyObject(dialog);
    QTRY_VERIFY(guarded.isNull());
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));
}

void TestQuorvelWindowDialogs::lastDialogHidesTheDockIconOfAHiddenWindow_data()
{
    QTest::addColumn<bool>("closeToTray");
    QTest::addColumn<bool>("windowVisible");
    // Held as int, so the column needs no metatype for the enum.
    QTest::addColumn<int>("policyAfter");

    // Accessory is expected only with close to tray on and the window hidden. Each of the other
    // rows changes one of the two and expects Regular.
    QTest::newRow("hidden in the tray") << true << false << int(DesktopIntegration::Accessory);
    QTest::newRow("window on screen") << true << true << int(DesktopIntegration::Regular);
    QTest::newRow("no close to tray") << false << false << int(DesktopIntegration::Regular);
}

void TestQuorvelWindowDialogs::lastDialogHidesTheDockIconOfAHiddenWindow()
{
    QFETCH(bool, closeToTray);
    QFETCH(bool, windowVisible);
    QFETCH(int, policyAfter);

    UserPreferences::_instance->setCloseToTray(closeToTray);
    QuorvelWindow::getInstance()->setVisible(windowVisible);
    // Starting from Accessory makes the Regular below prove that opening a dialog changed the
    // policy.
    DesktopIntegration::instance()->setActivationPolicy(DesktopIntegration::Accessory);

    QObject* first = QuorvelWindow::launchDialog(kFirst, QuorvelDefinitions::NORMAL, false, message("a"));
    // Of another kind than the first, as two NORMAL dialogs could not be open together.
    QObject* info = QuorvelWindow::launchDialog(kInfo, QuorvelDefinitions::INFO, false, message("b"));
    QVERIFY(first && info);
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);

    // Not while another dialog is still open.
    QVERIFY(dismiss(first));
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);
    QVERIFY(dismiss(info));
    QCOMPARE(int(DesktopIntegration::instance()->activationPolicy()), policyAfter);

    // Preferences and window are shared, so both are put back for the rows and tests that follow.
    UserPreferences::_instance->setCloseToTray(false);
    QuorvelWindow::getInstance()->show();
}

void TestQuorvelWindowDialogs::moduleSettingsWindowPosition()
{
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QSignalSpy xChanged(window, &QuorvelWindow::moduleSettingsWindowXChanged);
    QSignalSpy yChanged(window, &QuorvelWindow::moduleSettingsWindowYChanged);

    // The position starts at 0, so writing 0 is no change and must not signal. Of the two writes
    // of 120 below, only the first counts, which makes one signal in all.
    QVERIFY(window->setProperty("moduleSettingsWindowX", 0));
    QCOMPARE(xChanged.count(), 0);
    QVERIFY(window->setProperty("moduleSettingsWindowX", 120));
    QVERIFY(window->setProperty("moduleSettingsWindowX", 120));
    // Negative coordinates are kept as they are; a screen above or to the left of the main one has
    // them.
    window->setModuleSettingsWindowY(-40);
    QCOMPARE(xChanged.count(), 1);
    QCOMPARE(yChanged.count(), 1);
    QCOMPARE(window->property("moduleSettingsWindowX").toInt(), 120);
    QCOMPARE(window->getModuleSettingsWindowY(), -40);

    // Reopened ten times, as the settings window remembers itself after each placement, it stays
    // where the user left it.
    QQuickWindow settings;
    settings.resize(460, 420);
    window->setModuleSettingsWindowX(100);
    window->setModuleSettingsWindowY(90);
    for (int opening = 0; opening < 10; ++opening) {
        settings.show();
        window->placeModuleSettingsWindow(&settings);
        // Retried, because a window system may apply a move only after the call has returned.
        QTRY_COMPARE(settings.position(), QPoint(100, 90));
        // What was read back is the input of the next opening, so a placement that is off by one
        // pixel would show as (101, 90) and not be covered by a fresh value.
        window->setModuleSettingsWindowX(settings.x());
        window->setModuleSettingsWindowY(settings.y());
        settings.hide();
    }
    QCOMPARE(QPoint(window->getModuleSettingsWindowX(), window->getModuleSettingsWindowY()), QPoint(100, 90));
}

FABRANE_TEST_MAIN(TestQuorvelWindowDialogs)
#include "tst_quorvelwindow_dialogs.moc"
