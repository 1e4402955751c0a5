#pragma once

#include <QQuickImageProvider>
#include <QUrl>

// The image provider "localIcons": the views load icons and pictures that lie outside the
// application (named by a profile, the service or a desktop entry) through it instead of by their
// file URL, so that the file is read once, through a descriptor that was checked (App::imageFromFile),
// and a file swapped for a FIFO or a link after the check is never opened by the views' reader.
class LocalIconImageProvider : public QQuickImageProvider
{
public:
    static const QString PROVIDER_NAME;

    LocalIconImageProvider();

    // The provider's URL of the local file `path`.
    static QUrl urlOf(const QString& path);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
