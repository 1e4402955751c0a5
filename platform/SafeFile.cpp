/*
 * Opens the path once and then works on that descriptor alone: type, owner and mode are checked
 * first, and content is read only after they pass. Each failure returns early with a reason and no
 * data.
 */
#include "platform/SafeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every return path; copying is deleted because two owners would close
// the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

SafeFile::Result refused(const QString& why)
{
    SafeFile::Result result;
    result.refusal = why;
    return result;
}

} // namespace

SafeFile::Result SafeFile::read(const QString& path, qint64 maxBytes, Requirements requirements)
{
    const QByteArray name = QFile::encodeName(path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) {
        // Saved at once, as later calls may overwrite errno.
        const int error = errno;
        SafeFile::Result result =
            refused(error == ELOOP ? QStringLiteral("a link") : QString::fromLocal8Bit(std::strerror(error)));
        result.missing = error == ENOENT;
        return result;
    }
    struct stat status = {};
    if (::fstat(file.fd(), &status) != 0)
        return refused(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return refused(QStringLiteral("not a regular file"));
    if ((requirements & OwnedByRootOrUser) && status.st_uid != 0 && status.st_uid != ::geteuid())
        return refused(QStringLiteral("owned by another user"));
    if ((requirements & NotWritableByOthers) && (status.st_mode & (S_IWGRP | S_IWOTH)))
        return refused(QStringLiteral("writable by group or others"));

    // The size is the one seen by fstat, so growth during the read is ignored. With `maxBytes`
    // 4096, a 10000-byte file gives its first 4096 bytes and still counts as ok; a caller that
    // must notice the cut has to allow for one byte more.
    Result result;
    // A QByteArray holds less than 2 GiB; no caller wants anywhere near that much.
    const qint64 wanted = qMin<qint64>(qMin<qint64>(maxBytes, status.st_size), std::numeric_limits<int>::max() / 2);
    result.data.resize(int(qMax<qint64>(wanted, 0)));
    qint64 total = 0;
    while (total < wanted) {
        const ssize_t got = ::read(file.fd(), result.data.data() + total, size_t(wanted - total));
        // A signal interrupted the read before any data came; try again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0)
            break;
        total += got;
    }
    // Drops the unfilled tail when the file shrank while being read.
    result.data.truncate(int(total));
    result.ok = true;
    return result;
}
