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

std::unique_ptr<CrashReportDatabase> CrashReportDatabase::initialize(const QString& path, PrivateFiles::Refusal* refusal)
{
    // Crash reports hold memory of the process: this user's only. A database folder that another user
    // made or can change is not used at all; the one that was checked is used from then on.
    QString folder;
    if (!PrivateFiles::makeFolder(QDir::cleanPath(QDir(path).absolutePath()), &folder, refusal))
        return nullptr;
    for (const QString& inner : {NEW_FOLDER, PENDING_FOLDER, COMPLETED_FOLDER}) {
        if (!PrivateFiles::makeFolder(folder + QLatin1Char('/') + inner, nullptr, refusal))
            return nullptr;
    }
    return std::unique_ptr<CrashReportDatabase>(new CrashReportDatabase(folder));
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
