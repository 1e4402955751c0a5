#pragma once

#include "ControlSurfaceHostInterface.h"

#include <string>
#include <vector>

class QuorvelControlSurface;

namespace QuorvelCommandFunctions {
void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, const std::vector<std::string>& fields);
}
