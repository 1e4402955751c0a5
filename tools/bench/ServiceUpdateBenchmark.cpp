// Measures the service road of the desktop application on this machine: decoding a profiles update
// of 100 and of 1000 profiles with 12 module assignments each and applying it through
// ProfileModel::sync, and encoding the commands the application sends. Prints one line per
// measurement; no assertions, the figures are read and written down (docs/performance.md).
//
// What it leaves out: there is no window, no tab and no QML engine, so nothing follows the profile
// list's dataChanged (the tabs' sync, their pages and icons), nothing is drawn, and the clock stops
// when the update has been applied to the model rather than when the views have settled. The message
// arrives as bytes handed to the client, not through the WebSocket. bench_profileviews measures the
// same update against the running application with its views.
//
// Usage: bench_serviceupdates [rounds] [profiles ...]   (default 200 rounds; 100 and 1000 profiles)
//        bench_serviceupdates hostile
//        bench_serviceupdates hostile-quit
//        bench_serviceupdates budget
//        bench_serviceupdates integrations [rounds, default 20]
//        bench_serviceupdates quit-during-parse [runs]
//
// "hostile" hands, each in a process of its own, one message just under the size limit that a
// failing or hostile service could send (an application list, profiles as records and as texts,
// lists of the smallest records, animation records) to the client as the socket does, with the
// application and profile lists wired as in the application, and prints for each: the time until it
// is applied, the longest turn of the event loop meanwhile, the growth of the peak resident memory
// against the message's size, and the bytes it adds to the log.
//
// "budget" does the same with messages of real records at the project's caps (a thousand profiles of
// sixteen modules, each module holding one action of a kind or a macro, compact and spaced; real
// records filling the size limit), with layouts of the most modules a kit holds and of far more, and
// with the hostile shapes that cost most within the parse budget and just beyond it; it also says
// whether the message was parsed or refused.
//
// "integrations" hands the client applications updates of 1000 integrations, each with a quick-start
// profile and filter choices kept from an earlier run (its active tag and the accepted dial counts),
// and prints how long each update holds the event loop: the first (the integrations created), then
// later ones that change every integration's name; and whether the settings file was rewritten by
// them (its inode, once the settings writer has written what waits).
//
// "hostile-quit" hands each of those messages to the client as the socket does, asks it to quit at
// the next turn of the event loop, and prints how long after the message the request was answered
// and how long the client's shut-down took.
//
// "quit-during-parse" runs, each in a process of its own, the client with the lists wired as in the
// application, hands it the largest message of the most members (profiles, just under the size
// limit) as the socket does, and asks to quit 100 ms later, while the message is being parsed on its
// thread: the client goes with the application object, as in the application. Printed per run: how
// long that message takes to parse and prepare alone (measured before, in the same process), and the
// time from the request to quit to the end of the process.

#include "app/ServiceWiring.h"
#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/ServiceCommandMessage.h"
#include "servicelink/ServiceUpdateMessage.h"
#include "shell/Logger.h"
#include "shell/SettingsWriter.h"

#include "ApplicationRun.h"
#include "AssignmentRecords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kModulesPerProfile = 12;
constexpr int kCorePorts = 7;
const QString kAppId = QStringLiteral("com.vellacor.bench");

QString moduleUuid(int k)
{
    return QStringLiteral("Bench%1").arg(k, 3, 10, QLatin1Char('0'));
}

// A newer core with a button in each port, and a button behind each of those: 14 modules.
QJsonObject layoutRecord()
{
    QJsonArray corePorts;
    int index = 1;
    for (int port = 0; port < kCorePorts; ++port) {
        const QJsonObject outer{{"u", moduleUuid(2 * port + 1)}, {"t", 1}, {"i", index + 1}, {"c", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}};
        corePorts.append(QJsonObject{{"u", moduleUuid(2 * port)}, {"t", 1}, {"i", index}, {"c", QJsonArray{QJsonValue(), outer, QJsonValue()}}});
        index += 2;
    }
    return QJsonObject{{"u", "BenchCore"}, {"t", 25}, {"i", 0}, {"c", corePorts}};
}

