#include "profiles/LocalIconImageProvider.h"

#include "profiles/App.h"

const QString LocalIconImageProvider::PROVIDER_NAME = QStringLiteral("localIcons");

namespace {

// The path travels encoded: characters such as '?', '#' or '%' in a file name would otherwise be
// taken as parts of the URL on the way to the provider.
constexpr QByteArray::Base64Options kIdEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

LocalIconImageProvider::LocalIconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QUrl LocalIconImageProvider::urlOf(const QString& path)
{
    return QUrl(QStringLiteral("image://") + PROVIDER_NAME + QLatin1Char('/')
                + QString::fromLatin1(path.toUtf8().toBase64(kIdEncoding)));
}

QImage LocalIconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(id.toLatin1(), kIdEncoding);
    const QString path = decoded ? QString::fromUtf8(*decoded) : QString();
    // Only local files: a resource path would let a crafted URL read any embedded file.
    QImage image = path.isEmpty() || path.startsWith(QLatin1Char(':')) ? QImage() : App::imageFromFile(path);
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.width() > 0 && requestedSize.height() > 0
        && (image.width() > requestedSize.width() || image.height() > requestedSize.height()))
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
