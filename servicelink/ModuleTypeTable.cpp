/*
 * Keeps one table with a row for each kind of module and searches it from the top, by type or by
 * type name. The rows are built on the first call of entries() and stay unchanged until the
 * program ends, so a pointer from either search stays valid and may be kept. Input lists come from
 * the small functions above the table, which single and triple modules share.
 */
#include "servicelink/ModuleTypeTable.h"

#include <QCoreApplication>

namespace {

// Both core rows and both button rows use this list, so an input added here is offered for all
// four.
QStringList pressInputs()
{
    return {QStringLiteral("press"), QStringLiteral("pressAndHold")};
}

// A dial turns as a whole ("turn", an application's continuous control or a MIDI controller) or by
// steps to either side, is pressed, and turns while pressed; "pose" is its absolute position for a
// joystick axis and "turnVelocity" its speed.
QStringList dialInputs()
{
    return {QStringLiteral("turn"),         QStringLiteral("leftTurn"),         QStringLiteral("rightTurn"),
            QStringLiteral("press"),        QStringLiteral("pressAndHold"),     QStringLiteral("pressAndTurn"),
            QStringLiteral("pressAndLeftTurn"), QStringLiteral("pressAndRightTurn"), QStringLiteral("pose"),
            QStringLiteral("turnVelocity")};
}

// A slider is neither pressed nor turned, so its absolute position is its one input; the triple
// slider shares the list.
QStringList sliderInputs()
{
    return {QStringLiteral("pose")};
}

// The Rotunel turns ("posePsi" is its absolute turn) and tilts in two axes, each as a whole or by
// direction.
QStringList rotunelInputs()
{
    return {QStringLiteral("turn"),         QStringLiteral("leftTurn"),         QStringLiteral("rightTurn"),
            QStringLiteral("press"),        QStringLiteral("pressAndHold"),     QStringLiteral("pressAndTurn"),
            QStringLiteral("pressAndLeftTurn"), QStringLiteral("pressAndRightTurn"), QStringLiteral("posePsi"),
            QStringLiteral("turnVelocity"), QStringLiteral("tilt"),             QStringLiteral("tiltX"),
            QStringLiteral("tiltLeft"),     QStringLiteral("tiltRight"),        QStringLiteral("tiltY"),
            QStringLiteral("tiltUp"),       QStringLiteral("tiltDown"),         QStringLiteral("poseX"),
            QStringLiteral("poseY")};
}

// The macro only marks the text for the translation tools and leaves the pointer as it is. The
// table therefore holds the English text, and translation has to happen where the group is shown,
// which lets it follow a language chosen later.
const char* const kKeys = QT_TRANSLATE_NOOP("Profile", "Keys");
const char* const kDials = QT_TRANSLATE_NOOP("Profile", "Dials");
const char* const kSliders = QT_TRANSLATE_NOOP("Profile", "Sliders");
const char* const kRotunels = QT_TRANSLATE_NOOP("Profile", "Rotunels");

} // namespace

namespace ModuleTypeTable {

// Each row fills ModuleTypeEntry by position, so its values must stand in the order of the
// struct's fields. The four names are all QStrings: two of them swapped would still compile and
// show up only as failed lookups or wrong labels.
const QList<ModuleTypeEntry>& entries()
{
    using D = QuorvelDefinitions;
    using R = ModuleReadingCheck;
    using F = ModuleFootprint;
    using A = ModuleAnimation;
    using L = LegacyScriptArgs;
    // A static inside the function is built when first needed, so code that runs during program
    // start can use the table too, and C++ lets just one thread build it.
    static const QList<ModuleTypeEntry> table = {
        {D::POWER, QStringLiteral("core"), QStringLiteral("Power"), QStringLiteral("Core"), QString(), nullptr,
         false, R::None, F::OneByOne, A::None, L::None, QStringLiteral("PowerModule.qml"), pressInputs()},
        {D::BUTTON, QStringLiteral("button"), QStringLiteral("Button"), QStringLiteral("Button"), QString(), kKeys,
         false, R::Any, F::OneByOne, A::Press, L::Button, QStringLiteral("ButtonModule.qml"), pressInputs()},
        {D::DIAL, QStringLiteral("dial"), QStringLiteral("Dial"), QStringLiteral("Dial"), QString(), kDials, false,
         R::Dial, F::OneByOne, A::TurnAndPress, L::Dial, QStringLiteral("DialModule.qml"), dialInputs()},
        {D::SLIDER, QStringLiteral("slider"), QStringLiteral("Slider"), QStringLiteral("Slider"), QString(), kSliders,
         true, R::Slider, F::TwoByOne, A::Position, L::Slider, QStringLiteral("SliderModule.qml"), sliderInputs()},
        {D::BUTTON_3X, QStringLiteral("button3x"), QStringLiteral("NButton"), QStringLiteral("Button3x"),
         QStringLiteral("button"), kKeys, true, R::Any, F::OneByTwo, A::None, L::None, QStringLiteral("Button3xModule.qml"), pressInputs()},
        {D::DIAL_3X, QStringLiteral("dial3x"), QStringLiteral("NDial"), QStringLiteral("Dial3x"),
         QStringLiteral("dial"), kDials, true, R::Dial, F::OneByTwo, A::None, L::None, QStringLiteral("Dial3xModule.qml"), dialInputs()},
        {D::SLIDER_3X, QStringLiteral("slider3x"), QStringLiteral("NSlider"), QStringLiteral("Slider3x"),
         QStringLiteral("slider"), kSliders, true, R::Any, F::TwoByTwo, A::None, L::None, QStringLiteral("Slider3xModule.qml"), sliderInputs()},
        {D::QUIX, QStringLiteral("rotunel"), QStringLiteral("NMultiaxis"), QStringLiteral("Quix"), QString(),
         kRotunels, true, R::Any, F::TwoByTwo, A::Pad, L::None, QStringLiteral("QuixModule.qml"), rotunelInputs()},
        {D::TALVEK, QStringLiteral("core"), QStringLiteral("Power"), QStringLiteral("Core"), QStringLiteral("button"),
         nullptr, true, R::Any, F::OneByTwo, A::None, L::None, QStringLiteral("Talvek.qml"), pressInputs()},
        {D::DEV, QString(), QString(), QStringLiteral("Dev"), QString(), nullptr, false, R::None, F::OneByOne, A::None, L::None, QString(), {}},
    };
    return table;
}

// Compares the types instead of using the type as an index, so a value cast from a device record
// that matches no row gives null rather than a read outside the list. Callers have to check for
// that null.
const ModuleTypeEntry* find(QuorvelDefinitions::ModuleType type)
{
    for (const ModuleTypeEntry& entry : entries()) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

const ModuleTypeEntry* findByName(const QString& typeName)
{
    // The DEV row has an empty type name, so without this test an empty name would find it.
    if (typeName.isEmpty())
        return nullptr;
    for (const ModuleTypeEntry& entry : entries()) {
        // Type names are not unique: POWER and TALVEK are both "core". POWER stands higher in the
        // table, so "core" gives its entry, and moving the rows would change that.
        if (entry.typeName == typeName)
            return &entry;
    }
    return nullptr;
}

} // namespace ModuleTypeTable
