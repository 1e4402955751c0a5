// Bursts from the service against the running application with its views: the application
// (build/bin/VellacorFabrane, offscreen) starts the stand-in service as always, whose script sends a
// burst of updates of one snapshot kind, each one new, back to back, once the start-up has settled
// (15 s after the connection). Measured per kind:
//   - newest shown: from the burst's first message to the application's layout request that answers
//     the link loss and return sent right after the burst; updates are handled in order, so by then
//     the newest snapshot has been applied to the models and views;
//   - quit: a second burst, and a SIGTERM as soon as the service has written it, until the process
//     has ended (the shut-down's own bound is about 3.5 s: the close, then the service's kill);
// the same, for layouts and application lists, with a fifth of the copies trickling in one every
// millisecond (the SIGTERM a second into the second trickle);
// the bytes of log that a burst of mixed updates naming what the application does not hold costs;
// and, in runs of their own, the growth of the peak resident memory (VmHWM) for one message at the
// size limit: an unknown topic holding a text, and a JSON array that never ends.
//
//   bench_servicebursts [updates per burst, default 10000] [kind ...]
//
// Kinds, to run only some of them: layout, applications, profiles, running, preferences, mixed, big.
//
// Run it inside a network namespace of its own (the service's ports are fixed):
//   unshare -n -i sh -c 'ip link set lo up; build/bin/bench_servicebursts'

#include "ApplicationRun.h"

#include "servicelink/Brenix.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

const QString kDemo = QStringLiteral(FABRANE_SOURCE_DIR "/tools/service-sim/demo/");
// The first burst comes once the start-up's own later work (loading the views, the scans and the
// file-type registration that follow the first frame) is over: the figures are the bursts', not
// what the start-up still has to do.
constexpr int kStartUpSettledMs = 15000;

QJsonValue readDemo(const QString& name)
{
    QFile file(kDemo + name);
    file.open(QIODevice::ReadOnly);
    // The demonstration files name their images relative to their folder.
    const QByteArray text = file.readAll().replace("\"./", QString(QStringLiteral("\"") + kDemo).toUtf8());
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Appends " %n" to the text member `key` of every object in `list`.
QJsonArray numbered(QJsonArray list, const QString& key)
{
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject element = list.at(i).toObject();
        element.insert(key, QString(element.value(key).toString() + QStringLiteral(" %n")));
        list[i] = element;
    }
    return list;
}

struct Burst
{
    const char* name;
    QJsonObject update;
};

QList<Burst> bursts()
{
    // The demonstration kit with a Rotunel; every module new in every layout.
    const QJsonObject kit = QJsonDocument::fromJson(R"({"u": "Cr1aZ7pL%n", "t": 25, "i": 0, "c": [
        {"u": "Bt4x9Qa1%n", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K%n", "t": 2, "i": 2, "c": [null, null, null]}, null]},
        {"u": "Dl0cV8rT%n", "t": 2, "i": 3, "c": [null, null, null]},
        {"u": "Sl5nW3eY%n", "t": 3, "i": 4, "c": [null, null, null, null, null]},
        {"u": "Qx7rT2uV%n", "t": 24, "i": 7, "c": [null, null, null, null, null, null, null]},
        {"u": "Bt2hJ6uX%n", "t": 1, "i": 5, "c": [null, null, null]},
        {"u": "D3kR8sQw%n", "t": 9, "i": 6, "c": [null, null, null, null, null]},
        null]})").object();
    QJsonObject apps = readDemo(QStringLiteral("apps.json")).toObject();
    apps.insert(QStringLiteral("list"), numbered(apps.value(QStringLiteral("list")).toArray(), QStringLiteral("name")));
    QJsonArray running;
    const QJsonObject runningApp = readDemo(QStringLiteral("runningApps.json")).toArray().first().toObject();
    for (int i = 0; i < 30; ++i) {
        QJsonObject app = runningApp;
        app.insert(QStringLiteral("title"), QStringLiteral("Running %1 %n").arg(i));
        running.append(app);
    }
    return {
        {"layout", {{QStringLiteral("core"), QJsonObject{{QStringLiteral("l"), kit}}}}},
        {"applications", {{QStringLiteral("apps"), apps}}},
        {"profiles",
         {{QStringLiteral("profiles"),
           numbered(readDemo(QStringLiteral("profiles.json")).toArray(), QStringLiteral("title"))}}},
        {"running applications", {{QStringLiteral("availableAppsUpdate"), running}}},
        {"preferences", {{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("screenRotation"), "%N"}}}}},
    };
}

