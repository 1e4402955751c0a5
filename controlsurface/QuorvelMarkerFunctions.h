#pragma once

#include <string>
#include <vector>

class QuorvelControlSurface;

// Marker messages are accepted and reported but change nothing in the host.
namespace QuorvelMarkerFunctions {
void ProcessEvent(QuorvelControlSurface* surface, std::vector<std::string>& fields);
}
