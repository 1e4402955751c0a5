#include "platform/CrashReportClient.h"

#include "platform/PrivateFiles.h"

#include "platform/CrashReportDatabase.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QVector>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

const QString CrashReportClient::DATABASE_OPTION = QStringLiteral("--database=");
const QString CrashReportClient::METRICS_OPTION = QStringLiteral("--metrics-dir=");
const QString CrashReportClient::URL_OPTION = QStringLiteral("--url=");
const QString CrashReportClient::ANNOTATION_OPTION = QStringLiteral("--annotation=");
const QString CrashReportClient::CLIENT_FD_OPTION = QStringLiteral("--client-fd=");

namespace {

// Everything the signal handler needs is prepared up front: in signal context only async-signal-safe
// calls (open, write, read, rename, getpid, time) are made, and nothing is allocated.
constexpr size_t kPathCapacity = 1024;
constexpr size_t kHeaderCapacity = 4096;
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;

char g_newFolder[kPathCapacity];
char g_pendingFolder[kPathCapacity];
// The system report's path up to the time ("<folder>/<process>_") and after it ("_<host>.crash");
// empty when no report folder could be made.
char g_systemReportPrefix[kPathCapacity];
char g_systemReportSuffix[256];
QString g_systemReportProcessName = QStringLiteral("Vellacor Fabrane");
char g_header[kHeaderCapacity];
std::atomic<bool> g_handlersInstalled{false};
std::atomic<bool> g_crashing{false};

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

void writeText(int fd, const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// Decimal text of a number without the C library's formatting, which is not safe in a signal handler.
void formatNumber(unsigned long long value, char* out)
{
    char digits[32];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

void appendText(char* buffer, size_t capacity, const char* text)
{
    const size_t used = strlen(buffer);
    const size_t length = strlen(text);
    if (used + length + 1 > capacity)
        return;
    memcpy(buffer + used, text, length + 1);
}

void copyFile(const char* path, int out)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(in, buffer, sizeof buffer)) > 0) {
        if (::write(out, buffer, static_cast<size_t>(count)) != count)
            break;
    }
    ::close(in);
}

