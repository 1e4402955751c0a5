// The device-data path of the application: a datagram from the service's port arrives on the
// actuation socket, the service client emits coreDataReceived, the device-state proxy hands the
// layout record to the layout tree, which rebuilds and writes the flip command of every turned
// module to the service's WebSocket. Measured per datagram, from just before it is sent (from this
// process, on the loopback address) to
//   - the emission of coreDataReceived,
//   - for new layouts, the first flip command read by the service's end (on its own thread), and
//   - the return of the proxy, when every flip command has been written to the WebSocket and what
//     follows them (crash breadcrumbs, analytics, log) is done;
// once for new layouts (each datagram a layout that differs from the one before) and once for
// datagrams that are parsed and ignored (no member the proxy knows).
//
// The service's end of the WebSocket runs on a thread of its own, so that it takes no time from the
// measured thread. Settings, data and logs go to a temporary folder; the log lines also go to
// standard output, as the application's do, and the figures to standard error. The ports are the
// service's fixed ones: run it where nothing else holds them, e.g.
//     unshare -n sh -c 'ip link set lo up; build/bin/bench_datagram > /dev/null'
// Options: --iterations N (default 5000 ignored datagrams; a tenth as many new layouts, at least 100,
// each sent once the client's layout snapshot interval has passed, so that the run takes about a minute).
//
// What it leaves out: no window and no views are built (a new layout redraws every live layout view
// in the application), and the service's end shares this process. bench_runningapp measures the
// same road in the running application, to the flip command read by the service and to the next frame.

#include "app/ServiceWiring.h"
#include "platform/SocketTable.h"
#include "servicelink/Brenix.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// The demonstration kit of the stand-in service: a core with seven ports and, among others, a slider
// and a triple dial whose flips go to the core at every rebuild. %1 is the slider's index, which
// alternates so that every datagram is a new layout.
const char kLayoutDatagram[] = R"({"l": {"u": "Cr1aZ7pL", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    {"u": "Dl0cV8rT", "t": 2, "i": 3, "c": [null, null, null]},
    {"u": "Sl5nW3eY", "t": 3, "i": %1, "c": [null, null, null, null, null]},
    null,
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "D3kR8sQw", "t": 9, "i": 6, "c": [null, null, null, null, null]},
    null]}})";
const QByteArray kIgnoredDatagram = R"({"telemetry": {"temperature": 41, "uptime": 123456}})";

// The service's end listens in this process, not in the service process the client started: the
// client's check of who holds the service's port and sends the datagrams counts this process's
// sockets as the service's.
class ServiceInThisProcessTable : public SocketTable
{
public:
    QVector<Socket> tcpSockets() const override { return SocketTable::system()->tcpSockets(); }
    QVector<Socket> udpSockets() const override { return SocketTable::system()->udpSockets(); }
    QSet<quint64> socketInodesOf(qint64 pid) const override
    {
        return SocketTable::system()->socketInodesOf(pid) + SocketTable::system()->socketInodesOf(::getpid());
    }
};

// The service's end of the WebSocket: accepts the client and counts the flip commands it sends.
class ServiceEnd : public QObject
{
public:
    ServiceEnd()
        : m_server(QStringLiteral("bench service"), QWebSocketServer::NonSecureMode, this)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this]() {
            while (QWebSocket* client = m_server.nextPendingConnection()) {
                client->setParent(this);
                connect(client, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& message) {
                    if (!message.startsWith("{\"core\":{\"flip\""))
                        return;
                    ++flipCommands;
                    qint64 none = -1;
                    if (clock)
                        firstFlip.compare_exchange_strong(none, clock->nsecsElapsed());
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT); }

    std::atomic<int> flipCommands{0};
    // When the first flip command since the last reset (-1) was read here, on `clock`.
    std::atomic<qint64> firstFlip{-1};
    const QElapsedTimer* clock = nullptr;

private:
    QWebSocketServer m_server;
};

struct Figures
{
    double p50;
    double p90;
    double p99;
    double max;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) { return samples[std::min(samples.size() - 1, size_t(q * samples.size()))]; };
    return {at(0.50), at(0.90), at(0.99), samples.back()};
}