// One profiles update; `generation` moves the activation times, so that each update differs.
QByteArray profilesUpdate(int profileCount, int generation)
{
    QJsonArray profiles;
    for (int p = 0; p < profileCount; ++p) {
        QJsonObject assignments;
        for (int m = 0; m < kModulesPerProfile; ++m) {
            assignments.insert(moduleUuid(m),
                               QJsonObject{{"settings", QJsonObject{{"color", "#00ff00"},
                                                                     {"label", QStringLiteral("Action %1").arg(m)},
                                                                     {"press", QJsonObject{{"input", "undo"}, {"action", "undo"}}}}},
                                           {"app", kAppId}});
        }
        const QString id = QStringLiteral("bench-profile-%1").arg(p);
        QJsonObject profile;
        profile.insert("id", id);
        profile.insert("app", kAppId);
        profile.insert("title", QStringLiteral("Profile %1").arg(p));
        profile.insert("tags", QJsonArray{QStringLiteral("Edit")});
        profile.insert("icon", QString());
        profile.insert("image", QString());
        // The active profile moves with each generation.
        const qint64 activated = 1700000000000LL + p + (p == generation % profileCount ? 1000000 : 0);
        profile.insert("lastActivated", double(activated));
        profile.insert("filename", QString(id + QStringLiteral(".vellacor")));
        profile.insert("assignments", assignments);
        profiles.append(profile);
    }
    return QJsonDocument(QJsonObject{{"profiles", profiles}}).toJson(QJsonDocument::Compact);
}

struct Figures
{
    double median;
    double p95;
    double max;
};

Figures measure(int rounds, const std::function<void(int)>& step)
{
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(rounds));
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        timer.start();
        step(r);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        // Assignments of replaced profiles go at the next turn of the event loop, as in the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

void report(const char* what, const Figures& figures, const char* unit = "ms")
{
    std::printf("%-58s median %9.4f %s   p95 %9.4f %s   max %9.4f %s\n", what, figures.median, unit, figures.p95, unit,
                figures.max, unit);
}

// A message of `element`s in a list, as large as fits the size limit.
QByteArray filledList(QByteArray message, const QByteArray& close, const std::function<QByteArray(int)>& element)
{
    const int limit = int(Brenix::MAX_INCOMING_MESSAGE_SIZE) - 64;
    message.reserve(limit + 64);
    for (int k = 0;; ++k) {
        const QByteArray next = (k ? "," : "") + element(k);
        if (message.size() + next.size() + close.size() > limit)
            break;
        message += next;
    }
    return message + close;
}

// The messages of the hostile run, each just under the size limit.
QByteArray hostileMessage(const QByteArray& kind)
{
    QByteArray message;
    QByteArray close;
    std::function<QByteArray(int)> element;
    if (kind == "applications") {
        message = R"({"apps": {"list": [)";
        close = "]}}";
        element = [](int k) -> QByteArray { return R"({"path": "/hostile/)" + QByteArray::number(k) + R"(", "id": "h.)" + QByteArray::number(k) + R"(", "name": "H"})"; };
    } else if (kind == "profiles") {
        message = R"({"profiles": [)";
        close = "]}";
        element = [](int k) -> QByteArray { return R"({"id": "p)" + QByteArray::number(k) + R"(", "title": "P", "lastActivated": )" + QByteArray::number(k) + "}"; };
    } else if (kind == "applications-tiny") {
        // The most records a list of this size can hold: one short member each.
        message = R"({"apps": {"list": [)";
        close = "]}}";
        element = [](int k) -> QByteArray { return R"({"id": "h)" + QByteArray::number(k) + R"("})"; };
    } else if (kind == "applications-short") {
        // Records just long enough to be taken: the densest list parsed.
        message = R"({"apps": {"list": [)";
        close = "]}}";
        element = [](int k) -> QByteArray { return R"({"id": "h)" + QByteArray::number(k) + R"(", "n": "xxxxxxxxxx"})"; };
    } else if (kind == "profiles-tiny") {
        message = R"({"profiles": [)";
        close = "]}";
        element = [](int k) -> QByteArray { return R"({"id": "p)" + QByteArray::number(k) + R"("})"; };
    } else if (kind == "profile-texts") {
        message = R"({"profiles": [)";
        close = "]}";
        element = [](int) -> QByteArray { return QByteArray(R"("x")"); };
    } else if (kind == "animation") {
        message = R"({"animationUpdate": {)";
        close = "}}";
        element = [](int k) -> QByteArray { return R"("m)" + QByteArray::number(k) + R"(": {"a": 1})"; };
    } else {
        return QByteArray();
    }
    return filledList(message, close, element);
}

