// The yardstick of the actuation benchmark (bench_runningapp actuation): a bare Qt Widgets window of the
// application's default size holding one QQuickWidget, drawn the way the application draws its pages,
// that shows one module-sized picture and changes it as the application does for a record, 100 times a
// second: a dial's pointer turning by one tick, a slider's cap moving to and fro, a button's pressed
// overlay coming and going, a Rotunel's ring turning with its pad's dot moving. It needs no service: a
// timer stands for the records. Once the run is over it writes one line with its processor time over
// the run's wall time and ends.
//
//   bare_actuation_app dial|slider|button|rotunel [records, default 1000]

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kIntervalMs = 10;
// The application shows its page for a while before the records come.
constexpr int kSettleMs = 2000;

// The picture at about the size the application draws a module of the demonstration kit.
const char* const kScene = R"(import QtQuick 2.15
Rectangle {
    color: "white"
    property real turn: 0
    property real position: 0
    property bool pressed: false
    property real padX: 0.5
    property real padY: 0.5
    Rectangle {
        id: plate
        anchors.centerIn: parent
        width: 150; height: 150; radius: 8
        border.width: 3; border.color: "#a0a0a0"
        Rectangle {
            id: ring
            anchors.centerIn: parent
            width: 76; height: 76; radius: 38
            color: "transparent"; border.width: 5; border.color: "#a0a0a0"
            Item {
                anchors.fill: parent
                rotation: turn
                Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 1; width: 4; height: 23; radius: 2; antialiasing: true; color: "#a0a0a0" }
            }
            Rectangle { anchors.fill: parent; radius: 38; color: "white"; opacity: pressed ? 0.5 : 0 }
        }
        Rectangle {
            x: 15 + position * 100; anchors.bottom: parent.bottom; anchors.bottomMargin: 6
            width: 20; height: 10; radius: 5; color: "white"; border.width: 3; border.color: "#a0a0a0"
        }
        Rectangle {
            x: padX * (plate.width - width); y: padY * (plate.height - height)
            width: 8; height: 8; radius: 4; color: "#a0a0a0"
        }
    }
}
)";

} // namespace

int main(int argc, char* argv[])
{
    // As the application does when Qt Quick draws in software: no OpenGL for the widgets either.
    if (qgetenv("QT_QUICK_BACKEND") == "software")
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    const QByteArray kind = argc > 1 ? QByteArray(argv[1]) : QByteArray("dial");
    const int records = argc > 2 ? qMax(1, atoi(argv[2])) : 1000;
    if (kind != "dial" && kind != "slider" && kind != "button" && kind != "rotunel") {
        std::fprintf(stderr, "usage: bare_actuation_app dial|slider|button|rotunel [records]\n");
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(925, 675);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QQuickWidget(&window);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(kScene, QUrl());
    QObject* root = component.create();
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view->setContent(QUrl(), &component, root);
    layout->addWidget(view);
    window.show();

    int sent = 0;
    std::clock_t cpuAtStart = 0;
    QElapsedTimer wall;
    QTimer recordTimer;
    recordTimer.setInterval(kIntervalMs);
    recordTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&recordTimer, &QTimer::timeout, &app, [&]() {
        if (sent == 0) {
            cpuAtStart = std::clock();
            wall.start();
        }
        if (kind == "dial") {
            root->setProperty("turn", root->property("turn").toDouble() + 3);
        } else if (kind == "slider") {
            // To and fro in steps of 5 of 255, as the benchmark's slider records go.
            const int step = sent % 102;
            root->setProperty("position", (step <= 51 ? step : 102 - step) * 5 / 255.0);
        } else if (kind == "button") {
            root->setProperty("pressed", sent % 2 == 0);
        } else {
            const double angle = 2 * M_PI * (sent % 60) / 60;
            root->setProperty("turn", root->property("turn").toDouble() + 6);
            root->setProperty("padX", 0.5 + 0.4 * std::cos(angle));
            root->setProperty("padY", 0.5 + 0.4 * std::sin(angle));
        }
        if (++sent < records)
            return;
        recordTimer.stop();
        const double cpuMs = double(std::clock() - cpuAtStart) * 1000.0 / CLOCKS_PER_SEC;
        std::printf("bare_actuation_app %s: %.0f ms of processor time over %lld ms\n", kind.constData(), cpuMs,
                    static_cast<long long>(wall.elapsed()));
        std::fflush(stdout);
        app.quit();
    });
    QTimer::singleShot(kSettleMs, &recordTimer, QOverload<>::of(&QTimer::start));
    return app.exec();
}
