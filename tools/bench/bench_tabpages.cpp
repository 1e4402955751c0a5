// Memory of the shown tabs in the running application (build/bin/VellacorFabrane, offscreen, software
// scene graph) with the stand-in service's demonstration kit. The service sends a list of open
// profiles of the demonstration applications (so that every page is a layout view), then the same list
// again and again, each time with the next profile activated, as when the user switches profiles on
// the hardware: every tab is shown once, one after the other, 3 s apart. Right before the next switch
// is sent (and 3 s after the last), the resident memory (VmRSS) is read. Reported: the memory after the
// first, third and last shown tab, and the growth per tab shown beyond the third.
//
//   bench_tabpages [profiles, default 24]
//
// Run it inside a network namespace of its own (the service's ports are fixed):
//   unshare -n -i sh -c 'ip link set lo up; build/bin/bench_tabpages'

#include "ApplicationRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

const QStringList kDemoApps = {QStringLiteral("com.vellacor.demo.photoedit"), QStringLiteral("com.vellacor.demo.videocut"),
                               QStringLiteral("com.vellacor.demo.soundmix")};
constexpr int kSwitchIntervalMs = 3000;

// `count` open profiles without assignments; profile `active` was activated last.
QJsonArray openProfiles(int count, int active)
{
    QJsonArray list;
    for (int p = 0; p < count; ++p) {
        const QString id = QStringLiteral("tab-%1").arg(p);
        list.append(QJsonObject{{"id", id},
                                {"app", kDemoApps.at(p % kDemoApps.size())},
                                {"title", QStringLiteral("Tab %1").arg(p)},
                                {"lastActivated", double(p == active ? 1800000000000LL : 1700000000000LL + p)},
                                {"filename", QString(id + QStringLiteral(".vellacor"))},
                                {"assignments", QJsonObject()}});
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(4, QByteArray(argv[1]).toInt()) : 24;

    QByteArray script = QJsonDocument(QJsonObject{{"await", "profiles"}}).toJson(QJsonDocument::Compact) + '\n';
    for (int shown = 0; shown < count; ++shown) {
        const QJsonObject update{{"profiles", openProfiles(count, shown)}};
        const QJsonObject step{{"delay", kSwitchIntervalMs}, {"update", update}};
        script += QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
    }
    Run run(script);

    std::vector<double> residentMb;
    // The service reports nothing of plain updates: the times are taken from its answer to the request
    // for the profiles, after which the switches follow at their spacing.
    run.waitForReport(QStringLiteral("awaited"), 1);
    if (run.reportLines(QStringLiteral("awaited")).isEmpty()) {
        std::fprintf(stderr, "the application never asked for the profiles\n");
        return 1;
    }
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    for (int shown = 1; shown <= count; ++shown) {
        const qint64 nextSwitch = qint64(shown + 1) * kSwitchIntervalMs - 100;
        while (sinceAnswer.elapsed() < nextSwitch)
            QThread::msleep(20);
        residentMb.push_back(statusKb(run.pid(), "VmRSS") / 1024.0);
        std::fprintf(stderr, "%d tabs shown: %.1f MB\n", shown, residentMb.back());
    }
    run.terminate();

    std::printf("| open tabs | RSS, 1 shown | 3 shown | %d shown | per tab shown beyond the third |\n|---|---|---|---|---|\n",
                count);
    std::printf("| %d | %.1f MB | %.1f MB | %.1f MB | %.2f MB |\n", count, residentMb.at(0), residentMb.at(2),
                residentMb.back(), (residentMb.back() - residentMb.at(2)) / double(count - 3));
    return 0;
}
