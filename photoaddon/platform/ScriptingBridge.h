#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// Olvanet's view of the photo editor's scripting interface: applications found by their bundle
// identifier, objects reached by scripting terms, properties read and written by key, and scripting
// commands sent by name. It is all Olvanet needs of the platform's scripting bridge, so that the
// commands can be driven by a scriptable editor in tests and the bridge can be missing altogether.
namespace olvanet {

// A value as the editor hands it over or takes it: none, a truth value, an integer, a floating-point
// number, a text or a list of texts.
using ScriptingValue =
    std::variant<std::monostate, bool, long long, double, std::string, std::vector<std::string>>;

// What the bridge raises when an exchange fails: the editor has no such object or property, refuses
// the value, or quit in between. The text is the reason.
class ScriptingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ScriptingObject
{
public:
    virtual ~ScriptingObject() = default;

    // The object held under a scripting term (primaryVariant, adjustments, camera, ...); null when the
    // editor has none at the moment, e.g. no document is open.
    virtual std::shared_ptr<ScriptingObject> object(const std::string& term) = 0;

    // Key-value access to a property of the object. Both raise ScriptingError.
    virtual ScriptingValue value(const std::string& key) = 0;
    virtual void setValue(const std::string& key, const ScriptingValue& value) = 0;

    // Sends a scripting command to the object and waits for the editor's reply. Raises ScriptingError.
    virtual void send(const std::string& command, const std::vector<ScriptingValue>& arguments = {}) = 0;
};

class ScriptingApplication : public ScriptingObject
{
public:
    // Asks the system afresh each time; never raises.
    virtual bool isRunning() = 0;
};

class ScriptingBridge
{
public:
    virtual ~ScriptingBridge() = default;

    // The handle of the application installed under the identifier, or null when none is installed.
    // The handle stays valid while the application starts and quits.
    virtual std::shared_ptr<ScriptingApplication> applicationWithBundleIdentifier(
        const std::string& bundleIdentifier) = 0;

    // The bridge of the system the add-on runs on.
    static ScriptingBridge& system();
};

// Conversions of the values the editor reports, made the way the platform's number and text objects
// make them; a value that has no such form raises ScriptingError.
double doubleValue(const ScriptingValue& value);
// Any fraction dropped; out-of-range values saturate and NaN gives 0.
long long integerValue(const ScriptingValue& value);
bool boolValue(const ScriptingValue& value);
std::string textValue(const ScriptingValue& value);
std::vector<std::string> textListValue(const ScriptingValue& value);

// A number truncated towards zero into the editor's integer range, NaN as 0.
long long truncatedInteger(double value);

} // namespace olvanet
