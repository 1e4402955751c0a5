#pragma once

#include <QChar>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

// The keyboard keys that a keystroke action can name, the modifier names and the characters Shift
// produces on a US keyboard. Constant data, built during static initialisation and only read after.

// One keyboard key.
struct KeyDefinition
{
    // Lower case: the character itself for digits, letters and punctuation, words joined by
    // underscores for the other keys; the empty name stands for "no key".
    QString name;
    // The macOS virtual key code; media and brightness keys carry 1000 plus their system-defined key
    // type; 65535 for a key without a code.
    int macKeyCode;
    // Whether software emulation can type the key.
    bool supportsVirtual;
    // PC scan code set 1 make code of the character keys, 0 for the others.
    int scanCode;
    // The key's value in the legacy profile files.
    QString identifier;
};

// The 133 keys, in their fixed order.
extern const QVector<KeyDefinition> KEY_TABLE;

// macOS key code to key name. Where rows share a code the later row wins: 105 gives "printscreen",
// 107 "scroll_lock", 1016 "audio_pause" and 65535 the empty name.
extern const QMap<int, QString> macKeyCodeToKeyName;
// Every key name, the empty one included.
extern const QSet<QString> keyNames;
// Key name to whether emulation can type it; look names up with value(name, false).
extern const QMap<QString, bool> keyNameSupportsVirtual;

// The modifier names by group; the first of each ("command", "control", "shift", "alt") is the one
// the recorder writes, the others are accepted from stored keystrokes.
extern const QSet<QString> commandModifierNames;
extern const QSet<QString> controlModifierNames;
extern const QSet<QString> shiftModifierNames;
extern const QSet<QString> altModifierNames;
// The ten names of the four groups.
extern const QSet<QString> modifierNames;

// A character that Shift produces on a US keyboard to the character of the same key without Shift;
// look characters up with value(character), which gives the null character for the others.
extern const QMap<QChar, QChar> shiftedToBaseCharacter;
