#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QList>
#include <QStringList>

// What a device reading of a module must look like to be taken.
enum class ModuleReadingCheck {
    None,   // never taken
    Any,    // every reading
    Dial,   // no press-and-turn counters
    Slider, // a position and nothing else
};

// The outline a module takes in the layout, in module units of 450: the item the layout view draws for
// it has this size, and a layout record lists the ports of this outline for it.
enum class ModuleFootprint {
    OneByOne, // 450 × 450, three ports
    TwoByOne, // 900 × 450, five ports
    OneByTwo, // 450 × 900, five ports
    TwoByTwo, // 900 × 900, seven ports
};

// How the layout view's item of a module shows what the module's controls do.
enum class ModuleAnimation {
    None,
    Press,        // pressed or released
    TurnAndPress, // ticks turned, and pressed or released
    Position,     // a position along the travel
    Pad,          // ticks turned and the position of the tilting pad
};

// Which argument list the scripts of the older integrations expect for a module's reading.
enum class LegacyScriptArgs {
    None,
    Button,
    Dial,
    Slider,
};

// One kind of module: everything the layout, the views, the profiles and the module settings window
// know about it, so that no one else needs a switch over module types.
struct ModuleTypeEntry
{
    QuorvelDefinitions::ModuleType type;
    // The layout's and the settings' name ("dial", "dial3x", "rotunel"); empty when not shown.
    QString typeName;
    // The name the scripts of the older profiles know ("Dial", "NDial").
    QString moduleName;
    // The key a module's disconnections are counted under.
    QString counterName;
    // For a module made of parts (a triple module, the newer core's buttons): the type name of each part.
    QString partTypeName;
    // The group a module's labels are listed under in a profile's share description (translated in
    // the "Profile" context); null for none.
    const char* shareGroup;
    // Whether the core reads the module's inputs differently when the module is turned.
    bool flipManaged;
    ModuleReadingCheck reading;
    ModuleFootprint footprint;
    // How the module's animation data reaches its item; read by the data's type name.
    ModuleAnimation animation;
    LegacyScriptArgs legacyScriptArgs;
    // The file of the module's item in the layout view, in the module layout folder; empty for none.
    QString layoutItem;
    // The inputs an assignment of the module can hold, in the order a user meets them.
    QStringList inputs;
};

namespace ModuleTypeTable {

// Every module type, in the order of the type enumeration.
const QList<ModuleTypeEntry>& entries();
// The entry of `type`; null for a type the table does not know.
const ModuleTypeEntry* find(QuorvelDefinitions::ModuleType type);
// The first entry whose type name is `typeName`; null when there is none.
const ModuleTypeEntry* findByName(const QString& typeName);

} // namespace ModuleTypeTable
