/*
 * Builds the shortcut catalogue of a photo editor from two constant tables: 90 button rows with
 * one keystroke each and 14 dial rows with a keystroke for press, left and right. The constructor
 * translates the category names; the getters translate the labels on first use, resolve each row's
 * category pointer against this object and call the inherited appendToList or appendToDialList,
 * which create the JSON rows. The finished lists are kept and returned by later calls. Translators
 * therefore have to be installed before the first getInstance call, and a later change of language
 * does not reach the names or rows already made.
 */
#include "legacy/OlvanetKeyboardShortcuts.h"

#include "legacy/KeyCombination.h"

namespace {

using Category = const QString OlvanetKeyboardShortcuts::*;

// Filled by position in kButtonRows. There is no flag for translating the key text here: names
// such as "Left", "Del" and "Enter" are shown as written in the table, whatever the language.
struct ButtonRow
{
    // Marked for the translation tools in the table and looked up by getButtonList. The translated
    // text becomes part of the function key as well as of the visible label.
    const char* label;
    // Holds at most four modifiers, and a fifth would be dropped without an error. Rows such as
    // Increase Clarity use all four. Their order is kept in the function key, so reordering
    // Control, Alt, Shift and Meta in a row changes its key even though the keystroke stays the
    // same.
    KeyCombination keystroke;
    // Resolved with ->* when the list is built. A row cannot hold the text itself, because that is
    // translated in the constructor, while the table does not depend on any object.
    Category category;
    // Null where a row needs no explanation. A text given here must be wrapped in
    // QT_TRANSLATE_NOOP, because getButtonList passes it to tr and the translation tools find it
    // only through that mark.
    const char* info;
};

// One dial function made of three keystrokes. The row gives them in the order press, left, right,
// the same order in which they are joined into the function key.
struct DialRow
{
    // Repeated in front of each of the three keystrokes in the function key, but shown once in the
    // visible label.
    const char* label;
    // Written as {} where pressing the dial does nothing, which calls the default constructor of
    // KeyCombination: empty text, code 0 and no modifiers. The part is still written to the
    // function key, so left and right keep their second and third places.
    KeyCombination press;
    // In the Kelvin row this is Shift with "-", the same keystroke as the button Decrease Kelvin;
    // the dial repeats it here, so a changed shortcut has to be edited in both tables.
    KeyCombination left;
    // In the Kelvin row this is Shift with "=", the keystroke of the button Increase Kelvin.
    KeyCombination right;
    // Seven of the twelve categories occur in the dial table: White Balance, Exposure, High
    // Dynamic Range, Clarity, Edit, View and Adjustments.
    Category category;
    // Set in every dial row and not passed to tr, so it appears as written here. This differs from
    // the info of a button row, which may be null and is translated.
    const char* info;
};

// Short names that keep the table rows readable. Each is a constant pointer to a const QString
// member, so a misspelt category is a compile error instead of a wrong text at run time.
constexpr Category File = &OlvanetKeyboardShortcuts::fileCategory;
constexpr Category Edit = &OlvanetKeyboardShortcuts::editCategory;
constexpr Category View = &OlvanetKeyboardShortcuts::viewCategory;
// Covers the eight button rows for rotating, copying and resetting adjustments, and the Rotate
// dial, which is the one dial with a press action.
constexpr Category Adjustments = &OlvanetKeyboardShortcuts::adjustmentsCategory;
// Used by the two variant rows, F2 and F3, which have no modifiers. Rename Image also uses F2, but
// with Shift and in the File category.
constexpr Category Image = &OlvanetKeyboardShortcuts::imageCategory;
constexpr Category Camera = &OlvanetKeyboardShortcuts::cameraCategory;
// These rows use single letters without modifiers. Crop is a plain C, while Copy in the Edit
// category is C with Control.
constexpr Category CursorTools = &OlvanetKeyboardShortcuts::cursorToolsCategory;
// Heads the first rows of both tables; Kelvin and Tint each have an increase button, a decrease
// button and a dial.
constexpr Category WhiteBalance = &OlvanetKeyboardShortcuts::whiteBalanceCategory;
// Four pairs of buttons and four dials belong here: exposure, contrast, brightness and saturation.
// Brightness is the exception in its keys, with Z and X where the others use "=" and "-".
constexpr Category Exposure = &OlvanetKeyboardShortcuts::exposureCategory;
constexpr Category HighDynamicRange = &OlvanetKeyboardShortcuts::highDynamicRangeCategory;
constexpr Category Clarity = &OlvanetKeyboardShortcuts::clarityCategory;
// Used by button rows only; amount, radius and threshold have no dial.
constexpr Category Sharpening = &OlvanetKeyboardShortcuts::sharpeningCategory;

// Key_Control is the Command key and Key_Meta the Control key on macOS. The rows stand in the editor's
// own order of its adjustment panels, then its menus.
const ButtonRow kButtonRows[] = {
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Kelvin"), {"=", Qt::Key_Equal, {Qt::Key_Shift}}, WhiteBalance, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Kelvin"), {"-", Qt::Key_Minus, {Qt::Key_Shift}}, WhiteBalance, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Tint"), {"=", Qt::Key_Equal, {Qt::Key_Shift, Qt::Key_Control}}, WhiteBalance, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Tint"), {"-", Qt::Key_Minus, {Qt::Key_Shift, Qt::Key_Control}}, WhiteBalance, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Exposure"), {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Meta}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Exposure"), {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Meta}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Contrast"), {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Contrast"), {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Brightness"), {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Brightness"), {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Saturation"), {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Saturation"), {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Exposure, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Highlight"), {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, HighDynamicRange, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Highlight"), {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, HighDynamicRange, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Shadow"), {"V", Qt::Key_V, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, HighDynamicRange, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Shadow"), {"C", Qt::Key_C, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, HighDynamicRange, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Clarity"), {"N", Qt::Key_N, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, Clarity, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Clarity"), {"B", Qt::Key_B, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}}, Clarity, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Amount"), {"H", Qt::Key_H, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Amount"), {"G", Qt::Key_G, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Radius"), {"K", Qt::Key_K, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Radius"), {"J", Qt::Key_J, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Increase Threshold"), {"'", Qt::Key_Apostrophe, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Decrease Threshold"), {";", Qt::Key_Semicolon, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}}, Sharpening, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "New Session"), {"N", Qt::Key_N, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "New Catalog"), {"N", Qt::Key_N, {Qt::Key_Control, Qt::Key_Shift}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Open"), {"O", Qt::Key_O, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Close Window"), {"W", Qt::Key_W, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Import Images"), {"I", Qt::Key_I, {Qt::Key_Control, Qt::Key_Shift}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Add All Selected Variants to Selects Album"), {"J", Qt::Key_J, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Rename Image"), {"F2", Qt::Key_F2, {Qt::Key_Shift}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Remove from Catalog"), {"Del", Qt::Key_Delete, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Delete Permanently"), {"Del", Qt::Key_Delete, {Qt::Key_Control, Qt::Key_Meta}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Process"), {"D", Qt::Key_D, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Print"), {"P", Qt::Key_P, {Qt::Key_Control}}, File, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Undo"), {"Z", Qt::Key_Z, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Redo"), {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Shift}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Cut"), {"X", Qt::Key_X, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Copy"), {"C", Qt::Key_C, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Paste"), {"V", Qt::Key_V, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Deselect All"), {"A", Qt::Key_A, {Qt::Key_Control, Qt::Key_Shift}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Invert Selection"), {"I", Qt::Key_I, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Previous"), {"Left", Qt::Key_Left, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Next"), {"Right", Qt::Key_Right, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Next Set"), {"Right", Qt::Key_Right, {Qt::Key_Alt}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Previous Set"), {"Left", Qt::Key_Left, {Qt::Key_Alt}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Clear Compare Variant"), {"Enter", Qt::Key_Enter, {Qt::Key_Control}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Edit All Selected Variants"), {"E", Qt::Key_E, {Qt::Key_Control, Qt::Key_Shift}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Advanced Search"), {"F", Qt::Key_F, {Qt::Key_Control, Qt::Key_Shift}}, Edit, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show/Hide Viewer"), {"V", Qt::Key_V, {Qt::Key_Control, Qt::Key_Alt}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show Exposure Warning"), {"E", Qt::Key_E, {Qt::Key_Control}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show Overlay"), {"O", Qt::Key_O, {Qt::Key_Control, Qt::Key_Shift}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show Grid Guides"), {"G", Qt::Key_G, {Qt::Key_Control}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show/Hide Browser"), {"B", Qt::Key_B, {Qt::Key_Control}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Browser Auto Mode"), {"B", Qt::Key_B, {Qt::Key_Control, Qt::Key_Alt}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Place Browser Left/Right/Below"), {"B", Qt::Key_B, {Qt::Key_Control, Qt::Key_Shift}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Show/Hide Tools"), {"T", Qt::Key_T, {Qt::Key_Control}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Tools Auto Mode"), {"T", Qt::Key_T, {Qt::Key_Control, Qt::Key_Alt}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Place Tools Left/Right"), {"T", Qt::Key_T, {Qt::Key_Control, Qt::Key_Shift}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Next Tool"), {"Right", Qt::Key_Right, {Qt::Key_Control, Qt::Key_Alt}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Previous Tool"), {"Left", Qt::Key_Left, {Qt::Key_Control, Qt::Key_Alt}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Enter Full Screen"), {"F", Qt::Key_F, {Qt::Key_Control, Qt::Key_Meta}}, View, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Rotate Left"), {"L", Qt::Key_L, {Qt::Key_Control, Qt::Key_Alt}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Rotate Right"), {"R", Qt::Key_R, {Qt::Key_Control, Qt::Key_Alt}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Snap to 90 Degrees"), {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Alt}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Copy Adjustments"), {"C", Qt::Key_C, {Qt::Key_Control, Qt::Key_Shift}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Apply Adjustments"), {"V", Qt::Key_V, {Qt::Key_Control, Qt::Key_Shift}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Copy and Apply Adjustments"), {"C", Qt::Key_C, {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Auto Adjust"), {"L", Qt::Key_L, {Qt::Key_Control}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Reset"), {"R", Qt::Key_R, {Qt::Key_Control}}, Adjustments, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "New Variant"), {"F2", Qt::Key_F2}, Image, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Clone Variant"), {"F3", Qt::Key_F3}, Image, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Capture"), {"K", Qt::Key_K, {Qt::Key_Control}}, Camera, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Selection Tools"), {"V", Qt::Key_V}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to rotate between Select, Move To and Trash.")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Navigation Tools"), {"H", Qt::Key_H}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to rotate between Pan, Overlay and Watermark.")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Zoom Tools"), {"Z", Qt::Key_Z}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to rotate between Zoom In and Zoom Out.")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Pick Focus Point"), {"F", Qt::Key_F}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Loupe"), {"P", Qt::Key_P}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Crop"), {"C", Qt::Key_C}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Rotation Tools"), {"R", Qt::Key_R}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to rotate between Straighten, Rotate Freehand, Rotate Left and Rotate Right")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Keystone Tools"), {"K", Qt::Key_K}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to rotate between Keystone Vertical, Keystone Horizontal and Keystone")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Spot Tools"), {"O", Qt::Key_O}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Pick White Balance"), {"W", Qt::Key_W}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Pick Highlight/Shadow Level"), {"L", Qt::Key_L}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to switch between Pick Highlight Level and Pick Shadow Level")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Pick Curve Point/Luma Curve Point"), {"U", Qt::Key_U}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to switch between Pick Curve Point and Pick Luma Curve Point")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Pick Skin Tone"), {"S", Qt::Key_S}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Copy/Apply Adjustments"), {"A", Qt::Key_A}, CursorTools, QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Click to switch between Copy Adujustments and Apply Adjustments")},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Draw Mask"), {"B", Qt::Key_B}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Erase Mask"), {"E", Qt::Key_E}, CursorTools, nullptr},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Gradient Mask"), {"G", Qt::Key_G}, CursorTools, nullptr},
};

