/*
 * Finds and opens a private INI file in a fixed order: existence, then ownership and mode, then
 * parsing. The settings readers share it, so a refused file looks the same to each of them: a null
 * pointer and one log line.
 */
#include "diagnostics/PrivateConfiguration.h"

#include "platform/PrivateFiles.h"
#include "shell/Logger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString PrivateConfiguration::path(const QString& fileName)
{
    // The organisation name has to be set on the application before this is called, or the folder
    // is missing from the path.
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QLatin1Char('/')
           + QCoreApplication::organizationName() + QLatin1Char('/') + fileName;
}

std::unique_ptr<QSettings> PrivateConfiguration::open(const QString& path, const char* reader, const char* kind,
                                                      const char* consequence)
{
    if (!QFileInfo::exists(path)) {
        // A missing file is logged as information only, because running without one is an ordinary
        // setup.
        Logger::getStream() << Logger::INFO << reader << " - no " << kind << " configuration at " << path << "; "
                            << consequence << Qt::endl;
        return nullptr;
    }
    if (!PrivateFiles::isPrivateFile(path)) {
        Logger::getStream() << Logger::WARNING << reader << " - " << path
                            << " is not a regular file of this user with mode 0600; " << consequence << Qt::endl;
        return nullptr;
    }
    // The format is given explicitly because the native one differs between platforms. The
    // constructor reports no error itself; a failed read or parse shows only in status().
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (file->status() != QSettings::NoError) {
        Logger::getStream() << Logger::WARNING << reader << " - cannot read " << path << "; " << consequence
                            << Qt::endl;
        return nullptr;
    }
    return file;
}
