#include "platform/NoFollowOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// File systems whose "regular" files are the kernel's: they report a size of 0 whatever they hold,
// and reading one may wait for ever (/proc/kmsg) or without end.
bool onKernelFileSystem(int fd)
{
    static const unsigned long kMagics[] = {
        0x9fa0,     // proc
        0x62656572, // sysfs
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0x27e0eb,   // cgroup
        0x63677270, // cgroup2
        0x62656570, // configfs
        0xde5e81e4, // efivarfs
        0x6165676c, // pstore
        0xcafe4a11, // bpf
        0x65735543, // fusectl
        0xf97cff8c, // selinuxfs
        0x42494e4d, // binfmt_misc
    };
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return true;
    const unsigned long magic = static_cast<unsigned long>(info.f_type) & 0xffffffffUL;
    for (const unsigned long known : kMagics) {
        if (magic == known)
            return true;
    }
    return false;
}

// The checked descriptor; `blocking` clears O_NONBLOCK for callers that hand it to readers which
// expect a blocking file.
int openChecked(const QString& path, const NoFollowOpen::Rules& rules, NoFollowOpen::Refusal& why, bool blocking)
{
    why = NoFollowOpen::Refusal();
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
    if (why.reason.isEmpty() && onKernelFileSystem(fd))
        why.reason = QStringLiteral("a file of the kernel's, not of a disk");
    if (why.reason.isEmpty() && blocking) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            why.reason = errorText(errno);
    }
    if (!why.reason.isEmpty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int NoFollowOpen::openRegular(const QString& path, const Rules& rules, Refusal* refusal)
{
    Refusal ignored;
    return openChecked(path, rules, refusal ? *refusal : ignored, true);
}

bool NoFollowOpen::readRegular(const QString& path, const Rules& rules, QByteArray* content, Refusal* refusal)
{
    // Read without blocking: a file that would make a reader wait is not one of the disk's, and is
    // refused rather than waited for.
    Refusal ignored;
    const int fd = openChecked(path, rules, refusal ? *refusal : ignored, false);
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
            failure = errno == EAGAIN ? QStringLiteral("would wait for data") : errorText(errno);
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
