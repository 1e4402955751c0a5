#pragma once

#include <QDir>
#include <QObject>
#include <QString>

// How the previous run ended, read once at start, and the collection of this product's crash
// reports into the log folder so that the next log upload carries them.
//
// Two settings flags carry the answer across runs: "crashed" is true while a run is in progress and
// every orderly end sets it back to false; "appClosingStarted" is true once a run began a real close.
// The entry point constructs the finder after the run guards (a start that ends at a guard leaves
// the running instance's flags alone) and before anything of this run writes the flags.
class CrashFinder : public QObject
{
    Q_OBJECT

public:
    static const QString CRASHED_KEY;
    static const QString APP_CLOSING_STARTED_KEY;

    // Reads the previous run's flags and marks this run as running (checkForQuorvelCrashes).
    CrashFinder();
    // Records the clean end, unless recordCleanEnd() has done so already.
    ~CrashFinder() override;

    // Previous run's flags in, this run's flags set: "crashed" true, "appClosingStarted" false.
    void checkForQuorvelCrashes();
    // Sets both folders and moves the product's crash reports from the user's crash-report folder
    // into the log folder as "<base name>.<crash-file extension>". Called once the logger is set up.
    void initLogDirectoriesAndCheckForDiagFiles();
    // The same with the folders given (tests); `reportFolder` stands for the user's crash-report folder.
    void collectCrashReports(const QString& reportFolder, const QString& logFolder);

    // Writes "crashed" = false now, once: an end that starts a new run (a restart) must write it
    // before the new run sets it, not when this object goes away afterwards.
    void recordCleanEnd();

    // The user's crash-report folder, sorted newest first.
    QDir diagDir;
    // The log folder (canonical path); only used to form the targets.
    QDir logDir;
    // Set by the main window's start-up crash check once it has acted on the crash.
    bool crashHandled = false;
    // "crashed" as found at start: the previous run ended without an orderly end.
    bool crashedPrevSession = false;
    // "appClosingStarted" as found at start: the previous run had begun to close.
    bool appClosingStartedPrevSession = false;

signals:
    void status(QString statusMessage);

private:
    bool m_cleanEndRecorded = false;
};
