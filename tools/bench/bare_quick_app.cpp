// The yardstick of the start-up benchmark (startup.sh): a bare Qt Quick application, one window with
// one text, that writes one line when its first frame is on screen.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\n"
                    "import QtQuick.Window 2.15\n"
                    "Window { visible: true; width: 1000; height: 700; title: \"Bare\"\n"
                    "    Text { anchors.centerIn: parent; text: \"Vellacor Fabrane\"; font.pixelSize: 24 } }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, []() {
        static bool reported = false;
        if (reported)
            return;
        reported = true;
        const long cpuMs = static_cast<long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
        std::printf("bare_quick_app: first frame drawn (%ld ms of processor time)\n", cpuMs);
        std::fflush(stdout);
    });
    return app.exec();
}
