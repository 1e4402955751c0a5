#include "shell/RunGuard.h"

#include <QCryptographicHash>
#include <QStandardPaths>

namespace {

const QString kMemLockSalt = QStringLiteral("_memLockKey");
const QString kSharedMemSalt = QStringLiteral("_sharedmemKey");
constexpr int kSegmentSize = 8;

// The semaphore's name carries the user's folder; the segment's key file lies inside it.
QString scopedSemaphoreKey(const QString& derivedKey)
{
    return RunGuard::userScope() + QLatin1Char('/') + derivedKey;
}

} // namespace

QString RunGuard::generateKeyHash(const QString& key, const QString& salt)
{
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString RunGuard::userScope()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

RunGuard::RunGuard(const QString& key)
    : key(key)
    , memLockKey(generateKeyHash(key, kMemLockSalt))
    , sharedmemKey(generateKeyHash(key, kSharedMemSalt))
    , memLock(scopedSemaphoreKey(memLockKey), 1)
{
    sharedMem.setNativeKey(userScope() + QLatin1Char('/') + sharedmemKey);

    // Dropping the last attachment destroys a segment that a crashed holder left behind.
    memLock.acquire();
    {
        QSharedMemory fix;
        fix.setNativeKey(sharedMem.nativeKey());
        fix.attach();
    }
    memLock.release();
}

RunGuard::~RunGuard()
{
    release();
}

bool RunGuard::isAnotherRunning()
{
    if (sharedMem.isAttached())
        return false;

    memLock.acquire();
    const bool isRunning = sharedMem.attach();
    if (isRunning)
        sharedMem.detach();
    memLock.release();
    return isRunning;
}

bool RunGuard::tryToRun()
{
    if (isAnotherRunning())
        return false;

    memLock.acquire();
    const bool result = sharedMem.create(kSegmentSize);
    memLock.release();
    if (!result) {
        release();
        return false;
    }
    return true;
}

void RunGuard::release()
{
    memLock.acquire();
    if (sharedMem.isAttached())
        sharedMem.detach();
    memLock.release();
}
