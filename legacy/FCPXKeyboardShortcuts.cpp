/*
 * Builds the Final Cut Pro X catalogue from two constant tables, one with a single keystroke per
 * row and one with three. On first use each getter walks its table, looks up the texts, turns the
 * row's category pointer into the string held by this object, and passes the parts to the row
 * builders inherited from KeyboardShortcuts, which append JSON objects to the inherited lists.
 * Later calls return the finished list, so a change of language has no effect on rows already
 * built. Translators must be installed before the first getInstance call, because the constructor
 * already translates the category names.
 */
#include "legacy/FCPXKeyboardShortcuts.h"

#include "legacy/KeyCombination.h"

namespace {

using Category = const QString FCPXKeyboardShortcuts::*;

// Whether a key text goes through the catalogue's translation: only the named keys of the
// playback rows and of the "Adjust any property" dial are shown in the user's language.
enum KeyText { Literal, Translated };

// Rows are filled by position, so a change in the order of these fields must be made in every row
// of kButtonRows too.
struct ButtonRow
{
    // English source text, which is also what tr looks up. QT_TRANSLATE_NOOP only marks it for the
    // translation tools; the lookup happens in getButtonList. The context given to the macro must
    // match the class name, otherwise tr finds nothing and returns the English text.
    const char* label;
    // The order of the modifiers is part of the result: Redo lists Shift before Control, so its
    // key ends in "90.16777248.16777249". Swapping the two would give a different function key for
    // the same keystroke.
    KeyCombination keystroke;
    // Affects the shown key text only; the numeric key code is the same either way.
    KeyText keyText;
    // Points at the member instead of holding its text, since the translated text exists only once
    // a catalogue object has been constructed.
    Category category;
    const char* info;
};

// Three keystrokes that share one label, category and info text. Press, left and right have the
// same type, so the compiler does not notice if two of them are swapped in a row.
struct DialRow
{
    // Enters the function key three times, once in front of each keystroke.
    const char* label;
    KeyCombination press;
    KeyCombination left;
    KeyCombination right;
    // One choice covers all three keystrokes, so a row cannot mix the two kinds. "Adjust any
    // property" is the one row set to Translated, for Tab, Down and Up.
    KeyText keyTexts;
    Category category;
    const char* info;
};

// Short names for the table rows. A pointer to member needs no object, which lets the tables be
// constants that exist before any catalogue does.
constexpr Category File = &FCPXKeyboardShortcuts::fileCategory;
constexpr Category Edit = &FCPXKeyboardShortcuts::editCategory;
constexpr Category Tool = &FCPXKeyboardShortcuts::toolCategory;
constexpr Category Trim = &FCPXKeyboardShortcuts::trimCategory;
constexpr Category Playback = &FCPXKeyboardShortcuts::playbackNavigationCategory;
// Used by dial rows only; no button row stands in this category.
constexpr Category General = &FCPXKeyboardShortcuts::generalCategory;

// Shared by the plain and the 10-frame row of the same direction, so an edit here changes both.
const char kForward[] = "Keep button pressed to move playhead forward";
const char kBackward[] = "Keep button pressed to move playhead backward";

// Key_Control is the Command key and Key_Meta the Control key on macOS.
const ButtonRow kButtonRows[] = {
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "New Project"), {"N", Qt::Key_N, {Qt::Key_Control}}, Literal, File, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "New Event"), {"N", Qt::Key_N, {Qt::Key_Alt}}, Literal, File, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Import"), {"I", Qt::Key_I, {Qt::Key_Control}}, Literal, File, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Copy"), {"C", Qt::Key_C, {Qt::Key_Control}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Cut"), {"X", Qt::Key_X, {Qt::Key_Control}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Paste"), {"V", Qt::Key_V, {Qt::Key_Control}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Undo"), {"Z", Qt::Key_Z, {Qt::Key_Control}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Redo"), {"Z", Qt::Key_Z, {Qt::Key_Shift, Qt::Key_Control}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Append to Storyline"), {"E", Qt::Key_E}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Add Marker"), {"M", Qt::Key_M}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Delete Markers in Selection"), {"M", Qt::Key_M, {Qt::Key_Meta, Qt::Key_Shift}}, Literal, Edit, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Select Tool"), {"A", Qt::Key_A}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Trim Tool"), {"T", Qt::Key_T}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Position Tool"), {"P", Qt::Key_P}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Range Selection Tool"), {"R", Qt::Key_R}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Blade Tool"), {"B", Qt::Key_B}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Zoom Tool"), {"Z", Qt::Key_Z}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Hand Tool"), {"H", Qt::Key_H}, Literal, Tool, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Blade"), {"B", Qt::Key_B}, Literal, Trim, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Blade All"), {"B", Qt::Key_B, {Qt::Key_Shift, Qt::Key_Control}}, Literal, Trim,
     "Cut the primary storyline clip (or the selection) at the skimmer or playhead location"},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Trim Start"), {"[", Qt::Key_BracketLeft, {Qt::Key_Alt}}, Literal, Trim, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Trim End"), {"]", Qt::Key_BracketRight, {Qt::Key_Alt}}, Literal, Trim, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Trim to Playhead"), {"\\", Qt::Key_Backslash, {Qt::Key_Alt}}, Literal, Trim, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Extend Edit"), {"X", Qt::Key_X, {Qt::Key_Shift}}, Literal, Trim, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play/Pause"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Space"), Qt::Key_Space}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play Selection"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "/"), Qt::Key_Slash}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play Around"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "?"), Qt::Key_Question, {Qt::Key_Shift}}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play from Beginning"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "I"), Qt::Key_I, {Qt::Key_Meta, Qt::Key_Shift}}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play to End"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "O"), Qt::Key_O, {Qt::Key_Meta, Qt::Key_Shift}}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Play Full Screen"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "F"), Qt::Key_F, {Qt::Key_Shift, Qt::Key_Control}}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Loop Playback"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "L"), Qt::Key_L, {Qt::Key_Control}}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Fast Forward"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "L"), Qt::Key_L}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Rewind"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "J"), Qt::Key_J}, Translated, Playback, ""},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go Forward"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Right"), Qt::Key_Right}, Translated, Playback, kForward},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go Backward"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Left"), Qt::Key_Left}, Translated, Playback, kBackward},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go Forward (10 Frames)"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Right"), Qt::Key_Right, {Qt::Key_Shift}}, Translated, Playback, kForward},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go Backward (10 Frames)"), {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Left"), Qt::Key_Left, {Qt::Key_Shift}}, Translated, Playback, kBackward},
};

