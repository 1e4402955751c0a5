#pragma once

#include "platform/ApplicationIconSource.h"

// Icons as the Linux desktop shows them, tried in this order: the reported icon as an image file,
// the reported icon as a name of the icon theme, the desktop entry that the path names, the desktop
// entry named after the executable (in the applications folders of the data locations), and the
// executable's name in the icon theme. A desktop entry's "Icon" may itself be a file or a theme name.
class LinuxApplicationIconSource : public ApplicationIconSource
{
public:
    QImage iconImage(const QString& icon, const QString& path, const QString& executableName) const override;

    // The "Icon" value of a desktop entry's main group; empty when the file has none or is unreadable.
    static QString desktopEntryIcon(const QString& desktopFile);

private:
    // An image file, or else an icon of the theme by that name.
    static QImage resolve(const QString& icon);
    static QImage themeIcon(const QString& name);
};
