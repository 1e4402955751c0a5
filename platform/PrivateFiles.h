#pragma once

#include <QString>

// Folders and files that hold what only this user may read (logs, crash reports, settings): made
// 0700 and 0600 whatever the umask, and tightened when an earlier run left them open to others.
class PrivateFiles
{
public:
    // Creates `path` and its missing parents, each 0700; an existing `path` of this user becomes 0700.
    static bool makeFolder(const QString& path);
    // Creates the empty file `path` 0600 when it does not exist, never through a link; an existing
    // regular file of this user becomes 0600. Its folder must exist.
    static bool makeFile(const QString& path);
    // Whether `path` is a regular file of this user that nobody else may read, write or run (what a
    // file holding secrets must be before it is read).
    static bool isPrivateFile(const QString& path);
    // Whether `path` is a folder (not a link) of this user that nobody else may write to, in a parent
    // folder that nobody else may rename it out of (of this user or root, and writable by nobody
    // else unless sticky): what a folder must be before files found in it are taken as this user's.
    static bool isOwnFolder(const QString& path);
    // Whether `path` itself (not a link) is a regular file of this user with no other name.
    static bool isOwnSingleFile(const QString& path);
};
