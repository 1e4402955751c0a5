#include "shell/CrashBreadcrumb.h"

#include "platform/NoFollowOpen.h"
#include "platform/PrivateFiles.h"
#include "shell/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record is one line "<session time> <state bytes>" (with " closing" once the run has begun to
// close) and the state on the next. The length tells a
// whole record from one a crash cut short, and from the longer record before it, whose tail stays in
// the file: no truncation is needed, so one write stores a record.
constexpr char kSuffix[] = ".breadcrumb";
constexpr int kMaxRecordBytes = 64 + CrashBreadcrumb::MAX_STATE_BYTES;
constexpr char kClosingWord[] = "closing";

struct OpenFile
{
    std::mutex mutex;
    bool opened = false;
    int descriptor = -1;
    CrashBreadcrumb::Record previous;
    QByteArray lastWritten;
    QByteArray lastState;
    qint64 lastSessionTime = 0;
    bool closing = false;
};

OpenFile& openFile()
{
    static OpenFile file;
    return file;
}

QByteArray readBytes(const QString& path)
{
    // Opened without waiting and read only when it is this user's regular file: a FIFO in its place
    // would hold the start.
    NoFollowOpen::Rules rules;
    rules.ownedByUser = true;
    const int descriptor = NoFollowOpen::openRegular(path, rules);
    if (descriptor < 0)
        return {};
    QByteArray bytes(kMaxRecordBytes, '\0');
    const ssize_t read = ::pread(descriptor, bytes.data(), size_t(bytes.size()), 0);
    ::close(descriptor);
    bytes.resize(read > 0 ? int(read) : 0);
    return bytes;
}

// Opens the file at the first use of the run, after taking what the previous run left. Called with
// the mutex held.
void ensureOpen(OpenFile& file)
{
    if (file.opened)
        return;
    file.opened = true;
    const QString path = CrashBreadcrumb::filePath();
    file.previous = CrashBreadcrumb::read();
    // Never through a link, never waiting for a FIFO's reader: the file is only ever this user's own
    // regular file, in a folder of this user's own.
    if (PrivateFiles::makeFolder(QFileInfo(path).absolutePath()))
        file.descriptor = ::open(QFile::encodeName(path).constData(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info {};
    if (file.descriptor >= 0
        && (::fstat(file.descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
        ::close(file.descriptor);
        file.descriptor = -1;
    }
    if (file.descriptor < 0) {
        Logger::getStream() << Logger::WARNING << "CrashBreadcrumb: cannot open " << path
                            << "; breadcrumbs are kept in the settings only" << Qt::endl;
        return;
    }
    ::fchmod(file.descriptor, 0600);
}

} // namespace

QString CrashBreadcrumb::filePath()
{
    const QFileInfo settingsFile(QSettings().fileName());
    return settingsFile.absolutePath() + QLatin1Char('/') + settingsFile.completeBaseName() + QLatin1String(kSuffix);
}

namespace {

// Called with the mutex held.
void writeRecord(OpenFile& file, const QByteArray& state, qint64 sessionTime)
{
    ensureOpen(file);
    file.lastState = state;
    file.lastSessionTime = sessionTime;
    QByteArray header = QByteArray::number(sessionTime) + ' ' + QByteArray::number(state.size());
    if (file.closing)
        header += ' ' + QByteArray(kClosingWord);
    const QByteArray record = header + '\n' + state + '\n';
    if (file.descriptor < 0 || record == file.lastWritten)
        return;
    if (::pwrite(file.descriptor, record.constData(), size_t(record.size()), 0) == record.size())
        file.lastWritten = record;
}

} // namespace

void CrashBreadcrumb::write(const QString& state, qint64 sessionTime)
{
    QByteArray bytes = state.toUtf8();
    if (bytes.size() > MAX_STATE_BYTES)
        bytes.truncate(MAX_STATE_BYTES);
    OpenFile& file = openFile();
    const std::lock_guard<std::mutex> lock(file.mutex);
    writeRecord(file, bytes, sessionTime);
}

void CrashBreadcrumb::markClosing()
{
    OpenFile& file = openFile();
    const std::lock_guard<std::mutex> lock(file.mutex);
    if (file.closing)
        return;
    file.closing = true;
    writeRecord(file, file.lastState, file.lastSessionTime);
}

CrashBreadcrumb::Record CrashBreadcrumb::previousRun()
{
    OpenFile& file = openFile();
    const std::lock_guard<std::mutex> lock(file.mutex);
    ensureOpen(file);
    return file.previous;
}

CrashBreadcrumb::Record CrashBreadcrumb::read()
{
    return parse(readBytes(filePath()));
}

CrashBreadcrumb::Record CrashBreadcrumb::parse(const QByteArray& bytes)
{
    Record record;
    const int headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0)
        return record;
    const QList<QByteArray> header = bytes.left(headerEnd).split(' ');
    const bool closing = header.size() == 3 && header.at(2) == kClosingWord;
    bool timeRead = false;
    bool lengthRead = false;
    const qint64 sessionTime = header.value(0).toLongLong(&timeRead);
    const int length = header.value(1).toInt(&lengthRead);
    if ((header.size() != 2 && !closing) || !timeRead || !lengthRead || length < 0 || length > MAX_STATE_BYTES
        || bytes.size() < headerEnd + 1 + length + 1 || bytes.at(headerEnd + 1 + length) != '\n')
        return record;
    record.state = QString::fromUtf8(bytes.mid(headerEnd + 1, length));
    record.sessionTime = sessionTime;
    record.closing = closing;
    record.valid = true;
    return record;
}
