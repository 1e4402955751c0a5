#include "shell/LogEmitter.h"

#include "shell/Logger.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The level of a room's statement that came as a Qt message of `type` (never a fatal one).
Logger::LogLevel statementLevel(QtMsgType type)
{
    switch (type) {
    case QtInfoMsg:
        return Logger::INFO;
    case QtWarningMsg:
        return Logger::WARNING;
    case QtCriticalMsg:
        return Logger::CRITICAL;
    default:
        return Logger::DEBUG;
    }
}

} // namespace

void LogEmitter::emitLogEvent(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    // A statement of one of our rooms: written at once, in the order of the thread's other lines, as
    // the stream writes it. A fatal message is left to the path below, which keeps its context.
    if (isOwnCategory(context.category) && type != QtFatalMsg) {
        Logger::logLn(statementLevel(type), msg);
        return;
    }
    const QString function = context.function ? QString::fromUtf8(context.function) : QString();
    const QString file = context.file ? QString::fromUtf8(context.file) : QString();

    // Qt aborts as soon as the handler returns from a fatal message, so the queued relay would
    // never run: such a message is written here and now, under the logger's lock.
    if (type == QtFatalMsg) {
        Logger::logLn(Logger::FATAL, messageText(function, file, context.line, msg));
        return;
    }
    emit logNeedsWriting(type, function, file, context.line, msg);
}

void LogEmitter::handleWritingLog(QtMsgType type, QString function, QString file, int line, QString msg)
{
    Logger& stream = Logger::getStream();
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        stream << Logger::INFO;
        break;
    case QtWarningMsg:
        stream << Logger::WARNING;
        break;
    case QtCriticalMsg:
        stream << Logger::CRITICAL;
        break;
    case QtFatalMsg:
        stream << Logger::FATAL << messageText(function, file, line, msg) << Qt::endl;
        abort();
    default:
        return;
    }
    stream << messageText(function, file, line, msg) << Qt::endl;
}

bool LogEmitter::isOwnCategory(const char* category)
{
    return category && std::strncmp(category, OWN_CATEGORY_PREFIX, sizeof(OWN_CATEGORY_PREFIX) - 1) == 0;
}

QString LogEmitter::messageText(const QString& function, const QString& file, int line, const QString& msg)
{
    return msg + QStringLiteral(" - ") + function + QStringLiteral(" (") + file + QLatin1Char(':')
           + QString::number(line) + QLatin1Char(')');
}
