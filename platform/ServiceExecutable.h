#pragma once

#include <QString>

// Where the background service's executable is installed, relative to the application's executable
// folder. On macOS the service is an application bundle beside the application; elsewhere it is a
// plain executable of the same name in the same folder.
class ServiceExecutable
{
public:
    static QString relativePath();
};
