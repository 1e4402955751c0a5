#pragma once

#include <memory>
#include <string>
#include <vector>

namespace olvanet {
class ScriptingBridge;
}

// The script class's way to the photo editor: it owns one bridge object and keeps every type of the
// scripting bridge out of the script-facing code.
class OlvanetSBWrap
{
public:
    // Reaches the editor through the system's scripting bridge.
    OlvanetSBWrap();
    explicit OlvanetSBWrap(olvanet::ScriptingBridge& bridge);
    ~OlvanetSBWrap();

    OlvanetSBWrap(const OlvanetSBWrap&) = delete;
    OlvanetSBWrap& operator=(const OlvanetSBWrap&) = delete;

    bool getAppRunning();

    // True when the editor carried the command out. Never raises: a failed exchange is logged and
    // answered with false.
    bool executeCommand(const std::string& property, const std::string& action, const std::vector<double>& values);

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
};
