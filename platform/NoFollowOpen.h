#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reading a file that someone else may name or replace (an icon of a profile or a desktop entry, a
// file in a shared folder, a settings file beside the installation): the path is opened first,
// without blocking and without following a link in its last component, and every check is made on
// the opened descriptor, so that a file swapped for a FIFO, a device or a link between a check and
// the read is never read.
class NoFollowOpen
{
public:
    struct Rules
    {
        qint64 maxBytes = -1;             // larger files are refused; -1: any size
        bool ownedByUser = false;         // only files of this user
        bool singleLink = false;          // only files with one name (no hard link elsewhere)
        bool ownedByRootOrUser = false;   // only files of the superuser or of this user
        bool notWritableByOthers = false; // neither group nor others may write it
    };

    // Why a path was not opened or read, for the log.
    struct Refusal
    {
        // Nothing at the path at all (not even a dangling link).
        bool missing = false;
        QString reason;
    };

    // A read-only descriptor of `path` when it is a regular file that keeps `rules`, otherwise -1
    // (and `refusal`, when given, says why). The caller closes it. Files of the kernel's own file
    // systems (/proc, /sys and the like) are refused: they pass for regular files, but a read of one
    // can wait for ever. The descriptor is in blocking mode again, which a file on a disk never
    // needs to wait in anyway.
    static int openRegular(const QString& path, const Rules& rules, Refusal* refusal = nullptr);

    // The whole content of `path` read through such a descriptor, without blocking; false when it is
    // refused, cannot be read, would have to wait for data, or grew beyond maxBytes while it was read.
    static bool readRegular(const QString& path, const Rules& rules, QByteArray* content,
                            Refusal* refusal = nullptr);
};
