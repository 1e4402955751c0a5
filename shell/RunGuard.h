#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// A guard that one process at a time can hold per key: a small shared-memory segment that the holder
// created, looked at only under a named system semaphore. The keys are scoped to the user (through
// the user's runtime folder), so another user's instance neither blocks nor is blocked by this one.
class RunGuard
{
public:
    explicit RunGuard(const QString& key);
    ~RunGuard();

    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    bool isAnotherRunning();
    bool tryToRun();
    void release();

    // SHA-1 of the UTF-8 bytes of `key` followed by those of `salt`, as 40 lower-case hex digits.
    static QString generateKeyHash(const QString& key, const QString& salt);

    // The folder that scopes every guard and the single-instance server to this user.
    static QString userScope();

private:
    const QString key;
    const QString memLockKey;
    const QString sharedmemKey;

    QSharedMemory sharedMem;
    QSystemSemaphore memLock;
};
