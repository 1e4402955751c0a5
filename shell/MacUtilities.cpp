/*
 * Forwards dock icon changes to the shared desktop integration object and reads the serial number
 * through a HardwareIdentity made for each call.
 */
#include "shell/MacUtilities.h"

#include "platform/DesktopIntegration.h"
#include "platform/HardwareIdentity.h"

void MacUtilities::hideDockIcon()
{
    DesktopIntegration::instance()->setActivationPolicy(DesktopIntegration::Accessory);
}

void MacUtilities::showDockIcon()
{
    DesktopIntegration::instance()->setActivationPolicy(DesktopIntegration::Regular);
}

QString MacUtilities::getSerialNumber()
{
    return HardwareIdentity().serialNumber();
}
