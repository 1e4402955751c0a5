#pragma once

#include "shell/LogThrottle.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class LayoutViewController;
class QQuickView;
class QWidget;

// The floating preview of the kit that the service asks for: a frameless, translucent, always-on-top,
// maximised window with the active profile's layout drawn small on a dark pane. Hidden on any new
// layout; shown again only by the service's next request.
class PreviewLayoutDialog : public QObject
{
    Q_OBJECT

public:
    static PreviewLayoutDialog* _instance;
    // The one preview; the first call creates it. Never null.
    static PreviewLayoutDialog* getInstance();

    ~PreviewLayoutDialog() override;

    void show();
    void hide();
    LayoutViewController* getLayoutViewControllerInstance() const;
    // Writes the core rotation and the active profile's title into the preview's layout item.
    void setPreviewLayoutDialog();

    // For tests and the clean-up: whether the window is up.
    bool isShown() const;

private:
    PreviewLayoutDialog();

    QPointer<QWidget> container;
    QPointer<QQuickView> view;
    QMetaObject::Connection m_layoutConnection;
    // The service asks for the preview message by message: a flood writes a few lines a second.
    LogThrottle m_requestLines;
};
