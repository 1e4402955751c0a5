#pragma once

#include "assignments/Setting.h"

// The shape shared by the MIDI and joystick kinds: a conflict table of the kind's own, which replaces
// the base table, a kind tag ("midi": "note", "joystick": "axis", ...) that decides whether a generic
// setting converts into the kind, and copies that are always of the kind.
//
// A kind derives as `class MidiCCSetting : public KindSetting<MidiCCSetting>`, takes the constructors
// with `using KindSetting::KindSetting;` and gives its data through a static `kind()`.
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
        , _kindEquivalentTypes(Derived::kind().equivalentTypes)
    {
        const Kind& kind = Derived::kind();
        const QVariantMap attributes = setting.attributes();
        if (attributes.contains(kind.tagKey) && attributes.value(kind.tagKey) == QVariant(kind.tagValue))
            assign(kind.type, attributes);
    }

    // The attributes as given, unchecked; loading and clone() build through this one.
    explicit KindSetting(const QVariantMap& attributes, QObject* parent = nullptr)
        : Setting(Derived::kind().type, attributes, parent)
        , _kindEquivalentTypes(Derived::kind().equivalentTypes)
    {
    }

    QVariantMap equivalentTypes() const override { return _kindEquivalentTypes; }

    Setting* clone(QObject* parent) const override { return new Derived(attributes(), parent); }

protected:
    // What tells one kind from another; each kind holds one for the life of the process.
    struct Kind
    {
        SettingType type;
        QString tagKey;
        QString tagValue;
        QVariantMap equivalentTypes;
    };

private:
    QVariantMap _kindEquivalentTypes;
};
