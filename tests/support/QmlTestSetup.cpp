#include "QmlTestSetup.h"

#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ToastController.h"
#include "ui/WindowNotices.h"
#include "ui/ViewResources.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

QmlTestSetup::QmlTestSetup(const QString& mocksFolder)
    : m_mocksFolder(mocksFolder)
{
}

void QmlTestSetup::applicationAvailable()
{
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
    qmlRegisterType<ToastController>("QuorvelDefinitions", 1, 0, "ToastController");
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    LocalOnlyNetworkAccess::install(engine);
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("toastController"), ToastController::getInstance());
    WindowNotices::install();

    const QDir mocks(m_mocksFolder);
    for (const QFileInfo& file : mocks.entryInfoList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
        QQmlComponent component(engine, QUrl::fromLocalFile(file.absoluteFilePath()));
        QObject* mock = component.create();
        if (!mock) {
            qWarning() << "QmlTestSetup: mock" << file.fileName() << "did not load:" << component.errors();
            continue;
        }
        mock->setParent(engine);
        context->setContextProperty(file.completeBaseName(), mock);
    }
}
