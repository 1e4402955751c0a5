#pragma once

#include <QMap>
#include <QString>

// The crash-report client of the application. Once started, a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS) makes the process write a report into the database's pending
// folder before it dies; the handler process, started beside it, uploads pending reports when the
// application ends and uploads are switched on in the database.
//
// A report is a text file: its first line "Fabrane crash report", then "signal", "pid", "time" and
// the annotations as "name: value" lines, then the stack ("backtrace:") and the process's memory
// map ("maps:").
//
// This platform has no system crash reporter that files user reports, so the client files them the
// way one would: a copy of each report goes into systemReportFolder() as
// "<process name>_<YYYY-MM-DD-HHMMSS>_<host>.crash" (time in UTC), where the start-up crash check
// of the next run collects it.
class CrashReportClient
{
public:
    // The folder of the user's crash reports: "DiagnosticReports" in the product's folder under the
    // user's state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString systemReportFolder();
    // The process name that starts the report copies' names; set before startHandler().
    static void setSystemReportProcessName(const QString& processName);

    // Handler options, as the handler program reads them.
    static const QString DATABASE_OPTION;
    static const QString METRICS_OPTION;
    static const QString URL_OPTION;
    static const QString ANNOTATION_OPTION;
    static const QString CLIENT_FD_OPTION;

    // Installs the crash handlers of this process (once; a second start only starts another
    // handler) and starts the handler program detached. The handler is told the database, the
    // metrics folder, the upload address and the annotations, and gets the read end of a pipe whose
    // write end this process holds, so it sees this process end whatever way it ends. False when
    // the database folders or the handler process can't be made; the reports are still written
    // when only the handler failed.
    bool startHandler(const QString& handlerPath, const QString& databasePath, const QString& metricsPath,
                      const QString& uploadUrl, const QMap<QString, QString>& annotations);

private:
    static bool installCrashHandlers(const QString& databasePath, const QMap<QString, QString>& annotations);
};
