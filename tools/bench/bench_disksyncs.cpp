// Disk syncs of the settings file (Fabrane.conf) in the running application (build/bin/VellacorFabrane,
// offscreen, software scene graph), traced with strace (strace -f -y -ttt: the application, its
// threads and the stand-in service it starts). The stand-in service sends new layouts once the
// start-up has settled (20 s, its file-type registration included): the demonstration kit with its
// first button module at one port and then at another, so that no module is ever unplugged (nothing
// the application counts changes), one every 1.5 s, longer than the settings writer's spacing of
// writes. Then SIGTERM ends the application.
// Reported:
//   - the settings file's writes (a rename of a new copy over it) and its syncs (fdatasync or fsync
//     on the new copy or the lock file; each write makes two) during the start-up, while the layouts
//     come, and during the shut-down;
//   - for the shut-down, how many of them came before the exit command reached the service, and how
//     many before the connection's close ("closed" in the service's report).
//
//   bench_disksyncs [layouts, default 10]
//
// Run it inside a network namespace of its own (the service's ports are fixed):
//   unshare -n -i sh -c 'ip link set lo up; build/bin/bench_disksyncs'

#include "DemoKit.h"
#include "ApplicationRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kStartUpSettledMs = 20000;
constexpr int kLayoutIntervalMs = 1500;

// The demonstration kit with its button module (with the dial behind it) at `port` of the core.
QJsonObject kitWithButtonAt(int port)
{
    QJsonObject core = QJsonDocument::fromJson(kDemoKitWithRotunel).object();
    QJsonArray ports = core.value(QStringLiteral("c")).toArray();
    const QJsonValue button = ports.at(0);
    ports[0] = QJsonValue();
    ports[3] = QJsonValue();
    ports[port] = button;
    core.insert(QStringLiteral("c"), ports);
    return core;
}

double realtimeSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The first child of a process (the application under strace); 0 when there is none yet.
qint64 firstChild(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

// Whether the process ended (or only its zombie is left) within `timeoutMs`.
bool endedWithin(qint64 pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        if (text.mid(text.lastIndexOf(')') + 2, 1) == "Z")
            return true;
        QThread::msleep(50);
    }
    return false;
}