// Every row has a press action, so no keystroke is left empty. In English the Zoom row becomes
// "KEYSHORT.Zoom.Z.90.16777248///Zoom.-.45.16777249///Zoom.=.61.16777249": the prefix stands once,
// the label three times.
const DialRow kDialRows[] = {
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Zoom"),
     {"Z", Qt::Key_Z, {Qt::Key_Shift}}, {"-", Qt::Key_Minus, {Qt::Key_Control}}, {"=", Qt::Key_Equal, {Qt::Key_Control}},
     Literal, General, "Press to zoom to fit; turn left/right to zoom in/out"},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go to Next Item"),
     {"Space", Qt::Key_Space}, {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down},
     Literal, General, "Go to the next/previous item (in the Browser) or the next edit point (in the Timeline)"},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Adjust any property"),
     {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Tab"), Qt::Key_Tab},
     {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Down"), Qt::Key_Down},
     {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Up"), Qt::Key_Up},
     Translated, General,
     "Click on any number field property inside Final Cut Pro X and adjust it by moving the dial right (increase) or "
     "left (decrease).\nDial press advances selection to the next input field in the panel."},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Volume"),
     {"L", Qt::Key_L, {Qt::Key_Meta}}, {"-", Qt::Key_Minus, {Qt::Key_Meta}}, {"=", Qt::Key_Equal, {Qt::Key_Meta}},
     Literal, Edit,
     "Press to adjust the audio volume across all selected clips by the same dB value; turn left/right to "
     "raise/lower volume"},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Go to Previous/Next Marker"),
     {"M", Qt::Key_M, {Qt::Key_Meta, Qt::Key_Shift}}, {";", Qt::Key_Semicolon, {Qt::Key_Meta}},
     {"'", Qt::Key_Apostrophe, {Qt::Key_Meta}},
     Literal, Edit,
     "Turn left/right to move the playhead to the previous/next marker; press to delete the selected marker"},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Move Playhead"),
     {"Space", Qt::Key_Space}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
     Literal, Playback, "Turn dial left and right to move the playhead. Press to toggle playback."},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Move Playhead (10 frames)"),
     {"Space", Qt::Key_Space}, {"Left", Qt::Key_Left, {Qt::Key_Shift}}, {"Right", Qt::Key_Right, {Qt::Key_Shift}},
     Literal, Playback, "Turn dial left and right to move the playhead by 10 frames. Press to toggle playback."},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Nudge Clip"),
     {"Space", Qt::Key_Space}, {"Comma", Qt::Key_Comma}, {"Period", Qt::Key_Period},
     Literal, Playback,
     "Press to play/pause; turn left/right to move the selected clip left/right by one time unit.\nA clip must be "
     "selected."},
    {QT_TRANSLATE_NOOP("FCPXKeyboardShortcuts", "Nudge Clip (10 Frames)"),
     {"Space", Qt::Key_Space}, {"Comma", Qt::Key_Comma, {Qt::Key_Shift}}, {"Period", Qt::Key_Period, {Qt::Key_Shift}},
     Literal, Playback,
     "Press to play/pause; turn left/right to move the selected clip left/right by ten time units.\nA clip must be "
     "selected."},
};

} // namespace

