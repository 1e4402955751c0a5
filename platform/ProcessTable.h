#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The processes of this machine as the kernel lists them under /proc.
class ProcessTable
{
public:
    struct Process
    {
        qint64 pid = 0;
        uint uid = 0;
        // The whole file name of the executable. The kernel's own short name (comm) is cut at 15
        // characters, so it would not tell "Vellacor Service Helper" from longer names.
        QString name;
    };

    // Every process whose owner and executable name can be read.
    static QVector<Process> list();

    // The executable's file name of one process: the target of its exe link (a replaced or deleted
    // executable still counts under its name), else the first word of its command line; empty when
    // neither can be read.
    static QString executableName(qint64 pid);

    // Sends SIGKILL to every process of this user whose executable name equals one of `names` as a
    // whole, case-sensitive text; processes of other users are never touched. Returns how many
    // processes were sent the signal. Nothing waits for them to end.
    static int killByName(const QStringList& names);
};
