#include "platform/LinuxApplicationIconSource.h"

#include "platform/NoFollowOpen.h"
#include "platform/OutsideImage.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");
const QString kMainGroup = QStringLiteral("[Desktop Entry]");
const QString kIconKey = QStringLiteral("Icon=");
const QString kApplicationsFolder = QStringLiteral("applications/");
constexpr int kIconSize = 256;
// Bounds of what a desktop entry or an icon file may cost to read: a small file can announce an
// image that needs gigabytes once decoded.
constexpr qint64 kMaxDesktopEntryBytes = 1024 * 1024;
constexpr qint64 kMaxIconFileBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxIconPixels = 4096 * 4096;

} // namespace

std::unique_ptr<ApplicationIconSource> ApplicationIconSource::create()
{
    return std::make_unique<LinuxApplicationIconSource>();
}

QImage LinuxApplicationIconSource::iconImage(const QString& icon, const QString& path,
                                             const QString& executableName) const
{
    QImage image = resolve(icon);
    if (image.isNull() && path.endsWith(kDesktopSuffix))
        image = resolve(desktopEntryIcon(path));
    if (image.isNull() && !executableName.isEmpty() && !executableName.contains(QLatin1Char('/'))) {
        const QString entry = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     kApplicationsFolder + executableName + kDesktopSuffix);
        if (!entry.isEmpty())
            image = resolve(desktopEntryIcon(entry));
        if (image.isNull())
            image = themeIcon(executableName);
    }
    return image;
}

QString LinuxApplicationIconSource::desktopEntryIcon(const QString& desktopFile)
{
    // The path comes from outside: only a regular file is read, never a FIFO or device that would
    // block the reader, checked on the opened descriptor so that it cannot be swapped after the check.
    QByteArray content;
    if (!NoFollowOpen::readRegular(desktopFile, {kMaxDesktopEntryBytes, false, false}, &content))
        return QString();
    QTextStream stream(content);
    bool inMainGroup = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == kMainGroup;
        else if (inMainGroup && line.startsWith(kIconKey))
            return line.mid(kIconKey.size()).trimmed();
    }
    return QString();
}

QImage LinuxApplicationIconSource::resolve(const QString& icon)
{
    if (icon.isEmpty())
        return QImage();
    // A file is opened first and checked on its descriptor, so that it cannot be swapped between a
    // check and the read.
    const int fd = NoFollowOpen::openRegular(icon, {kMaxIconFileBytes, false, false});
    QFile file;
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
    if (file.isOpen()) {
        // The system's icons and this user's come in every format of the desktop, scalable ones
        // included; another user's file is decoded only as a raster picture, read whole first and cut
        // down to what its pixels need.
        const bool foreign = OutsideImage::isOutsideFile(file.handle());
        QByteArray content;
        QBuffer buffer(&content);
        QImageReader reader;
        if (foreign) {
            // Read no further than the bound, however the file grows meanwhile; read before anything
            // peeks at the file, which would have the rest read through the file's small buffer.
            content = file.read(kMaxIconFileBytes + 1);
            QBuffer head(&content);
            head.open(QIODevice::ReadOnly);
            const QByteArray format = OutsideImage::rasterFormat(&head);
            if (format.isEmpty() || content.size() > kMaxIconFileBytes
                || !OutsideImage::makeQuickToDecode(format, &content))
                return QImage();
            buffer.open(QIODevice::ReadOnly);
            reader.setDevice(&buffer);
            reader.setFormat(format);
            reader.setAutoDetectImageFormat(false);
        } else {
            reader.setDevice(&file);
        }
        const QSize size = reader.size();
        if (size.isValid()
            && qint64(size.width()) * size.height() > (foreign ? OutsideImage::kMaxPixels : kMaxIconPixels))
            return QImage();
        // Scalable icons come without a size of their own: read them at the largest size served.
        if (!size.isValid() || size.width() > kIconSize || size.height() > kIconSize)
            reader.setScaledSize((size.isValid() ? size : QSize(kIconSize, kIconSize))
                                     .scaled(kIconSize, kIconSize, Qt::KeepAspectRatio));
        return reader.read();
    }
    // Theme names carry no folders; older desktop entries name them with the image suffix, which
    // the theme rules leave out (dots alone are part of names such as org.gnome.Files).
    if (icon.contains(QLatin1Char('/')))
        return QImage();
    QString name = icon;
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            name.chop(int(qstrlen(suffix)));
    }
    return themeIcon(name);
}

QImage LinuxApplicationIconSource::themeIcon(const QString& name)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return QImage();
    return icon.pixmap(QSize(kIconSize, kIconSize)).toImage();
}
