#pragma once

#include <QString>

// Folders and files that hold what only this user may read (logs, crash reports, settings): made
// 0700 and 0600 whatever the umask, and tightened when an earlier run left them open to others. What
// another user made or can replace is refused: whatever it holds (a link to a file of this user, a
// FIFO) is theirs to choose.
class PrivateFiles
{
public:
    // Creates `path` and its missing parents, each 0700; an existing `path` of this user becomes 0700.
    // False (nothing changed) when `path` is a link, not a folder, another user's, or lies below a
    // folder that another user can replace (see isKeptFromOthers, applied to the resolved parent).
    static bool makeFolder(const QString& path);
    // Creates the empty file `path` 0600 when it does not exist, never through a link and without
    // waiting; an existing regular file of this user becomes 0600. False for
    // anything else (a link, a FIFO, another user's file). Its folder must exist.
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
    // Whether nobody but root and this user can change what the absolute `path` names: neither it nor
    // any folder above it is a link, each is root's or this user's, and none may be written by group
    // or others, unless it is a sticky folder. `reason`, when given, names the first that fails.
    static bool isKeptFromOthers(const QString& path, QString* reason = nullptr);
};
