#pragma once

#include "assignments/Setting.h"

// One keyboard shortcut: {"key": a key name, "localCharacter": what the label shows for the key,
// "modifiers": modifier names in stored order, "virtual": whether software emulation sends it}.
// Labelled by modifier symbols followed by the upper-cased key, for instance ⌘⇧A.
class KeystrokeSetting : public Setting
{
    Q_OBJECT

public:
    explicit KeystrokeSetting(QObject* parent = nullptr);
    // The attributes as given, unchecked; loading and clone() build through this one.
    explicit KeystrokeSetting(const QVariantMap& attributes, QObject* parent = nullptr);
    // Converts a generic setting: only one whose attributes hold both "key" and "modifiers" gives
    // them; otherwise this stays the empty setting of type NOOP.
    explicit KeystrokeSetting(const Setting& other, QObject* parent = nullptr);

    // A keystroke that is a hardware action ("virtual" false) clears by the keystroke table; an
    // emulated one, or one that does not say, by the base table.
    QVariantMap equivalentTypes() const override;
    Setting* clone(QObject* parent) const override;
    QString autoLabel() const override;

    // Whether the keyboard itself sends the keystroke: "virtual" is present and false.
    bool isHardwareAction() const;
    // The "key" attribute as text; empty when absent or null.
    QString getKey() const;

private:
    static const QVariantMap& keystrokeTable();

    QVariantMap _keystrokeEquivalentTypes;
};
