/*
 * Gives the service's path, with the platform chosen at compile time.
 */
#include "platform/ServiceExecutable.h"

QString ServiceExecutable::relativePath()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("./Vellacor Service.app/Contents/MacOS/Vellacor Service");
#else
    return QStringLiteral("./Vellacor Service");
#endif
}
