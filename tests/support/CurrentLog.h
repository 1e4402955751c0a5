#pragma once

#include "shell/Logger.h"

#include <QFile>
#include <QString>

// The text written so far to this run's log file.
inline QString currentLogText()
{
    if (!Logger::pLogger)
        return QString();
    QFile file(Logger::pLogger->logDir().filePath(Logger::pLogger->logBaseName() + QStringLiteral(".log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}