// A layout record of `modules` modules as a "core" update: the newer core and buttons filling the
// ports depth first, or, `flat`, every button in a port of the core.
QByteArray layoutMessage(int modules, bool flat)
{
    int made = 0;
    const std::function<QJsonObject(int)> module = [&](int depth) {
        const bool core = made == 0;
        QJsonObject record{{"u", QStringLiteral("Kit%1").arg(made)}, {"t", core ? 25 : 1}, {"i", made}};
        ++made;
        QJsonArray ports;
        const int portCount = core ? (flat ? modules - 1 : 7) : 3;
        for (int port = 0; port < portCount; ++port)
            ports.append(made < modules && depth < 5 && (!flat || core) ? QJsonValue(module(depth + 1)) : QJsonValue());
        record.insert("c", ports);
        return record;
    };
    return QJsonDocument(QJsonObject{{"core", QJsonObject{{"l", module(0)}}}}).toJson(QJsonDocument::Compact);
}

// The messages of the budget run.
QByteArray budgetMessage(const QByteArray& kind)
{
    // Profile lists of real records: which record, how many profiles of how many modules, spaced.
    struct ProfileList
    {
        const char* kind;
        const char* record;
        int profiles;
        int modules;
        bool spaced;
    };
    static const ProfileList lists[] = {
        {"keystrokes", "keystroke", 1000, 16, false},
        {"midi-cc", "MIDI control change", 1000, 16, false},
        {"written-macros", "written macro example", 1000, 16, false},
        {"chords", "four-note chord", 1000, 16, false},
        {"runs", "eight-note run", 1000, 16, false},
        {"runs-spaced", "eight-note run", 250, 16, true},
        {"app-macros", "macro of application actions", 1000, 16, false},
        {"runs-at-limit", "eight-note run", 1000, 22, false},
        {"app-macros-at-limit", "macro of application actions", 1000, 38, false},
    };
    for (const ProfileList& list : lists) {
        if (kind == list.kind)
            return AssignmentRecords::profileList(
                list.profiles, list.modules, AssignmentRecords::everyKindRecord(QString::fromLatin1(list.record), kAppId),
                kAppId, list.spaced ? QJsonDocument::Indented : QJsonDocument::Compact);
    }
    if (kind == "layout-kit")
        return layoutMessage(QuorvelLayout::MAX_KIT_MODULES, false);
    if (kind == "layout-flat")
        return layoutMessage(1000, true);
    // Hostile shapes: the costliest within the budget, and just beyond it.
    if (kind == "tiny-records")
        return filledList(R"({"apps": {"list": [)", "]}}",
                          [](int k) -> QByteArray { return R"({"id": "h)" + QByteArray::number(k) + R"("})"; });
    if (kind == "lists-of-24")
        return filledList(R"({"apps": {"list": [)", "]}}",
                          [](int) -> QByteArray { return "[" + QByteArray("0,").repeated(23) + "0]"; });
    if (kind == "lists-of-20")
        return filledList(R"({"apps": {"list": [)", "]}}",
                          [](int) -> QByteArray { return "[" + QByteArray("0,").repeated(19) + "0]"; });
    if (kind == "one-member-objects")
        return filledList(R"({"apps": {"list": [)", "]}}", [](int) -> QByteArray { return QByteArray(R"({"a":1})"); });
    return QByteArray();
}

