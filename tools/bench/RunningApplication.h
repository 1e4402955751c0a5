#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The application (build/bin/VellacorFabrane) as the user runs it, with its main window and views, in
// folders of its own: a registered user (so that the application view, and with it the stand-in
// service, starts at once), the offscreen platform with the software scene graph unless `environment`
// says otherwise, and the stand-in service replaying `script` and reporting into a file of the folder.
// Killed when it goes, if it still runs.
class RunningApplication
{
public:
    explicit RunningApplication(const QByteArray& script, const QProcessEnvironment& extra = {});
    ~RunningApplication();

    // The numbers of the `n`th line of the stand-in's report that starts with `word`, waiting for it
    // (up to ten minutes); empty on time-out or when the application has ended. `peakBeforeKb` gets the
    // process's peak resident memory as last seen before the line came.
    QList<qint64> waitForReport(const QString& word, int n, qint64* peakBeforeKb = nullptr);
    // Every line of the report that starts with `word`, with its numbers; what is there now.
    QList<QList<qint64>> reportLines(const QString& word) const;

    // Milliseconds from SIGTERM to the end of the process, or -1.
    qint64 terminate();

    qint64 pid() const { return m_process.processId(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    static qint64 peakResidentKb(qint64 pid);
    // User and system time the process has used so far, in milliseconds.
    static qint64 cpuMs(qint64 pid);
    // Times the thread has given up the processor of its own accord (woke up for nothing else to do
    // but wait again), as /proc counts them; the main thread's id is the process's.
    static qint64 voluntarySwitches(qint64 pid, qint64 tid);
    // The monotonic clock in nanoseconds, as the stand-in service and the frame stamps read it.
    static qint64 monotonicNs();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};
