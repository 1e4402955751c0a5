#include "platform/ScriptingBridge.h"

namespace olvanet {

namespace {

// The photo editor and its scripting bridge exist only on macOS: here no application is installed
// under any identifier, so the add-on reports that the editor is not running and sends nothing.
class LinuxScriptingBridge : public ScriptingBridge
{
public:
    std::shared_ptr<ScriptingApplication> applicationWithBundleIdentifier(const std::string&) override
    {
        return nullptr;
    }
};

} // namespace

ScriptingBridge& ScriptingBridge::system()
{
    static LinuxScriptingBridge bridge;
    return bridge;
}

} // namespace olvanet
