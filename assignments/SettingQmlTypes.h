#pragma once

// Publishes the action-setting family to QML as creatable types of the module "QuorvelDefinitions"
// 1.0, each under its class name, so that the settings editors can declare template objects, and
// the module kinds' table of inputs as the singleton "ModuleKinds".
class SettingQmlTypes
{
public:
    // Call once at start-up, before any QML is loaded.
    static void registerQmlTypes();
};
