// Renders the gallery of the shared views into a PNG file and fails when any QML warning was written,
// so a run shows at a glance whether the controls load cleanly.
#include "shell/QuorvelDefinitions.h"
#include "ui/ToastController.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml>

#include <cstdio>

namespace {

// Raised by countWarnings and read once the event loop has ended, so warnings from loading,
// showing and grabbing all count.
int s_warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Everything above debug and info counts, so critical messages raise the total as well as
    // warnings.
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++s_warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Animations and the toasts' rich text need a few frames before the picture is taken.
constexpr int kSettleMs = 1500;

} // namespace

int main(int argc, char* argv[])
{
    // Installed before the application object is built, so that messages from its start-up are
    // counted too.
    qInstallMessageHandler(countWarnings);
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery.png");

    // The types must be registered before setSource, because the QML engine resolves the imports
    // while it loads the file.
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
    qmlRegisterType<ToastController>("QuorvelDefinitions", 1, 0, "ToastController");

    ToastController* toasts = ToastController::getInstance();
    toasts->addToast(QStringLiteral("Firmware update available. Open <a href=\"vellacorUpdatesPage\">Help &gt; "
                                    "Vellacor Updates</a> to install the latest firmware."),
                     ToastController::INFO);
    toasts->addToast(QStringLiteral("The profile was saved."), ToastController::SUCCESS);
    toasts->addToast(QStringLiteral("Fabrane Service is not responding. To resolve this, please restart your "
                                    "computer and reopen Vellacor Fabrane."),
                     ToastController::FAILURE);

    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("toastController"), toasts);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    // A qrc address loads at once, so the status is already settled here and no event loop is
    // needed to learn of a failure.
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    view.requestActivate();

    int exitCode = 0;
    // Kept outside the timer's callback: the picture arrives later, and the result must live until
    // its ready signal.
    QSharedPointer<QQuickItemGrabResult> grab;
    // The callbacks hold main's locals by reference, which stay valid because exec() returns
    // before they go out of scope.
    QTimer::singleShot(kSettleMs, &app, [&]() {
        grab = view.rootObject()->grabToImage();
        // Without a result no ready signal will come, so the program has to quit here or it would
        // run on.
        if (!grab) {
            std::fprintf(stderr, "The gallery could not be grabbed\n");
            exitCode = 1;
            app.quit();
            return;
        }
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &app, [&]() {
            if (!grab->image().save(output)) {
                std::fprintf(stderr, "The gallery could not be written to %s\n", qPrintable(output));
                exitCode = 1;
            } else {
                std::fprintf(stdout, "%s\n", qPrintable(output));
            }
            app.quit();
        });
    });
    app.exec();
    // A failed picture keeps its code 1; warnings only turn a success into 2. A saved picture with
    // three warnings prints "3 warnings" and returns 2.
    if (exitCode == 0 && s_warnings > 0) {
        std::fprintf(stderr, "%d warnings\n", s_warnings);
        exitCode = 2;
    }
    return exitCode;
}
