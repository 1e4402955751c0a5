#pragma once

#include <QObject>
#include <QString>

// Asks the background service to install an integration description shipped with the application;
// the outcome comes back as Brenix::appInstalled or Brenix::appInstallFailed with the same path.
class ExtensionInstaller : public QObject
{
    Q_OBJECT

public:
    // `name` is the description's name without ".json", one of the names the application ships.
    static void install(const QString& name, bool force);
    // The absolute, cleaned path of that description, in "../Resources/setup" of the executable's folder.
    static QString descriptionPath(const QString& name);
};
