#pragma once

#include <QString>

// The run's crash breadcrumbs: the milestone each part of the application last reached, with the
// milliseconds since the run began. Every room may leave one; the window's static functions of the
// same names forward here. Each breadcrumb reaches the breadcrumb file at once (CrashBreadcrumb) and
// the settings ("lastState", "lastSessionTime") on the GUI thread, with the settings' next write.
class SessionBreadcrumbs
{
public:
    // Takes the previous run's last breadcrumb (the breadcrumb file's, else the settings') before this
    // run's first one overwrites it, and starts this run's clock.
    static void beginSession();

    // Leaves a breadcrumb; any thread.
    static void setLastState(const QString& state);
    // Milliseconds since beginSession().
    static qint64 sessionTime();

    // The previous run's last breadcrumb and its session time, as beginSession() found them.
    static QString previousState;
    static qint64 previousSessionTime;

    // Sees every breadcrumb as it is written, on the writer's thread (tests); null for none.
    using Observer = void (*)(const QString& state);
    static void setObserver(Observer observer);

private:
    static qint64 s_sessionStartTime;
};
