#pragma once

#include "shell/LogEmitter.h"
#include "shell/Logger.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The lines this run's log gained since the tail was made (or last reset), each as "Level: text"
// without the time stamp, so tests can check what was logged, and what was not.
class LogTail
{
public:
    LogTail() { reset(); }

    void reset() { m_offset = QFile(path()).size(); }

    // The whole text written so far to this run's log file.
    static QString allText()
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(file.readAll());
    }

    QStringList lines() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(m_offset);
        QStringList lines;
        for (const QString& line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.append(line.section(QLatin1Char(' '), 1));
        return lines;
    }

    static QString path()
    {
        const Logger& logger = Logger::getStream();
        return logger.logDir().filePath(logger.logBaseName() + QStringLiteral(".log"));
    }

private:
    qint64 m_offset = 0;
};

// While alive, Qt messages take the road that the application's message handler gives them, into
// this run's log (the rooms' categories at once, Qt's own through the relay), instead of into the
// test's output.
class ApplicationMessageHandler
{
public:
    ApplicationMessageHandler()
    {
        Logger::initPLogger();
        m_previous = qInstallMessageHandler(&handle);
    }
    ~ApplicationMessageHandler() { qInstallMessageHandler(m_previous); }

    ApplicationMessageHandler(const ApplicationMessageHandler&) = delete;
    ApplicationMessageHandler& operator=(const ApplicationMessageHandler&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (Logger::emitter)
            Logger::emitter->emitLogEvent(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
};
