#include "shell/RunGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockSalt = QStringLiteral("_lockKey");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kFallbackScope = QStringLiteral("/run");

} // namespace

QString RunGuard::generateKeyHash(const QString& key, const QString& salt)
{
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

namespace {

// A folder that this user owns and nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString RunGuard::userScope()
{
    // The session's runtime folder when it is what it must be. Qt's own stand-in for a missing one
    // lies in the shared temporary folder under a name anybody can foresee: never used here.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + kFallbackScope;
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fallback;
}

RunGuard::RunGuard(const QString& key)
    : key(key)
    , lockPath(userScope() + QLatin1Char('/') + generateKeyHash(key, kLockSalt) + kLockSuffix)
{
}

RunGuard::~RunGuard()
{
    release();
}

QString RunGuard::lockFilePath() const
{
    return lockPath;
}

int RunGuard::openLockFile() const
{
    const QByteArray path = QFile::encodeName(lockPath);
    // No links followed, no descriptor handed to the processes this one starts.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        // Before the guards are decided there is no log file: the line goes to standard error.
        qWarning("RunGuard: could not open %s", qUtf8Printable(lockPath));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qWarning("RunGuard: %s is not a file of this user", qUtf8Printable(lockPath));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RunGuard::isAnotherRunning()
{
    if (m_fd >= 0)
        return false;
    const int fd = openLockFile();
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool RunGuard::tryToRun()
{
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile();
    // A lock file that can't be used must not keep the user from working: the start goes on.
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void RunGuard::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
