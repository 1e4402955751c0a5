/*
 * Reads the numeric folders of /proc and kills this user's processes by name. killByName() filters
 * what list() gathers, and list() takes each name from executableName(). Nothing is cached, and a
 * process may end between any two steps.
 */
#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProcRoot = QStringLiteral("/proc");
const QString kDeletedSuffix = QStringLiteral(" (deleted)");

QString procPath(qint64 pid, const char* entry)
{
    return kProcRoot + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QLatin1String(entry);
}

} // namespace

QString ProcessTable::executableName(qint64 pid)
{
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    // The kernel adds this to the link's target once the file is unlinked: "/opt/app/tool
    // (deleted)" gives "tool".
    if (target.endsWith(kDeletedSuffix))
        target.chop(kDeletedSuffix.size());
    if (!target.isEmpty())
        return QFileInfo(target).fileName();

    // Without the right to follow the exe link the command line still names the program.
    QFile commandLine(procPath(pid, "cmdline"));
    if (!commandLine.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = commandLine.read(4096);
    // NUL ends each argument, so only the part before the first one is the program; an empty
    // command line, as kernel threads have, gives an empty name.
    const int nul = bytes.indexOf('\0');
    return QFileInfo(QFile::decodeName(nul < 0 ? bytes : bytes.left(nul))).fileName();
}

QVector<ProcessTable::Process> ProcessTable::list()
{
    QVector<Process> processes;
    const QStringList entries = QDir(kProcRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        // kill() takes 0 or a negative number as a process group, so only positive pids may reach
        // killByName().
        if (!isNumber || pid <= 0)
            continue;
        struct stat info {};
        if (::stat(QFile::encodeName(kProcRoot + QLatin1Char('/') + entry).constData(), &info) != 0)
            continue;
        const QString name = executableName(pid);
        if (name.isEmpty())
            continue;
        processes.append({pid, static_cast<uint>(info.st_uid), name});
    }
    return processes;
}

int ProcessTable::killByName(const QStringList& names)
{
    const uint user = ::getuid();
    const qint64 self = ::getpid();
    int killed = 0;
    for (const Process& process : list()) {
        // Leaving out its own pid lets a program end its other instances by their shared name.
        if (process.uid != user || process.pid == self || !names.contains(process.name))
            continue;
        if (::kill(static_cast<pid_t>(process.pid), SIGKILL) == 0)
            ++killed;
    }
    return killed;
}
