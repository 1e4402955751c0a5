/*
 * Holds the key table and the lookups derived from it, together with the modifier names and the
 * shifted characters used to interpret keystrokes. Three builder functions each walk KEY_TABLE
 * once during static initialisation and fill a constant container, so a key added to the table
 * appears in the derived lookups without further edits. The modifier sets and the character map
 * are written by hand and do not follow the table. Since C++ leaves the initialisation order
 * between source files open, static initialisers elsewhere must not read these objects.
 */
#include "assignments/KeyTables.h"

// The definitions below are built in the order they stand in, so the lookups can read KEY_TABLE.

const QVector<KeyDefinition> KEY_TABLE = {
    {"1", 18, true, 2, "JW_1"},
    {"2", 19, true, 3, "JW_2"},
    {"3", 20, true, 4, "JW_3"},
    {"4", 21, true, 5, "JW_4"},
    {"5", 23, true, 6, "JW_5"},
    {"6", 22, true, 7, "JW_6"},
    {"7", 26, true, 8, "JW_7"},
    {"8", 28, true, 9, "JW_8"},
    {"9", 25, true, 10, "JW_9"},
    {"0", 29, true, 11, "JW_0"},
    {"a", 0, true, 30, "JW_A"},
    {"b", 11, true, 48, "JW_B"},
    {"c", 8, true, 46, "JW_C"},
    {"d", 2, true, 32, "JW_D"},
    {"e", 14, true, 18, "JW_E"},
    {"f", 3, true, 33, "JW_F"},
    {"g", 5, true, 34, "JW_G"},
    {"h", 4, true, 35, "JW_H"},
    {"i", 34, true, 23, "JW_I"},
    {"j", 38, true, 36, "JW_J"},
    {"k", 40, true, 37, "JW_K"},
    {"l", 37, true, 38, "JW_L"},
    {"m", 46, true, 50, "JW_M"},
    {"n", 45, true, 49, "JW_N"},
    {"o", 31, true, 24, "JW_O"},
    {"p", 35, true, 25, "JW_P"},
    {"q", 12, true, 16, "JW_Q"},
    {"r", 15, true, 19, "JW_R"},
    {"s", 1, true, 31, "JW_S"},
    {"t", 17, true, 20, "JW_T"},
    {"u", 32, true, 22, "JW_U"},
    {"v", 9, true, 47, "JW_V"},
    {"w", 13, true, 17, "JW_W"},
    {"x", 7, true, 45, "JW_X"},
    {"y", 16, true, 21, "JW_Y"},
    {"z", 6, true, 44, "JW_Z"},
    {"-", 27, true, 12, "JW_MINUS"},
    {"=", 24, true, 13, "JW_EQUAL"},
    {"[", 33, true, 26, "JW_LEFT_BRACKET"},
    {"]", 30, true, 27, "JW_RIGHT_BRACKET"},
    {"\\", 42, true, 43, "JW_BACKSLASH"},
    {";", 41, true, 39, "JW_SEMICOLON"},
    {"'", 39, true, 40, "JW_QUOTE"},
    {",", 43, true, 51, "JW_COMMA"},
    {".", 47, true, 52, "JW_PERIOD"},
    {"/", 44, true, 53, "JW_SLASH"},
    {"`", 50, true, 41, "JW_GRAVE"},
    {"backspace", 51, true, 0, "JW_BACKSPACE"},
    {"delete", 117, true, 0, "JW_DELETE"},
    {"enter", 36, true, 0, "JW_RETURN"},
    {"tab", 48, true, 0, "JW_TAB"},
    {"escape", 53, true, 0, "JW_ESCAPE"},
    {"up", 126, true, 0, "JW_UP"},
    {"down", 125, true, 0, "JW_DOWN"},
    {"right", 124, true, 0, "JW_RIGHT"},
    {"left", 123, true, 0, "JW_LEFT"},
    {"home", 115, true, 0, "JW_HOME"},
    {"end", 119, true, 0, "JW_END"},
    {"pageup", 116, true, 0, "JW_PAGEUP"},
    {"pagedown", 121, true, 0, "JW_PAGEDOWN"},
    {"f1", 122, true, 0, "JW_F1"},
    {"f2", 120, true, 0, "JW_F2"},
    {"f3", 99, true, 0, "JW_F3"},
    {"f4", 118, true, 0, "JW_F4"},
    {"f5", 96, true, 0, "JW_F5"},
    {"f6", 97, true, 0, "JW_F6"},
    {"f7", 98, true, 0, "JW_F7"},
    {"f8", 100, true, 0, "JW_F8"},
    {"f9", 101, true, 0, "JW_F9"},
    {"f10", 109, true, 0, "JW_F10"},
    {"f11", 103, true, 0, "JW_F11"},
    {"f12", 111, true, 0, "JW_F12"},
    {"f13", 105, true, 0, "JW_F13"},
    {"f14", 107, true, 0, "JW_F14"},
    {"f15", 113, true, 0, "JW_F15"},
    {"f16", 106, true, 0, "JW_F16"},
    {"f17", 64, true, 0, "JW_F17"},
    {"f18", 79, true, 0, "JW_F18"},
    {"f19", 80, true, 0, "JW_F19"},
    {"f20", 90, true, 0, "JW_F20"},
    {"f21", 65535, true, 0, "JW_F21"},
    {"f22", 65535, true, 0, "JW_F22"},
    {"f23", 65535, true, 0, "JW_F23"},
    {"f24", 65535, true, 0, "JW_F24"},
    {"command", 55, true, 0, "JW_GUI"},
    {"alt", 58, true, 0, "JW_ALT"},
    {"control", 59, true, 0, "JW_CONTROL"},
    {"shift", 56, true, 0, "JW_SHIFT"},
    {"right_shift", 60, true, 0, "JW_RIGHTSHIFT"},
    {"caps_lock", 57, false, 0, "JW_CAPSLOCK"},
    {"space", 49, true, 0, "JW_SPACE"},
    {"insert", 114, true, 0, "JW_INSERT"},
    {"scroll_lock", 107, false, 0, "JW_SCROLLLOCK"},
    {"printscreen", 105, true, 0, "JW_PRINTSCREEN"},
    {"menu", 110, true, 0, "JW_MENU"},
    {"num_lock", 71, false, 0, "JW_NUMLOCK"},
    {"numpad_0", 82, true, 0, "JW_NUMPAD_0"},
    {"numpad_1", 83, true, 0, "JW_NUMPAD_1"},
    {"numpad_2", 84, true, 0, "JW_NUMPAD_2"},
    {"numpad_3", 85, true, 0, "JW_NUMPAD_3"},
    {"numpad_4", 86, true, 0, "JW_NUMPAD_4"},
    {"numpad_5", 87, true, 0, "JW_NUMPAD_5"},
    {"numpad_6", 88, true, 0, "JW_NUMPAD_6"},
    {"numpad_7", 89, true, 0, "JW_NUMPAD_7"},
    {"numpad_8", 91, true, 0, "JW_NUMPAD_8"},
    {"numpad_9", 92, true, 0, "JW_NUMPAD_9"},
    {"numpad_dot", 65, false, 0, "JW_NUMPAD_DECIMAL"},
    {"numpad_plus", 69, false, 0, "JW_NUMPAD_PLUS"},
    {"numpad_minus", 78, false, 0, "JW_NUMPAD_MINUS"},
    {"numpad_multiply", 67, false, 0, "JW_NUMPAD_MULTIPLY"},
    {"numpad_divide", 75, false, 0, "JW_NUMPAD_DIVIDE"},
    {"numpad_equals", 81, false, 0, "JW_NUMPAD_EQUALS"},
    {"numpad_enter", 76, false, 0, "JW_NUMPAD_ENTER"},
    {"audio_mute", 1007, true, 0, "JW_AUDIO_VOLUME_MUTE"},
    {"audio_vol_down", 1001, true, 0, "JW_AUDIO_VOLUME_DOWN"},
    {"audio_vol_up", 1000, true, 0, "JW_AUDIO_VOLUME_UP"},
    {"audio_play", 1016, true, 0, "JW_AUDIO_PLAY"},
    {"audio_stop", 65535, true, 0, "JW_AUDIO_STOP"},
    {"audio_pause", 1016, true, 0, "JW_AUDIO_PAUSE"},
    {"audio_prev", 1018, true, 0, "JW_AUDIO_PREV"},
    {"audio_next", 1017, true, 0, "JW_AUDIO_NEXT"},
    {"lights_mon_up", 1002, true, 0, "JW_LIGHTS_MON_UP"},
    {"lights_mon_down", 1003, true, 0, "JW_LIGHTS_MON_DOWN"},
    {"lights_kbd_toggle", 1023, true, 0, "JW_LIGHTS_KBD_TOGGLE"},
    {"lights_kbd_up", 1021, true, 0, "JW_LIGHTS_KBD_UP"},
    {"lights_kbd_down", 1022, true, 0, "JW_LIGHTS_KBD_DOWN"},
    {"erase", 65535, false, 0, "JW_ERASE"},
    {"cancel", 65535, false, 0, "JW_CANCEL"},
    {"clear", 65535, false, 0, "JW_CLEAR"},
    {"execute", 65535, false, 0, "JW_EXECUTE"},
    {"exsel", 65535, false, 0, "JW_EXSEL"},
    {"select", 65535, false, 0, "JW_SELECT"},
    {"", 65535, false, 0, "JW_NOT_A_KEY"},
};