// Turning a dial sends the left or right keystroke once per step; only Rotate has a press action.
const DialRow kDialRows[] = {
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Kelvin"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Shift}}, {"=", Qt::Key_Equal, {Qt::Key_Shift}},
     WhiteBalance, "Turn the dial to adjust Kelvin."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Tint"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Shift, Qt::Key_Control}}, {"=", Qt::Key_Equal, {Qt::Key_Shift, Qt::Key_Control}},
     WhiteBalance, "Turn the dial to adjust Tint."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Exposure"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Meta}}, {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Meta}},
     Exposure, "Turn the dial to adjust Exposure."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Contrast"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}},
     {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}},
     Exposure, "Turn the dial to adjust Contrast."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Brightness"), {},
     {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}},
     {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Meta, Qt::Key_Shift}},
     Exposure, "Turn the dial to adjust Brightness."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Saturation"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}},
     {"=", Qt::Key_Equal, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}},
     Exposure, "Turn the dial to adjust Saturation."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Highlight"), {},
     {"C", Qt::Key_C, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     {"V", Qt::Key_V, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     HighDynamicRange, "Turn the dial to adjust Highlight."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Shadow"), {},
     {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     HighDynamicRange, "Turn the dial to adjust Shadow."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Clarity"), {},
     {"B", Qt::Key_B, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     {"N", Qt::Key_N, {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}},
     Clarity, "Turn the dial to adjust Clarity."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Previous/Next"), {},
     {"Left", Qt::Key_Left, {Qt::Key_Control}}, {"Right", Qt::Key_Right, {Qt::Key_Control}},
     Edit, "Turn left/right to select next/previous."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Set"), {},
     {"Left", Qt::Key_Left, {Qt::Key_Alt}}, {"Right", Qt::Key_Right, {Qt::Key_Alt}},
     Edit, "Turn left/right to select previous/next sets."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Select Tool Tab"), {},
     {"Left", Qt::Key_Left, {Qt::Key_Control, Qt::Key_Alt}}, {"Right", Qt::Key_Right, {Qt::Key_Control, Qt::Key_Alt}},
     View, "Turn left/right to select previous/next tool tab."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Zoom"), {},
     {"-", Qt::Key_Minus, {Qt::Key_Control}}, {"+", Qt::Key_Plus, {Qt::Key_Control}},
     View, "Turn right/left to zoom in/out."},
    {QT_TRANSLATE_NOOP("OlvanetKeyboardShortcuts", "Rotate"), {"X", Qt::Key_X, {Qt::Key_Control, Qt::Key_Alt}},
     {"L", Qt::Key_L, {Qt::Key_Control, Qt::Key_Alt}}, {"R", Qt::Key_R, {Qt::Key_Control, Qt::Key_Alt}},
     Adjustments, "Turn left/right to rotate. Click on the dial to reset to 90 degrees."},
};

} // namespace

// Empty until getInstance is first called, and destroys the catalogue at program exit. The base
// class has a private pointer of the same name for the generic catalogue, so neither replaces the
// other.
std::unique_ptr<OlvanetKeyboardShortcuts> OlvanetKeyboardShortcuts::_instance;

// Call it on this class by name: the function is static and not virtual, so
// KeyboardShortcuts::getInstance returns the generic catalogue instead.
OlvanetKeyboardShortcuts* OlvanetKeyboardShortcuts::getInstance()
{
    // The test and the assignment take no lock, so the first call must not run at the same time as
    // another.
    if (!_instance)
        _instance.reset(new OlvanetKeyboardShortcuts());
    // Lends the object without giving it away; deleting the pointer would leave _instance to
    // delete it a second time at exit.
    return _instance.get();
}

// Sets all twelve category names before any getter can read them through the pointers above. They
// are const, so the language in force now stays with them, even if the labels are first built
// later under another one. The base constructor has already run and set the description, which
// stays as it is.
OlvanetKeyboardShortcuts::OlvanetKeyboardShortcuts()
    : fileCategory(tr("File"))
    , editCategory(tr("Edit"))
    , viewCategory(tr("View"))
    , adjustmentsCategory(tr("Adjustments"))
    , imageCategory(tr("Image"))
    , cameraCategory(tr("Camera"))
    , cursorToolsCategory(tr("Cursor Tools"))
    , whiteBalanceCategory(tr("White Balance"))
    , exposureCategory(tr("Exposure"))
    , highDynamicRangeCategory(tr("High Dynamic Range"))
    , clarityCategory(tr("Clarity"))
    , sharpeningCategory(tr("Sharpening"))
{
}

OlvanetKeyboardShortcuts::~OlvanetKeyboardShortcuts() = default;

// Overrides the generic version, so a caller that holds this object as a KeyboardShortcuts pointer
// gets these rows and not the generic seven.
QList<QVariant> OlvanetKeyboardShortcuts::getButtonList()
{
    // The list itself serves as the mark that the table was built. Without the test, a second call
    // would leave 180 rows instead of 90. For the same reason nothing should be added through
    // appendToList before the first call, since the list would no longer be empty and the table
    // would be left out.
    if (buttonList.isEmpty()) {
        // Rows are appended in table order, so the order in kButtonRows is also the order of the
        // returned list.
        for (const ButtonRow& row : kButtonRows) {
            // With English texts, New Variant has no modifiers and gives the key "KEYSHORT.New
            // Variant.F2.16777265" and the label "Image.New Variant". The test of row.info comes
            // before tr, so rows without an explanation skip the lookup and get an empty string.
            // The category needs no parentheses, because row.category is evaluated before ->* is
            // applied.
            appendToList(tr(row.label), QString::fromUtf8(row.keystroke.keyText), row.keystroke.key,
                         row.keystroke.modifiers(), this->*row.category, row.info ? tr(row.info) : QString());
        }
    }
    // Returns a copy that shares its data with the member until one of them is changed, so a
    // caller can edit its list without altering the catalogue.
    return buttonList;
}

// Works on a list of its own and does not need getButtonList to have run before.
QList<QVariant> OlvanetKeyboardShortcuts::getDialList()
{
    // Keeps the 14 rows from being appended again on later calls. Rows added through
    // appendToDialList before the first call would keep the table from being built.
    if (dialList.isEmpty()) {
        for (const DialRow& row : kDialRows) {
            // Each keystroke is passed as text, code and modifiers, in the order press, left,
            // right. The parameter types repeat, so swapping left and right would compile and
            // reverse the dial. In English the Kelvin row gives
            // "KEYSHORT.Kelvin..0///Kelvin.-.45.16777248///Kelvin.=.61.16777248"; the two dots
            // before the 0 enclose the empty text of the missing press action. Rotate, which has
            // one, starts with "KEYSHORT.Rotate.X.88.16777249.16777251".
            appendToDialList(tr(row.label), QString::fromUtf8(row.press.keyText), row.press.key,
                             row.press.modifiers(), QString::fromUtf8(row.left.keyText), row.left.key,
                             row.left.modifiers(), QString::fromUtf8(row.right.keyText), row.right.key,
                             row.right.modifiers(), this->*row.category, QString::fromUtf8(row.info));
        }
    }
    return dialList;
}