struct Counts
{
    int writes = 0;
    int syncs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int layouts = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        std::fprintf(stderr, "bench_disksyncs needs strace\n");
        return 1;
    }
    QTemporaryDir traceFolder;
    const QString trace = traceFolder.filePath(QStringLiteral("trace"));

    const QJsonArray datagrams{QJsonObject{{QStringLiteral("l"), kitWithButtonAt(0)}},
                               QJsonObject{{QStringLiteral("l"), kitWithButtonAt(3)}}};
    const QJsonObject probe{{QStringLiteral("delay"), kStartUpSettledMs},
                            {QStringLiteral("probe"), QJsonObject{{QStringLiteral("count"), layouts},
                                                                  {QStringLiteral("interval"), kLayoutIntervalMs},
                                                                  {QStringLiteral("device"), datagrams}}}};
    // A service that ends only when terminated: it reports the close of the connection before it goes.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FABRANE_SERVICE_SIM_ENDS_ONLY_ON_SIGTERM"), QStringLiteral("1"));
    Run run(QJsonDocument(probe).toJson(QJsonDocument::Compact) + '\n', QString(), environment, false,
            {strace, QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-ttt"), QStringLiteral("-qq"), QStringLiteral("--seccomp-bpf"),
             QStringLiteral("-e"), QStringLiteral("trace=fdatasync,fsync,rename,renameat,renameat2,openat"),
             QStringLiteral("-o"), trace});
    // The line has no numbers: it is there when the wait has found it.
    run.waitForReport(QStringLiteral("probe-done"), 1);
    if (run.reportLines(QStringLiteral("probe-done")).isEmpty()) {
        QFile traced(trace);
        traced.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "the layouts were never all sent; the trace ends with:\n%s\n", traced.readAll().right(2000).constData());
        return 1;
    }
    // The settings writer's spacing, so that a write a layout asked for would have happened.
    QThread::msleep(2000);
    const qint64 application = firstChild(run.pid());
    const double quitAt = realtimeSeconds();
    ::kill(pid_t(application), SIGTERM);
    // strace ends once the application and every process it started have ended.
    if (!endedWithin(run.pid(), 60000)) {
        std::fprintf(stderr, "strace did not end\n");
        return 1;
    }

    QFile traced(trace);
    if (!traced.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no trace\n");
        return 1;
    }
    const QList<QByteArray> traceLines = traced.readAll().split('\n');
    // The report's lines in their order: the service opens the report file once for each.
    QStringList lines;
    for (const QByteArray& line : traceLines) {
        const int at = line.indexOf("/report\", O_WRONLY");
        if (at < 0)
            continue;
        const int begin = line.lastIndexOf('"', at) + 1;
        QFile report(QString::fromLocal8Bit(line.mid(begin, at + 7 - begin)));
        if (report.open(QIODevice::ReadOnly)) {
            for (const QByteArray& reportLine : report.readAll().split('\n'))
                lines.append(QString::fromUtf8(reportLine.split(' ').value(0)));
        }
        break;
    }
    enum Phase { START, LAYOUTS, SHUTDOWN };
    Counts counts[3];
    Counts beforeExit, beforeClose;
    bool exitSeen = false, closeSeen = false, layoutsBegun = false, layoutsDone = false;
    int reportIndex = 0;
    for (const QByteArray& line : traceLines) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 3)
            continue;
        const double time = words.at(1).toDouble();
        const QByteArray call = words.mid(2).join(' ');
        // One opening per line; the service's own opening at its start, for its last word on SIGTERM,
        // is made with other permissions and writes no line then.
        if (call.startsWith("openat(") && call.contains("/report>") && !call.contains("= -1") && !call.contains(", 0600)")) {
            const QString word = lines.value(reportIndex++);
            layoutsBegun = layoutsBegun || word == QLatin1String("probe");
            layoutsDone = layoutsDone || word == QLatin1String("probe-done");
            exitSeen = exitSeen || word == QLatin1String("exit");
            closeSeen = closeSeen || word == QLatin1String("closed");
            continue;
        }
        // The new copy is written as a file without a name ("#<inode> (deleted)") in the settings
        // folder, then linked and renamed over the file; the lock file beside it is synced too.
        if (!call.contains("Vellacor/Fabrane.conf") && !call.contains("Vellacor/#"))
            continue;
        const bool sync = call.startsWith("fdatasync(") || call.startsWith("fsync(");
        const bool write = call.startsWith("rename") && call.contains("Fabrane.conf\"") && !call.contains("= -1");
        if (!sync && !write)
            continue;
        const Phase phase = time >= quitAt ? SHUTDOWN : layoutsBegun && !layoutsDone ? LAYOUTS : START;
        Counts& count = counts[phase];
        (sync ? count.syncs : count.writes) += 1;
        if (phase == SHUTDOWN && !exitSeen)
            (sync ? beforeExit.syncs : beforeExit.writes) += 1;
        if (phase == SHUTDOWN && !closeSeen)
            (sync ? beforeClose.syncs : beforeClose.writes) += 1;
    }

    std::printf("| settings file | writes | syncs |\n|---|---|---|\n");
    std::printf("| start-up until the layouts | %d | %d |\n", counts[START].writes, counts[START].syncs);
    std::printf("| %d new layouts, %d ms apart | %d | %d |\n", layouts, kLayoutIntervalMs, counts[LAYOUTS].writes,
                counts[LAYOUTS].syncs);
    std::printf("| shut-down (SIGTERM to the end) | %d | %d |\n", counts[SHUTDOWN].writes, counts[SHUTDOWN].syncs);
    std::printf("| of those, before the exit command reached the service | %d | %d |\n", beforeExit.writes,
                beforeExit.syncs);
    std::printf("| of those, before the connection was closed | %d | %d |\n", beforeClose.writes,
                beforeClose.syncs);
    return 0;
}