namespace {

// Inverts the table from code to name, which loses rows because codes repeat. Code 107 stands
// first for f14 and later for scroll_lock, so it yields scroll_lock; likewise 105 yields
// printscreen rather than f13, and 1016 yields audio_pause rather than audio_play. Moving rows
// that share a code therefore changes the result of the lookup.
QMap<int, QString> buildMacKeyCodeToKeyName()
{
    // Inserted in table order, so that a later row replaces an earlier one with the same code.
    QMap<int, QString> names;
    // The code 65535 is shared by f21 to f24, audio_stop and several later rows, so this map
    // cannot tell those keys apart; only the last of them remains under that code.
    for (const KeyDefinition& key : KEY_TABLE)
        names.insert(key.macKeyCode, key.name);
    return names;
}

// Collects the exact, case-sensitive names of the table's first column. Aliases such as "ctrl",
// "win" or "option" have no row, so they are absent here although the modifier sets below accept
// them.
QSet<QString> buildKeyNames()
{
    QSet<QString> names;
    for (const KeyDefinition& key : KEY_TABLE)
        names.insert(key.name);
    return names;
}

// Maps each key name to the flag in its row, for example "a" to true and "caps_lock" to false.
QMap<QString, bool> buildKeyNameSupportsVirtual()
{
    QMap<QString, bool> supports;
    // Names are unique in the table, so no flag is lost; a second row with the same name would
    // silently replace the flag of the first.
    for (const KeyDefinition& key : KEY_TABLE)
        supports.insert(key.name, key.supportsVirtual);
    return supports;
}

} // namespace

