#pragma once

#include <QString>
#include <QStringList>

// Starts programs that live on after this process, such as the application's own relaunch. A plain
// interface, so that tests can see what would be started without starting it.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // Starts `program` with exactly `arguments`, detached from this process; false when it could
    // not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

    // The launcher in use: the one a test set, else the platform's own; never null.
    static ProcessLauncher* instance();
    // Replaces the launcher (tests); null restores the platform's own. The caller keeps ownership.
    static void setInstance(ProcessLauncher* launcher);
};
