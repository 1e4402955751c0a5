#include "shell/SessionBreadcrumbs.h"

#include "shell/CrashBreadcrumb.h"
#include "shell/SettingsWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QThread>

#include <atomic>

QString SessionBreadcrumbs::previousState;
qint64 SessionBreadcrumbs::previousSessionTime = 0;
qint64 SessionBreadcrumbs::s_sessionStartTime = 0;

namespace {

const QString kLastStateKey = QStringLiteral("lastState");
const QString kLastSessionTimeKey = QStringLiteral("lastSessionTime");

std::atomic<SessionBreadcrumbs::Observer> s_observer{nullptr};

} // namespace

void SessionBreadcrumbs::beginSession()
{
    // The breadcrumb file has the newest one, also of a run that crashed before the settings caught
    // up; the settings serve when there is no such file yet.
    QSettings settings;
    const CrashBreadcrumb::Record previous = CrashBreadcrumb::previousRun();
    previousState = previous.valid ? previous.state : settings.value(kLastStateKey).toString();
    previousSessionTime = previous.valid ? previous.sessionTime : settings.value(kLastSessionTimeKey, 0).toLongLong();
    s_sessionStartTime = QDateTime::currentMSecsSinceEpoch();
}

void SessionBreadcrumbs::setLastState(const QString& state)
{
    const qint64 time = sessionTime();
    // The breadcrumb file has it at once, whatever happens to the process next; the settings' copy
    // follows on the GUI thread with the next write that something else makes (or the run's last),
    // so that breadcrumbs, which come with every layout, never cost a rewrite and sync of the file.
    CrashBreadcrumb::write(state, time);
    auto write = [state, time] {
        SettingsWriter::getInstance()->setValuesLater({{kLastStateKey, state}, {kLastSessionTimeKey, time}});
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        write();
    else
        QMetaObject::invokeMethod(application, write, Qt::QueuedConnection);
    if (const Observer observer = s_observer.load())
        observer(state);
}

qint64 SessionBreadcrumbs::sessionTime()
{
    return QDateTime::currentMSecsSinceEpoch() - s_sessionStartTime;
}

void SessionBreadcrumbs::setObserver(Observer observer)
{
    s_observer.store(observer);
}
