// The start-up benchmark's yardstick of the application's own kind (startup.sh): a bare Qt Widgets
// window holding one QQuickWidget with one text, drawn the way the application draws its pages (the
// scene rendered into the widget, then painted into the window). It writes one line once that first
// picture is in the window, as the application's full-view probe does.

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

// The first paint of the widget after its scene was rendered, reported once the window has flushed it.
class FirstPictureProbe : public QObject
{
public:
    explicit FirstPictureProbe(QQuickWidget* view)
        : QObject(view)
    {
        connect(view->quickWindow(), &QQuickWindow::afterRendering, this, [this]() { m_rendered = true; },
                Qt::DirectConnection);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_rendered) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, []() {
                const long cpuMs = static_cast<long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
                std::printf("bare_widgets_quick_app: first picture drawn (%ld ms of processor time)\n", cpuMs);
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_rendered = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // As the application does when Qt Quick draws in software: no OpenGL for the widgets either.
    if (qgetenv("QT_QUICK_BACKEND") == "software")
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1000, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QQuickWidget(&window);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData("import QtQuick 2.15\n"
                      "Rectangle { color: \"white\"\n"
                      "    Text { anchors.centerIn: parent; text: \"Vellacor Fabrane\"; font.pixelSize: 24 } }\n",
                      QUrl());
    QObject* root = component.create();
    if (!root)
        return 1;
    view->setContent(QUrl(), &component, root);
    layout->addWidget(view);
    new FirstPictureProbe(view);
    window.show();
    return app.exec();
}
