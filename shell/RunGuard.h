#pragma once

#include <QString>

// A guard that one process at a time can hold per key: an exclusive lock on a file in the user's
// runtime folder, which only the user can enter. The kernel drops the lock when the holder ends,
// however it ends, so a crashed instance never blocks the next start; another user can neither create
// the file nor hold the lock, and this user's guards don't block or wait for anyone else's.
class RunGuard
{
public:
    explicit RunGuard(const QString& key);
    ~RunGuard();

    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // True when another holder has the lock (never when this guard holds it).
    bool isAnotherRunning();
    // Takes the lock unless another holder has it; never waits.
    bool tryToRun();
    void release();

    // SHA-1 of the UTF-8 bytes of `key` followed by those of `salt`, as 40 lower-case hex digits.
    static QString generateKeyHash(const QString& key, const QString& salt);

    // The folder that scopes every guard and the single-instance server to this user: the session's
    // runtime folder ($XDG_RUNTIME_DIR), or, where there is none that only this user owns and may
    // enter, the folder "run" in the application's data folder.
    static QString userScope();

    // The lock file of this guard.
    QString lockFilePath() const;

private:
    // Opens (creating) the lock file; -1 when it is not a regular file of this user.
    int openLockFile() const;

    const QString key;
    const QString lockPath;
    int m_fd = -1;
};
