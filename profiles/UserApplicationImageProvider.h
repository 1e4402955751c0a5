#pragma once

#include "platform/ApplicationIconSource.h"

#include <QQuickImageProvider>

#include <memory>

// The image provider "runningAppIcons": image://runningAppIcons/<executable name> gives the icon of
// the running application with that executable name, and the default application icon for any other
// name. Sizes: the requested size, 256 for a side asked as 0; the aspect ratio is kept.
class UserApplicationImageProvider : public QQuickImageProvider
{
public:
    static const QString DEFAULT_ICON_PATH;

    // Icons as the desktop of this build shows them.
    UserApplicationImageProvider();
    explicit UserApplicationImageProvider(std::unique_ptr<ApplicationIconSource> source);

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::unique_ptr<ApplicationIconSource> m_source;
};
