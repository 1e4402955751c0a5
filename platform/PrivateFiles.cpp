#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t kFolderMode = S_IRWXU;
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
// As the kernel's own bound on links followed in one lookup.
constexpr int kMaxLinks = 40;
// Names walked in all, links' names included: a bound for paths that a link makes endless.
constexpr int kMaxSteps = 4096;
// The account databases are read once per group; a directory service that lists more accounts than
// this leaves a group-writable folder refused rather than the start waiting for the list.
constexpr int kMaxAccounts = 100000;
constexpr size_t kMaxEntryBuffer = 1 << 20;

constexpr qint64 kNotSet = -2;
std::atomic<qint64> g_rootStandInForTesting {kNotSet};

using Refusal = PrivateFiles::Refusal;

bool refuse(Refusal* refusal, Refusal::Cause cause, const QString& path)
{
    if (refusal) {
        *refusal = Refusal();
        refusal->cause = cause;
        refusal->path = path;
    }
    return false;
}

QByteArray readSmallFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// In a user namespace (a container of a desktop toolbox, a sandbox) the owners that the namespace does
// not map, root among them, show the kernel's overflow uid: such a folder counts as root's. Outside
// one, the overflow uid is an account like any other.
qint64 findRootStandIn()
{
    const QByteArray map = readSmallFile("/proc/self/uid_map").simplified();
    if (map.isEmpty() || map == "0 0 4294967295")
        return -1;
    bool ok = false;
    const qint64 overflow = readSmallFile("/proc/sys/kernel/overflowuid").trimmed().toLongLong(&ok);
    return ok && overflow != qint64(::geteuid()) ? overflow : -1;
}

bool ownerIsTrusted(uid_t owner)
{
    if (owner == 0 || owner == ::geteuid())
        return true;
    const qint64 standIn = PrivateFiles::rootStandIn();
    return standIn >= 0 && qint64(owner) == standIn;
}

QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_name);
    return QString();
}

struct GroupFacts
{
    QString name;
    bool onlyThisUser = false;
};

