#include "updates/OldCoreAndNativePluginUpdater.h"

#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

OldCoreAndNativePluginUpdater::OldCoreAndNativePluginUpdater(QObject* parent)
    : QObject(parent)
{
}

void OldCoreAndNativePluginUpdater::checkFirmwareAndScreenUpdateFromCore()
{
    // With the link closed there is no core to ask.
    const SerialHandler* serialHandler = SerialHandler::_instance;
    if (!serialHandler || serialHandler->state != SerialHandler::OPEN)
        return;
    Logger::getStream() << Logger::INFO << "OldCoreAndNativePluginUpdater::checkFirmwareAndScreenUpdateFromCore"
                        << Qt::endl;
    emit firmwareAndScreenCheckStarted();
}

int OldCoreAndNativePluginUpdater::performFirmwareUpdate(bool checkQuorvelConnected, int firmwareFileIndex)
{
    Q_UNUSED(checkQuorvelConnected)
    Q_UNUSED(firmwareFileIndex)
    return 0;
}

int OldCoreAndNativePluginUpdater::performScreenImageUpdate()
{
    return 0;
}

QString OldCoreAndNativePluginUpdater::getFirmwareVersionSettings()
{
    return QStringLiteral("0.0.0");
}
