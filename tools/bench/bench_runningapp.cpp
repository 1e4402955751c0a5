// The running application with its main window and views (build/bin/VellacorFabrane, offscreen, software
// scene graph), driven by the stand-in service it starts, as the user runs it. Three measurements, each
// in runs of its own:
//
//   datagram   device datagrams that each bring a new layout: the demonstration kit with and without
//              one button module in turn, one every 150 ms once the start-up has settled (15 s; the
//              service client applies at most one layout in 100 ms and holds back one that follows
//              sooner), so that every datagram makes three flip commands and a new picture. Per datagram, from the moment the service
//              sends it to
//                - the first flip command arriving at the service: the application has read the datagram,
//                  rebuilt the layout and written the command to its socket, and the service's event loop
//                  has read it (so the figure is a little longer than the application's part);
//                - the next frame the views draw, from the application's frame stamps (ui/FrameStamps):
//                  the page has rendered its scene; the copy to the window follows.
//              Beside it, the floor of that road: two bare Qt processes doing the same exchange (this
//              program sends a datagram of the same size with the same pacing to a child process of its
//              own, which reads it in its event loop and answers over a local TCP connection; the time
//              is from the send to the answer read here). The application's datagrams come in four
//              blocks, each followed by a block of the floor's while the application waits, so that
//              the two are measured under the same load.
//   actuation  module actuation records at 100 a second for 10 seconds, once the start-up has settled
//              (15 s), as the service sends them (each an animation update and a heads-up
//              notification), one run per kind: a dial turning, a slider moving to and fro, a button
//              pressed and released, the Rotunel turning with its pad moving. The application's CPU
//              time (all threads) over the stream against the wall time, and per record; with Qt
//              Quick's software renderer, and, on an X display (--platform xcb), also with its OpenGL
//              renderer (on a machine without a graphics processor, Mesa's llvmpipe). Beside each, the
//              yardstick: a bare Widgets window with one QQuickWidget making the same change at the
//              same pace on the same path (bare_actuation_app), and the ratio of the two.
//   idle       nothing happens after start-up: the main (GUI) thread's wake-ups per second and the CPU
//              time in 10-second windows over the first 50 seconds of the process.
//
//   bench_runningapp [--datagrams N] [--platform xcb] [datagram] [actuation] [idle]
//   (bench_runningapp --floor-receiver <port> is the floor's receiving process)
//
// With no names, all three. --platform xcb draws on the X display of the environment (for instance under
// xvfb-run -s "-screen 0 1600x1000x24") instead of offscreen. Run it inside a network namespace of its
// own (the service's ports are fixed):
//   unshare -n -i sh -c 'ip link set lo up; build/bin/bench_runningapp'
//
// bench_datagram and bench_animation measure the same roads inside one process without the window.

#include "DemoKit.h"
#include "ApplicationRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kViewsUpMs = 6000;
// The datagrams begin once the start-up's own later work (the scans and registrations that follow the
// first frame) is over: they measure the device road, not what the start-up still has to do.
constexpr int kStartUpSettledMs = 15000;
// Longer than the service client's spacing of layout snapshots (Brenix::SNAPSHOT_INTERVAL_MS), which
// holds back a layout that follows the one before within that time.
constexpr int kDatagramIntervalMs = 150;
// The datagrams come in this many blocks, each followed by the floor's block in the same minute.
constexpr int kFloorBlocks = 4;
constexpr int kActuationIntervalMs = 10;
constexpr int kActuationCount = 1000;
constexpr int kIdleWindowSeconds = 10;
constexpr int kIdleWindows = 5;

QString g_platform = QStringLiteral("offscreen");

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonObject kitWithRotunel()
{
    return json(kDemoKitWithRotunel);
}

// The demonstration kit (no Rotunel), whole or without the button at the core's fifth port.
QJsonObject kit(bool withButton)
{
    QJsonObject core = kitWithRotunel();
    QJsonArray ports = core.value(QStringLiteral("c")).toArray();
    ports[3] = QJsonValue();
    if (!withButton)
        ports[4] = QJsonValue();
    core.insert(QStringLiteral("c"), ports);
    return core;
}

QByteArray line(const QJsonObject& step)
{
    return QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
}

QProcessEnvironment platformEnvironment()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), g_platform);
    if (g_platform != QLatin1String("offscreen"))
        environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    return environment;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(fraction * double(values.size()))) - 1);
    return values.at(index);
}

void printRow(const char* name, const std::vector<double>& values)
{
    std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f |\n", name, values.size(), percentile(values, 0.5),
                percentile(values, 0.9), percentile(values, 0.99), percentile(values, 1.0));
}

