#pragma once

#include "platform/ScriptingBridge.h"

#include <memory>
#include <string>
#include <vector>

// The add-on's link to the photo editor: finds which supported version runs, resolves the objects
// that own the editor's properties and commands, and turns one command of the service's scripts into
// scripting exchanges. One object per script instance; it lives as long as that instance.
class OlvanetSB
{
public:
    enum class ValueType { Int, Double };

    // Makes the handles of the supported versions and makes a first running check, so that a running
    // editor is addressed at once.
    explicit OlvanetSB(olvanet::ScriptingBridge& bridge);

    // True when a supported version runs; the current application stays current while it runs, else
    // the newest running version becomes current.
    bool getRunning();

    // The scripting object of a target kind in the current application, or null.
    std::shared_ptr<olvanet::ScriptingObject> getProperties(int kind);

    static std::string lowercaseFirstLetter(const std::string& text);

    // True when the command was carried out. Raises what the bridge raises outside the property
    // operations, and std::out_of_range for a missing parameter; the caller ends the command there.
    bool executeSBCommand(const std::string& command, const std::string& operation,
                          const std::vector<double>& params);

    bool runOlvanetFunction(const std::shared_ptr<olvanet::ScriptingObject>& target,
                            const std::string& function);
    bool setProperty(const std::string& property, double value, ValueType valueType, bool toggle = false);
    bool nudgeProperty(const std::string& property, double step, ValueType valueType, double wrap = -1);

private:
    std::shared_ptr<olvanet::ScriptingObject> adjustmentsTarget();
    std::shared_ptr<olvanet::ScriptingObject> primaryVariantAdjustments();
    std::shared_ptr<olvanet::ScriptingObject> currentDocument();
    // The property's object; null (and nothing to read or write) when the name has no table entry.
    std::shared_ptr<olvanet::ScriptingObject> propertyTarget(const std::string& property);

    void toggleFilter(const std::string& command);
    void adjustFocus(const std::string& command, const std::vector<double>& params);
    void moveColorBalanceWheel(const std::string& command, const std::vector<double>& params);
    bool toggleProperty(const std::string& command);

    // The application that all commands address; null until a running one was found.
    std::shared_ptr<olvanet::ScriptingApplication> olvanet;
    std::shared_ptr<olvanet::ScriptingApplication> olvanet11;
    std::shared_ptr<olvanet::ScriptingApplication> olvanet12;
    std::shared_ptr<olvanet::ScriptingApplication> olvanet13;
    std::shared_ptr<olvanet::ScriptingApplication> olvanet14;
    std::shared_ptr<olvanet::ScriptingApplication> olvanetNew13;
};
