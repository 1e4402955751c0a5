#include "updates/SoftwareUpdater.h"

#include "shell/Logger.h"

SoftwareUpdater::SoftwareUpdater(QObject* parent)
    : QObject(parent)
{
}

void SoftwareUpdater::start()
{
    Logger::getStream() << Logger::INFO << "SoftwareUpdater::start " << (m_started ? "again" : "first") << Qt::endl;
    m_started = true;
}
