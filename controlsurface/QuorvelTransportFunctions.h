#pragma once

#include "ControlSurfaceHostInterface.h"

#include <string>
#include <vector>

class QuorvelControlSurface;

namespace QuorvelTransportFunctions {
void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields);
}
