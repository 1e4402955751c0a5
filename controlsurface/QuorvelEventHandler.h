#pragma once

#include "ControlSurfaceHostInterface.h"

#include <string>
#include <vector>

class QuorvelControlSurface;

// Splits each message of the service into its family prefix and fields and hands it to that family's
// handler, on the listener thread that received it.
class QuorvelEventHandler
{
public:
    QuorvelEventHandler(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite);

    void ProcessMessage(std::string message);
    static void ParseCommand(std::string text, std::vector<std::string>& fields);
    // Whether a message text begins with one of the families' prefixes.
    static bool HasKnownPrefix(const char* text, size_t length);

private:
    QuorvelControlSurface* mControlSurface;
    ADOBESDK_StringSuite1* mStringSuite;
};
