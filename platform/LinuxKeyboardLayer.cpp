#include "platform/LinuxKeyboardLayer.h"

#include <QHash>
#include <QKeyEvent>

namespace {

// XKB key codes are the kernel's input codes shifted by 8.
const quint32 kXkbOffset = 8;

// Kernel input code -> the original platform's virtual key code of the same physical key. Media and
// brightness keys carry 1000 plus the original platform's system key type, as the key tables do.
// Keys that keyboard has no code for (F21 to F24, stop) are left out: they record no key name.
const QHash<quint32, int>& kernelToVirtualKeyCode()
{
    static const QHash<quint32, int> codes = {
        {1, 53},    // Escape
        {2, 18},    {3, 19},   {4, 20},   {5, 21},   {6, 23},  // 1 to 5
        {7, 22},    {8, 26},   {9, 28},   {10, 25},  {11, 29}, // 6 to 0
        {12, 27},   // -
        {13, 24},   // =
        {14, 51},   // Backspace
        {15, 48},   // Tab
        {16, 12},   {17, 13},  {18, 14},  {19, 15},  {20, 17}, // q w e r t
        {21, 16},   {22, 32},  {23, 34},  {24, 31},  {25, 35}, // y u i o p
        {26, 33},   // [
        {27, 30},   // ]
        {28, 36},   // Return
        {29, 59},   // left Control
        {30, 0},    {31, 1},   {32, 2},   {33, 3},   {34, 5},  // a s d f g
        {35, 4},    {36, 38},  {37, 40},  {38, 37},            // h j k l
        {39, 41},   // ;
        {40, 39},   // '
        {41, 50},   // `
        {42, 56},   // left Shift
        {43, 42},   // backslash
        {44, 6},    {45, 7},   {46, 8},   {47, 9},   {48, 11}, // z x c v b
        {49, 45},   {50, 46},                                  // n m
        {51, 43},   // ,
        {52, 47},   // .
        {53, 44},   // /
        {54, 60},   // right Shift
        {55, 67},   // keypad *
        {56, 58},   // left Alt (Option)
        {57, 49},   // Space
        {58, 57},   // Caps Lock
        {59, 122},  {60, 120}, {61, 99},  {62, 118}, {63, 96}, // F1 to F5
        {64, 97},   {65, 98},  {66, 100}, {67, 101}, {68, 109}, // F6 to F10
        {69, 71},   // Num Lock (Clear)
        {70, 107},  // Scroll Lock, where F14 sits
        {71, 89},   {72, 91},  {73, 92},  // keypad 7 8 9
        {74, 78},   // keypad -
        {75, 86},   {76, 87},  {77, 88},  // keypad 4 5 6
        {78, 69},   // keypad +
        {79, 83},   {80, 84},  {81, 85},  // keypad 1 2 3
        {82, 82},   // keypad 0
        {83, 65},   // keypad .
        {86, 10},   // the extra key of ISO keyboards
        {87, 103},  // F11
        {88, 111},  // F12
        {96, 76},   // keypad Enter
        {97, 62},   // right Control
        {98, 75},   // keypad /
        {99, 105},  // Print Screen, where F13 sits
        {100, 61},  // right Alt (Option)
        {102, 115}, // Home
        {103, 126}, // Up
        {104, 116}, // Page Up
        {105, 123}, // Left
        {106, 124}, // Right
        {107, 119}, // End
        {108, 125}, // Down
        {109, 121}, // Page Down
        {110, 114}, // Insert, where Help sits
        {111, 117}, // Delete (forward)
        {113, 1007}, // Mute
        {114, 1001}, // Volume Down
        {115, 1000}, // Volume Up
        {117, 81},  // keypad =
        {119, 113}, // Pause, where F15 sits
        {125, 55},  // left Super (Command)
        {126, 54},  // right Super (Command)
        {127, 110}, // Menu
        {138, 114}, // Help
        {163, 1017}, // Next Song
        {164, 1016}, // Play/Pause
        {165, 1018}, // Previous Song
        {183, 105}, {184, 107}, {185, 113}, {186, 106}, // F13 to F16
        {187, 64},  {188, 79},  {189, 80},  {190, 90},  // F17 to F20
        {200, 1016}, // Play
        {201, 1016}, // Pause (media)
        {224, 1003}, // Brightness Down
        {225, 1002}, // Brightness Up
        {228, 1023}, // Keyboard Light Toggle
        {229, 1022}, // Keyboard Light Down
        {230, 1021}, // Keyboard Light Up
    };
    return codes;
}

} // namespace

const KeyboardLayer& KeyboardLayer::platform()
{
    static const LinuxKeyboardLayer layer;
    return layer;
}

int LinuxKeyboardLayer::virtualKeyCode(const QKeyEvent& event) const
{
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode < kXkbOffset)
        return -1;
    return kernelToVirtualKeyCode().value(scanCode - kXkbOffset, -1);
}

int LinuxKeyboardLayer::key(const QKeyEvent& event) const
{
    switch (event.key()) {
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::Key_Meta;
    default:
        return event.key();
    }
}

Qt::KeyboardModifiers LinuxKeyboardLayer::modifiers(const QKeyEvent& event) const
{
    Qt::KeyboardModifiers held = event.modifiers();

    // X11 reports the state before the event, so a modifier key's own press would not carry its flag,
    // while the original platform's flag change does. Qt mends this for Shift, Control, Alt and Meta,
    // not for the Super keys.
    if (event.type() == QEvent::KeyPress) {
        switch (key(event)) {
        case Qt::Key_Shift:
            held |= Qt::ShiftModifier;
            break;
        case Qt::Key_Control:
            held |= Qt::ControlModifier;
            break;
        case Qt::Key_Meta:
            held |= Qt::MetaModifier;
            break;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            held |= Qt::AltModifier;
            break;
        default:
            break;
        }
    }

    // Here Qt::ControlModifier is the Control key and Qt::MetaModifier the Super key; the original
    // platform has them the other way round (Command is its Qt::ControlModifier).
    Qt::KeyboardModifiers result = held & ~(Qt::ControlModifier | Qt::MetaModifier);
    if (held & Qt::ControlModifier)
        result |= Qt::MetaModifier;
    if (held & Qt::MetaModifier)
        result |= Qt::ControlModifier;
    return result;
}
