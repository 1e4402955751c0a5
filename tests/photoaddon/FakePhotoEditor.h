#pragma once

#include "platform/ScriptingBridge.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A scriptable stand-in for the photo editor: applications installed under bundle identifiers, each
// with the object model the add-on reaches (primary variant with adjustments and current layer,
// current document with camera, viewer and filters), values set by the test, and a journal of every
// property change and command the add-on makes, one line each:
//   set primaryVariant.adjustments.exposure = double 0.7
//   send currentDocument.camera.adjustFocusByAmount(int 2, bool true)
class FakeScriptingObject : public olvanet::ScriptingApplication
{
public:
    struct Shared
    {
        std::vector<std::string> journal;
        // Exchanges that raise, written like journal lines without their values: "set <path>.<key>",
        // "get <path>.<key>", "send <path>.<command>".
        std::set<std::string> failures;
    };

    FakeScriptingObject(std::shared_ptr<Shared> shared, std::string path);

    std::shared_ptr<olvanet::ScriptingObject> object(const std::string& term) override;
    olvanet::ScriptingValue value(const std::string& key) override;
    void setValue(const std::string& key, const olvanet::ScriptingValue& value) override;
    void send(const std::string& command, const std::vector<olvanet::ScriptingValue>& arguments) override;
    bool isRunning() override;

    // Scripting the fake; none of these is journalled.
    FakeScriptingObject& add(const std::string& term);
    void remove(const std::string& term);
    // The object at a dotted path of terms below this one ("" is this one), or null.
    FakeScriptingObject* find(const std::string& path);
    void put(const std::string& key, const olvanet::ScriptingValue& value);
    olvanet::ScriptingValue stored(const std::string& key) const;
    void failWhen(const std::string& exchange);

    std::vector<std::string>& journal();

    bool running = false;

private:
    void raiseIfFailing(const std::string& exchange) const;
    std::string pathOf(const std::string& name) const;

    std::shared_ptr<Shared> m_shared;
    std::string m_path;
    std::map<std::string, olvanet::ScriptingValue> m_values;
    std::map<std::string, std::shared_ptr<FakeScriptingObject>> m_objects;
};

class FakePhotoEditor : public olvanet::ScriptingBridge
{
public:
    FakePhotoEditor();
    ~FakePhotoEditor() override;

    // The editor that ScriptingBridge::system() answers in builds that link the fake.
    static FakePhotoEditor& shared();

    // Installs an application (not running) with the full object model and neutral values.
    FakeScriptingObject& install(const std::string& bundleIdentifier, const std::string& version);
    FakeScriptingObject* application(const std::string& bundleIdentifier);
    void reset();

    // How many handles of the application the add-on's bridge objects hold.
    long handlesHeld(const std::string& bundleIdentifier) const;

    std::shared_ptr<olvanet::ScriptingApplication> applicationWithBundleIdentifier(
        const std::string& bundleIdentifier) override;

    // The lines the add-on wrote to the system log since the last call.
    static std::vector<std::string> takeLog();

    static std::string describe(const olvanet::ScriptingValue& value);

private:
    std::map<std::string, std::shared_ptr<FakeScriptingObject>> m_applications;
};
