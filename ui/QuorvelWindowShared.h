#pragma once

// What the main window's source files share: the settings keys and resources more than one of them
// uses, and the log shorthand.

#include "shell/Logger.h"

#include <QString>

namespace QuorvelWindowShared {

inline const QString kDisconnectionsSessionKey = QStringLiteral("moduleDisconnectionInfoSession");
inline const QString kDisconnectionsLifetimeKey = QStringLiteral("moduleDisconnectionInfoLifetime");
inline const QString kGeometryKey = QStringLiteral("geometry");
inline const QString kWindowStateKey = QStringLiteral("windowState");
inline const QString kAppIcon = QStringLiteral(":/img/app_logo.png");

constexpr int kWindowStateVersion = 0;

inline Logger& log(Logger::LogLevel level)
{
    return Logger::getStream() << level;
}

} // namespace QuorvelWindowShared
