/*
 * Keeps one QML view inside a top-level container widget and shows or hides that container on
 * request. The constructor builds both only when a global QML engine exists; otherwise both
 * pointers stay null, which the methods check before using them. show hands the active profile to
 * the layout controller found inside the QML scene and then raises the container, while a layout
 * update from QuorvelLayout leads straight to hide.
 */
#include "ui/PreviewLayoutDialog.h"

#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "ui/LayoutViewController.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QWidget>

namespace {

const QUrl kPreviewSource(QStringLiteral("qrc:/views/module_layout/PreviewLayoutView.qml"));

} // namespace

PreviewLayoutDialog* PreviewLayoutDialog::_instance = nullptr;

PreviewLayoutDialog* PreviewLayoutDialog::getInstance()
{
    if (!_instance)
        _instance = new PreviewLayoutDialog();
    return _instance;
}

PreviewLayoutDialog::PreviewLayoutDialog()
    : QObject(nullptr)
{
    QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine();
    if (!engine) {
        // Before the views exist (and in programs without them) there is nothing to draw with.
        Logger::getStream() << Logger::WARNING << "PreviewLayoutDialog: no QML engine, the preview is not shown"
                            << Qt::endl;
        return;
    }
    view = new QQuickView(engine, nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(kPreviewSource);
    // Load errors are only logged. The container is still built, and the missing root object later
    // shows up as a null controller.
    for (const QQmlError& error : view->errors())
        Logger::getStream() << Logger::WARNING << "PreviewLayoutDialog: " << error.toString() << Qt::endl;
    view->setColor(Qt::transparent);

    // The container takes ownership of the view, so deleting the container deletes the view too.
    // Both members are QPointers and turn null when that happens.
    container = QWidget::createWindowContainer(view, nullptr, Qt::WindowFlags());
    container->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    container->setWindowState(Qt::WindowMaximized);
    // Without a window manager (or one that ignores the state) the window still covers the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        container->setGeometry(screen->availableGeometry());
    container->setAttribute(Qt::WA_TranslucentBackground);
    container->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->resize(container->width(), container->height());

    m_layoutConnection =
        connect(QuorvelLayout::getInstance(), &QuorvelLayout::layoutModelUpdated, this, &PreviewLayoutDialog::hide);
}

PreviewLayoutDialog::~PreviewLayoutDialog()
{
    // Cut first, so that no layout update can call hide while the windows are being taken down.
    disconnect(m_layoutConnection);
    if (container && container->isVisible())
        container->hide();
    if (view)
        view->deleteLater();
    if (container)
        container->deleteLater();
    // Lets the next getInstance call create a fresh preview instead of returning a dangling
    // pointer.
    if (_instance == this)
        _instance = nullptr;
}

void PreviewLayoutDialog::show()
{
    // Only the log line is throttled; the request itself is carried out either way. hide uses the
    // same throttle.
    if (m_requestLines.admit())
        Logger::getStream() << Logger::INFO << "PreviewLayoutDialog::show" << m_requestLines.suppressedNote() << Qt::endl;
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->activeProfile();
    // A tab that shows the application grid has no kit to preview.
    if (!profile || !profile->hasApp() || !container)
        return;
    // The profile is set before the container appears, so the window does not come up with the
    // previous one. Without a controller the container is still shown.
    if (LayoutViewController* controller = getLayoutViewControllerInstance()) {
        controller->setProfile(profile);
        controller->displayLayout(false);
    }
    container->show();
    container->setFocus(Qt::OtherFocusReason);
}

void PreviewLayoutDialog::hide()
{
    if (m_requestLines.admit())
        Logger::getStream() << Logger::INFO << "PreviewLayoutDialog::hide" << m_requestLines.suppressedNote() << Qt::endl;
    if (container)
        container->hide();
}

LayoutViewController* PreviewLayoutDialog::getLayoutViewControllerInstance() const
{
    // The root object is null until the QML source has loaded successfully. The search below goes
    // by objectName through all descendants, so renaming the item in the QML makes this return
    // null.
    if (!view || !view->rootObject())
        return nullptr;
    return view->rootObject()->findChild<LayoutViewController*>(QStringLiteral("previewLayoutViewController"));
}

void PreviewLayoutDialog::setPreviewLayoutDialog()
{
    LayoutViewController* controller = getLayoutViewControllerInstance();
    if (!controller)
        return;
    controller->updateLayoutViewProperty("rotationAngle", QuorvelLayout::getInstance()->getRotation());
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->activeProfile();
    // Without an active profile the title is cleared, so the one written earlier does not linger.
    controller->updateLayoutViewProperty("tabTitle", profile ? profile->title() : QString());
}

bool PreviewLayoutDialog::isShown() const
{
    return container && container->isVisible();
}
