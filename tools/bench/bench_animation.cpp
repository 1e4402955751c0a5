// Times the road of one actuation: an "animationUpdate" message arrives at the service client, which
// decodes it and emits it, and every live layout view's controller finds the module's item and calls
// its QML animation function. The clock stops when the last item's function has returned.
//
//   bench_animation [records per kind, default 20000]
//
// Runs headless (offscreen platform, software scene graph) unless told otherwise.
//
// What it leaves out: there is no window, so no frame is ever drawn (the scene graph, the rasteriser and
// the copy to the screen, where most of an actuation's cost lies in the application), no heads-up
// display is shown for the record, and the WebSocket's own reading is not timed. The CPU of
// continuous actuation in the running application is measured by bench_runningapp.

#include "DemoKit.h"
#include "app/ServiceWiring.h"
#include "assignments/Assignment.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/UserPreferences.h"
#include "ui/LayoutViewController.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const kKit = kDemoKitWithRotunel;

struct Kind
{
    const char* name;
    const char* record;
};

const Kind kKinds[] = {
    {"button", R"({"uuid": "Bt4x9Qa1", "moduleType": "button", "info": {"pressed": true}})"},
    {"dial", R"({"uuid": "Dl0cV8rT", "moduleType": "dial", "info": {"ticks": 1, "pressed": false}})"},
    {"slider", R"({"uuid": "Sl5nW3eY", "moduleType": "slider", "info": {"position": 128}})"},
    {"triple dial input", R"({"uuid": "D3kR8sQw::dial2", "moduleType": "dial", "info": {"ticks": -1}})"},
    {"rotunel", R"({"uuid": "Qx7rT2uV", "moduleType": "rotunel", "info": {"ticks": 2, "xPercentage": 0.3, "yPercentage": 0.8}})"},
};

double percentile(std::vector<qint64>& samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(p * (samples.size() - 1) + 0.5));
    return samples[index] / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    // Settings and logs of the run stay out of the user's folders.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QApplication app(argc, argv);
    app.setOrganizationName("VellacorBench");
    app.setApplicationName("bench_animation");
    const int rounds = argc > 1 ? qMax(100, atoi(argv[1])) : 20000;

    Logger::initPLogger();
    ViewResources::registerResources();
    qmlRegisterType<LayoutViewController>("QuorvelDefinitions", 1, 0, "LayoutViewController");
    qmlRegisterType<Assignment>("QuorvelDefinitions", 1, 0, "Assignment");
    qmlRegisterType<Profile>("QuorvelDefinitions", 1, 0, "Profile");
    QQmlApplicationEngine engine;
    QMLAdder::setGlobalQMLEngine(&engine);
    UserPreferences::getInstance()->setAnimations(true);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix* client = Brenix::getInstance();
    ProfileModel::getInstance()->sync({QVariantMap{{"id", "bench"}, {"title", "Bench"}, {"lastActivated", 1.0}}});

    // Three tabs of the same profile and the preview: every controller animates its own items.
    std::vector<std::unique_ptr<QObject>> views;
    for (int i = 0; i < 4; ++i) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick 2.15\nimport QuorvelDefinitions 1.0\n"
                                     "Item { Item { property bool isEmpty: false; property int rotationAngle: 0\n"
                                     "  LayoutViewController { profileId: 'bench'; isPreview: ")
                              + (i == 3 ? "true" : "false") + " } } }\n",
                          QUrl("qrc:/bench/LayoutView.qml"));
        views.emplace_back(component.create());
        if (!views.back()) {
            fprintf(stderr, "layout view did not load: %s\n", qPrintable(component.errorString()));
            return 1;
        }
    }
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(kKit).object());

    printf("bench_animation: %d records per kind, 4 live layout views, Qt %s\n", rounds, qVersion());
    printf("%-20s %10s %10s %10s %10s\n", "record", "p50 us", "p99 us", "p99.9 us", "max us");
    bool withinGoal = true;
    for (const Kind& kind : kKinds) {
        const QByteArray message =
            QByteArray("{\"animationUpdate\": ") + kind.record + ", \"timestamp\": 1700000000000}";
        std::vector<qint64> samples;
        samples.reserve(rounds);
        for (int i = 0; i < rounds / 10; ++i)  // warm-up
            client->handleBinaryMessage(message);
        QElapsedTimer timer;
        for (int i = 0; i < rounds; ++i) {
            timer.start();
            client->handleBinaryMessage(message);
            samples.push_back(timer.nsecsElapsed());
        }
        const double p99 = percentile(samples, 0.99);
        withinGoal = withinGoal && p99 < 250.0;
        printf("%-20s %10.1f %10.1f %10.1f %10.1f\n", kind.name, percentile(samples, 0.5), p99,
               percentile(samples, 0.999), samples.back() / 1000.0);
    }
    printf("goal p99 < 250 us: %s\n", withinGoal ? "met" : "MISSED");
    views.clear();
    return withinGoal ? 0 : 2;
}
