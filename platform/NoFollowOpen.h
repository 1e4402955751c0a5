#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reading a file that someone else may name or replace (an icon of a profile or a desktop entry, a
// file in a shared folder): the path is opened first, without blocking and without following a link
// in its last component, and every check is made on the opened descriptor, so that a file swapped
// for a FIFO, a device or a link between a check and the read is never read.
class NoFollowOpen
{
public:
    struct Rules
    {
        qint64 maxBytes = -1;     // larger files are refused; -1: any size
        bool ownedByUser = false; // only files of this user
        bool singleLink = false;  // only files with one name (no hard link elsewhere)
    };

    // A read-only descriptor of `path` when it is a regular file that keeps `rules`, otherwise -1.
    // The caller closes it. The descriptor is in blocking mode again, which a regular file never
    // needs to wait in anyway.
    static int openRegular(const QString& path, const Rules& rules);

    // The whole content of `path` read through such a descriptor; false when it is refused, cannot
    // be read, or grew beyond maxBytes while it was read.
    static bool readRegular(const QString& path, const Rules& rules, QByteArray* content);
};
