#pragma once

#include "assignments/ActionKindTable.h"
#include "assignments/Setting.h"

// The shape shared by the MIDI and joystick kinds: a conflict table of the kind's own, which replaces
// the base table, a kind tag ("midi": "note", "joystick": "axis", ...) that decides whether a generic
// setting converts into the kind, and copies that are always of the kind. Table and tag are the
// kind's row of the action kind table.
//
// A kind derives as `class MidiCCSetting : public KindSetting<MidiCCSetting>`, takes the constructors
// with `using KindSetting::KindSetting;` and names its row through a static `kKindType`.
template <typename Derived>
class KindSetting : public Setting
{
public:
    // Of the kind's type with no attributes; QML creates the kinds through this one.
    explicit KindSetting(QObject* parent = nullptr)
        : KindSetting(QVariantMap(), parent)
    {
    }

    // Always of the kind's type, whatever the other object's type became through override().
    KindSetting(const Derived& other, QObject* parent = nullptr)
        : KindSetting(other.attributes(), parent)
    {
    }

    // Converts a generic setting: only one that carries the kind's tag gives its attributes; any other
    // leaves the empty setting of type NOOP. The source's own type is not consulted.
    explicit KindSetting(const Setting& setting, QObject* parent = nullptr)
        : Setting(parent)
        , _kindEquivalentTypes(kind().clearedInputs)
    {
        const ActionKindEntry& entry = kind();
        const QVariantMap attributes = setting.attributes();
        if (attributes.contains(entry.markerKey) && attributes.value(entry.markerKey) == QVariant(entry.markerValue))
            assign(entry.type, attributes);
    }

    // The attributes as given, unchecked; loading and clone() build through this one.
    explicit KindSetting(const QVariantMap& attributes, QObject* parent = nullptr)
        : Setting(Derived::kKindType, attributes, parent)
        , _kindEquivalentTypes(kind().clearedInputs)
    {
    }

    QVariantMap equivalentTypes() const override { return _kindEquivalentTypes; }

    Setting* clone(QObject* parent) const override { return new Derived(attributes(), parent); }

private:
    // The kind's row; the table holds it for the life of the process.
    static const ActionKindEntry& kind()
    {
        static const ActionKindEntry& entry = *ActionKindTable::find(Derived::kKindType);
        return entry;
    }

    QVariantMap _kindEquivalentTypes;
};
