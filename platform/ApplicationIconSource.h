#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Where the icon of an application that runs on the machine comes from: the desktop knows it by the
// icon that the service reports (an image file or an icon name), by the application's path or by its
// executable name. A plain interface, so that tests can stand in for the desktop.
class ApplicationIconSource
{
public:
    virtual ~ApplicationIconSource() = default;

    // The application's icon at its best size up to 256 by 256; a null image when the desktop has none.
    virtual QImage iconImage(const QString& icon, const QString& path, const QString& executableName) const = 0;

    // The source of the desktop this build runs on.
    static std::unique_ptr<ApplicationIconSource> create();
};