// The floor's receiving process: reads each datagram in its event loop and answers it at once with
// one line over the TCP connection to `port`, which first carries the port the datagrams go to.
int floorReceiver(quint16 port)
{
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, port);
    if (!link.waitForConnected(5000))
        return 1;
    link.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QUdpSocket datagrams;
    if (!datagrams.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 1;
    QObject::connect(&datagrams, &QUdpSocket::readyRead, &datagrams, [&datagrams, &link]() {
        while (datagrams.hasPendingDatagrams()) {
            QByteArray datagram(int(datagrams.pendingDatagramSize()), Qt::Uninitialized);
            datagrams.readDatagram(datagram.data(), datagram.size());
            link.write("flip\n");
            link.flush();
        }
    });
    QObject::connect(&link, &QTcpSocket::disconnected, QCoreApplication::instance(), &QCoreApplication::quit);
    link.write(QByteArray::number(datagrams.localPort()) + '\n');
    link.flush();
    return QCoreApplication::exec();
}

// The floor's two processes: this one sends, the child started here reads and answers. Started once,
// measured in blocks between the application's.
class FloorPair
{
public:
    bool start()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return false;
        m_receiver.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--floor-receiver"), QString::number(m_server.serverPort())});
        if (!m_server.waitForNewConnection(10000))
            return false;
        m_link = m_server.nextPendingConnection();
        m_link->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        while (!m_link->canReadLine() && m_link->waitForReadyRead(5000)) {
        }
        m_port = quint16(m_link->readLine().trimmed().toUInt());
        return m_port != 0;
    }

    // From the send of each datagram to its answer read here, with the application's pacing.
    void measure(int count, const QByteArray& datagram, std::vector<double>* latencies)
    {
        for (int k = 0; k < count && m_port != 0; ++k) {
            QThread::msleep(kDatagramIntervalMs);
            const qint64 sent = monotonicNs();
            m_sender.writeDatagram(datagram, QHostAddress::LocalHost, m_port);
            while (!m_link->canReadLine() && m_link->waitForReadyRead(5000)) {
            }
            if (!m_link->canReadLine())
                return;
            m_link->readLine();
            latencies->push_back(double(monotonicNs() - sent) / 1000.0);
        }
    }

    ~FloorPair()
    {
        if (m_link)
            m_link->close();
        m_receiver.waitForFinished(5000);
    }

private:
    QTcpServer m_server;
    QProcess m_receiver;
    QTcpSocket* m_link = nullptr;
    QUdpSocket m_sender;
    quint16 m_port = 0;
};

void measureDatagrams(int count)
{
    QProcessEnvironment environment = platformEnvironment();
    const QString stampsName = QStringLiteral("frames");
    QTemporaryDir stamps;
    environment.insert(QStringLiteral("FABRANE_FRAME_STAMPS"), stamps.filePath(stampsName));
    QJsonArray datagrams{QJsonObject{{QStringLiteral("l"), kit(false)}}, QJsonObject{{QStringLiteral("l"), kit(true)}}};
    // The application's datagrams in blocks; after each block, while the stand-in waits, the floor's
    // block of as many datagrams, so that both see the same load.
    const int perBlock = qMax(1, count / kFloorBlocks);
    const int floorBlockMs = perBlock * (kDatagramIntervalMs + 50) + 3000;
    QByteArray script;
    for (int block = 0; block < kFloorBlocks; ++block)
        script += line({{QStringLiteral("delay"), block == 0 ? kStartUpSettledMs : floorBlockMs},
                        {QStringLiteral("probe"), QJsonObject{{QStringLiteral("count"), perBlock},
                                                              {QStringLiteral("interval"), kDatagramIntervalMs},
                                                              {QStringLiteral("device"), datagrams}}}});
    Run run(script, QString(), environment);
    FloorPair floor;
    const bool floorStarted = floor.start();
    const QByteArray floorDatagram =
        QJsonDocument(QJsonObject{{QStringLiteral("l"), kit(true)}}).toJson(QJsonDocument::Compact);
    std::vector<double> floorLatencies;
    for (int block = 1; block <= kFloorBlocks; ++block) {
        // The line carries no numbers: whether it came is read from the lines.
        run.waitForReport(QStringLiteral("probe-done"), block);
        if (run.reportLines(QStringLiteral("probe-done")).size() < block)
            break;
        if (floorStarted)
            floor.measure(perBlock, floorDatagram, &floorLatencies);
    }
    if (run.reportLines("probe").isEmpty()) {
        std::printf("datagram: the application ended or nothing was reported\n");
        return;
    }
    std::vector<qint64> frames;
    QFile file(stamps.filePath(stampsName));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& stamp : file.readAll().split('\n')) {
            if (!stamp.isEmpty())
                frames.push_back(stamp.toLongLong());
        }
    }
    std::sort(frames.begin(), frames.end());

    std::vector<double> toFlip;
    std::vector<double> toFrame;
    int withoutFlip = 0;
    int withoutFrame = 0;
    const QList<QList<qint64>> probes = run.reportLines(QStringLiteral("probe"));
    for (const QList<qint64>& probe : probes) {
        const qint64 sent = probe.value(1);
        const qint64 flip = probe.value(2);
        if (flip > sent)
            toFlip.push_back(double(flip - sent) / 1000.0);
        else
            ++withoutFlip;
        const auto frame = std::upper_bound(frames.begin(), frames.end(), sent);
        if (frame != frames.end() && *frame - sent < qint64(kDatagramIntervalMs) * 1000000)
            toFrame.push_back(double(*frame - sent) / 1000.0);
        else
            ++withoutFrame;
    }
    run.terminate();
    std::printf("\n| new layout by datagram (%s) | datagrams | p50 µs | p90 µs | p99 µs | max µs |\n"
                "|---|---|---|---|---|---|\n",
                qPrintable(g_platform));
    printRow("to the first flip command at the service", toFlip);
    printRow("to the next frame drawn", toFrame);
    printRow("floor: two bare Qt processes, datagram to the answer", floorLatencies);
    const double p50 = percentile(toFlip, 0.5) - percentile(floorLatencies, 0.5);
    const double p99 = percentile(toFlip, 0.99) / percentile(floorLatencies, 0.99);
    std::printf("\nfirst flip against the floor: p50 %+.0f µs, p99 %.2f×; without a flip command: %d; without a frame "
                "within %d ms: %d\n",
                p50, p99, withoutFlip, kDatagramIntervalMs, withoutFrame);
    std::fflush(stdout);
}

