// Runs the live layout view on its own: starts the service (the stand-in beside this program),
// mirrors its profiles and layout, and shows the active profile's kit as it moves.
//
//   layout-view [--grab FILE --after-records N [--delay MS]]
//
// With --grab, the window is saved as a picture MS milliseconds (default 100) after the Nth
// animation record has arrived, and the program ends.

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
#include <QCommandLineParser>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vellacor"));
    app.setApplicationName(QStringLiteral("FabraneLayoutView"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Save the window to this picture."),
                                  QStringLiteral("file"));
    const QCommandLineOption afterRecords(QStringLiteral("after-records"),
                                          QStringLiteral("Save after this many animation records."),
                                          QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Milliseconds to wait after the record."),
                                   QStringLiteral("ms"), QStringLiteral("100"));
    parser.addOptions({grab, afterRecords, delay});
    parser.process(app);

    Logger::initPLogger();
    ViewResources::registerResources();
    qmlRegisterType<LayoutViewController>("QuorvelDefinitions", 1, 0, "LayoutViewController");
    qmlRegisterType<Assignment>("QuorvelDefinitions", 1, 0, "Assignment");
    qmlRegisterType<Profile>("QuorvelDefinitions", 1, 0, "Profile");

    QQmlApplicationEngine engine;
    QMLAdder::setGlobalQMLEngine(&engine);
    UserPreferences::getInstance();
    ProfileModel* profiles = ProfileModel::getInstance(&app);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix* client = Brenix::getInstance(&app);
    engine.rootContext()->setContextProperty(QStringLiteral("ProfileModel"), profiles);
    engine.rootContext()->setContextProperty(QStringLiteral("QuorvelLayout"), QuorvelLayout::getInstance());
    engine.load(QUrl(QStringLiteral("qrc:/layout-view/LayoutViewWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    if (parser.isSet(grab)) {
        const QString file = parser.value(grab);
        const int wanted = qMax(1, parser.value(afterRecords).toInt());
        const int wait = qMax(0, parser.value(delay).toInt());
        auto seen = std::make_shared<int>(0);
        QObject::connect(client, &Brenix::animationDataReceived, &app, [=]() {
            if (++*seen != wanted)
                return;
            QTimer::singleShot(wait, window, [=]() {
                const bool saved = window->grabWindow().save(file);
                Logger::getStream() << Logger::INFO << "layout-view: picture " << (saved ? "saved to " : "not saved to ")
                                    << file << Qt::endl;
                QCoreApplication::exit(saved ? 0 : 1);
            });
        });
        // A service that never actuates must not hold the run forever.
        QTimer::singleShot(60000, &app, []() { QCoreApplication::exit(2); });
    }

    client->start();
    const int result = app.exec();
    Brenix::stop();
    return result;
}
