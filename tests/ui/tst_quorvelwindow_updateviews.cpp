/*
 * Opens the real update views inside the application's window, checks that they load without QML
 * warnings, and follows a click on the install button until the application quits. initTestCase
 * prepares the resources, QML types and context objects that the views refer to, builds the
 * window, and then installs a message handler that gathers warnings in s_warnings. The first two
 * tests open a view and expect that list to be empty. The last one lays out a temporary
 * installation, points the updater at it and reads from a recording launcher what would have been
 * started.
 */
#include "LogTail.h"
#include "PlatformDoubles.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/QuorvelDefinitions.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"
#include "ui/ViewResources.h"
#include "updates/SoftwareUpdater.h"

#include <QApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml>

#include <memory>

using namespace WindowTestSupport;

namespace {

// The views' warnings while they are made: a missing name or a broken binding shows here. (The
// platform's own, of the headless test display, do not count.)
QStringList s_warnings;

// Keeps a message only if it is above debug and info level and names a file under qrc:/views/. A
// warning "qrc:/views/Some.qml:12: ReferenceError" is kept, while a warning from the platform
// plugin without such a path is dropped.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/views/")))
        s_warnings << message;
}

// Searches by window title, since these views carry no test text. Dialogs without a window, or
// with a hidden one, are passed over; null means that no visible dialog has the title.
QQuickWindow* openDialogTitled(const QString& title)
{
    for (QObject* dialog : QuorvelWindow::dialogs.keys()) {
        QQuickWindow* window = QuorvelWindow::findDialogWindow(dialog);
        if (window && window->isVisible() && window->title() == title)
            return window;
    }
    return nullptr;
}

} // namespace

// The menu's "Vellacor Updates" and the update offer of the start-up queue open the real views, in
// the application's own engine with its own context objects.
class TestQuorvelWindowUpdateViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void menuOpensTheUpdatesView();
    void updateOfferOpensThroughTheQueue();
    // Last: it ends the application.
    void installHandsOverToTheMaintenanceToolAndCloses();

private:
    std::unique_ptr<GlobalEngine> m_engine;
    LogTail m_log;
};

void TestQuorvelWindowUpdateViews::initTestCase()
{
    // The resources come before the engine, which loads its QML from them.
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
    // QML can name the type but not create one; an attempt fails with this message. The views
    // reach the one instance through the context property "Brenix" below.
    qmlRegisterUncreatableType<Brenix>("QuorvelDefinitions", 1, 0, "BRENIX", QStringLiteral("one client"));
    // Properties of the root context are visible to all views the engine makes in it. They are set
    // before the window is built; a name left out would show up as a ReferenceError in the views
    // that use it.
    QQmlContext* context = m_engine->engine.rootContext();
    context->setContextProperty(QStringLiteral("Brenix"), Brenix::getInstance());
    context->setContextProperty(QStringLiteral("QuorvelLayout"), QuorvelLayout::getInstance());
    context->setContextProperty(QStringLiteral("AmplitudeAnalytics"), AmplitudeAnalytics::getInstance());
    context->setContextProperty(QStringLiteral("AppVersion"), QStringLiteral("4.2.0"));
    new UserPreferences(qApp);
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    QuorvelWindow::initializeWindow(nullptr);
    QVERIFY(QuorvelWindow::hasApplicationView());
    // Installed last, so that messages from the set-up above are not counted against the first
    // test.
    qInstallMessageHandler(collectWarnings);
}

void TestQuorvelWindowUpdateViews::cleanup()
{
    s_warnings.clear();
    // Each dialog is closed and waited for, so the next test starts with none open and its kind
    // free. The list from keys() is separate from the map, which shrinks during the loop.
    for (QObject* dialog : QuorvelWindow::dialogs.keys()) {
        QPointer<QObject> guarded(dialog);
        QMetaObject::invokeMethod(dialog, "close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(guarded.isNull());
    }
}

void TestQuorvelWindowUpdateViews::menuOpensTheUpdatesView()
{
    // Leaves out what was logged earlier, so the check on the log below concerns this opening
    // alone.
    m_log.reset();
    QuorvelWindow::openVellacorUpdatesPage();
    QVERIFY(openDialogTitled(QStringLiteral("Vellacor Fabrane (Legacy 4.1)")));
    // The view has a kind of its own, apart from the NORMAL and INFO dialogs.
    QVERIFY(QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::UPDATE));
    // filter() keeps the lines that contain the text. Comparing with an empty list makes a failure
    // print the lines it found.
    QCOMPARE(m_log.lines().filter(QStringLiteral("failed to create dialog")), QStringList());
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(QLatin1Char('\n'))));
}

