#include "platform/NoFollowOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return error == ELOOP ? QStringLiteral("a link") : QString::fromLocal8Bit(std::strerror(error));
}

// Empty when the opened file keeps the rules, otherwise why not.
QString broken(const struct stat& info, const NoFollowOpen::Rules& rules)
{
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    if (rules.maxBytes >= 0 && info.st_size > rules.maxBytes)
        return QStringLiteral("larger than %1 bytes").arg(rules.maxBytes);
    if (rules.ownedByUser && info.st_uid != ::getuid())
        return QStringLiteral("not owned by this user");
    if (rules.ownedByRootOrUser && info.st_uid != 0 && info.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    if (rules.notWritableByOthers && (info.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("writable by group or others");
    if (rules.singleLink && info.st_nlink != 1)
        return QStringLiteral("has more than one name");
    return QString();
}

} // namespace

int NoFollowOpen::openRegular(const QString& path, const Rules& rules, Refusal* refusal)
{
    Refusal ignored;
    Refusal& why = refusal ? *refusal : ignored;
    why = Refusal();
    if (path.isEmpty()) {
        why.missing = true;
        why.reason = QStringLiteral("no path");
        return -1;
    }
    // O_NONBLOCK: opening a FIFO nobody writes to would otherwise wait for a writer for ever.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        why.missing = error == ENOENT;
        why.reason = errorText(error);
        return -1;
    }
    struct stat info {};
    why.reason = ::fstat(fd, &info) == 0 ? broken(info, rules) : errorText(errno);
    const int flags = why.reason.isEmpty() ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (why.reason.isEmpty())
            why.reason = errorText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool NoFollowOpen::readRegular(const QString& path, const Rules& rules, QByteArray* content, Refusal* refusal)
{
    const int fd = openRegular(path, rules, refusal);
    if (fd < 0)
        return false;
    QByteArray bytes;
    char buffer[65536];
    QString failure;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failure = errorText(errno);
        if (count <= 0)
            break;
        // The size was checked at the open; a file that grows since then is not read past the bound.
        if (rules.maxBytes >= 0 && bytes.size() + count > rules.maxBytes) {
            failure = QStringLiteral("grew beyond %1 bytes").arg(rules.maxBytes);
            break;
        }
        bytes.append(buffer, int(count));
    }
    ::close(fd);
    if (refusal)
        refusal->reason = failure;
    if (!failure.isEmpty())
        return false;
    if (content)
        *content = bytes;
    return true;
}
