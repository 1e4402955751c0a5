#pragma once

#include <QString>

// Asks the background service to install an editing-host integration shipped with the application;
// the outcome comes back later as the service's install updates.
class ExtensionInstaller
{
public:
    // The integration description named `name` + ".json" in the setup folder beside the application.
    static QString descriptionPath(const QString& name);
    static void install(const QString& name, bool force);
};