void TestQuorvelWindowUpdateViews::updateOfferOpensThroughTheQueue()
{
    m_log.reset();
    // Emitting the updater's signal takes the place of a found update. The offer is expected on
    // screen when emit returns, without a turn of the event loop.
    emit QuorvelWindow::softwareUpdater->triggerUpdateWindow();
    QVERIFY(openDialogTitled(QStringLiteral("Software Update")));
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
    // launchNextDialog() logs this for an entry it could not create. The queue would be empty in
    // that case too, so the check above would not be enough by itself.
    QCOMPARE(m_log.lines().filter(QStringLiteral("Dropped dialog")), QStringList());
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(QLatin1Char('\n'))));
}

void TestQuorvelWindowUpdateViews::installHandsOverToTheMaintenanceToolAndCloses()
{
    // Made before the click and kept to the end of the test, as the started program is read from
    // its list.
    RecordingProcessLauncher launcher;
    Breadcrumbs breadcrumbs;
    // An installation as the maintenance tool leaves it, with the script the build ships in the setup
    // folder: the tool beside the application, in folders of this user's.
    QTemporaryDir installation;
    // The places hang together by relative paths: from bundle/Contents/MacOS the script is at
    // ../Resources/setup/maint, and the tool is three folders up, next to "bundle".
    const QString executableFolder = installation.filePath(QStringLiteral("bundle/Contents/MacOS"));
    const QString script = installation.filePath(QStringLiteral("bundle/Contents/Resources/setup/maint"));
    const QFileInfo shipped(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources/setup/maint")));
    QVERIFY(shipped.isFile());
    // QFile::copy() does not create missing folders, so both must exist before the script is
    // copied.
    QVERIFY(QDir().mkpath(executableFolder) && QDir().mkpath(QFileInfo(script).path()));
    QVERIFY(QFile::copy(shipped.filePath(), script));
    QFile tool(installation.filePath(QStringLiteral("maintenancetool")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // The owner may read, write and run the tool; group and others get no rights.
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Must come before the click, so that the updater looks in the temporary installation when it
    // searches for the script and the tool.
    QuorvelWindow::softwareUpdater->setExecutableFolder(executableFolder);
    emit QuorvelWindow::softwareUpdater->triggerUpdateWindow();
    QQuickWindow* offer = openDialogTitled(QStringLiteral("Software Update"));
    QVERIFY(offer);
    // The dialog's content is the dialog's child, shown in the window's scene.
    QQuickItem* install = nullptr;
    for (QObject* dialog : QuorvelWindow::dialogs.keys()) {
        if (QuorvelWindow::findDialogWindow(dialog) == offer)
            install = dialog->findChild<QQuickItem*>(QStringLiteral("installButton"));
    }
    QVERIFY(install);
    QCOMPARE(install->window(), offer);
    // The click is delivered to the window, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(offer));
    // mouseClick() wants window coordinates, so the button's centre is mapped from its own. An
    // unscaled button of 100 by 40 at (200, 300) in the scene gives (250, 320).
    const QPoint centre = install->mapToScene(QPointF(install->width() / 2, install->height() / 2)).toPoint();

    // The click inside the event loop that the close ends.
    QTimer::singleShot(0, offer, [offer, centre] { QTest::mouseClick(offer, Qt::LeftButton, Qt::NoModifier, centre); });
    QCOMPARE(runUntilQuit(), 0);

    // /bin/bash with the script of the setup folder, found from the executable's folder.
    QCOMPARE(launcher.started.size(), 1);
    QCOMPARE(launcher.started.first().first, QStringLiteral("/bin/bash"));
    const QStringList arguments = launcher.started.first().second;
    QCOMPARE(arguments.size(), 1);
    // Canonical paths are compared because the argument may hold ".." or pass through a symbolic
    // link and still name the same file.
    QCOMPARE(QFileInfo(arguments.first()).canonicalFilePath(), QFileInfo(script).canonicalFilePath());
    // Shows that the application went through its normal closing steps and did not just leave the
    // event loop.
    QVERIFY(breadcrumbs.written().contains(QStringLiteral("closing operations completed")));
}

FABRANE_TEST_MAIN(TestQuorvelWindowUpdateViews)
#include "tst_quorvelwindow_updateviews.moc"