qint64 logBytes()
{
    qint64 bytes = 0;
    const QDir folder(Logger::defaultLogDirPath());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

// One hostile message in this process, handed over as the socket does and applied to the lists as
// in the application; the figures go to the standard error (the log may share the standard output).
// A small message sent right after it marks the end: it is applied only after the hostile one.
int runHostileCase(const QByteArray& kind, bool budget = false)
{
    QByteArray message = budget ? budgetMessage(kind) : hostileMessage(kind);
    if (message.isEmpty())
        return 2;
    const int size = message.size();
    const bool refused = ServiceUpdateMessage::isOverBudget(message);
    AppModel::getInstance(qApp);
    ProfileModel::getInstance(qApp);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix client;
    QCoreApplication::processEvents();
    const qint64 logBefore = logBytes();
    const qint64 peakBefore = peakResidentKb(QCoreApplication::applicationPid());

    // The longest turn of the event loop: a zero timer runs once in every turn.
    QElapsedTimer turn;
    qint64 longestTurnNs = 0;
    int turns = 0;
    QTimer turnProbe;
    turnProbe.setInterval(0);
    QObject::connect(&turnProbe, &QTimer::timeout, [&]() {
        longestTurnNs = std::max(longestTurnNs, turn.nsecsElapsed());
        ++turns;
        turn.start();
    });
    qint64 appliedMs = -1;
    QElapsedTimer timer;
    QObject::connect(&client, &Brenix::appInstalled, [&]() {
        appliedMs = timer.elapsed();
        QCoreApplication::quit();
    });
    timer.start();
    turn.start();
    turnProbe.start();
    client.receiveMessage(message);
    message.clear();
    client.receiveMessage(R"({"appInstalled": "/hostile/marker"})");
    if (appliedMs < 0)
        QCoreApplication::exec();
    turnProbe.stop();
    const qint64 peakAfter = peakResidentKb(QCoreApplication::applicationPid());
    const qint64 logAfter = logBytes();
    if (budget) {
        std::fprintf(stderr, "| %s | %d | %s | %lld ms | %.0f ms | %.1f MiB | %.1f MiB | %.1f | %lld |\n", kind.constData(),
                     size, refused ? "refused" : "parsed", appliedMs, longestTurnNs / 1e6, (peakAfter - peakBefore) / 1024.0,
                     (peakAfter - peakBefore) / 1024.0 + size / 1048576.0, (peakAfter - peakBefore) * 1024.0 / size,
                     logAfter - logBefore);
        return 0;
    }
    std::fprintf(stderr, "| %s | %d | %lld ms | %.0f ms | %d | %lld kB | %.1f | %lld |\n", kind.constData(), size,
                 appliedMs, longestTurnNs / 1e6, turns, peakAfter - peakBefore, (peakAfter - peakBefore) * 1024.0 / size,
                 logAfter - logBefore);
    return 0;
}

// One hostile message as the socket hands it over, then a request to quit; figures to the standard error.
int runHostileQuitCase(const QByteArray& kind)
{
    const QByteArray message = hostileMessage(kind);
    if (message.isEmpty())
        return 2;
    auto client = std::make_unique<Brenix>();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    qint64 answeredMs = -1;
    qint64 endedMs = -1;
    QTimer::singleShot(0, [&]() {
        answeredMs = timer.elapsed();
        client.reset();
        endedMs = timer.elapsed();
        QCoreApplication::quit();
    });
    client->receiveMessage(message);
    const qint64 receivedMs = timer.elapsed();
    QCoreApplication::exec();
    std::fprintf(stderr, "| %s | %d | %lld ms | %lld ms | %lld ms |\n", kind.constData(), int(message.size()),
                 receivedMs, answeredMs, endedMs - answeredMs);
    return 0;
}

// One run of quit-during-parse; the marker and the figure go to the standard error.
int runQuitDuringParseCase()
{
    QByteArray message = hostileMessage("profiles");
    AppModel::getInstance(qApp);
    ProfileModel::getInstance(qApp);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    auto* client = new Brenix(qApp);
    QElapsedTimer parse;
    parse.start();
    {
        ServiceUpdateMessage alone(message, QDateTime::currentDateTimeUtc());
        alone.prepareUpdates();
    }
    std::fprintf(stderr, "parse %lld\n", parse.elapsed());
    QCoreApplication::processEvents();
    client->receiveMessage(message);
    message.clear();
    QTimer::singleShot(100, []() {
        std::fprintf(stderr, "quit\n");
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int runQuitDuringParse(int runs)
{
    std::printf("| run | parse of the message alone | quit requested to process ended |\n|---|---|---|\n");
    std::fflush(stdout);
    for (int run = 1; run <= runs; ++run) {
        QProcess child;
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setReadChannel(QProcess::StandardError);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("quit-during-parse-case")});
        QByteArray errors;
        QElapsedTimer sinceQuit;
        while (!sinceQuit.isValid() && child.waitForReadyRead(60000)) {
            errors += child.readAllStandardError();
            if (errors.contains("quit\n"))
                sinceQuit.start();
        }
        child.waitForFinished(-1);
        const qint64 endedMs = sinceQuit.isValid() ? sinceQuit.elapsed() : -1;
        errors += child.readAllStandardError();
        const int at = errors.indexOf("parse ");
        const QByteArray parseMs = at < 0 ? QByteArray("?") : errors.mid(at + 6, errors.indexOf('\n', at) - at - 6);
        std::printf("| %d | %s ms | %lld ms |\n", run, parseMs.constData(), endedMs);
        std::fflush(stdout);
    }
    return 0;
}

int runHostileChildren(const char* childMode, const std::vector<const char*>& kinds = {"applications", "applications-tiny", "applications-short", "profiles", "profiles-tiny", "profile-texts", "animation"})
{
    for (const char* kind : kinds) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childMode), QString::fromLatin1(kind)});
        child.waitForFinished(-1);
        std::printf("%s", child.readAllStandardError().constData());
        std::fflush(stdout);
    }
    return 0;
}

