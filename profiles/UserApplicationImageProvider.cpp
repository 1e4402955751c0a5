/*
 * Turns an executable name into a scaled icon. requestPixmap() looks the name up in AppModel,
 * takes the image that application holds, then asks the icon source owned by the provider, and
 * finally falls back to the built-in picture. Each step runs only when the one before it gave no
 * image.
 */
#include "profiles/UserApplicationImageProvider.h"

#include "profiles/AppModel.h"

namespace {

constexpr int kIconSide = 256;

} // namespace

const QString UserApplicationImageProvider::DEFAULT_ICON_PATH = QStringLiteral(":/img/icons/defaultmac.png");

UserApplicationImageProvider::UserApplicationImageProvider()
    : UserApplicationImageProvider(ApplicationIconSource::create())
{
}

UserApplicationImageProvider::UserApplicationImageProvider(std::unique_ptr<ApplicationIconSource> source)
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
    , m_source(std::move(source))
{
}

QPixmap UserApplicationImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    // The views lay the icon out at this size, whatever image follows.
    if (size)
        *size = QSize(kIconSide, kIconSide);

    QPixmap pixmap;
    if (const QSharedPointer<App> app = AppModel::getInstance()->getSecondaryByExe(id)) {
        // A running application's own image is empty: its icon is the desktop's, found from the
        // service's record.
        QImage image = app->iconData();
        if (image.isNull() && m_source) {
            // An icon URL that is not a local file is passed as an empty path, which leaves the
            // source the application's path and executable name to go by.
            const QUrl iconUrl = app->iconUrl();
            image = m_source->iconImage(iconUrl.isLocalFile() ? iconUrl.toLocalFile() : QString(), app->path(),
                                        app->executableName());
        }
        pixmap = QPixmap::fromImage(image);
    }
    if (pixmap.isNull())
        pixmap = QPixmap(DEFAULT_ICON_PATH);

    // Each side defaults on its own: a request for 64 by 0 gives a target of 64 by 256, in which a
    // square icon becomes 64 by 64.
    const QSize target(requestedSize.width() < 1 ? kIconSide : requestedSize.width(),
                       requestedSize.height() < 1 ? kIconSide : requestedSize.height());
    return pixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
