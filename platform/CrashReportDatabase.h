#pragma once

#include "platform/PrivateFiles.h"

#include <QString>
#include <QStringList>

#include <memory>

// The folder where crash reports are kept until they are uploaded:
//   new/        reports being written by a crashing process
//   pending/    finished reports waiting for their upload
//   completed/  reports that were uploaded, or that stay here because uploads are off
//   settings.ini  the database's settings (uploads on or off)
// The crashing process writes its report straight into the database, so a report exists even when
// the handler process is not running; the handler only uploads.
class CrashReportDatabase
{
public:
    static const QString NEW_FOLDER;
    static const QString PENDING_FOLDER;
    static const QString COMPLETED_FOLDER;
    static const QString REPORT_SUFFIX;

    // Opens the database at `path`, creating its folders when needed; null when they can't be made
    // (`refusal` then says why).
    static std::unique_ptr<CrashReportDatabase> initialize(const QString& path,
                                                           PrivateFiles::Refusal* refusal = nullptr);

    // The database's folder as checked when it was opened, without links.
    QString path() const { return m_path; }

    bool uploadsEnabled() const;
    bool setUploadsEnabled(bool enabled);

    // Absolute paths of the finished reports, oldest first.
    QStringList pendingReports() const;
    QStringList completedReports() const;

    // Moves a pending report to the completed ones; false when it could not be moved.
    bool markCompleted(const QString& reportPath);

private:
    explicit CrashReportDatabase(const QString& path);
    QString settingsPath() const;
    QStringList reportsIn(const QString& folder) const;

    QString m_path;
};
