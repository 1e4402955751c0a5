#pragma once

#include "assignments/Setting.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One kind of action that an input can hold: how a stored action map is known to be of the kind,
// which attributes the module settings window writes for it, whether the hardware itself performs
// it, and, for each input, which other inputs lose their actions when one of the kind is placed on
// that input. The loader, the setting classes, the assignment and the module settings window read
// it, so that none of them needs a switch over the kinds.
struct ActionKindEntry
{
    Setting::SettingType type;
    // The attribute that marks an action map as one of the kind, and the value it must hold; an
    // empty value means that the attribute alone marks it ("input", "key").
    QString markerKey;
    QString markerValue;
    // The attribute that the window's number field writes ("note", "cc", ...) and its highest value;
    // empty for a kind without a number.
    QString numberKey;
    int numberMaximum;
    // Whether the window writes a MIDI "channel".
    bool channel;
    // What the window writes when the stored action of the kind lacks it.
    QVariantMap defaults;
    // Whether the hardware performs every action of the kind (a keystroke only when it says so).
    bool hardwareAction;
    // Input name -> the inputs whose actions are cleared when an action of the kind is placed on that
    // input, as Setting::equivalentTypes() answers.
    QVariantMap clearedInputs;
    // A new setting of the kind with the attributes as given, unchecked; an application action takes
    // the application id.
    Setting* (*create)(const QString& appId, const QVariantMap& attributes, QObject* parent);
};

namespace ActionKindTable {

// The kinds in the order an action map's markers are tested: an application action, a keystroke,
// the MIDI kinds, the joystick kinds. The empty action (NOOP) is last.
const QList<ActionKindEntry>& entries();
// The entry of `type`; null for a type the table does not know.
const ActionKindEntry* find(Setting::SettingType type);
// The kind of a stored action map: the first kind whose marker attribute the map holds decides, and
// when that attribute holds none of its kinds' values, the empty action. Null for a map that holds no
// marker at all.
const ActionKindEntry* findForAttributes(const QVariantMap& attributes);

} // namespace ActionKindTable
