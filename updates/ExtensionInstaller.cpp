/*
 * Turns a bare description name into an absolute .json path and passes that path to the service
 * link, with the force flag choosing between two commands.
 */
#include "updates/ExtensionInstaller.h"

#include "servicelink/Brenix.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"

#include <QDir>
#include <QJsonValue>

QString ExtensionInstaller::descriptionPath(const QString& name)
{
    // Built from text alone: "abc" ends in "/Resources/setup/abc.json", whether or not that file
    // exists.
    return QDir::cleanPath(OSUtilities::absoluteFilePath(QStringLiteral("../Resources/setup")) + QLatin1Char('/') + name
                           + QStringLiteral(".json"));
}

void ExtensionInstaller::install(const QString& name, bool force)
{
    // The name becomes part of a path the service opens: only a plain file-name token is accepted.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.'))) {
        // A refused name is only logged; no request goes out, so the caller gets no outcome for
        // it.
        Logger::getStream() << Logger::WARNING << "ExtensionInstaller::install refuses the name \"" << name << "\""
                            << Qt::endl;
        return;
    }
    const QString path = descriptionPath(name);
    Logger::getStream() << Logger::INFO << "ExtensionInstaller::install " << path << Qt::endl;
    Brenix::getInstance()->send(force ? Brenix::FORCE_INSTALL_APP : Brenix::INSTALL_APP, QJsonValue(path));
}