// Must stay below KEY_TABLE: objects in one source file are initialised from top to bottom, and a
// builder running earlier would read a table that is not yet constructed.
const QMap<int, QString> macKeyCodeToKeyName = buildMacKeyCodeToKeyName();
const QSet<QString> keyNames = buildKeyNames();
// Reading an unknown name with value() gives false, the same answer as for a known key whose flag
// is false; check keyNames first where the difference matters.
const QMap<QString, bool> keyNameSupportsVirtual = buildKeyNameSupportsVirtual();

// Of these spellings only "command" is also a key name in the table; the others are aliases, so a
// table lookup needs "command" in their place.
const QSet<QString> commandModifierNames = {QStringLiteral("command"), QStringLiteral("windows"),
                                            QStringLiteral("win"), QStringLiteral("meta")};
const QSet<QString> controlModifierNames = {QStringLiteral("control"), QStringLiteral("ctrl")};
// Shift is the only modifier whose right-hand key has a name of its own, and both names count as
// shift.
const QSet<QString> shiftModifierNames = {QStringLiteral("shift"), QStringLiteral("right_shift")};
const QSet<QString> altModifierNames = {QStringLiteral("alt"), QStringLiteral("option")};
// unite() changes the set it is called on, so it starts from a copy of the constant command set.
// The result holds ten names, four for command and two for each other modifier. The four sets must
// be defined above this line, and a name added to one of them is included here automatically.
const QSet<QString> modifierNames =
    QSet<QString>(commandModifierNames).unite(controlModifierNames).unite(shiftModifierNames).unite(altModifierNames);

// Pairs each shifted character of the US layout with the character its key gives without shift,
// covering the ten digits and eleven punctuation keys. Each result is also a key name in the
// table: "?" gives "/", whose row has the code 44. Capital letters are not included, and value()
// returns a null character for anything missing, so callers need a contains() check or a default.
const QMap<QChar, QChar> shiftedToBaseCharacter = {
    {QLatin1Char('~'), QLatin1Char('`')}, {QLatin1Char('!'), QLatin1Char('1')}, {QLatin1Char('@'), QLatin1Char('2')},
    {QLatin1Char('#'), QLatin1Char('3')}, {QLatin1Char('$'), QLatin1Char('4')}, {QLatin1Char('%'), QLatin1Char('5')},
    {QLatin1Char('^'), QLatin1Char('6')}, {QLatin1Char('&'), QLatin1Char('7')}, {QLatin1Char('*'), QLatin1Char('8')},
    {QLatin1Char('('), QLatin1Char('9')}, {QLatin1Char(')'), QLatin1Char('0')}, {QLatin1Char('_'), QLatin1Char('-')},
    {QLatin1Char('+'), QLatin1Char('=')}, {QLatin1Char('{'), QLatin1Char('[')}, {QLatin1Char('}'), QLatin1Char(']')},
    {QLatin1Char('|'), QLatin1Char('\\')}, {QLatin1Char(':'), QLatin1Char(';')}, {QLatin1Char('"'), QLatin1Char('\'')},
    {QLatin1Char('<'), QLatin1Char(',')}, {QLatin1Char('>'), QLatin1Char('.')}, {QLatin1Char('?'), QLatin1Char('/')},
};
