/*
 * Checks that a close request arriving during window construction is deferred and then completed.
 * The test builds the window with a view that closes it, and inspects the log, the breadcrumbs and
 * the dialog queue before any event loop has run. It then runs the loop until quit and checks that
 * clean-up ran once and the window was destroyed.
 */
#include "LogTail.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QQuickWidget>
#include <QSettings>

#include <memory>

using namespace WindowTestSupport;

// A close that arrives while the window is still being built (here from the onboarding view's own
// creation) is put off until the initialisation is complete, then carried out.
class TestQuorvelWindowDeferredClose : public QObject
{
    Q_OBJECT

private slots:
    void closeDuringInitialisationIsCarriedOutAfterIt();

private:
    Breadcrumbs m_breadcrumbs;
};

void TestQuorvelWindowDeferredClose::closeDuringInitialisationIsCarriedOutAfterIt()
{
    GlobalEngine engine(QUrl(QStringLiteral("qrc:/testviews/ClosingOnboarding.qml")));
    new UserPreferences(qApp);

    LogTail log;
    QuorvelWindow::initializeWindow(nullptr);
    // A QPointer turns null when its object is destroyed, which the check after the loop relies
    // on.
    QPointer<QuorvelWindow> window = QuorvelWindow::getInstance();
    QVERIFY(window);
    QVERIFY(QuorvelWindow::getIsClosed());
    QVERIFY(QuorvelWindow::onboardingView);
    QCOMPARE(log.lines().count(
                 QStringLiteral("Debug: QuorvelWindow::closeEvent : Deferring application quit until initialization complete")),
             1);
    // Zero here and one after runUntilQuit() shows that clean-up waits for the event loop.
    QCOMPARE(log.lines().count(QStringLiteral("Debug: QuorvelWindow::cleanup : Starting")), 0);
    const QStringList breadcrumbs = m_breadcrumbs.written();
    // Only the last two breadcrumbs matter, and their order shows the deferral came before
    // initialisation finished.
    QCOMPARE(breadcrumbs.mid(breadcrumbs.size() - 2),
             (QStringList{QStringLiteral("deferring app close"), QStringLiteral("initialization completed")}));

    // Nothing is launched from the queue of a closing window.
    QuorvelWindow::queueDialog(QStringLiteral("qrc:/views/testdialogs/First.qml"));
    QCOMPARE(QuorvelWindow::launchNextDialog(), nullptr);
    QVERIFY(QuorvelWindow::isStartupDialogsComplete());

    QCOMPARE(runUntilQuit(), 0);
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: QuorvelWindow::initializeWindow : App close attempted while initializing window")));
    QCOMPARE(log.lines().count(QStringLiteral("Debug: QuorvelWindow::cleanup : Starting")), 1);
    // deleteLater() requests can still be pending once the loop has returned, so they are
    // delivered explicitly before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // An absent key also reads as false.
    QCOMPARE(QSettings().value(QStringLiteral("crashed")).toBool(), false);
}

FABRANE_TEST_MAIN(TestQuorvelWindowDeferredClose)
#include "tst_quorvelwindow_deferredclose.moc"
