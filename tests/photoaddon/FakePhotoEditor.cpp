/*
 * Plays the photo editor in memory as trees of scripting objects, one tree per installed
 * application. The objects of a tree share one journal and one set of refusals, so a test can read
 * or provoke them from the application at the root. Bridge calls for values and commands consult
 * the refusals first, and writes and commands then add a journal line, while put() and stored()
 * reach the values directly. The shared editor hands out applications by bundle identifier and
 * captures system log lines from its construction on.
 */
#include "FakePhotoEditor.h"

#include "platform/SystemLog.h"

#include <charconv>
#include <utility>

using olvanet::ScriptingError;
using olvanet::ScriptingValue;

namespace {

std::vector<std::string>& capturedLog()
{
    static std::vector<std::string> lines;
    return lines;
}

void captureLogLine(const std::string& line)
{
    capturedLog().push_back(line);
}

std::string shortest(double number)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

} // namespace

FakeScriptingObject::FakeScriptingObject(std::shared_ptr<Shared> shared, std::string path)
    : m_shared(std::move(shared))
    , m_path(std::move(path))
{
}

// An unknown term gives null instead of raising, and the lookup is neither journalled nor
// refusable.
std::shared_ptr<olvanet::ScriptingObject> FakeScriptingObject::object(const std::string& term)
{
    const auto found = m_objects.find(term);
    return found == m_objects.end() ? nullptr : found->second;
}

ScriptingValue FakeScriptingObject::value(const std::string& key)
{
    // The refusal comes before the lookup, so it is raised even for a property that doesn't exist.
    raiseIfFailing("get " + pathOf(key));
    const auto found = m_values.find(key);
    if (found == m_values.end())
        throw ScriptingError("no property " + pathOf(key));
    return found->second;
}

void FakeScriptingObject::setValue(const std::string& key, const ScriptingValue& value)
{
    // A refused write must leave neither a journal line nor a changed value, so this check stays
    // first.
    raiseIfFailing("set " + pathOf(key));
    m_shared->journal.push_back("set " + pathOf(key) + " = " + FakePhotoEditor::describe(value));
    m_values[key] = value;
}

// Commands are only recorded; they change no values.
void FakeScriptingObject::send(const std::string& command, const std::vector<ScriptingValue>& arguments)
{
    raiseIfFailing("send " + pathOf(command));
    std::string line = "send " + pathOf(command) + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        line += (i ? ", " : "") + FakePhotoEditor::describe(arguments[i]);
    m_shared->journal.push_back(line + ")");
}

bool FakeScriptingObject::isRunning()
{
    return running;
}

// An existing child under the term is replaced with its whole subtree. The new one shares this
// object's journal and refusals.
FakeScriptingObject& FakeScriptingObject::add(const std::string& term)
{
    auto& child = m_objects[term];
    child = std::make_shared<FakeScriptingObject>(m_shared, pathOf(term));
    return *child;
}

void FakeScriptingObject::remove(const std::string& term)
{
    m_objects.erase(term);
}

FakeScriptingObject* FakeScriptingObject::find(const std::string& path)
{
    if (path.empty())
        return this;
    // For "primaryVariant.adjustments" the child "primaryVariant" is asked for "adjustments",
    // which is then asked for "" and returns itself. Without a dot, substr(0, npos) takes the
    // whole path.
    const auto dot = path.find('.');
    const auto child = m_objects.find(path.substr(0, dot));
    if (child == m_objects.end())
        return nullptr;
    return child->second->find(dot == std::string::npos ? std::string() : path.substr(dot + 1));
}

void FakeScriptingObject::put(const std::string& key, const ScriptingValue& value)
{
    m_values[key] = value;
}

ScriptingValue FakeScriptingObject::stored(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? ScriptingValue() : found->second;
}

void FakeScriptingObject::failWhen(const std::string& exchange)
{
    m_shared->failures.insert(exchange);
}

std::vector<std::string>& FakeScriptingObject::journal()
{
    return m_shared->journal;
}

void FakeScriptingObject::raiseIfFailing(const std::string& exchange) const
{
    if (m_shared->failures.count(exchange))
        throw ScriptingError("the editor refused " + exchange);
}

