#pragma once

// The running application for the benchmarks that measure it with its views: build/bin/VellacorFabrane
// on the offscreen platform with the software scene graph, in folders of its own, with a registered
// user (so that the application view, and with it the service, starts at once), starting the
// stand-in service with a script and, when given, a data folder of its own.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 600000;

// A number of /proc/<pid>/status in kB ("VmHWM", "VmRSS"); -1 when unreadable.
inline qint64 statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

inline qint64 peakResidentKb(qint64 pid)
{
    return statusKb(pid, "VmHWM");
}

// User and system time of the whole process so far, in milliseconds; -1 when unreadable.
inline qint64 processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which may itself hold blanks, closed by the last ')'.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

// Times the process's main (GUI) thread has given up the processor of its own accord: its wake-ups
// that found nothing more to do; -1 when unreadable.
inline qint64 guiThreadVoluntarySwitches(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(QStringLiteral("\\nvoluntary_ctxt_switches:\\s+(\\d+)"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The monotonic clock in nanoseconds, as the stand-in service and the application's frame stamps
// read it.
inline qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU time of the process's main thread (the GUI thread) in nanoseconds; -1 when unreadable.
inline qint64 guiThreadCpuNs(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return -1;
    return schedstat.readAll().split(' ').value(0).toLongLong();
}

// The application in folders of its own, running one script of the stand-in service.
class Run
{
public:
    // `dataFolder`: the stand-in service's topic documents; empty for its demonstration kit. `extra`:
    // environment variables that replace the run's own (the platform, for instance). `keepOutput`:
    // the application's output (its log lines) is kept for waitForOutput. `wrapper`: a program and its
    // arguments that start the application (a tracer, for instance); pid() is then the wrapper's.
    explicit Run(const QByteArray& script, const QString& dataFolder = QString(),
                 const QProcessEnvironment& extra = QProcessEnvironment(), bool keepOutput = false,
                 const QStringList& wrapper = {})
    {
        m_folder.setAutoRemove(false);
        for (const char* folder : {"config/Vellacor", "data", "run", "home"})
            QDir(m_folder.path()).mkpath(QLatin1String(folder));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A registered user, so that the application view (and with it the service) starts at once.
        QFile settings(m_folder.filePath(QStringLiteral("config/Vellacor/Fabrane.conf")));
        settings.open(QIODevice::WriteOnly);
        settings.write("[General]\nliqp%217dafe=true\n");
        settings.close();
        QFile scriptFile(m_folder.filePath(QStringLiteral("script.jsonl")));
        scriptFile.open(QIODevice::WriteOnly);
        scriptFile.write(script);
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
        if (!dataFolder.isEmpty())
            environment.insert(QStringLiteral("FABRANE_SERVICE_SIM_DATA"), dataFolder);
        environment.remove(QStringLiteral("DISPLAY"));
        for (const QString& key : extra.keys())
            environment.insert(key, extra.value(key));
        m_process.setProcessEnvironment(environment);
        if (keepOutput) {
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.setStandardOutputFile(m_folder.filePath(QStringLiteral("output")));
        } else {
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.setStandardErrorFile(QProcess::nullDevice());
        }
        m_started.start();
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/VellacorFabrane");
        if (wrapper.isEmpty())
            m_process.start(program, QStringList());
        else
            m_process.start(wrapper.first(), wrapper.mid(1) << program);
        m_process.waitForStarted();
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        // The crash-report handler the application started outlives it by a moment and may still
        // write into the folder: the folder is removed once it is left alone.
        QDir folder(m_folder.path());
        for (int attempt = 0; attempt < 40 && !folder.removeRecursively(); ++attempt)
            QThread::msleep(50);
    }

    // Every report line that starts with `word`, with its numbers: what is there now.
    QList<QList<qint64>> reportLines(const QString& word) const
    {
        QList<QList<qint64>> lines;
        QFile file(m_folder.filePath(QStringLiteral("report")));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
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

    // The numbers of the `n`th report line that starts with `word`, waiting for it at most `timeoutMs`
    // (0: looking once); empty on time-out.
    QList<qint64> waitForReport(const QString& word, int n, qint64* peakBeforeKb = nullptr, int timeoutMs = kTimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_process.state() != QProcess::NotRunning) {
            const qint64 peak = peakResidentKb(m_process.processId());
            QFile file(m_folder.filePath(QStringLiteral("report")));
            if (file.open(QIODevice::ReadOnly)) {
                int seen = 0;
                for (const QByteArray& reportLine : file.readAll().split('\n')) {
                    const QList<QByteArray> words = reportLine.split(' ');
                    if (words.first() != word.toUtf8() || ++seen != n)
                        continue;
                    QList<qint64> numbers;
                    for (const QByteArray& number : words.mid(1))
                        numbers << number.toLongLong();
                    return numbers;
                }
            }
            if (peakBeforeKb)
                *peakBeforeKb = peak;
            if (timer.elapsed() >= timeoutMs)
                break;
            QThread::msleep(10);
        }
        return {};
    }

    // The offset just past the first `text` in the kept output at or after `from`, waiting for it at
    // most `timeoutMs`; -1 on time-out or when the process has ended.
    qint64 waitForOutput(const QByteArray& text, qint64 from = 0, int timeoutMs = kTimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_process.state() != QProcess::NotRunning) {
            QFile file(m_folder.filePath(QStringLiteral("output")));
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray output = file.readAll();
                const int at = output.indexOf(text, int(from));
                if (at >= 0)
                    return at + text.size();
            }
            if (timer.elapsed() >= timeoutMs)
                break;
            QThread::msleep(5);
        }
        return -1;
    }

    // Milliseconds from the signal to the end of the process, or -1.
    qint64 terminate()
    {
        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(kTimeoutMs))
            return -1;
        return timer.elapsed();
    }

    qint64 pid() const { return m_process.processId(); }
    // The bytes of every log file the application has written so far.
    qint64 logBytes() const
    {
        qint64 bytes = 0;
        QDirIterator files(m_folder.filePath(QStringLiteral("data")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            if (files.fileInfo().dir().dirName() == QLatin1String("log"))
                bytes += files.fileInfo().size();
        }
        return bytes;
    }
    // Milliseconds since the process was started.
    qint64 sinceStart() const { return m_started.elapsed(); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QElapsedTimer m_started;
};

} // namespace
