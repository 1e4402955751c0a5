#pragma once

#include <QString>
#include <QStringList>

// One run of an external tool, started with its program and arguments as separate items (never
// through a shell), its standard input closed at once, and bounded in time. A tool that cannot be
// started, is still running when the time is up (it is then killed), crashes or exits with a code
// other than 0 counts as failed.
class ToolRun
{
public:
    struct Result
    {
        bool succeeded = false;
        // Why the run failed, for the log; empty on success.
        QString failure;
    };

    static Result run(const QString& program, const QStringList& arguments, int timeoutMs);
};
