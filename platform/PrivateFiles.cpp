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
    const QByteArray name = QFile::encodeName(clean);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        const QString parent = QFileInfo(clean).path();
        struct stat parentInfo {};
        if (parent != clean && ::lstat(QFile::encodeName(parent).constData(), &parentInfo) != 0
            && !makeFolder(parent))
            return false;
        if (::mkdir(name.constData(), kFolderMode) != 0 && errno != EEXIST)
            return false;
        if (::lstat(name.constData(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 07777) != kFolderMode && ::chmod(name.constData(), kFolderMode) != 0)
        return false;
    // Folders above may be reached through links (a home folder moved elsewhere); what they lead to
    // must be kept from others, or another user could rename this folder away and put theirs here.
    const QString parent = QFileInfo(clean).path();
    if (parent == clean)
        return true;
    const QString resolved = QFileInfo(parent).canonicalFilePath();
    return !resolved.isEmpty() && isKeptFromOthers(resolved);
}

bool PrivateFiles::makeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          kFileMode);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                    && ((info.st_mode & 07777) == kFileMode || ::fchmod(fd, kFileMode) == 0);
    ::close(fd);
    return ok;
}

bool PrivateFiles::isPrivateFile(const QString& path)
{
    struct stat info {};
    // stat, not lstat: a link to a private file of this user is as good as the file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool PrivateFiles::isOwnFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    struct stat folder {};
    struct stat parent {};
    if (clean.isEmpty() || ::lstat(QFile::encodeName(clean).constData(), &folder) != 0
        || ::lstat(QFile::encodeName(QFileInfo(clean).path()).constData(), &parent) != 0)
        return false;
    const bool folderOk = S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid()
                          && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    const bool parentOk = S_ISDIR(parent.st_mode) && (parent.st_uid == ::geteuid() || parent.st_uid == 0)
                          && ((parent.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (parent.st_mode & S_ISVTX) != 0);
    return folderOk && parentOk;
}

bool PrivateFiles::isOwnSingleFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

bool PrivateFiles::isKeptFromOthers(const QString& path, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QString current = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(current))
        return refuse(path + QStringLiteral(" is not an absolute path"));
    for (;;) {
        struct stat info {};
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0)
            return refuse(current + QStringLiteral(" cannot be read"));
        if (S_ISLNK(info.st_mode))
            return refuse(current + QStringLiteral(" is a link"));
        if (info.st_uid != 0 && info.st_uid != ::geteuid())
            return refuse(current + QStringLiteral(" belongs to another user"));
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0))
            return refuse(current + QStringLiteral(" may be written by other users"));
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return true;
        current = parent;
    }
}
