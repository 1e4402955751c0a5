/*
 * Makes the plain action setting, its specialised kinds and a singleton known to the QML type
 * system in one pass, keeping no state of its own. QML later builds a setting through its default
 * constructor wherever a document declares one, while the ModuleKinds callback runs when an engine
 * first needs the singleton, and that engine then owns the object.
 */
#include "assignments/SettingQmlTypes.h"

#include "assignments/AppSetting.h"
#include "assignments/JoystickAxisSetting.h"
#include "assignments/JoystickButtonSetting.h"
#include "assignments/KeystrokeSetting.h"
#include "assignments/MidiCCSetting.h"
#include "assignments/MidiNoteSetting.h"
#include "assignments/MidiPCSetting.h"
#include "assignments/MidiPitchBendSetting.h"
#include "assignments/MidiPressureSetting.h"
#include "assignments/ModuleKinds.h"
#include "assignments/Setting.h"

#include <QtQml>

void SettingQmlTypes::registerQmlTypes()
{
    // One shared name keeps the registrations in a single module, so one import reaches them all.
    static const char* const uri = "QuorvelDefinitions";
    // In the order in which start-up publishes its QML types.
    qmlRegisterType<Setting>(uri, 1, 0, "Setting");
    qmlRegisterType<AppSetting>(uri, 1, 0, "AppSetting");
    qmlRegisterType<KeystrokeSetting>(uri, 1, 0, "KeystrokeSetting");
    qmlRegisterType<MidiNoteSetting>(uri, 1, 0, "MidiNoteSetting");
    qmlRegisterType<MidiCCSetting>(uri, 1, 0, "MidiCCSetting");
    qmlRegisterType<MidiPCSetting>(uri, 1, 0, "MidiPCSetting");
    qmlRegisterType<MidiPressureSetting>(uri, 1, 0, "MidiPressureSetting");
    qmlRegisterType<MidiPitchBendSetting>(uri, 1, 0, "MidiPitchBendSetting");
    qmlRegisterType<JoystickButtonSetting>(uri, 1, 0, "JoystickButtonSetting");
    qmlRegisterType<JoystickAxisSetting>(uri, 1, 0, "JoystickAxisSetting");
    // The inputs of each module type, which the settings editors list.
    qmlRegisterSingletonType<ModuleKinds>(uri, 1, 0, "ModuleKinds",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new ModuleKinds(); });
}