std::string FakeScriptingObject::pathOf(const std::string& name) const
{
    // The application's own path is empty, so its keys get no leading dot: "version", but
    // "primaryVariant.rating" one level down.
    return m_path.empty() ? name : m_path + "." + name;
}

FakePhotoEditor::FakePhotoEditor()
{
    // Touching the list here also makes it older than the editor, so it is destroyed later and
    // outlives the sink.
    capturedLog().clear();
    olvanet::setSystemLogSink(captureLogLine);
}

FakePhotoEditor::~FakePhotoEditor()
{
    olvanet::setSystemLogSink(nullptr);
}

FakePhotoEditor& FakePhotoEditor::shared()
{
    static FakePhotoEditor editor;
    return editor;
}

FakeScriptingObject& FakePhotoEditor::install(const std::string& bundleIdentifier, const std::string& version)
{
    auto& application = m_applications[bundleIdentifier];
    // A new Shared on each install means an empty journal and no refusals, even for an identifier
    // installed before.
    application = std::make_shared<FakeScriptingObject>(std::make_shared<FakeScriptingObject::Shared>(), "");
    application->put("version", version);

    auto& variant = application->add("primaryVariant");
    variant.put("colorTag", 0LL);
    variant.put("rating", 0LL);
    variant.add("adjustments").put("blackAndWhite", false);
    auto& layer = variant.add("currentLayer");
    // A bare literal is a pointer, which also converts to bool; std::string settles on the text
    // alternative.
    layer.put("name", std::string("Background"));
    layer.add("adjustments").put("blackAndWhite", false);

    auto& document = application->add("currentDocument");
    document.put("filters", std::vector<std::string>());
    auto& camera = document.add("camera");
    camera.put("liveWidth", 0LL);
    camera.put("autofocusing", 0LL);
    document.add("viewer").put("zoom", 0LL);
    return *application;
}

// A raw pointer leaves the use count alone, so test lookups don't show up in handlesHeld.
FakeScriptingObject* FakePhotoEditor::application(const std::string& bundleIdentifier)
{
    const auto found = m_applications.find(bundleIdentifier);
    return found == m_applications.end() ? nullptr : found->second.get();
}

void FakePhotoEditor::reset()
{
    m_applications.clear();
    capturedLog().clear();
}

long FakePhotoEditor::handlesHeld(const std::string& bundleIdentifier) const
{
    const auto found = m_applications.find(bundleIdentifier);
    // The map's own reference is subtracted: a use count of 3 means two handles held elsewhere.
    // Handles to child objects aren't counted.
    return found == m_applications.end() ? 0 : found->second.use_count() - 1;
}

std::shared_ptr<olvanet::ScriptingApplication> FakePhotoEditor::applicationWithBundleIdentifier(
    const std::string& bundleIdentifier)
{
    const auto found = m_applications.find(bundleIdentifier);
    return found == m_applications.end() ? nullptr : found->second;
}

std::vector<std::string> FakePhotoEditor::takeLog()
{
    // Moves the lines out and leaves an empty list in one step.
    return std::exchange(capturedLog(), {});
}

// The leading type word keeps equal-looking values apart in the journal: long long 2 gives "int
// 2", double 2.0 gives "double 2".
std::string FakePhotoEditor::describe(const ScriptingValue& value)
{
    struct Describer
    {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "bool true" : "bool false"; }
        std::string operator()(long long i) const { return "int " + std::to_string(i); }
        std::string operator()(double d) const { return "double " + shortest(d); }
        std::string operator()(const std::string& text) const { return "text " + text; }
        std::string operator()(const std::vector<std::string>& texts) const
        {
            std::string line = "texts [";
            for (std::size_t i = 0; i < texts.size(); ++i)
                line += (i ? ", " : "") + texts[i];
            return line + "]";
        }
    };
    return std::visit(Describer(), value);
}

// Builds that link the fake reach it as the system's bridge.
olvanet::ScriptingBridge& olvanet::ScriptingBridge::system()
{
    return FakePhotoEditor::shared();
}
