#include "platform/CrashReportDatabase.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

const QString CrashReportDatabase::NEW_FOLDER = QStringLiteral("new");
const QString CrashReportDatabase::PENDING_FOLDER = QStringLiteral("pending");
const QString CrashReportDatabase::COMPLETED_FOLDER = QStringLiteral("completed");
const QString CrashReportDatabase::REPORT_SUFFIX = QStringLiteral(".dmp");

namespace {
const QString kUploadsEnabledKey = QStringLiteral("uploadsEnabled");
}

CrashReportDatabase::CrashReportDatabase(const QString& path)
    : m_path(path)
{
}

std::unique_ptr<CrashReportDatabase> CrashReportDatabase::initialize(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // Crash reports hold memory of the process: this user's only. A database folder of another user
    // is not used at all.
    if (!PrivateFiles::makeFolder(absolute))
        return nullptr;
    for (const QString& folder : {NEW_FOLDER, PENDING_FOLDER, COMPLETED_FOLDER}) {
        if (!PrivateFiles::makeFolder(absolute + QLatin1Char('/') + folder))
            return nullptr;
    }
    return std::unique_ptr<CrashReportDatabase>(new CrashReportDatabase(absolute));
}

QString CrashReportDatabase::settingsPath() const
{
    return m_path + QStringLiteral("/settings.ini");
}

bool CrashReportDatabase::uploadsEnabled() const
{
    // QSettings opens the file as it is: a FIFO or a link in its place is not read at all.
    if (!PrivateFiles::isOwnSingleFile(settingsPath()))
        return false;
    return QSettings(settingsPath(), QSettings::IniFormat).value(kUploadsEnabledKey, false).toBool();
}

bool CrashReportDatabase::setUploadsEnabled(bool enabled)
{
    if (!PrivateFiles::makeFile(settingsPath()))
        return false;
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(kUploadsEnabledKey, enabled);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QStringList CrashReportDatabase::reportsIn(const QString& folder) const
{
    QStringList reports;
    const QFileInfoList entries = QDir(m_path + QLatin1Char('/') + folder)
                                      .entryInfoList({QLatin1Char('*') + REPORT_SUFFIX}, QDir::Files,
                                                     QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries)
        reports.append(entry.absoluteFilePath());
    return reports;
}

QStringList CrashReportDatabase::pendingReports() const
{
    return reportsIn(PENDING_FOLDER);
}

QStringList CrashReportDatabase::completedReports() const
{
    return reportsIn(COMPLETED_FOLDER);
}

bool CrashReportDatabase::markCompleted(const QString& reportPath)
{
    const QString target = m_path + QLatin1Char('/') + COMPLETED_FOLDER + QLatin1Char('/')
                           + QFileInfo(reportPath).fileName();
    return QDir().rename(reportPath, target);
}
