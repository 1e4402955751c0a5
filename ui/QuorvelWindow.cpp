#include "ui/QuorvelWindow.h"

#include "profiles/PresetController.h"
#include "servicelink/Brenix.h"
#include "shell/QMLAdder.h"
#include "ui/TabController.h"
#include "shell/Logger.h"
#include "shell/SingleApplication.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSettings>
#include <QTimer>

QuorvelWindow* QuorvelWindow::s_instance = nullptr;
bool QuorvelWindow::isAppRestarting = false;

namespace {

const QString kCrashedKey = QStringLiteral("crashed");
const QString kLastStateKey = QStringLiteral("lastState");
const QString kLastSessionTimeKey = QStringLiteral("lastSessionTime");
const QString kRestartArgument = QStringLiteral("appRestartedFromLanguageChange");

QElapsedTimer startedTimer()
{
    QElapsedTimer timer;
    timer.start();
    return timer;
}

// Started when the program is loaded, so it measures the whole run.
const QElapsedTimer kRunTimer = startedTimer();

// This window loads no tabs: they count as loaded once it exists.
bool s_tabsLoaded = false;

} // namespace

QuorvelWindow::QuorvelWindow(CrashFinder* crashFinder)
    : m_crashFinder(crashFinder)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vellacor Fabrane"));
    resize(1024, 700);

    // The application view's controllers of the profile file actions.
    m_tabController = new TabController(this);
    m_presetController = new PresetController();
    if (QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine())
        engine->rootContext()->setContextProperty(QStringLiteral("_presetController"), m_presetController);
}

QuorvelWindow::~QuorvelWindow()
{
    delete m_presetController;
    m_presetController = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
}

void QuorvelWindow::initializeWindow(CrashFinder* crashFinder)
{
    if (s_instance)
        return;
    s_instance = new QuorvelWindow(crashFinder);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->metaObject()->indexOfSignal("showUp()") >= 0)
        QObject::connect(QCoreApplication::instance(), SIGNAL(showUp()), s_instance, SLOT(showUp()));
    s_instance->show();
    s_tabsLoaded = true;
    // The main view launches the service once it is built; start-up has only configured the client.
    if (Brenix::_instance)
        Brenix::_instance->start();
}

QuorvelWindow* QuorvelWindow::getInstance()
{
    return s_instance;
}

void QuorvelWindow::setLastState(const QString& state)
{
    QSettings settings;
    settings.setValue(kLastStateKey, state);
    settings.setValue(kLastSessionTimeKey, kRunTimer.elapsed());
}

void QuorvelWindow::setIsAppRestarting(bool shouldRestart)
{
    isAppRestarting = shouldRestart;
}

void QuorvelWindow::restartQuorvelApp()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {kRestartArgument});
}

void QuorvelWindow::startIssueReport(bool launchQueued)
{
    Logger::getStream() << Logger::INFO << "QuorvelWindow::startIssueReport launchQueued " << launchQueued << Qt::endl;
}

bool QuorvelWindow::isAutoloadingTabsComplete()
{
    return s_tabsLoaded;
}

void QuorvelWindow::forceClose()
{
    Logger::getStream() << Logger::WARNING << "QuorvelWindow::forceClose() : Started" << Qt::endl;
    m_forceClose = true;
    close();
    Brenix::stop();
    QSettings().setValue(kCrashedKey, false);
    Logger::getStream() << Logger::WARNING << "QuorvelWindow::forceClose() : Finished" << Qt::endl;
}

void QuorvelWindow::showUp()
{
    show();
    raise();
    activateWindow();
    // Loading the profile is the service client's work; until it exists the file is only named.
    const QString file = SingleApplication::_instance ? SingleApplication::_instance->getQvpFile() : QString();
    Logger::getStream() << Logger::INFO << "QuorvelWindow::showUp profile file: " << file << Qt::endl;
}

void QuorvelWindow::closeEvent(QCloseEvent* event)
{
    // This window has no tray to close to: closing it ends the application the orderly way, with
    // the service stopped and a clean end recorded.
    if (!m_forceClose) {
        // Qt ignores a close requested while this one is under way, so the forced close follows it.
        event->ignore();
        QTimer::singleShot(0, this, &QuorvelWindow::forceClose);
        return;
    }
    event->accept();
    QCoreApplication::quit();
}
