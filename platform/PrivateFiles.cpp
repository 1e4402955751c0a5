#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = S_IRWXU;
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;

} // namespace

bool PrivateFiles::makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    struct stat info {};
    if (::lstat(QFile::encodeName(clean).constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return false;
        if (info.st_uid == ::getuid() && (info.st_mode & 07777) != kFolderMode)
            ::chmod(QFile::encodeName(clean).constData(), kFolderMode);
        return true;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo::exists(parent) && !makeFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), kFolderMode) == 0 || errno == EEXIST;
}

bool PrivateFiles::makeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          kFileMode);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                    && (info.st_uid != ::getuid() || (info.st_mode & 07777) == kFileMode
                        || ::fchmod(fd, kFileMode) == 0);
    ::close(fd);
    return ok;
}

bool PrivateFiles::isPrivateFile(const QString& path)
{
    struct stat info {};
    // stat, not lstat: a link to a private file of this user is as good as the file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool PrivateFiles::isOwnFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    struct stat folder {};
    struct stat parent {};
    if (clean.isEmpty() || ::lstat(QFile::encodeName(clean).constData(), &folder) != 0
        || ::lstat(QFile::encodeName(QFileInfo(clean).path()).constData(), &parent) != 0)
        return false;
    const bool folderOk = S_ISDIR(folder.st_mode) && folder.st_uid == ::getuid()
                          && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    const bool parentOk = S_ISDIR(parent.st_mode) && (parent.st_uid == ::getuid() || parent.st_uid == 0)
                          && ((parent.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (parent.st_mode & S_ISVTX) != 0);
    return folderOk && parentOk;
}

bool PrivateFiles::isOwnSingleFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::getuid() && info.st_nlink == 1;
}
