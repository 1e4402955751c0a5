#include "updates/NativePluginInstaller.h"

#include "shell/Logger.h"

NativePluginInstaller::NativePluginInstaller(QObject* parent)
    : QObject(parent)
{
}

int NativePluginInstaller::installPlugin(int type, QString& error)
{
    Q_UNUSED(error)
    Logger::getStream() << Logger::INFO << "NativePluginInstaller::installPlugin nothing to install for type " << type
                        << Qt::endl;
    return 0;
}
