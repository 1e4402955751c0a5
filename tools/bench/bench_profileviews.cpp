// Profiles against the running application with its views (build/bin/VellacorFabrane, offscreen,
// software scene graph, main window, tabs and pages), for lists of 3 and of 1000 open profiles with
// 12 module assignments each. The stand-in service it starts serves that list from a data folder of
// its own and replays a script:
//   - usable window: from the start of the process until the tabs' synchronisation that created the
//     profiles' tabs has ended (its log line "TabController::sync end") and the application has
//     answered a link loss and return that the service sends right after it has answered the
//     application's request for the profiles, whichever comes last: the profile list is built, the
//     tab bar holds every tab with its text and icon, the current tab's page is built, and the GUI
//     thread is free to answer. The resident memory (VmRSS) is taken at that moment, and again when
//     everything below is done, with the peak (VmHWM);
//   - later profiles updates: the same list again with a new title for the active profile (an edit
//     coming back from the service, the most common update), one every few seconds. Per update:
//     "applied", from the service's first byte to the application's answer to the link loss and
//     return sent right after it (the update has been applied to the model and the tabs), and the
//     CPU time of the GUI thread from before the update until the application has settled: the GUI
//     thread used less than 2 ms in 250 ms (every turn of the event loop that the update caused,
//     posted work, deferred deletions and drawing included).
//
//   bench_profileviews [updates per list, default 10] [profile counts ..., default 3 1000]
//
// Run it inside a network namespace of its own (the service's ports are fixed):
//   unshare -n -i sh -c 'ip link set lo up; build/bin/bench_profileviews'

#include "ApplicationRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDemo = QStringLiteral(FABRANE_SOURCE_DIR "/tools/service-sim/demo/");
const QStringList kApps = {QStringLiteral("com.vellacor.demo.photoedit"), QStringLiteral("com.vellacor.demo.videocut"),
                           QStringLiteral("com.vellacor.demo.soundmix")};
// Twelve inputs of the demonstration kit: its modules and the parts of its triple dial and core.
const QStringList kModules = {
    QStringLiteral("Bt4x9Qa1"),         QStringLiteral("Dl7mPz2K"),         QStringLiteral("Dl0cV8rT"),
    QStringLiteral("Sl5nW3eY"),         QStringLiteral("Bt2hJ6uX"),         QStringLiteral("D3kR8sQw"),
    QStringLiteral("D3kR8sQw::dial1"),  QStringLiteral("D3kR8sQw::dial2"),  QStringLiteral("D3kR8sQw::dial3"),
    QStringLiteral("Cr1aZ7pL"),         QStringLiteral("Cr1aZ7pL::button1"), QStringLiteral("Cr1aZ7pL::button2")};
constexpr qint64 kQuietNs = 2000000;
constexpr int kQuietWindowMs = 250;
constexpr int kSettleTimeoutMs = 120000;
constexpr int kUpdateIntervalMs = 4000;

// `count` profiles of the demonstration applications; the last one is active. `edit` gives the active
// profile a title of its own (0: none).
QJsonArray profileList(int count, int edit)
{
    QJsonArray profiles;
    for (int p = 0; p < count; ++p) {
        const QString app = kApps.at(p % kApps.size());
        QJsonObject assignments;
        for (int m = 0; m < kModules.size(); ++m) {
            assignments.insert(kModules.at(m),
                               QJsonObject{{"settings", QJsonObject{{"color", "#00ff00"},
                                                                     {"label", QStringLiteral("Action %1").arg(m)},
                                                                     {"press", QJsonObject{{"input", "undo"}, {"action", "undo"}}}}},
                                           {"app", app}});
        }
        const QString id = QStringLiteral("bench-%1").arg(p, 4, 10, QLatin1Char('0'));
        const bool active = p == count - 1;
        profiles.append(QJsonObject{
            {"id", id},
            {"app", app},
            {"title", active && edit > 0 ? QStringLiteral("Profile %1 edit %2").arg(p).arg(edit) : QStringLiteral("Profile %1").arg(p)},
            {"tags", QJsonArray{QStringLiteral("Edit")}},
            {"icon", QString()},
            {"image", QString()},
            {"lastActivated", double(1700000000000LL + p)},
            {"filename", QString(id + QStringLiteral(".vellacor"))},
            {"assignments", assignments}});
    }
    return profiles;
}

// The demonstration kit's topic documents with the given profiles.
bool writeDataFolder(const QString& folder, int profiles)
{
    for (const char* name : {"apps.json", "layout.json", "preferences.json", "runningApps.json", "firmwareInfo.json"}) {
        QFile source(kDemo + QLatin1String(name));
        QFile target(folder + QLatin1Char('/') + QLatin1String(name));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
            return false;
        // The demonstration files name their images relative to their folder.
        target.write(source.readAll().replace("\"./", QString(QStringLiteral("\"") + kDemo).toUtf8()));
    }
    QFile list(folder + QStringLiteral("/profiles.json"));
    return list.open(QIODevice::WriteOnly) && list.write(QJsonDocument(profileList(profiles, 0)).toJson()) > 0;
}

