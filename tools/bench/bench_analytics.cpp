// Times the analytics client under a burst: N typed events (default 10000) from one caller's loop,
// then the event-loop turns that hand the admitted requests to the service client. Prints the time
// of the caller's loop, the longest and the total time of the hand-over turns, and how many requests
// were handed over; no assertions, the figures are read and written down (docs/performance.md).
//
//   bench_analytics [events, default 10000]
//
// The service client is not started: its command queue holds what it is given, as while the
// service is still connecting.

#include "app/ServiceWiring.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "servicelink/Brenix.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VellacorBench"));
    QCoreApplication::setApplicationName(QStringLiteral("FabraneBench"));
    Logger::initPLogger();
    const int events = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix::_instance = new Brenix(nullptr, QStringLiteral("/nonexistent/service"));
    AmplitudeAnalytics analytics(nullptr);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < events; ++i)
        analytics.sendEvent(QuorvelDefinitions::HARDWARE_ERROR, QString::number(i % 40), QStringLiteral("0"), QString(),
                            0, {});
    const qint64 callerNs = timer.nsecsElapsed();
    const int admitted = analytics.pendingRequests();

    qint64 longestTurnNs = 0;
    qint64 totalTurnsNs = 0;
    int turns = 0;
    while (analytics.pendingRequests() > 0) {
        timer.restart();
        QCoreApplication::processEvents();
        const qint64 turn = timer.nsecsElapsed();
        longestTurnNs = qMax(longestTurnNs, turn);
        totalTurnsNs += turn;
        ++turns;
    }
    std::printf("caller's loop: %d events in %.2f ms (%.2f us per event)\n", events, callerNs / 1e6,
                callerNs / 1e3 / events);
    std::printf("admitted: %d; handed over in %d turns, longest %.3f ms, total %.3f ms\n", admitted, turns,
                longestTurnNs / 1e6, totalTurnsNs / 1e6);
    delete Brenix::_instance;
    return 0;
}
