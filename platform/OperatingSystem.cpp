/*
 * Derives the system's name and version from the kernel type and release that QSysInfo reports.
 */
#include "platform/OperatingSystem.h"

#include <QStringList>
#include <QSysInfo>

QString OperatingSystem::name()
{
    const QString kernel = QSysInfo::kernelType();
    return kernel.left(1).toUpper() + kernel.mid(1);
}

QString OperatingSystem::version()
{
    return versionFromKernel(QSysInfo::kernelVersion());
}

QString OperatingSystem::versionFromKernel(const QString& kernelVersion)
{
    const QStringList parts = kernelVersion.split(QLatin1Char('.'));
    // Text without a dot, even empty text, splits into one part, so at(1) would be out of range.
    if (parts.size() < 2)
        return kernelVersion;
    return parts.at(0) + QLatin1Char('.') + parts.at(1);
}
