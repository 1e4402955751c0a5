#pragma once

#include "ControlSurfaceHostInterface.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QuorvelControlSurface;

// "C//" messages: a press runs one host command; a dial turn runs one of the dial functions, a pair of
// host commands for the two turning directions.
namespace QuorvelCommandFunctions {

typedef std::function<void(const std::vector<std::string>&, ADOBESDK_ControlSurfaceHostCommand*,
                           ADOBESDK_ControlSurfaceHostCommandSuite1*, ADOBESDK_StringSuite1*)>
    DialHandler;

extern const std::map<std::string, DialHandler> dialCommands;

// A dial turn runs its command at most this often, however large the repeat count.
constexpr int kMaxRepeatCount = 100;

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite,
                  const std::vector<std::string>& fields);

void ProcessPress(ADOBESDK_ControlSurfaceHostCommand* commandRef, ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite,
                  ADOBESDK_StringSuite1* stringSuite, const std::string& name, const std::string& context,
                  const std::string& command);

void ProcessDialTurn(ADOBESDK_ControlSurfaceHostCommand* commandRef,
                     ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite, ADOBESDK_StringSuite1* stringSuite,
                     const std::vector<std::string>& fields, const std::string& context,
                     const std::string& decrementCommand, const std::string& incrementCommand);

// Runs `command` in `context` once through the host's command suite; false when the host texts could
// not be made or the host reports a failure.
bool RunHostCommand(ADOBESDK_ControlSurfaceHostCommand* commandRef, ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite,
                    ADOBESDK_StringSuite1* stringSuite, const std::string& context, const std::string& command);

} // namespace QuorvelCommandFunctions