struct ActuationKind
{
    const char* name;
    // The kind's name for the yardstick, bare_actuation_app.
    const char* bareKind;
    QJsonArray records;
};

QJsonObject record(const char* uuid, const char* type, const QJsonObject& info)
{
    return {{QStringLiteral("uuid"), QLatin1String(uuid)},
            {QStringLiteral("moduleType"), QLatin1String(type)},
            {QStringLiteral("info"), info}};
}

QList<ActuationKind> actuationKinds()
{
    QJsonArray dial{record("Dl0cV8rT", "dial", {{QStringLiteral("ticks"), 1}, {QStringLiteral("pressed"), false}})};
    QJsonArray slider;
    for (int position = 0; position <= 255; position += 5)
        slider.append(record("Sl5nW3eY", "slider", {{QStringLiteral("position"), position}}));
    for (int position = 250; position > 0; position -= 5)
        slider.append(record("Sl5nW3eY", "slider", {{QStringLiteral("position"), position}}));
    QJsonArray button{record("Bt4x9Qa1", "button", {{QStringLiteral("pressed"), true}}),
                      record("Bt4x9Qa1", "button", {{QStringLiteral("pressed"), false}})};
    QJsonArray rotunel;
    for (int step = 0; step < 60; ++step) {
        const double angle = 2 * M_PI * step / 60;
        rotunel.append(record("Qx7rT2uV", "rotunel",
                              {{QStringLiteral("ticks"), 1},
                               {QStringLiteral("xPercentage"), 0.5 + 0.4 * std::cos(angle)},
                               {QStringLiteral("yPercentage"), 0.5 + 0.4 * std::sin(angle)}}));
    }
    return {{"dial turning", "dial", dial}, {"slider moving", "slider", slider},
            {"button pressed and released", "button", button}, {"Rotunel turning, pad moving", "rotunel", rotunel}};
}

// The yardstick's CPU of one core, in percent, for the same number of changes at the same pace in a bare
// window of the same kind on the same path; -1 when it did not report.
double bareActuationCpuPercent(const ActuationKind& kind, const QProcessEnvironment& environment)
{
    QProcess bare;
    QProcessEnvironment bareEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys()) {
        if (environment.value(key).isEmpty())
            bareEnvironment.remove(key);
        else
            bareEnvironment.insert(key, environment.value(key));
    }
    bare.setProcessEnvironment(bareEnvironment);
    bare.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bare_actuation_app"),
               {QLatin1String(kind.bareKind), QString::number(kActuationCount)});
    if (!bare.waitForFinished(kActuationCount * kActuationIntervalMs * 10))
        bare.kill();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(\\d+) ms of processor time over (\\d+) ms"))
            .match(QString::fromLocal8Bit(bare.readAllStandardOutput()));
    if (!match.hasMatch() || match.captured(2).toDouble() <= 0)
        return -1;
    return 100.0 * match.captured(1).toDouble() / match.captured(2).toDouble();
}

