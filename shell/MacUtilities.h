#pragma once

#include <QString>

// The dock icon and the machine's serial number, taken from the desktop layer of this platform.
class MacUtilities
{
public:
    // Removes the dock icon (accessory activation policy).
    static void hideDockIcon();
    // Shows the dock icon again (regular activation policy).
    static void showDockIcon();
    // The machine's serial number, or an empty text.
    static QString getSerialNumber();
};
