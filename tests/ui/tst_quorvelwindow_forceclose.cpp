#include "LogTail.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "servicelink/Brenix.h"
#include "shell/UserPreferences.h"
#include "ui/HeadsUpDisplay.h"
#include "ui/HeadsUpDisplayDialog.h"
#include "shell/SettingsWriter.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QSettings>

#include <memory>

using namespace WindowTestSupport;

// The forced close ("Quit" of the menu, the tray and the dock, the termination signals): it quits
// even with close to tray on, and stops the service client.
class TestQuorvelWindowForceClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forcedCloseQuitsAndStopsTheService();
    void aDialogDestroyedAfterAForcedCloseQuits();

private:
    std::unique_ptr<GlobalEngine> m_engine;
    Breadcrumbs m_breadcrumbs;
};

void TestQuorvelWindowForceClose::initTestCase()
{
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    new UserPreferences(qApp);
    UserPreferences::_instance->setCloseToTray(true);
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    QuorvelWindow::initializeWindow(nullptr);
    QVERIFY(QuorvelWindow::hasApplicationView());
}

void TestQuorvelWindowForceClose::forcedCloseQuitsAndStopsTheService()
{
    // A client whose service never started: stopping it must not wait for one.
    Brenix::_instance = new Brenix(nullptr, QStringLiteral("/nonexistent/service"));
    QPointer<Brenix> brenix = Brenix::_instance;
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    QPointer<QObject> dialog = QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/testdialogs/First.qml"),
                                                           QuorvelDefinitions::NORMAL, true, QVariantMap());
    QVERIFY(dialog);
    // The heads-up display where the user dragged it; the quit must keep that place for the next run.
    HeadsUpDisplayDialog* hud = HeadsUpDisplay::getInstance()->displayDialog();
    hud->move(hud->pos() + QPoint(37, -41));
    const QByteArray draggedTo = hud->saveGeometry();
    QVERIFY(QSettings().value(HeadsUpDisplayDialog::GEOMETRY_KEY).toByteArray() != draggedTo);
    QSettings().setValue(QStringLiteral("crashed"), true);
    m_breadcrumbs.clear();

    LogTail log;
    QTimer::singleShot(0, window, &QuorvelWindow::forceClose);
    QCOMPARE(runUntilQuit(), 0);

    QVERIFY(brenix.isNull());
    QCOMPARE(Brenix::_instance, nullptr);
    QVERIFY(!m_breadcrumbs.written().contains(QStringLiteral("closing to menu bar")));
    QVERIFY(m_breadcrumbs.written().contains(QStringLiteral("closing operations completed")));
    const QStringList lines = log.lines();
    QVERIFY(lines.contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    QVERIFY(lines.contains(QStringLiteral("Info: QuorvelWindow::forceClose() : Force Close Successful")));
    // Nothing of the shut-down reached the file on its own; the exit path's one write brings it all.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), true);
    SettingsWriter::getInstance()->flush();
    QCOMPARE(settings.value(QStringLiteral("crashed")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("appClosingStarted")).toBool(), true);
    // A kill once the close had begun leaves both flags set: the next start sees a crash while closing.
    QCOMPARE(Breadcrumbs::flagsWhenCleanUpBegan(), qMakePair(true, true));
    QCOMPARE(HeadsUpDisplay::_instance, nullptr);
    QCOMPARE(settings.value(HeadsUpDisplayDialog::GEOMETRY_KEY).toByteArray(), draggedTo);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(dialog.isNull());
    QCOMPARE(QuorvelWindow::getInstance(), nullptr);
    QVERIFY(!contextObject(QStringLiteral("_mainWindow")));
}

void TestQuorvelWindowForceClose::aDialogDestroyedAfterAForcedCloseQuits()
{
    QObject* dialog = QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/testdialogs/Second.qml"),
                                                  QuorvelDefinitions::NORMAL, false, QVariantMap());
    QVERIFY(dialog);
    QTimer::singleShot(0, dialog, [dialog]() { QuorvelWindow::destroyObject(dialog); });
    QCOMPARE(runUntilQuit(), 0);
    QVERIFY(QuorvelWindow::dialogs.isEmpty());
}

FABRANE_TEST_MAIN(TestQuorvelWindowForceClose)
#include "tst_quorvelwindow_forceclose.moc"
