#pragma once

#include "ControlSurfaceHostInterface.h"

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QuorvelControlSurface;

// "T//" messages: play, stop, pause, forward and rewind, edit-point jumps, shuttle and jog.
namespace QuorvelTransportFunctions {

typedef std::function<void(const std::vector<std::string>&, QuorvelControlSurface*, ADOBESDK_StringSuite1*)> Handler;

// By module kind: buttons, dials and the slider.
extern const std::map<std::string, Handler> buttonCommands;
extern const std::map<std::string, Handler> dialCommands;
extern const std::map<std::string, Handler> sliderCommands;

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields);

// The calendar clock behind the slider's shuttle, in whole seconds; tests put their own in its place.
typedef std::time_t (*Clock)();
void SetClock(Clock clock);

} // namespace QuorvelTransportFunctions
