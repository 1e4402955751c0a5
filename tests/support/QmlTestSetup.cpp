/*
 * Collects warnings for QML tests, switches the language they run in, and fills each engine's root
 * context before its test file loads. The types are registered once, when the application exists;
 * each engine then gets the shared helpers and one object per mock file. The warning watch keeps
 * its state in file-level variables, because a message handler is a plain function.
 */
#include "QmlTestSetup.h"

#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ToastController.h"
#include "ui/WindowNotices.h"
#include "ui/ViewResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

#include <cstdio>
#include <utility>

namespace {

QtMessageHandler s_previousHandler = nullptr;
bool s_watching = false;
QStringList s_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (s_watching && (type == QtWarningMsg || type == QtCriticalMsg))
        s_warnings.append(message);
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// Installed when the test starts watching, over the handler of the test log then in place, so that
// the log's own handling (ignoreWarning among it) goes on unchanged.
void QmlWarningWatch::start()
{
    // A second start() must not install the handler again: it would get collectWarnings back as
    // the previous handler, and each message would then be passed round without end. It just
    // empties the list.
    if (!s_watching)
        s_previousHandler = qInstallMessageHandler(collectWarnings);
    s_warnings.clear();
    s_watching = true;
}

QStringList QmlWarningWatch::stop()
{
    if (s_watching)
        qInstallMessageHandler(s_previousHandler);
    s_watching = false;
    return std::exchange(s_warnings, {});
}

bool QmlTestLanguage::use(const QString& name)
{
    // Nothing to translate again: the engine's every binding is left as it is.
    if (name.isEmpty() && !m_installed)
        return true;
    // The one translator object is loaded anew below, so it is taken out first. If that load
    // fails, it stays out and false is returned.
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
    m_installed = false;
    bool loaded = name.isEmpty();
    if (!name.isEmpty() && m_translator.load(QStringLiteral(":/translations/translate_%1.qm").arg(name)))
        loaded = m_installed = QCoreApplication::installTranslator(&m_translator);
    // Needed after a failed load too, since the former translation is gone by then.
    if (m_engine)
        m_engine->retranslate();
    return loaded;
}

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
    context->setContextProperty(QStringLiteral("warningWatch"), &m_warningWatch);
    m_language.setEngine(engine);
    context->setContextProperty(QStringLiteral("testLanguage"), &m_language);
    WindowNotices::install();

    const QDir mocks(m_mocksFolder);
    // Sorted by name, so a mock can already use the properties of those before it while it is
    // created.
    for (const QFileInfo& file : mocks.entryInfoList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
        QQmlComponent component(engine, QUrl::fromLocalFile(file.absoluteFilePath()));
        QObject* mock = component.create();
        if (!mock) {
            qWarning() << "QmlTestSetup: mock" << file.fileName() << "did not load:" << component.errors();
            continue;
        }
        // create() leaves the object to its caller; as a child of the engine, the mock is deleted
        // with it.
        mock->setParent(engine);
        context->setContextProperty(file.completeBaseName(), mock);
    }
}