void measureActuation(const QString& renderer)
{
    std::printf("\n| actuation, %d records at %d a second (%s, %s renderer) | records/s | CPU of one core | CPU per record "
                "| bare window: CPU of one core | ratio |\n"
                "|---|---|---|---|---|---|\n",
                kActuationCount, 1000 / kActuationIntervalMs, qPrintable(g_platform), qPrintable(renderer));
    QProcessEnvironment environment = platformEnvironment();
    // Empty: Qt Quick's default, its OpenGL renderer.
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), renderer == QLatin1String("software") ? renderer : QString());
    for (const ActuationKind& kind : actuationKinds()) {
        const QByteArray script =
            line({{QStringLiteral("delay"), kViewsUpMs / 2},
                  {QStringLiteral("device"), QJsonObject{{QStringLiteral("l"), kitWithRotunel()}}}})
            // The stream begins once the start-up's later work (the file-type registration's helper
            // processes among it) is over: it measures the actuation, not the start-up.
            + line({{QStringLiteral("delay"), kStartUpSettledMs - kViewsUpMs / 2},
                    {QStringLiteral("burst"), QJsonObject{{QStringLiteral("count"), kActuationCount},
                                                          {QStringLiteral("interval"), kActuationIntervalMs},
                                                          {QStringLiteral("actuate"), kind.records}}}});
        Run run(script, QString(), environment);
        if (run.waitForReport(QStringLiteral("burst-begun"), 1).isEmpty() && run.reportLines("burst-begun").isEmpty()) {
            std::printf("| %s | the application ended | | | | |\n", kind.name);
            continue;
        }
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuBefore = processCpuMs(run.pid());
        run.waitForReport(QStringLiteral("burst-sent"), 1);
        const qint64 cpu = processCpuMs(run.pid()) - cpuBefore;
        const double seconds = double(wall.elapsed()) / 1000.0;
        const double percent = 100.0 * double(cpu) / double(wall.elapsed());
        run.terminate();
        // Right after the application, in the same minute: only the ratio of the two means much on a
        // loaded machine.
        const double bare = bareActuationCpuPercent(kind, environment);
        std::printf("| %s | %.0f | %.1f %% | %.2f ms | %.1f %% | %.2f× |\n", kind.name, kActuationCount / seconds, percent,
                    double(cpu) / kActuationCount, bare, bare > 0 ? percent / bare : 0.0);
        std::fflush(stdout);
    }
}

void measureIdle()
{
    // A script that does nothing for longer than the measurement.
    Run run(line({{QStringLiteral("delay"), 600000}, {QStringLiteral("exit"), 0}}), QString(), platformEnvironment());
    QElapsedTimer clock;
    clock.start();
    std::printf("\n| idle, seconds after the start (%s) | GUI-thread wake-ups per second | CPU of one core |\n"
                "|---|---|---|\n",
                qPrintable(g_platform));
    qint64 switches = guiThreadVoluntarySwitches(run.pid());
    qint64 cpu = processCpuMs(run.pid());
    for (int window = 0; window < kIdleWindows; ++window) {
        const qint64 end = qint64(window + 1) * kIdleWindowSeconds * 1000;
        QThread::msleep(static_cast<unsigned long>(qMax<qint64>(0, end - clock.elapsed())));
        const qint64 nowSwitches = guiThreadVoluntarySwitches(run.pid());
        const qint64 nowCpu = processCpuMs(run.pid());
        if (nowSwitches < 0) {
            std::printf("| the application ended | | |\n");
            return;
        }
        std::printf("| %d–%d | %.1f | %.1f %% |\n", window * kIdleWindowSeconds, (window + 1) * kIdleWindowSeconds,
                    double(nowSwitches - switches) / kIdleWindowSeconds,
                    100.0 * double(nowCpu - cpu) / (kIdleWindowSeconds * 1000.0));
        std::fflush(stdout);
        switches = nowSwitches;
        cpu = nowCpu;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--floor-receiver")
        return floorReceiver(quint16(QByteArray(argv[2]).toUInt()));
    int datagrams = 400;
    QStringList wanted;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--datagrams") && i + 1 < arguments.size())
            datagrams = qMax(1, arguments.at(++i).toInt());
        else if (arguments.at(i) == QLatin1String("--platform") && i + 1 < arguments.size())
            g_platform = arguments.at(++i);
        else
            wanted << arguments.at(i);
    }
    const auto runs = [&wanted](const char* name) { return wanted.isEmpty() || wanted.contains(QLatin1String(name)); };
    if (runs("datagram"))
        measureDatagrams(datagrams);
    if (runs("actuation")) {
        measureActuation(QStringLiteral("software"));
        // OpenGL needs a display; the offscreen platform would fall back to software.
        if (g_platform != QLatin1String("offscreen"))
            measureActuation(QStringLiteral("OpenGL"));
    }
    if (runs("idle"))
        measureIdle();
    return 0;
}
