#include "shell/LogEmitter.h"

#include "shell/Logger.h"

#include <QCoreApplication>

void LogEmitter::emitLogEvent(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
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

QString LogEmitter::messageText(const QString& function, const QString& file, int line, const QString& msg)
{
    return msg + QStringLiteral(" - ") + function + QStringLiteral(" (") + file + QLatin1Char(':')
           + QString::number(line) + QLatin1Char(')');
}