QByteArray line(const QJsonObject& step)
{
    return QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QStringList kinds;
    for (int i = 2; i < argc; ++i)
        kinds << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&kinds](const char* name) {
        return kinds.isEmpty() || kinds.contains(QString::fromLatin1(name).section(QLatin1Char(' '), 0, 0));
    };

    std::printf("| burst of %d | last message written | newest shown | SIGTERM to exit |\n|---|---|---|---|\n", count);
    for (const Burst& burst : bursts()) {
        if (!wanted(burst.name))
            continue;
        const QByteArray script =
            line({{QStringLiteral("delay"), kStartUpSettledMs},
                  {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), count},
                                                        {QStringLiteral("update"), burst.update},
                                                        {QStringLiteral("answer"), true}}}})
            + line({{QStringLiteral("delay"), 2000},
                    {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), count},
                                                          {QStringLiteral("update"), burst.update}}}});
        Run run(script);
        const QList<qint64> sent = run.waitForReport(QStringLiteral("burst-sent"), 1);
        const QList<qint64> answered = run.waitForReport(QStringLiteral("burst-answered"), 1);
        const QList<qint64> secondSent = run.waitForReport(QStringLiteral("burst-sent"), 2);
        const qint64 quit = secondSent.isEmpty() ? -1 : run.terminate();
        std::printf("| %s | %lld ms | %lld ms | %lld ms |\n", burst.name, sent.value(1, -1), answered.value(0, -1),
                    quit);
        std::fflush(stdout);
    }

    // Trickled: a fifth of the copies, one every millisecond (as the event loop's timers allow), so
    // that they come in many turns of the application's event loop rather than back to back. The
    // SIGTERM comes a second into the second trickle.
    const int trickle = qMax(1, count / 5);
    bool trickleHeader = false;
    for (const Burst& burst : bursts()) {
        if (!wanted(burst.name) || (qstrcmp(burst.name, "layout") != 0 && qstrcmp(burst.name, "applications") != 0))
            continue;
        if (!trickleHeader) {
            std::printf("\n| trickle of %d, 1 ms apart | last message written | newest shown | shown after the last "
                        "message | SIGTERM to exit |\n|---|---|---|---|---|\n",
                        trickle);
            trickleHeader = true;
        }
        const auto trickleStep = [&](int delay, bool answer) {
            return line({{QStringLiteral("delay"), delay},
                         {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), trickle},
                                                               {QStringLiteral("update"), burst.update},
                                                               {QStringLiteral("interval"), 1},
                                                               {QStringLiteral("answer"), answer}}}});
        };
        Run run(trickleStep(kStartUpSettledMs, true) + trickleStep(0, false));
        const QList<qint64> sent = run.waitForReport(QStringLiteral("burst-sent"), 1);
        const QList<qint64> answered = run.waitForReport(QStringLiteral("burst-answered"), 1);
        QThread::msleep(1000);
        const qint64 quit = run.terminate();
        const qint64 last = sent.value(1, -1);
        const qint64 shown = answered.value(0, -1);
        std::printf("| %s | %lld ms | %lld ms | %lld ms | %lld ms |\n", burst.name, last, shown,
                    last < 0 || shown < 0 ? -1 : shown - last, quit);
        std::fflush(stdout);
    }

    // A flood of the updates handled message by message, each naming what the application does not
    // hold (an integration it does not list, a profile that is not open; the profile list is empty,
    // so no profile is active when a notification or the preview asks for it): the bytes the log
    // takes from just before the burst until everything in it has been handled.
    if (wanted("mixed")) {
        const QJsonObject mixed{
            {QStringLiteral("app"), QJsonObject{{QStringLiteral("id"), "mixed.unknown.%n"}, {QStringLiteral("status"), "connected"}}},
            {QStringLiteral("appInstalled"), "/nowhere/mixed-%n.json"},
            {QStringLiteral("appNotInstalled"), "/nowhere/mixed-%n.json"},
            {QStringLiteral("notification"), QJsonObject{{QStringLiteral("event"), "ModeSwitched"}, {QStringLiteral("action"), "Mixed %n"}}},
            {QStringLiteral("profileqvp"), QJsonObject{{QStringLiteral("id"), "mixed-missing-%n"}, {QStringLiteral("title"), "Mixed %n"}}},
            {QStringLiteral("preview"), true},
            {QStringLiteral("profiles"), QJsonArray()},
            {QStringLiteral("animationUpdate"), QJsonObject{{QStringLiteral("uuid"), "mixed-%n"}}},
        };
        std::printf("\n| mixed burst of %d | last message written | everything handled | log bytes | SIGTERM to exit |\n"
                    "|---|---|---|---|---|\n",
                    count);
        Run run(line({{QStringLiteral("delay"), kStartUpSettledMs - 1000},
                      {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), 1},
                                                            {QStringLiteral("update"), QJsonObject{{QStringLiteral("feedbackSent"), QJsonObject()}}}}}})
                + line({{QStringLiteral("delay"), 1000},
                        {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), count},
                                                              {QStringLiteral("update"), mixed},
                                                              {QStringLiteral("answer"), true}}}}));
        run.waitForReport(QStringLiteral("burst-sent"), 1);
        const qint64 logBefore = run.logBytes();
        const QList<qint64> sent = run.waitForReport(QStringLiteral("burst-sent"), 2);
        const QList<qint64> answered = run.waitForReport(QStringLiteral("burst-answered"), 1);
        // The last lines of the burst's handling reach the file within the logger's own flush.
        QThread::msleep(2000);
        const qint64 logBytes = run.logBytes() - logBefore;
        std::printf("| mixed | %lld ms | %lld ms | %lld | %lld ms |\n", sent.value(1, -1), answered.value(0, -1), logBytes,
                    run.terminate());
        std::fflush(stdout);
    }

    if (!wanted("big"))
        return 0;
    const int bytes = int(Brenix::MAX_INCOMING_MESSAGE_SIZE);
    std::printf("\n| message of %d bytes | peak RSS before | peak RSS after | growth | growth / size |\n"
                "|---|---|---|---|---|\n",
                bytes);
    for (const bool valid : {true, false}) {
        Run run(line({{QStringLiteral("delay"), 5000},
                      {QStringLiteral("big"), QJsonObject{{QStringLiteral("bytes"), bytes}, {QStringLiteral("valid"), valid}}}}));
        qint64 before = -1;
        run.waitForReport(QStringLiteral("big-sent"), 1, &before);
        // Received, parsed and dropped well within this time; the peak stays.
        QThread::msleep(3000);
        const qint64 after = peakResidentKb(run.pid());
        std::printf("| %s | %lld kB | %lld kB | %lld kB | %.1f |\n",
                    valid ? "unknown topic holding a text" : "JSON array that never ends", before, after,
                    after - before, (after - before) * 1024.0 / bytes);
        std::fflush(stdout);
        run.terminate();
    }
    return 0;
}
