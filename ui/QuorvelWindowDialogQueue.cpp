// The main window's dialogs: the queue of dialogs that wait their turn (at start-up and after), the
// launching of one QML dialog per kind, and what happens when a dialog is destroyed.

#include "ui/QuorvelWindow.h"

#include "shell/MacUtilities.h"
#include "shell/QMLAdder.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindowShared.h"
#include "ui/SystemTrayController.h"
#include "ui/ToastController.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrl>

using namespace QuorvelWindowShared;

namespace {

const QString kInfoDialogUrl = QStringLiteral("qrc:/views/dialogs/CustomDialog.qml");
const QString kIssueReportUrl = QStringLiteral("qrc:/views/menu_dialogs/IssueReport.qml");

} // namespace

void QuorvelWindow::queueDialog(const QString& url, const QVariantMap& properties)
{
    if (dialogUrls.contains(url))
        return;
    dialogUrls.append(url);
    log(Logger::DEBUG) << "QuorvelWindow::queueDialog - Queing: " << url << Qt::endl;
    dialogProperties.append(properties);
}

void QuorvelWindow::prependDialog(const QString& url, const QVariantMap& properties)
{
    if (dialogUrls.contains(url))
        return;
    dialogUrls.prepend(url);
    dialogProperties.prepend(properties);
}

QObject* QuorvelWindow::launchNextDialog()
{
    while (!dialogUrls.isEmpty() && !dialogProperties.isEmpty() && !isClosed && !isClosing) {
        const QString url = dialogUrls.takeFirst();
        log(Logger::DEBUG) << "QuorvelWindow::launchNextDialog - Launching: " << url << Qt::endl;
        const QVariantMap properties = dialogProperties.takeFirst();

        LaunchOutcome outcome = LaunchOutcome::Failed;
        QObject* dialog = createDialog(url, QuorvelDefinitions::NORMAL, true, properties, &outcome);
        if (outcome == LaunchOutcome::Launched)
            return dialog;
        if (outcome == LaunchOutcome::KindOpen) {
            // It waits at the front until the open dialog is destroyed, which launches it. The load
            // may have run a nested event loop, so it may be back in the queue already.
            log(Logger::INFO) << "QuorvelWindow::launchNextDialog - Prepended dialog " << url << Qt::endl;
            prependDialog(url, properties);
            return nullptr;
        }
        // A dialog that can't be made would come first again on every later call and hold up every
        // dialog behind it, so it is dropped and the next one gets its turn.
        log(Logger::WARNING) << "QuorvelWindow::launchNextDialog - Dropped dialog " << url << Qt::endl;
    }
    setLastState(QStringLiteral("finished launching startup dialogs"));
    startupDialogsComplete = true;
    log(Logger::DEBUG) << "QuorvelWindow::launchNextDialog - Done launching dialogs" << Qt::endl;
    return nullptr;
}

QObject* QuorvelWindow::launchDialog(const QString& url, QuorvelDefinitions::DialogType type, bool launchQueued,
                                     const QVariantMap& properties)
{
    // A menu or tray entry whose dialog this build does not have yet says so, rather than nothing.
    if (!QFile::exists(QLatin1Char(':') + QUrl(url).path())) {
        log(Logger::WARNING) << "QuorvelWindow::launchDialog no such dialog " << url << Qt::endl;
        ToastController::getInstance()->addToast(tr("This window is not available in this version yet."),
                                                 ToastController::INFO);
        return nullptr;
    }
    LaunchOutcome outcome = LaunchOutcome::Failed;
    return createDialog(url, type, launchQueued, properties, &outcome);
}

QObject* QuorvelWindow::launchDialog(const QString& url, int type, bool launchQueued)
{
    return launchDialog(url, static_cast<QuorvelDefinitions::DialogType>(type), launchQueued, QVariantMap());
}

