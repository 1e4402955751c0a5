#pragma once

#include <QString>

#include <sys/types.h>

// Folders and files that hold what only this user may read (logs, crash reports, settings): made
// 0700 and 0600 whatever the umask, and tightened when an earlier run left them open to others.
//
// A place is this user's own when no other user can change it or anything on the way to it. The path
// is walked as given, from "/", one name at a time and without following a link unseen: each folder
// on the way must be root's or this user's and writable by nobody else, where a sticky folder is fine
// (nobody renames another's entry in it) and so is a folder writable by a group that has no member
// but this user (the user-private-group layout of a umask of 002). A link is followed when the link
// itself is root's or this user's (it lies in a folder that passed), and the walk goes on from what it
// names. In a user namespace that does not map root, root's folders show the kernel's overflow owner,
// which then counts like root. The walk gives the path without links that it checked: later reads
// and writes go there, so a link changed after the check has no effect.
class PrivateFiles
{
public:
    // Why a place is refused: the folder, link or file that fails and what is wrong with it.
    struct Refusal
    {
        enum Cause {
            NONE,
            NOT_ABSOLUTE,
            UNREADABLE,
            OTHER_OWNER,        // a folder or file of another user
            OTHER_OWNERS_LINK,  // a link that another user made
            OTHERS_CAN_WRITE,   // a folder that group members other than this user, or others, may write
            NOT_A_FOLDER,       // something else where a folder must be
            NOT_A_FILE,         // something else (a FIFO, a device, a folder) where a file must be
            TOO_MANY_LINKS,
        };
        Cause cause = NONE;
        QString path;
        // OTHERS_CAN_WRITE: which of them may write.
        bool groupWrites = false;
        bool othersWrite = false;
        // OTHERS_CAN_WRITE by the group: its name.
        QString group;

        bool isRefused() const { return cause != NONE; }
        // The cause in English, for the log: "/home/ann may be written by other users (mode 0777)".
        QString text() const;
        // The shell command that mends it, or "" when no command can.
        QString fixCommand() const;
    };

    // The path without links that `path` (absolute) names, when no other user can change it or
    // anything on the way to it: true with `resolved` set, else false with `refusal` set. A part that
    // does not exist yet is kept as given below the last folder that does. Changes nothing. A folder
    // at the end is held to the same rule as those above it; anything else there is the caller's to
    // check.
    static bool resolve(const QString& path, QString* resolved, Refusal* refusal = nullptr);

    // Checks `path` as resolve() does, then creates it and its missing parents, each 0700; an
    // existing folder at the end must be this user's and becomes 0700. Nothing is made or changed
    // before the whole path has passed. `resolved` gets the folder without links.
    static bool makeFolder(const QString& path, QString* resolved = nullptr, Refusal* refusal = nullptr);
    // Creates the empty file `path` 0600 when it does not exist, never through a link and without
    // waiting; an existing regular file of this user becomes 0600. False for anything else (a link, a
    // FIFO, another user's file). Its folder must exist and be checked already (makeFolder).
    static bool makeFile(const QString& path, Refusal* refusal = nullptr);
    // Whether `path` is a regular file of this user that nobody else may read, write or run (what a
    // file holding secrets must be before it is read).
    static bool isPrivateFile(const QString& path);
    // Whether `path` is an existing folder of this user that no other user can change, nor anything
    // on the way to it (see above); `resolved` gets it without links.
    static bool isOwnFolder(const QString& path, QString* resolved = nullptr);
    // Whether `path` itself (not a link) is a regular file of this user with no other name.
    static bool isOwnSingleFile(const QString& path);
    // Whether nobody but root and this user can change what the absolute `path` names: neither it nor
    // any folder above it is a link, each is root's or this user's, and none may be written by group
    // or others, unless it is a sticky folder. `reason`, when given, names the first that fails.
    static bool isKeptFromOthers(const QString& path, QString* reason = nullptr);

    // The owner that stands for root in this process's user namespace (the kernel's overflow uid when
    // the namespace does not map root), or -1. Tests set it to play such a namespace; -2 finds it again.
    static qint64 rootStandIn();
    static void setRootStandInForTesting(qint64 uid);
};
