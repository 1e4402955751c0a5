/*
 * Sets the application's identity, then logging, then shows an empty main window and returns the
 * event loop's result as exit code.
 */
#include "shell/LogEmitter.h"
#include "shell/Logger.h"
#include "shell/VersionUtility.h"

#include "BuildSettings.h"

#include <QApplication>
#include <QMainWindow>

// Replaces Qt's default output once installed, so a message arriving while the emitter is null is
// dropped.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (Logger::emitter)
        Logger::emitter->emitLogEvent(type, context, message);
}

int main(int argc, char* argv[])
{
    // QSettings and QStandardPaths build their paths from these names, so they precede any such
    // lookup.
    QCoreApplication::setOrganizationName(QStringLiteral("Vellacor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(FABRANE_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Fabrane"));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    Logger::initPLogger();
    qInstallMessageHandler(handleMessage);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(VersionUtility::getAppVersionString());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vellacor Fabrane"));
    window.resize(1024, 700);
    window.show();

    // The tests wait for this text as the sign of a completed start.
    Logger::getStream() << Logger::INFO << "main Vellacor Fabrane " << QCoreApplication::applicationVersion()
                        << " started" << Qt::endl;
    return app.exec();
}
