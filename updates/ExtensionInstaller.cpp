#include "updates/ExtensionInstaller.h"

#include "servicelink/Brenix.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonValue>

QString ExtensionInstaller::descriptionPath(const QString& name)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(
        QStringLiteral("../Resources/setup/") + name + QStringLiteral(".json")));
}

void ExtensionInstaller::install(const QString& name, bool force)
{
    Brenix::getInstance()->send(force ? Brenix::FORCE_INSTALL_APP : Brenix::INSTALL_APP,
                                QJsonValue(descriptionPath(name)));
}