// Whether `gid` is this user's private group: at least one member, and none but this user, neither
// listed in the group nor holding it as an account's own group.
GroupFacts inspectGroup(gid_t gid)
{
    GroupFacts facts;
    const uid_t user = ::geteuid();
    const QString name = userName(user);
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    int error = 0;
    while ((error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < kMaxEntryBuffer)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return facts;
    facts.name = QFile::decodeName(found->gr_name);
    int members = 0;
    for (char** member = found->gr_mem; *member; ++member) {
        if (name.isEmpty() || QFile::decodeName(*member) != name)
            return facts;
        ++members;
    }
    // The account list is one enumeration for the whole process; the lock keeps this walk's own.
    static QMutex enumeration;
    QMutexLocker locker(&enumeration);
    ::setpwent();
    std::vector<char> accountBuffer(16384);
    struct passwd account {};
    struct passwd* next = nullptr;
    bool others = false;
    bool complete = false;
    for (int seen = 0; seen < kMaxAccounts; ++seen) {
        const int result = ::getpwent_r(&account, accountBuffer.data(), accountBuffer.size(), &next);
        if (result == ERANGE && accountBuffer.size() < kMaxEntryBuffer) {
            accountBuffer.resize(accountBuffer.size() * 2);
            continue;
        }
        if (result != 0 || !next) {
            complete = result == ENOENT || (result == 0 && !next);
            break;
        }
        if (next->pw_gid != gid)
            continue;
        if (next->pw_uid != user) {
            others = true;
            break;
        }
        ++members;
    }
    ::endpwent();
    facts.onlyThisUser = complete && !others && members > 0;
    return facts;
}

GroupFacts groupFacts(gid_t gid)
{
    static QMutex lock;
    static QHash<gid_t, GroupFacts> known;
    {
        QMutexLocker locker(&lock);
        const auto it = known.constFind(gid);
        if (it != known.constEnd())
            return *it;
    }
    const GroupFacts facts = inspectGroup(gid);
    QMutexLocker locker(&lock);
    known.insert(gid, facts);
    return facts;
}

// Whether no other user can change what the folder holds.
bool folderKeptFromOthers(const QString& path, const struct stat& info, Refusal* refusal)
{
    if (!ownerIsTrusted(info.st_uid))
        return refuse(refusal, Refusal::OTHER_OWNER, path);
    if (info.st_mode & S_ISVTX)
        return true;
    const bool othersWrite = info.st_mode & S_IWOTH;
    bool groupWrites = false;
    QString group;
    if (info.st_mode & S_IWGRP) {
        const GroupFacts facts = groupFacts(info.st_gid);
        groupWrites = !facts.onlyThisUser;
        group = facts.name.isEmpty() ? QString::number(info.st_gid) : facts.name;
    }
    if (!othersWrite && !groupWrites)
        return true;
    refuse(refusal, Refusal::OTHERS_CAN_WRITE, path);
    if (refusal) {
        refusal->othersWrite = othersWrite;
        refusal->groupWrites = groupWrites;
        refusal->group = groupWrites ? group : QString();
    }
    return false;
}

QString join(const QString& folder, const QString& name)
{
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

enum class End {
    // A folder at the end is held to the rule of the folders above it.
    KeptFolder,
    // A folder at the end must be this user's; its mode is the caller's to tighten.
    OwnFolder,
};

// The walk itself; see PrivateFiles::resolve. `missing` gets the names below the last existing
// folder (empty when the whole path exists).
bool walk(const QString& path, End end, QString* resolved, QStringList* missing, Refusal* refusal)
{
    if (!QDir::isAbsolutePath(path))
        return refuse(refusal, Refusal::NOT_ABSOLUTE, path);
    // The names still to walk, the next one last.
    QStringList pending = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::reverse(pending.begin(), pending.end());
    QString current = QStringLiteral("/");
    struct stat info {};
    if (::lstat("/", &info) != 0)
        return refuse(refusal, Refusal::UNREADABLE, current);
    if (!folderKeptFromOthers(current, info, refusal))
        return false;
    int links = 0;
    int steps = 0;
    while (!pending.isEmpty()) {
        if (++steps > kMaxSteps)
            return refuse(refusal, Refusal::TOO_MANY_LINKS, current);
        const QString name = pending.takeLast();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // `current` has no links: its parent is the folder walked before it.
            current = QFileInfo(current).path();
            continue;
        }
        const QString next = join(current, name);
        const QByteArray encoded = QFile::encodeName(next);
        if (::lstat(encoded.constData(), &info) != 0) {
            if (errno != ENOENT)
                return refuse(refusal, Refusal::UNREADABLE, next);
            // Nothing here yet: the rest is made below a folder that passed.
            QStringList rest{name};
            while (!pending.isEmpty())
                rest.append(pending.takeLast());
            const QString tail = QDir::cleanPath(rest.join(QLatin1Char('/')));
            if (tail.startsWith(QLatin1String("..")))
                return refuse(refusal, Refusal::UNREADABLE, next);
            if (missing)
                *missing = tail.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (resolved)
                *resolved = join(current, tail);
            return true;
        }
        const bool last = pending.isEmpty();
        if (S_ISLNK(info.st_mode)) {
            // The folder it lies in passed: only its owner (or that folder's) can change it.
            if (!ownerIsTrusted(info.st_uid))
                return refuse(refusal, Refusal::OTHER_OWNERS_LINK, next);
            if (++links > kMaxLinks)
                return refuse(refusal, Refusal::TOO_MANY_LINKS, next);
            QByteArray target(4096, '\0');
            const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
            if (length <= 0 || length >= target.size())
                return refuse(refusal, Refusal::UNREADABLE, next);
            target.resize(int(length));
            const QString text = QFile::decodeName(target);
            QStringList names = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            std::reverse(names.begin(), names.end());
            pending.append(names);
            if (text.startsWith(QLatin1Char('/')))
                current = QStringLiteral("/");
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (last && end == End::OwnFolder) {
                if (info.st_uid != ::geteuid())
                    return refuse(refusal, Refusal::OTHER_OWNER, next);
            } else if (!folderKeptFromOthers(next, info, refusal)) {
                return false;
            }
            current = next;
            continue;
        }
        // A file (or FIFO, device, socket): only at the end, and only where no folder must be.
        if (!last)
            return refuse(refusal, Refusal::NOT_A_FOLDER, next);
        current = next;
    }
    if (missing)
        missing->clear();
    if (resolved)
        *resolved = current;
    return true;
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString PrivateFiles::Refusal::text() const
{
    switch (cause) {
    case NONE:
        return QString();
    case NOT_ABSOLUTE:
        return path + QStringLiteral(" is not an absolute path");
    case UNREADABLE:
        return path + QStringLiteral(" cannot be read");
    case OTHER_OWNER:
        return path + QStringLiteral(" belongs to another user");
    case OTHER_OWNERS_LINK:
        return path + QStringLiteral(" is a link of another user");
    case OTHERS_CAN_WRITE: {
        QString text = path + QStringLiteral(" may be written by other users");
        if (groupWrites)
            text += QStringLiteral(" (its group ") + group + QStringLiteral(" has other members)");
        return text;
    }
    case NOT_A_FOLDER:
        return path + QStringLiteral(" is not a folder");
    case NOT_A_FILE:
        return path + QStringLiteral(" is not a regular file of this user");
    case TOO_MANY_LINKS:
        return path + QStringLiteral(" leads through too many links");
    }
    return QString();
}

QString PrivateFiles::Refusal::fixCommand() const
{
    const QString quoted = shellQuoted(path);
    switch (cause) {
    case OTHERS_CAN_WRITE:
        return QStringLiteral("chmod %1-w %2")
            .arg(QString(groupWrites ? QStringLiteral("g") : QString()) + (othersWrite ? QStringLiteral("o") : QString()),
                 quoted);
    case OTHER_OWNER: {
        // A place of the wrong owner: a home folder restored from a copy, or a folder or file that a
        // run as root left behind (in a folder that passed, nobody else can have put one).
        const QString name = userName(::geteuid());
        return QStringLiteral("sudo chown %1 %2").arg(name.isEmpty() ? QString::number(::geteuid()) : name, quoted);
    }
    case OTHER_OWNERS_LINK:
        return QStringLiteral("sudo rm %1").arg(quoted);
    case NOT_A_FOLDER:
    case NOT_A_FILE:
        return QStringLiteral("mv %1 %2").arg(quoted, shellQuoted(path + QStringLiteral(".refused")));
    case NONE:
    case NOT_ABSOLUTE:
    case UNREADABLE:
    case TOO_MANY_LINKS:
        break;
    }
    return QString();
}

qint64 PrivateFiles::rootStandIn()
{
    const qint64 forTesting = g_rootStandInForTesting.load();
    if (forTesting != kNotSet)
        return forTesting;
    static const qint64 standIn = findRootStandIn();
    return standIn;
}

void PrivateFiles::setRootStandInForTesting(qint64 uid)
{
    g_rootStandInForTesting.store(uid);
}

bool PrivateFiles::resolve(const QString& path, QString* resolved, Refusal* refusal)
{
    return walk(path, End::KeptFolder, resolved, nullptr, refusal);
}

bool PrivateFiles::makeFolder(const QString& path, QString* resolved, Refusal* refusal)
{
    QString folder;
    QStringList missing;
    if (!walk(QDir(path).absolutePath(), End::OwnFolder, &folder, &missing, refusal))
        return false;
    // The whole path passed: now the missing folders are made, each as this user's own. One that
    // appears meanwhile is taken only when it is a folder of this user's (the open below).
    QString made = folder;
    for (int i = 0; i < missing.size(); ++i)
        made = QFileInfo(made).path();
    for (const QString& name : qAsConst(missing)) {
        made = join(made, name);
        if (::mkdir(QFile::encodeName(made).constData(), kFolderMode) != 0 && errno != EEXIST)
            return refuse(refusal, Refusal::UNREADABLE, made);
    }
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return refuse(refusal, errno == ENOTDIR || errno == ELOOP ? Refusal::NOT_A_FOLDER : Refusal::UNREADABLE,
                      folder);
    struct stat info {};
    bool ok = ::fstat(descriptor, &info) == 0;
    if (ok && info.st_uid != ::geteuid())
        ok = refuse(refusal, Refusal::OTHER_OWNER, folder);
    else if (ok && (info.st_mode & 07777) != kFolderMode && ::fchmod(descriptor, kFolderMode) != 0)
        ok = refuse(refusal, Refusal::UNREADABLE, folder);
    ::close(descriptor);
    if (ok && resolved)
        *resolved = folder;
    return ok;
}

bool PrivateFiles::makeFile(const QString& path, Refusal* refusal)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          kFileMode);
    if (fd < 0)
        return refuse(refusal, errno == ELOOP ? Refusal::OTHER_OWNERS_LINK : Refusal::NOT_A_FILE, path);
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode))
        ok = refuse(refusal, Refusal::NOT_A_FILE, path);
    else if (ok && info.st_uid != ::geteuid())
        ok = refuse(refusal, Refusal::OTHER_OWNER, path);
    else if (ok && (info.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0)
        ok = refuse(refusal, Refusal::UNREADABLE, path);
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

bool PrivateFiles::isOwnFolder(const QString& path, QString* resolved)
{
    QString folder;
    QStringList missing;
    struct stat info {};
    if (path.isEmpty() || !walk(QDir(path).absolutePath(), End::KeptFolder, &folder, &missing, nullptr)
        || !missing.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    if (resolved)
        *resolved = folder;
    return true;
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