void print(const char* name, const Figures& f)
{
    std::fprintf(stderr, "%-44s p50 %8.1f  p90 %8.1f  p99 %8.1f  max %9.1f  (µs)\n", name, f.p50, f.p90, f.p99, f.max);
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing of the user's: settings, data, logs and runtime files in a folder of this run.
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QLatin1String(variable);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(folder));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vellacor"));
    QCoreApplication::setApplicationName(QStringLiteral("FabraneBench"));

    int iterations = 5000;
    const QStringList arguments = app.arguments();
    const int option = arguments.indexOf(QStringLiteral("--iterations"));
    if (option > 0 && option + 1 < arguments.size())
        iterations = qMax(100, arguments.at(option + 1).toInt());

    Logger::initPLogger();

    QThread serviceThread;
    auto* service = new ServiceEnd();
    service->moveToThread(&serviceThread);
    serviceThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(service, [&]() { listening = service->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        std::fprintf(stderr, "port %d is taken: run the benchmark in a network namespace of its own\n",
                     Brenix::SERVICE_PORT);
        return 1;
    }

    // A service process that only waits; the client connects to the service end above.
    const QString script = home.path() + QStringLiteral("/service.sh");
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nexec sleep 600\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static ServiceInThisProcessTable sockets;
    Brenix::useSocketTable(&sockets);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    auto* client = new Brenix(nullptr, script);
    Brenix::_instance = client;
    bool connected = false;
    QObject::connect(client, &Brenix::connected, [&connected]() { connected = true; });
    client->start();
    QElapsedTimer wait;
    wait.start();
    while (!connected && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!connected) {
        std::fprintf(stderr, "the client did not connect\n");
        return 1;
    }

    // The measured chain, in the order the client makes it: the signal, the proxy, the return.
    SerialHandler* handler = SerialHandler::getInstance();
    client->disconnectSerialPortSignals();
    QElapsedTimer clock;
    clock.start();
    service->clock = &clock;
    qint64 signalled = -1;
    qint64 handled = -1;
    QObject::connect(client, &Brenix::coreDataReceived, [&]() { signalled = clock.nsecsElapsed(); });
    QObject::connect(client, &Brenix::coreDataReceived, handler, &SerialHandler::readData);
    QObject::connect(client, &Brenix::coreDataReceived, [&]() { handled = clock.nsecsElapsed(); });
    handler->readData(QJsonObject{{QStringLiteral("state"), QStringLiteral("open")}}, QDateTime::currentDateTime());

    QUdpSocket device;
    if (!device.bind(QHostAddress::LocalHost, Brenix::DEVICE_DATA_PORT)) {
        std::fprintf(stderr, "port %d is taken\n", Brenix::DEVICE_DATA_PORT);
        return 1;
    }

    const QByteArray layouts[2] = {QString::fromLatin1(kLayoutDatagram).arg(4).toUtf8(),
                                   QString::fromLatin1(kLayoutDatagram).arg(7).toUtf8()};
    // `spacingMs` keeps the datagrams apart, untimed: the client applies at most one layout snapshot
    // per interval and holds a newer one back until the interval has passed, which a run of layouts
    // sent back to back would measure instead of the road.
    // With `flips`, also to the first flip command read by the service's end on its thread.
    const auto run = [&](const char* name, const char* handledName, int count, int spacingMs, bool flips,
                         const std::function<QByteArray(int)>& datagram) {
        std::vector<double> toSignal;
        std::vector<double> toHandled;
        std::vector<double> toFirstFlip;
        const int warmUp = qMax(count / 25, 10);
        for (int k = 0; k < warmUp + count; ++k) {
            const QByteArray bytes = datagram(k);
            if (spacingMs > 0) {
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < spacingMs)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, spacingMs);
            }
            signalled = handled = -1;
            service->firstFlip = -1;
            const qint64 sent = clock.nsecsElapsed();
            device.writeDatagram(bytes, QHostAddress::LocalHost, Brenix::ACTUATION_PORT);
            while (handled < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            QElapsedTimer flipWait;
            flipWait.start();
            while (flips && service->firstFlip < 0 && flipWait.elapsed() < 1000)
                QThread::yieldCurrentThread();
            if (k >= warmUp) {
                toSignal.push_back((signalled - sent) / 1000.0);
                toHandled.push_back((handled - sent) / 1000.0);
                if (flips && service->firstFlip >= 0)
                    toFirstFlip.push_back((service->firstFlip - sent) / 1000.0);
            }
        }
        std::fprintf(stderr, "%s (%d datagrams)\n", name, count);
        print("  arrival to coreDataReceived", figures(toSignal));
        if (flips && !toFirstFlip.empty())
            print("  arrival to the first flip at the service", figures(toFirstFlip));
        print(handledName, figures(toHandled));
        return warmUp + count;
    };
    // A tenth as many new layouts: each one waits out the snapshot interval first.
    const int layoutsSent = run("new layout, 3 flip commands", "  arrival to the proxy's return",
                                qMax(iterations / 10, 100), Brenix::SNAPSHOT_INTERVAL_MS + 5, true,
                                [&layouts](int k) { return layouts[k % 2]; });
    run("parsed and ignored", "  arrival to the proxy's return", iterations, 0, false,
        [](int) { return kIgnoredDatagram; });

    // What the service received, as a check that the measured path really wrote the commands.
    QThread::msleep(500);
    std::fprintf(stderr, "flip commands received by the service: %d of %d\n", service->flipCommands.load(),
                 3 * layoutsSent);

    delete client;
    Brenix::_instance = nullptr;
    QMetaObject::invokeMethod(service, [service]() { delete service; }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
    return 0;
}
