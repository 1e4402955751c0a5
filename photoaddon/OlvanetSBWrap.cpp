#include "OlvanetSBWrap.h"

#include "OlvanetSB.h"
#include "platform/SystemLog.h"

#include <exception>

struct OlvanetSBWrap::Holder
{
    explicit Holder(olvanet::ScriptingBridge& bridge)
        : bridgeObject(bridge)
    {
    }

    OlvanetSB bridgeObject;
};

OlvanetSBWrap::OlvanetSBWrap()
    : OlvanetSBWrap(olvanet::ScriptingBridge::system())
{
}

OlvanetSBWrap::OlvanetSBWrap(olvanet::ScriptingBridge& bridge)
    : holder(std::make_unique<Holder>(bridge))
{
}

OlvanetSBWrap::~OlvanetSBWrap() = default;

bool OlvanetSBWrap::getAppRunning()
{
    return holder->bridgeObject.getRunning();
}

bool OlvanetSBWrap::executeCommand(const std::string& property, const std::string& action,
                                   const std::vector<double>& values)
{
    // Whatever the bridge raises ends the command here: an exception must not unwind into the script
    // runtime, which would end the service's process.
    try {
        return holder->bridgeObject.executeSBCommand(property, action, values);
    } catch (const std::exception& error) {
        olvanet::systemLog(std::string("OlvanetSB::executeSBCommand - Couldn't run Capture One function: ")
                           + error.what());
        return false;
    }
}
