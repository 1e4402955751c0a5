/*
 * Starts the benchmarked application as a child process, kept apart by environment variables and a
 * temporary folder, and measures it from outside. The two sides meet in files of that folder: the
 * constructor writes the settings and the script before the start, and the report is polled by
 * rereading it whole. The process figures are parsed from /proc text, so those readers are static
 * and need just an id.
 */
#include "RunningApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 600000;

// The first match wins, and -1 stands for an unreadable file as well as an absent field. The
// pattern is not tied to a line start: voluntary_ctxt_switches is also the tail of
// nonvoluntary_ctxt_switches, and the right one is found because the kernel prints it first.
qint64 statusNumber(const QString& path, const QString& field)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression pattern(field + QStringLiteral(":\\s+(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

RunningApplication::RunningApplication(const QByteArray& script, const QProcessEnvironment& extra)
{
    // The destructor removes the folder itself, since it may need several tries.
    m_folder.setAutoRemove(false);
    for (const char* folder : {"config/Vellacor", "data", "run", "home"})
        QDir(m_folder.path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(m_folder.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile settings(m_folder.filePath(QStringLiteral("config/Vellacor/Fabrane.conf")));
    settings.open(QIODevice::WriteOnly);
    settings.write("[General]\nliqp%217dafe=true\n");
    settings.close();
    QFile scriptFile(m_folder.filePath(QStringLiteral("script.jsonl")));
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(script);
    // Closing flushes the buffered text, so the script is on disk before the process starts.
    scriptFile.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("FABRANE_SERVICE_SIM_SCRIPT"), scriptFile.fileName());
    environment.insert(QStringLiteral("FABRANE_SERVICE_SIM_REPORT"), m_folder.filePath(QStringLiteral("report")));
    environment.remove(QStringLiteral("DISPLAY"));
    // Applied last, so a caller's value replaces one set above and can even bring DISPLAY back.
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process.setProcessEnvironment(environment);
    // Nothing here reads the child's output, and an undrained pipe would fill up and block it.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/VellacorFabrane"), QStringList());
    m_process.waitForStarted();
}

RunningApplication::~RunningApplication()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The crash-report handler the application started outlives it by a moment and may still write
    // into the folder: the folder is removed once it is left alone.
    QDir folder(m_folder.path());
    // Gives up after 40 tries, about two seconds of pauses, and then leaves the folder behind.
    for (int attempt = 0; attempt < 40 && !folder.removeRecursively(); ++attempt)
        QThread::msleep(50);
}

QList<QList<qint64>> RunningApplication::reportLines(const QString& word) const
{
    QList<QList<qint64>> lines;
    QFile file(m_folder.filePath(QStringLiteral("report")));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // The whole first word must match: for "frame", the line "frame 12 34" gives {12, 34} and
    // "frames 5" is skipped. Text that is no number becomes 0.
    for (const QByteArray& reportLine : file.readAll().split('\n')) {
        const QList<QByteArray> words = reportLine.split(' ');
        if (words.first() != word.toUtf8())
            continue;
        QList<qint64> numbers;
        for (const QByteArray& number : words.mid(1))
            numbers << number.toLongLong();
        lines << numbers;
    }
    return lines;
}

QList<qint64> RunningApplication::waitForReport(const QString& word, int n, qint64* peakBeforeKb)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kTimeoutMs && m_process.state() != QProcess::NotRunning) {
        // Sampled before the report is read and stored only when the line is still missing: if it
        // shows up in the third round, the caller keeps the second round's peak. If it is there at
        // the first look, peakBeforeKb stays untouched. `n` counts from 1.
        const qint64 peak = peakResidentKb(m_process.processId());
        const QList<QList<qint64>> lines = reportLines(word);
        if (lines.size() >= n)
            return lines.at(n - 1);
        if (peakBeforeKb)
            *peakBeforeKb = peak;
        QThread::msleep(10);
    }
    return {};
}

qint64 RunningApplication::terminate()
{
    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    // After a time-out the process is left running for the destructor to kill.
    if (!m_process.waitForFinished(kTimeoutMs))
        return -1;
    return timer.elapsed();
}

qint64 RunningApplication::peakResidentKb(qint64 pid)
{
    return statusNumber(QStringLiteral("/proc/%1/status").arg(pid), QStringLiteral("VmHWM"));
}

qint64 RunningApplication::cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which may itself hold blanks, closed by the last ')'.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Index 0 is the state, the third field of the line, so 11 and 12 are fields 14 and 15, user
    // and system time in clock ticks. At 100 ticks a second, 250 ticks give 2500 ms.
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

qint64 RunningApplication::voluntarySwitches(qint64 pid, qint64 tid)
{
    return statusNumber(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(tid),
                        QStringLiteral("voluntary_ctxt_switches"));
}

qint64 RunningApplication::monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
