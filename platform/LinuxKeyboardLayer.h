#pragma once

#include "platform/KeyboardLayer.h"

// Qt's key events on Linux (X11 and Wayland alike) carry the XKB key code of the physical key as the
// native scan code: the kernel's input code plus 8. The key tables' codes are those of the same
// physical keys on the original platform, so recording a key gives the same key name there and here.
// Control, Alt, Shift and Super stand in for Control, Option, Shift and Command.
class LinuxKeyboardLayer : public KeyboardLayer
{
public:
    int virtualKeyCode(const QKeyEvent& event) const override;
    int key(const QKeyEvent& event) const override;
    Qt::KeyboardModifiers modifiers(const QKeyEvent& event) const override;
};
