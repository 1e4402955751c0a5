/*
 * Collects the parts of a log statement per thread and, at Qt::endl, turns them into one stamped
 * line that goes to standard output and to this run's log file. The first getStream() creates the
 * logger, which then checks its folder, trims old logs and opens the new file; if that fails,
 * logging goes on with standard output alone. logLn() skips the collecting step and writes a
 * finished line. Both ways meet in writeLine(), where one lock guards the outputs, the filters and
 * the writing.
 */
#include "shell/Logger.h"

#include "platform/PrivateFiles.h"
#include "shell/LogFolder.h"
#include "shell/LogEmitter.h"
#include "shell/LogUtilities.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString kStdoutOutput = QStringLiteral("stdout");
const QString kLogFileOutput = QStringLiteral("logfile");

// The statement a thread is writing: its parts so far and its level.
struct PendingStatement
{
    QString line;
    Logger::LogLevel level = Logger::DEBUG;
};

// Belongs to the thread, not to a Logger object. A statement left without Qt::endl stays here and
// becomes the start of the thread's next line.
thread_local PendingStatement t_pending;

// Set once, on the GUI thread, before anything asks for it.
PrivateFiles::Refusal g_logFolderRefusal;

// Serialises finished lines across threads.
QMutex& lineLock()
{
    // A local static is constructed on first use, and the language makes that safe across threads.
    // The mutex is not recursive, so code that holds it must not log: writeLine() would wait for
    // itself.
    static QMutex lock;
    return lock;
}

} // namespace

const QMap<Logger::LogLevel, QString> Logger::LOG_LEVELS = {
    {Logger::INFO, QStringLiteral("Info")},
    {Logger::DEBUG, QStringLiteral("Debug")},
    {Logger::WARNING, QStringLiteral("Warning")},
    {Logger::CRITICAL, QStringLiteral("Critical")},
    {Logger::FATAL, QStringLiteral("Fatal")},
};

Logger* Logger::pLogger = nullptr;
LogEmitter* Logger::emitter = nullptr;

void initFilters(Logger* /*logger*/)
{
}

Logger::Logger()
    : m_logDir(defaultLogDirPath())
{
    auto* out = new QFile();
    // DontCloseHandle keeps the process's stdout open when the destructor closes this QFile.
    out->open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    m_outputs.append({out, kStdoutOutput});
    initFilters(this);
}

Logger::~Logger()
{
    // Waits for a line that is being written before its devices are closed.
    QMutexLocker locker(&lineLock());
    for (const LogOutput& output : qAsConst(m_outputs)) {
        output.device->close();
        output.device->deleteLater();
    }
    m_outputs.clear();
}

QString Logger::defaultLogDirPath()
{
    // Qt builds this location from the organization and application names, so they must be set
    // before the logger is created.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QDir::separator()
           + QStringLiteral("log");
}

Logger& Logger::getStream()
{
    if (!pLogger)
        initPLogger();
    return *pLogger;
}

void Logger::initPLogger()
{
    if (!pLogger) {
        // pLogger has to be set before setupLogFile() runs: the clean-up in there asks it for the
        // folder, and with a null pointer would list the default path instead of the folder that
        // was checked.
        pLogger = new Logger();
        pLogger->setupLogFile();
        pLogger->m_consoleOnly = false;
    }
    // Tested apart from the logger because termPLogger() leaves the emitter alive; a second start
    // reuses it, and the signal is not connected twice.
    if (!emitter) {
        emitter = new LogEmitter();
        // A queued call copies its arguments through Qt's meta type system, which has to know
        // QtMsgType by name.
        qRegisterMetaType<QtMsgType>("QtMsg");
        qRegisterMetaType<QtMsgType>("QtMsgType");
        // Queued, so the slot runs in the thread that created the emitter, once its event loop
        // gets there, even when the signal comes from that same thread.
        QObject::connect(emitter, &LogEmitter::logNeedsWriting, emitter, &LogEmitter::handleWritingLog,
                         Qt::QueuedConnection);
    }
}

void Logger::termPLogger()
{
    if (pLogger) {
        // The object goes when its event loop handles the deletion, but the pointer is cleared at
        // once, so the next getStream() starts a new logger with a new file.
        pLogger->deleteLater();
        pLogger = nullptr;
    }
}

