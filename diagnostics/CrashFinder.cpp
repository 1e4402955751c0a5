#include "diagnostics/CrashFinder.h"

#include "platform/CrashReportClient.h"
#include "platform/PrivateFiles.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/SettingsWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

const QString CrashFinder::CRASHED_KEY = QStringLiteral("crashed");
const QString CrashFinder::APP_CLOSING_STARTED_KEY = QStringLiteral("appClosingStarted");

namespace {
// Reports of the desktop application and of the service's processes all begin with this word.
const QString kProductReportPrefix = QStringLiteral("Vellacor");
} // namespace

CrashFinder::CrashFinder()
{
    crashHandled = false;
    checkForQuorvelCrashes();
}

CrashFinder::~CrashFinder()
{
    recordCleanEnd();
}

void CrashFinder::checkForQuorvelCrashes()
{
    // The log is not open yet: nothing is logged here.
    QSettings settings;
    crashedPrevSession = settings.value(CRASHED_KEY, false).toBool();
    settings.setValue(CRASHED_KEY, true);
    // A run that died during its close has the mark in its last breadcrumb: its settings, written
    // once at the very end of the shut-down, may still say otherwise.
    const CrashBreadcrumb::Record previous = CrashBreadcrumb::previousRun();
    appClosingStartedPrevSession = settings.value(APP_CLOSING_STARTED_KEY, false).toBool() || previous.closing;
    settings.setValue(APP_CLOSING_STARTED_KEY, false);
    settings.sync();
    // This run has not begun to close, whatever happens before its first breadcrumb.
    if (previous.closing)
        CrashBreadcrumb::write(previous.state, previous.sessionTime);
}

void CrashFinder::recordCleanEnd()
{
    if (m_cleanEndRecorded)
        return;
    m_cleanEndRecorded = true;
    // With whatever else the shut-down has gathered: one write.
    SettingsWriter* writer = SettingsWriter::getInstance();
    writer->setValuesLater({{CRASHED_KEY, false}});
    writer->flush();
}

void CrashFinder::initLogDirectoriesAndCheckForDiagFiles()
{
    collectCrashReports(CrashReportClient::systemReportFolder(), Logger::getStream().logDir().path());
}

void CrashFinder::collectCrashReports(const QString& reportFolder, const QString& logFolder)
{
    logDir = QDir(QFileInfo(logFolder).canonicalFilePath(), QStringLiteral("*"), QDir::Name | QDir::Reversed,
                  QDir::AllEntries | QDir::NoDotAndDotDot);
    diagDir = QDir(reportFolder, QStringLiteral("*"), QDir::Time, QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!diagDir.exists() || logDir.path().isEmpty())
        return;
    // The state folder may lie in a shared place: a report folder that another user made, or can
    // change, holds nothing of this user's, and its files are neither collected nor uploaded. Nor are
    // reports moved into a log folder that is not this user's own. Both are used as checked.
    QString reports;
    QString logs;
    if (!PrivateFiles::isOwnFolder(reportFolder, &reports) || !PrivateFiles::isOwnFolder(logFolder, &logs))
        return;
    diagDir.setPath(reports);
    logDir.setPath(logs);

    const QString extension = LogUtilities::getCrashFileExtension();
    for (const QFileInfo& entry : diagDir.entryInfoList()) {
        // The name up to its first period.
        const QString baseName = entry.fileName().section(QLatin1Char('.'), 0, 0);
        if (!baseName.startsWith(kProductReportPrefix))
            continue;
        if (entry.ownerId() != ::getuid())
            continue;
        LogUtilities::setDiagFileExists(true);
        // Only a report file itself is moved: following a link would carry whatever it points to
        // into the log folder, and from there into the next upload; nor a file with another name
        // elsewhere, which would be uploaded as a report.
        if (!PrivateFiles::isOwnSingleFile(entry.absoluteFilePath()))
            continue;
        // A target that exists already keeps the report where it is (rename never overwrites).
        QFile::rename(entry.absoluteFilePath(), logDir.filePath(baseName + QLatin1Char('.') + extension));
    }
}
