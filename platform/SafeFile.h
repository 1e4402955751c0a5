#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>

// Reads a file that lies where another user may have put something else: the path is opened without
// following a link and without blocking (a FIFO or a device can neither stall nor feed the reader),
// and the checks are made on the opened descriptor, so nothing can be swapped in between the check
// and the read.
class SafeFile
{
public:
    enum Requirement {
        RegularFile = 0x0,
        // Owned by the superuser or by the user this process runs as.
        OwnedByRootOrUser = 0x1,
        // Neither group nor others may write it.
        NotWritableByOthers = 0x2,
    };
    Q_DECLARE_FLAGS(Requirements, Requirement)

    struct Result
    {
        bool ok = false;
        // Nothing at the path at all (not even a dangling link).
        bool missing = false;
        QByteArray data;
        // Why the file was not read, for the log; empty when it was.
        QString refusal;
    };

    // Reads at most `maxBytes` of the regular file at `path`, provided it meets `requirements`.
    static Result read(const QString& path, qint64 maxBytes, Requirements requirements = RegularFile);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SafeFile::Requirements)