bool Logger::setupLogFile()
{
    // The log holds what the service prints, paths and device facts: this user's only. A folder that
    // another user made or can change (or anything on the way to it) is not used at all, as the
    // clean-up below removes files in it.
    QString folder;
    if (!PrivateFiles::makeFolder(m_logDir.absolutePath(), &folder, &g_logFolderRefusal)) {
        // Goes straight to stderr as a ready line. The caller carries on without a log file.
        const QByteArray line = reformatByLogLevel(WARNING, QStringLiteral("Logger: Could not initialize log directory: ")
                                                                + g_logFolderRefusal.text())
                                    .toLatin1();
        fputs(line.constData(), stderr);
        return false;
    }
    // From here on the log, its clean-up and whoever lists it reach the folder that was checked,
    // whatever becomes of a link on the way.
    m_logDir.setPath(folder);

    // Runs before the new file exists, so this run's log is not among the five that are kept but
    // comes on top of them.
    LogUtilities::cleanUpLogDirectory();

    // The name must not contain a dot, since isNotCurrentLogFile() compares it with a base name
    // that ends at the first one. The milliseconds set one run's file apart from another's.
    m_logBaseName = QStringLiteral("Vellacor-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    auto* file = new QFile(m_logDir.filePath(m_logBaseName + QStringLiteral(".log")));
    if (!PrivateFiles::makeFile(file->fileName()) || !file->open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QByteArray line =
            reformatByLogLevel(WARNING, QStringLiteral("Logger::setupLogFile Could not initialize logger log file: "))
                .toLatin1();
        fputs(line.constData(), stderr);
        // No output owns the file yet, so it is released here; once appended to m_outputs, it is
        // the destructor's to close and delete.
        delete file;
        return false;
    }

    // Written before the file becomes an output, so the rule of dashes is the file's first line
    // and does not appear on standard output.
    file->write(reformatByLogLevel(DEBUG, QString(100, QLatin1Char('-'))).toLatin1());
    file->flush();
    // Other threads may be walking m_outputs in writeLine() by now.
    QMutexLocker locker(&lineLock());
    m_outputs.append({file, kLogFileOutput});
    return true;
}

PrivateFiles::Refusal logFolderRefusal()
{
    return g_logFolderRefusal;
}

QString Logger::reformatByLogLevel(Logger::LogLevel level, const QString& text)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return stamp + QLatin1Char(' ') + LOG_LEVELS.value(level) + QStringLiteral(": ") + text + QLatin1Char('\n');
}

void Logger::logLn(Logger::LogLevel level, const QString& text)
{
    // Leaves the thread's pending statement alone, so it can be called while one is being put
    // together.
    getStream().writeLine(level, text);
}

void Logger::writeLine(LogLevel level, const QString& text)
{
    const QString line = reformatByLogLevel(level, text);
    const QByteArray bytes = line.toLatin1();

    QMutexLocker locker(&lineLock());
    for (const LogOutput& output : qAsConst(m_outputs)) {
        bool filtered = false;
        for (const LogFilter& filter : qAsConst(m_filters)) {
            // The pattern sees the whole line with its stamp and level, so a filter on "Debug: "
            // can keep one level away from an output. One match is enough.
            if (filter.outputName == output.name && filter.pattern.indexIn(line) >= 0) {
                filtered = true;
                break;
            }
        }
        if (filtered || (m_consoleOnly && output.name != kStdoutOutput))
            continue;
        output.device->write(bytes);
        // Flushing each line hands it to the system, so it is not lost in a buffer when the
        // process aborts, as it does after a fatal message.
        output.device->flush();
    }
}

void Logger::setConsoleOnly(bool consoleOnly)
{
    QMutexLocker locker(&lineLock());
    m_consoleOnly = consoleOnly;
}

Logger& Logger::append(const QString& text)
{
    t_pending.line += text;
    return *this;
}

void Logger::endStatement()
{
    writeLine(t_pending.level, t_pending.line);
    t_pending.line.clear();
    // The level holds for one statement only: after a Warning line, a statement that names no
    // level is written as Debug.
    t_pending.level = DEBUG;
}

Logger& Logger::operator<<(LogLevel level)
{
    // Applies to the whole line wherever it stands in the statement; the last level given wins.
    t_pending.level = level;
    return *this;
}

Logger& Logger::operator<<(char const* text)
{
    return append(QString::fromUtf8(text));
}

Logger& Logger::operator<<(const QString& text)
{
    return append(text);
}

Logger& Logger::operator<<(const QStringRef& text)
{
    return append(text.toString());
}

Logger& Logger::operator<<(const QLatin1String& text)
{
    return append(QString(text));
}

Logger& Logger::operator<<(const QByteArray& bytes)
{
    // Stops at the first NUL byte: the five bytes "ab\0cd" add only "ab".
    const int nul = bytes.indexOf('\0');
    return append(QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul)));
}

Logger& Logger::operator<<(QChar character)
{
    return append(QString(character));
}

Logger& Logger::operator<<(char byte)
{
    // Read as one Latin-1 character, so the bytes of a multi-byte UTF-8 character must come as a
    // text or byte array instead.
    return append(QString(QLatin1Char(byte)));
}

Logger& Logger::operator<<(bool value)
{
    return append(value ? QStringLiteral("true") : QStringLiteral("false"));
}

Logger& Logger::operator<<(const QHostAddress& address)
{
    return append(address.toString());
}

Logger& Logger::operator<<(const QStringList& items)
{
    return append(items.join(QLatin1Char(' ')));
}

Logger& Logger::operator<<(const QVector<int>& numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (int number : numbers)
        texts.append(QString::number(number));
    return append(texts.join(QLatin1Char(' ')));
}

Logger& Logger::operator<<(QTextStreamFunction manipulator)
{
    // Only Qt::endl has an effect. Other manipulators are accepted and ignored, so Qt::hex leaves
    // the numbers after it decimal.
    if (manipulator == static_cast<QTextStreamFunction>(Qt::endl))
        endStatement();
    return *this;
}