// Separate from the base class's own _instance, so the generic catalogue and this one are two
// objects with their own lists.
std::unique_ptr<FCPXKeyboardShortcuts> FCPXKeyboardShortcuts::_instance;

// Hides the static function of the same name in KeyboardShortcuts; which catalogue a caller gets
// depends on the class it names in the call.
FCPXKeyboardShortcuts* FCPXKeyboardShortcuts::getInstance()
{
    if (!_instance)
        _instance.reset(new FCPXKeyboardShortcuts());
    // Ownership stays with _instance, so callers must not delete the pointer.
    return _instance.get();
}

// The category members are const and can only be set here, which fixes their language for the life
// of the object. The base constructor runs first and sets the description, which this class leaves
// unchanged.
FCPXKeyboardShortcuts::FCPXKeyboardShortcuts()
    : generalCategory(tr("General"))
    , playbackNavigationCategory(tr("Playback/Navigation"))
    , fileCategory(tr("File"))
    , editCategory(tr("Edit"))
    , toolCategory(tr("Tool"))
    , trimCategory(tr("Trim"))
    , markCategory(tr("Mark"))
{
}

FCPXKeyboardShortcuts::~FCPXKeyboardShortcuts() = default;

QList<QVariant> FCPXKeyboardShortcuts::getButtonList()
{
    // An empty list means the table has not been built yet. Without the check, a second call would
    // append the 37 rows again. Rows added through appendToList before the first call would make
    // the list non-empty and keep the table from being built.
    if (buttonList.isEmpty()) {
        for (const ButtonRow& row : kButtonRows) {
            // "Space" of Play/Pause is looked up in the translations, while "N" of New Project is
            // taken as it stands.
            const QString keyText = row.keyText == Translated ? tr(row.keystroke.keyText)
                                                              : QString::fromUtf8(row.keystroke.keyText);
            // The member access in row.category binds tighter than ->*, so no parentheses are
            // needed. New Project in English yields the label "File.New Project" and the key
            // "KEYSHORT.New Project.N.78.16777249". "Blade Tool" and "Blade" both send a plain B,
            // yet their keys differ because the label is part of them.
            appendToList(tr(row.label), keyText, row.keystroke.key, row.keystroke.modifiers(), this->*row.category,
                         QString::fromUtf8(row.info));
        }
    }
    return buttonList;
}

QList<QVariant> FCPXKeyboardShortcuts::getDialList()
{
    // Tests its own list, so the dial table is built independently of the button table and the
    // getters may be called in either order.
    if (dialList.isEmpty()) {
        for (const DialRow& row : kDialRows) {
            const auto keyText = [&row, this](const KeyCombination& keystroke) {
                return row.keyTexts == Translated ? tr(keystroke.keyText) : QString::fromUtf8(keystroke.keyText);
            };
            // The arguments must follow the order press, left, right, with text, code and
            // modifiers for each, since that order decides their place in the joined key.
            appendToDialList(tr(row.label), keyText(row.press), row.press.key, row.press.modifiers(),
                             keyText(row.left), row.left.key, row.left.modifiers(), keyText(row.right),
                             row.right.key, row.right.modifiers(), this->*row.category, QString::fromUtf8(row.info));
        }
    }
    return dialList;
}