// "YYYY-MM-DD-HHMMSS" of a time in UTC, by arithmetic alone (gmtime is not safe in a signal handler).
void formatUtcTime(long long seconds, char* out)
{
    const long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Civil date from a day count (days since 1970-01-01), proleptic Gregorian calendar.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const long long fields[] = {year, month, day, rest / 3600, (rest % 3600) / 60, rest % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    const char separators[] = {'-', '-', '-', '\0', '\0', '\0'};
    char* at = out;
    for (int i = 0; i < 6; ++i) {
        long long value = fields[i];
        for (int k = widths[i] - 1; k >= 0; --k) {
            at[k] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += widths[i];
        if (separators[i])
            *at++ = separators[i];
    }
    *at = '\0';
}

// The copy for the user's crash-report folder, written only once the report is whole.
void fileSystemReport(const char* reportPath)
{
    if (g_systemReportPrefix[0] == '\0')
        return;
    char stamp[32];
    formatUtcTime(static_cast<long long>(::time(nullptr)), stamp);
    char path[kPathCapacity + 288] = "";
    appendText(path, sizeof path, g_systemReportPrefix);
    appendText(path, sizeof path, stamp);
    appendText(path, sizeof path, g_systemReportSuffix);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    copyFile(reportPath, fd);
    ::close(fd);
}

void writeReport(int signalNumber)
{
    char number[32];
    char name[96] = "";
    formatNumber(static_cast<unsigned long long>(::getpid()), number);
    appendText(name, sizeof name, "/crash-");
    appendText(name, sizeof name, number);
    appendText(name, sizeof name, "-");
    formatNumber(static_cast<unsigned long long>(::time(nullptr)), number);
    appendText(name, sizeof name, number);
    appendText(name, sizeof name, ".dmp");

    char writingPath[kPathCapacity + sizeof name] = "";
    appendText(writingPath, sizeof writingPath, g_newFolder);
    appendText(writingPath, sizeof writingPath, name);
    const int fd = ::open(writingPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    writeText(fd, "Fabrane crash report\nsignal: ");
    formatNumber(static_cast<unsigned long long>(signalNumber), number);
    writeText(fd, number);
    writeText(fd, "\npid: ");
    formatNumber(static_cast<unsigned long long>(::getpid()), number);
    writeText(fd, number);
    writeText(fd, "\ntime: ");
    formatNumber(static_cast<unsigned long long>(::time(nullptr)), number);
    writeText(fd, number);
    writeText(fd, "\n");
    writeText(fd, g_header);
    writeText(fd, "backtrace:\n");
    void* frames[kMaxFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), fd);
    writeText(fd, "maps:\n");
    copyFile("/proc/self/maps", fd);
    ::close(fd);

    // The report becomes visible to the handler and to the crash check only once it is whole.
    char finishedPath[kPathCapacity + sizeof name] = "";
    appendText(finishedPath, sizeof finishedPath, g_pendingFolder);
    appendText(finishedPath, sizeof finishedPath, name);
    if (::rename(writingPath, finishedPath) == 0)
        fileSystemReport(finishedPath);
}

void crashHandler(int signalNumber, siginfo_t*, void*)
{
    if (!g_crashing.exchange(true))
        writeReport(signalNumber);
    // The handler was installed with SA_RESETHAND: raising the signal again ends the process with
    // the signal's default action, so the system still sees the crash as a crash.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

bool copyPath(char* target, const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (static_cast<size_t>(bytes.size()) + 1 > kPathCapacity)
        return false;
    memcpy(target, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return true;
}

} // namespace

QString CrashReportClient::systemReportFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is not a valid state folder and is ignored, as the folder conventions ask.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/Vellacor/DiagnosticReports");
}

void CrashReportClient::setSystemReportProcessName(const QString& processName)
{
    g_systemReportProcessName = processName;
}

bool CrashReportClient::installCrashHandlers(const QString& databasePath, const QMap<QString, QString>& annotations)
{
    if (g_handlersInstalled.load())
        return true;
    if (!copyPath(g_newFolder, databasePath + QLatin1Char('/') + CrashReportDatabase::NEW_FOLDER)
        || !copyPath(g_pendingFolder, databasePath + QLatin1Char('/') + CrashReportDatabase::PENDING_FOLDER))
        return false;

    // The user's crash-report folder; without it the reports still reach the database.
    g_systemReportPrefix[0] = '\0';
    // Copies go only into a folder of this user's own: in a shared state folder another user may
    // have made it first, and would read the reports. They go to the folder as checked now.
    QString reportFolder;
    if (PrivateFiles::makeFolder(CrashReportClient::systemReportFolder(), &reportFolder)) {
        QString host = QSysInfo::machineHostName();
        // The host part must not reach into another folder or end the name early.
        host.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QByteArray suffix = QFile::encodeName(QLatin1Char('_') + host.left(200) + QStringLiteral(".crash"));
        if (copyPath(g_systemReportPrefix, reportFolder + QLatin1Char('/') + g_systemReportProcessName + QLatin1Char('_'))
            && static_cast<size_t>(suffix.size()) < sizeof g_systemReportSuffix)
            memcpy(g_systemReportSuffix, suffix.constData(), static_cast<size_t>(suffix.size()) + 1);
        else
            g_systemReportPrefix[0] = '\0';
    }

    g_header[0] = '\0';
    for (auto it = annotations.cbegin(); it != annotations.cend(); ++it) {
        QString value = it.value();
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        appendText(g_header, kHeaderCapacity, (it.key() + QStringLiteral(": ") + value + QLatin1Char('\n')).toUtf8().constData());
    }

    // backtrace() loads its unwinder on first use, which allocates; do that now, not in the handler.
    void* frames[1];
    backtrace(frames, 1);

    // A stack of its own, so that a stack overflow can still be reported.
    static char* altStack = new char[kAltStackSize];
    stack_t stack {};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = crashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kCrashSignals)
        sigaction(signalNumber, &action, nullptr);
    g_handlersInstalled.store(true);
    return true;
}

namespace {

// Starts the handler without forking this process: a fork copies the page tables of a process that
// by now holds its libraries, heap and threads, and every page it writes afterwards faults once to be
// unshared again. posix_spawn shares the memory until the handler's program is loaded. The handler is
// a child of this process and outlives it; should it end first, it stays a finished child until then.
// It runs in a session of its own, so that an interrupt or hang-up meant for the application (Ctrl+C
// in its terminal, the terminal closed) does not end it before it has handed the reports on.
bool spawnHandler(const QString& program, const QStringList& arguments)
{
    QList<QByteArray> encoded;
    encoded.reserve(arguments.size() + 1);
    encoded.append(QFile::encodeName(program));
    for (const QString& argument : arguments)
        encoded.append(argument.toLocal8Bit());
    QVector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded)
        argv.append(argument.data());
    argv.append(nullptr);
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const bool spawned =
        ::posix_spawn(&pid, encoded.first().constData(), nullptr, &attributes, argv.data(), environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    return spawned;
}

} // namespace

bool CrashReportClient::startHandler(const QString& handlerPath, const QString& databasePath, const QString& metricsPath,
                                     const QString& uploadUrl, const QMap<QString, QString>& annotations)
{
    const auto database = CrashReportDatabase::initialize(databasePath);
    if (!database || !installCrashHandlers(database->path(), annotations))
        return false;

    // The handler inherits the read end; this process keeps the write end, which no other child may
    // inherit, so the handler reads end-of-file exactly when this process is gone.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    ::fcntl(pipeEnds[0], F_SETFD, 0);

    QStringList arguments = {DATABASE_OPTION + database->path(), METRICS_OPTION + metricsPath,
                             URL_OPTION + uploadUrl, CLIENT_FD_OPTION + QString::number(pipeEnds[0])};
    for (auto it = annotations.cbegin(); it != annotations.cend(); ++it)
        arguments.append(ANNOTATION_OPTION + it.key() + QLatin1Char('=') + it.value());

    const bool started = spawnHandler(handlerPath, arguments);
    ::close(pipeEnds[0]);
    if (!started)
        ::close(pipeEnds[1]);
    return started;
}