QByteArray line(const QJsonObject& step)
{
    return QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
}

// A burst of one update followed by the link loss and return the application answers.
QJsonObject answeredUpdate(int delayMs, const QJsonObject& update)
{
    return {{"delay", delayMs}, {"burst", QJsonObject{{"count", 1}, {"update", update}, {"answer", true}}}};
}

// Waits until the GUI thread has used less than kQuietNs in kQuietWindowMs; its CPU time then, or -1.
qint64 settledCpuNs(const Run& run)
{
    QElapsedTimer timer;
    timer.start();
    qint64 windowStart = guiThreadCpuNs(run.pid());
    while (timer.elapsed() < kSettleTimeoutMs) {
        QThread::msleep(kQuietWindowMs);
        const qint64 now = guiThreadCpuNs(run.pid());
        if (now < 0)
            return -1;
        if (now - windowStart < kQuietNs)
            return now;
        windowStart = now;
    }
    return -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int updates = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts << std::max(1, QByteArray(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {3, 1000};

    std::printf("| profiles x 12 | usable window | RSS then | later update applied, median (max) | GUI-thread CPU "
                "until settled, median (max) | RSS after | peak RSS |\n|---|---|---|---|---|---|---|\n");
    for (const int count : qAsConst(counts)) {
        QTemporaryDir data;
        if (!writeDataFolder(data.path(), count)) {
            std::fprintf(stderr, "cannot write the service's data folder\n");
            return 1;
        }
        QByteArray script = line({{"await", "profiles"}})
                            + line(answeredUpdate(0, {{"preferences", QJsonObject{{"screenRotation", 0}}}}));
        for (int k = 1; k <= updates; ++k)
            script += line(answeredUpdate(kUpdateIntervalMs, {{"profiles", profileList(count, k)}}));

        Run run(script, data.path(), QProcessEnvironment(), true);
        // The tabs of the profiles are in place when the synchronisation that created them has
        // ended; the answer to the link loss and return says the GUI thread is free after that.
        const qint64 created = run.waitForOutput(QByteArrayLiteral("TabController::sync created "));
        if (created < 0 || run.waitForOutput(QByteArrayLiteral("TabController::sync end"), created) < 0
            || run.waitForReport(QStringLiteral("burst-answered"), 1).isEmpty()) {
            std::fprintf(stderr, "%d profiles: the application never became usable\n", count);
            return 1;
        }
        const qint64 usableMs = run.sinceStart();
        const qint64 usableRssKb = statusKb(run.pid(), "VmRSS");

        std::vector<double> applied, cpu;
        bool overlapped = false;
        for (int k = 1; k <= updates; ++k) {
            // Burst 1 made the window usable; update k is burst k + 1. The GUI thread's time is read
            // until the service reports the update sent: the last reading before it is from before.
            qint64 before = guiThreadCpuNs(run.pid());
            while (run.waitForReport(QStringLiteral("burst-sent"), k + 1, nullptr, 0).isEmpty()
                   && run.sinceStart() < kTimeoutMs) {
                before = guiThreadCpuNs(run.pid());
                QThread::msleep(5);
            }
            const QList<qint64> answered = run.waitForReport(QStringLiteral("burst-answered"), k + 1);
            const qint64 after = settledCpuNs(run);
            if (answered.isEmpty() || before < 0 || after < 0)
                break;
            // Updates that met, the next one coming while this one was still settling, share their time:
            // neither is counted.
            const bool nextCame = !run.waitForReport(QStringLiteral("burst-sent"), k + 2, nullptr, 0).isEmpty();
            const bool counted = !overlapped && !nextCame;
            overlapped = nextCame;
            std::fprintf(stderr, "%d profiles, update %d: applied %lld ms, GUI-thread CPU %.1f ms%s\n", count, k,
                         answered.value(0), (after - before) / 1e6, counted ? "" : " (not counted)");
            if (counted) {
                applied.push_back(double(answered.value(0)));
                cpu.push_back((after - before) / 1e6);
            }
        }
        const qint64 afterRssKb = statusKb(run.pid(), "VmRSS");
        const qint64 peakKb = peakResidentKb(run.pid());
        std::printf("| %d | %lld ms | %.1f MB | %.0f ms (%.0f ms) | %.1f ms (%.1f ms) | %.1f MB | %.1f MB |\n", count,
                    usableMs, usableRssKb / 1024.0, median(applied), maximum(applied), median(cpu), maximum(cpu),
                    afterRssKb / 1024.0, peakKb / 1024.0);
        std::fflush(stdout);
        run.terminate();
    }
    return 0;
}