QObject* QuorvelWindow::createDialog(const QString& url, QuorvelDefinitions::DialogType type, bool launchQueued,
                                     const QVariantMap& properties, LaunchOutcome* outcome)
{
    *outcome = LaunchOutcome::KindOpen;
    if (isDialogOpen.value(type))
        return nullptr;
    *outcome = LaunchOutcome::Failed;

    QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine();
    QObject* dialog = nullptr;
    if (engine) {
        QQmlComponent component(engine, QUrl(url), QQmlComponent::PreferSynchronous);
        QEventLoop loading;
        QObject::connect(&component, &QQmlComponent::statusChanged, &loading, [&loading](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading)
                loading.quit();
        });
        if (component.isLoading())
            loading.exec();
        if (component.isError())
            log(Logger::FATAL) << component.errorString() << Qt::endl;

        // Other events ran while the component loaded: a dialog of this kind may have opened.
        if (isDialogOpen.value(type)) {
            *outcome = LaunchOutcome::KindOpen;
            return nullptr;
        }
        if (component.isReady())
            dialog = component.create(engine->rootContext());
    }
    if (!dialog) {
        log(Logger::WARNING) << "QuorvelWindow::launchDialog failed to create dialog component" << Qt::endl;
        return nullptr;
    }
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());

    dialogs.insert(dialog, QObject::connect(dialog, &QObject::destroyed, [type, launchQueued](QObject* object) {
        onDialogDestroyed(object, type, launchQueued);
    }));
    if (systemTrayController)
        systemTrayController->setDialogsEnabled(false);
    isDialogOpen[type] = true;

    QMetaObject::invokeMethod(dialog, "open");
    setUpDialog(dialog);
    MacUtilities::showDockIcon();
    *outcome = LaunchOutcome::Launched;
    return dialog;
}

void QuorvelWindow::onDialogDestroyed(QObject* dialog, QuorvelDefinitions::DialogType type, bool launchQueued)
{
    QObject::disconnect(dialogs.value(dialog));
    dialogs.remove(dialog);
    // The tray's dialog entries come back once no dialog of the window is left open.
    if (systemTrayController && dialogs.isEmpty())
        systemTrayController->setDialogsEnabled(true);
    isDialogOpen[type] = false;

    if (isForceClose)
        QCoreApplication::quit();
    // Not from inside the destruction: making the next dialog's window processes events, and those
    // could still reach the half-destroyed one.
    if (launchQueued)
        QMetaObject::invokeMethod(qApp, &QuorvelWindow::launchNextDialog, Qt::QueuedConnection);

    const UserPreferences* preferences = UserPreferences::_instance;
    if (dialogs.isEmpty() && preferences && preferences->isCloseToTray() && (!mainWindow || mainWindow->isHidden()))
        MacUtilities::hideDockIcon();
}

void QuorvelWindow::launchInfoDialog(const QString& messageTitle, const QString& message)
{
    QObject* dialog = launchDialog(kInfoDialogUrl, QuorvelDefinitions::INFO, false, QVariantMap());
    if (!dialog)
        return;
    dialog->setProperty("messageText", message);
    if (QQuickWindow* window = findDialogWindow(dialog))
        window->setTitle(messageTitle);
}

QQuickWindow* QuorvelWindow::findDialogWindow(QObject* dialogObj)
{
    if (!dialogObj)
        return nullptr;
    for (QObject* child : dialogObj->children()) {
        if (auto* window = qobject_cast<QQuickWindow*>(child))
            return window;
    }
    return nullptr;
}

void QuorvelWindow::setUpDialog(QObject* dialogObj)
{
    if (QQuickWindow* window = findDialogWindow(dialogObj))
        setUpWindow(window);
}

void QuorvelWindow::setUpWindow(QQuickWindow* window)
{
    if (!window)
        return;
    window->setModality(Qt::ApplicationModal);
    window->setMinimumSize(window->size());
    window->setMaximumSize(window->size());
    window->setFlags(window->flags() & ~Qt::WindowContextHelpButtonHint);
    window->setIcon(QIcon(kAppIcon));
}

void QuorvelWindow::destroyObject(QObject* object)
{
    if (object)
        object->deleteLater();
}

bool QuorvelWindow::isStartupDialogsComplete()
{
    return startupDialogsComplete;
}

void QuorvelWindow::deleteInstance(QObject* instance)
{
    if (instance)
        instance->deleteLater();
}

void QuorvelWindow::startIssueReport(bool launchQueued)
{
    Logger::getStream() << Logger::INFO << "QuorvelWindow::startIssueReport launchQueued " << launchQueued << Qt::endl;
    launchDialog(kIssueReportUrl, QuorvelDefinitions::NORMAL, launchQueued, QVariantMap());
}
