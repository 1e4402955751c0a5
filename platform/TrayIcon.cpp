/*
 * Chooses the tray icon create() hands out: a set factory is asked first, without checking for a
 * tray host, which only QtTrayIcon needs.
 */
#include "platform/TrayIcon.h"

#include "platform/QtTrayIcon.h"

namespace {

TrayIcon::Factory& testFactory()
{
    static TrayIcon::Factory factory;
    return factory;
}

} // namespace

TrayIcon* TrayIcon::create(QObject* parent)
{
    if (testFactory())
        return testFactory()(parent);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return new QtTrayIcon(parent);
}

void TrayIcon::setFactory(Factory factory)
{
    testFactory() = std::move(factory);
}
