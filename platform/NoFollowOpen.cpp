#include "platform/NoFollowOpen.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int NoFollowOpen::openRegular(const QString& path, const Rules& rules)
{
    if (path.isEmpty())
        return -1;
    // O_NONBLOCK: opening a FIFO nobody writes to would otherwise wait for a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool accepted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                          && (rules.maxBytes < 0 || info.st_size <= rules.maxBytes)
                          && (!rules.ownedByUser || info.st_uid == ::getuid())
                          && (!rules.singleLink || info.st_nlink == 1);
    const int flags = accepted ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool NoFollowOpen::readRegular(const QString& path, const Rules& rules, QByteArray* content)
{
    const int fd = openRegular(path, rules);
    if (fd < 0)
        return false;
    QByteArray bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        // The size was checked at the open; a file that grows since then is not read past the bound.
        if (rules.maxBytes >= 0 && bytes.size() + count > rules.maxBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, int(count));
    }
    ::close(fd);
    if (ok && content)
        *content = bytes;
    return ok;
}
