#pragma once

#include <Qt>

class QKeyEvent;

// What the keystroke recorder needs of the keyboard beyond Qt's key events: the key tables and the
// service name keys by the virtual key codes of the original desktop platform, and its modifier flags
// follow that platform's meaning (Qt::ControlModifier is Command, Qt::MetaModifier is Control).
class KeyboardLayer
{
public:
    virtual ~KeyboardLayer() = default;

    // The key tables' code of the event's physical key; -1 for a key that has none.
    virtual int virtualKeyCode(const QKeyEvent& event) const = 0;

    // The event's key, the platform's own names of the modifier keys folded onto Qt::Key_Shift,
    // Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt and Qt::Key_AltGr.
    virtual int key(const QKeyEvent& event) const = 0;

    // The modifiers held with the key in the original platform's meaning; the press of a modifier key
    // includes that key's own flag.
    virtual Qt::KeyboardModifiers modifiers(const QKeyEvent& event) const = 0;

    // The layer of the platform the application runs on.
    static const KeyboardLayer& platform();
};