int runHostile()
{
    std::printf("| message | bytes | applied after | longest turn | turns | peak growth | growth / size | log bytes |\n"
                "|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    return runHostileChildren("hostile-case");
}

int runBudget()
{
    std::printf("| message | bytes | parsed | applied after | longest turn | peak growth | with the message | growth / size | log bytes |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    return runHostileChildren("budget-case",
                              {"keystrokes", "midi-cc", "written-macros", "chords", "runs", "runs-spaced", "app-macros",
                               "runs-at-limit", "app-macros-at-limit", "layout-kit", "layout-flat", "tiny-records",
                               "lists-of-24", "lists-of-20", "one-member-objects"});
}

int runHostileQuit()
{
    std::printf("| message | bytes | handed over in | quit answered after | shut-down took |\n|---|---|---|---|---|\n");
    std::fflush(stdout);
    return runHostileChildren("hostile-quit-case");
}

// An applications update of `count` integrations with one quick-start profile each.
QByteArray integrationsUpdate(int count, int generation)
{
    QJsonArray list;
    for (int k = 0; k < count; ++k) {
        const QString path = QStringLiteral("/bench/integration-%1").arg(k);
        list.append(QJsonObject{
            {"path", path},
            {"id", QStringLiteral("com.bench.integration%1").arg(k)},
            {"name", QStringLiteral("Integration %1 %2").arg(k).arg(generation)},
            {"profiles", QJsonArray{QJsonObject{{"title", "Develop"},
                                                {"location", QString(path + QStringLiteral("/develop.vellacor"))},
                                                {"tags", QJsonArray{"Develop"}},
                                                {"numAssignments", QJsonObject{{"dial", 3}}}}}}});
    }
    return QJsonDocument(QJsonObject{{"apps", QJsonObject{{"list", list}}}}).toJson(QJsonDocument::Compact);
}

// The settings file's inode and modification time: a write replaces the file by a new copy.
QPair<qulonglong, qlonglong> settingsFileStamp()
{
    struct stat status {};
    if (::stat(QFile::encodeName(QSettings().fileName()).constData(), &status) != 0)
        return {0, 0};
    return {qulonglong(status.st_ino), qlonglong(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

int runIntegrations(int rounds)
{
    constexpr int kIntegrations = 1000;
    {
        // The filter choices of an earlier run, for every integration.
        QVariantMap tags;
        for (int k = 0; k < kIntegrations; ++k)
            tags.insert(QStringLiteral("com.bench.integration%1").arg(k), QVariantList{QStringLiteral("Develop")});
        QSettings settings;
        settings.setValue(QStringLiteral("qsTags"), tags);
        settings.setValue(QStringLiteral("qsModuleNums"), QVariantMap{{QStringLiteral("dial"), QVariantList{3}}});
    }
    AppModel::getInstance(qApp);
    ProfileModel::getInstance(qApp);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix client;
    const QPair<qulonglong, qlonglong> before = settingsFileStamp();

    QElapsedTimer timer;
    timer.start();
    client.handleBinaryMessage(integrationsUpdate(kIntegrations, 0));
    std::printf("\napplications update: %d integrations with a quick-start profile and kept filters\n", kIntegrations);
    std::printf("%-58s %9.4f ms\n", "first applications update (integrations created), once", timer.nsecsElapsed() / 1e6);
    if (AppModel::getInstance()->rowCount() < kIntegrations) {
        std::fprintf(stderr, "the update did not arrive whole: %d rows\n", AppModel::getInstance()->rowCount());
        return 1;
    }
    std::vector<QByteArray> updates;
    for (int g = 1; g <= 4; ++g)
        updates.push_back(integrationsUpdate(kIntegrations, g));
    report("later applications update (every name changed)", measure(rounds, [&](int r) {
               client.handleBinaryMessage(updates[static_cast<size_t>(r) % updates.size()]);
           }));
    SettingsWriter::getInstance()->flush();
    std::printf("settings file rewritten by the updates: %s\n", settingsFileStamp() == before ? "no" : "yes");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Logger::initPLogger();
    if (argc > 1 && qstrcmp(argv[1], "hostile") == 0)
        return runHostile();
    if (argc > 2 && qstrcmp(argv[1], "hostile-case") == 0)
        return runHostileCase(argv[2]);
    if (argc > 1 && qstrcmp(argv[1], "budget") == 0)
        return runBudget();
    if (argc > 2 && qstrcmp(argv[1], "budget-case") == 0)
        return runHostileCase(argv[2], true);
    if (argc > 1 && qstrcmp(argv[1], "hostile-quit") == 0)
        return runHostileQuit();
    if (argc > 2 && qstrcmp(argv[1], "hostile-quit-case") == 0)
        return runHostileQuitCase(argv[2]);
    if (argc > 1 && qstrcmp(argv[1], "integrations") == 0)
        return runIntegrations(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 20);
    if (argc > 1 && qstrcmp(argv[1], "quit-during-parse") == 0)
        return runQuitDuringParse(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5);
    if (argc > 1 && qstrcmp(argv[1], "quit-during-parse-case") == 0)
        return runQuitDuringParseCase();
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;

    QTemporaryDir integration;
    AppModel::getInstance(&app)->sync({QVariantMap{{"path", integration.path()}, {"id", kAppId}, {"name", "Bench"}}}, {});
    QuorvelLayout::getInstance()->buildFromJSON(layoutRecord());

    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.append(std::max(1, QByteArray(argv[i]).toInt()));
    if (sizes.isEmpty())
        sizes = {100, 1000};

    for (const int profileCount : qAsConst(sizes)) {
        // A list and a client of their own for each size: every size starts with its first update.
        delete ProfileModel::_instance;
        ProfileModel* profiles = ProfileModel::getInstance(&app);
        Brenix::setListWiring(&ServiceWiring::connectLists);
        Brenix client;

        const QByteArray first = profilesUpdate(profileCount, 0);
        std::printf("\nprofiles update: %d profiles x %d modules, %d bytes of JSON\n", profileCount, kModulesPerProfile,
                    int(first.size()));

        QElapsedTimer timer;
        timer.start();
        client.handleBinaryMessage(first);
        std::printf("%-58s %9.4f ms\n", "first profiles update (profiles created), once", timer.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (profiles->rowCount() != profileCount
            || profiles->activeProfile()->assignments().size() != kModulesPerProfile) {
            std::fprintf(stderr, "the update did not arrive whole: %d profiles\n", profiles->rowCount());
            return 1;
        }

        std::vector<QByteArray> updates;
        for (int g = 1; g <= 8; ++g)
            updates.push_back(profilesUpdate(profileCount, g));
        report("later profiles update: decode + dispatch + sync", measure(rounds, [&](int r) {
                   client.handleBinaryMessage(updates[static_cast<size_t>(r) % updates.size()]);
               }));
        report("  of which decoding the message alone", measure(rounds, [&](int r) {
                   const ServiceUpdateMessage message(updates[static_cast<size_t>(r) % updates.size()]);
                   if (message.members().isEmpty())
                       std::abort();
               }));
    }
    std::printf("\n");

    const QJsonObject assign{{"type", "ASSIGN_MODULE"},
                             {"uuid", moduleUuid(3)},
                             {"assignment", QJsonObject{{"settings", QJsonObject{{"label", "Undo"}, {"press", QJsonObject{{"input", "undo"}}}}},
                                                        {"preset", "undo"}, {"app", kAppId}}}};
    const int encodings = rounds * 100;
    report("encode ASSIGN_MODULE dispatch (x100)",
           measure(rounds, [&](int) {
               for (int k = 0; k < 100; ++k)
                   ServiceCommandMessage::encode(QStringLiteral("dispatch"), assign);
           }));
    report("encode topic request \"get\" (x100)",
           measure(rounds, [&](int) {
               for (int k = 0; k < 100; ++k)
                   ServiceCommandMessage::encode(QStringLiteral("get"), QJsonArray{"apps", "profiles", "layout"});
           }));
    std::printf("(%d encodings per kind)\n", encodings);
    return 0;
}
