/*
 * Holds the generic editing shortcuts and the builders that turn a label, keystrokes, a category
 * and an info text into the JSON rows of every catalogue. A row passes from an append method to
 * the matching parse method, which composes the function key through getShortcutKey and the
 * visible label through functionLabel, and the result ends up in buttonList or dialList. These
 * lists belong to the object, so a derived catalogue fills its own through the same methods.
 */
#include "legacy/KeyboardShortcuts.h"

#include "legacy/KeyCombination.h"
#include "shell/QuorvelDefinitions.h"

namespace {

// The menu takes a function key with this prefix for a keystroke rather than an extension function.
const QString kShortcutPrefix = QStringLiteral("KEYSHORT.");
// Joins the press, left and right shortcut keys of a dial row.
const QString kDialSeparator = QStringLiteral("///");

// Has no category or info, so both are passed on as empty strings.
struct GenericButtonRow
{
    const char* label;
    KeyCombination keystroke;
};

// On macOS Qt reports the Command key as Key_Control, so these are the Command shortcuts there.
const GenericButtonRow kGenericButtonRows[] = {
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Copy"), {"C", Qt::Key_C, {Qt::Key_Control}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Cut"), {"X", Qt::Key_X, {Qt::Key_Control}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Paste"), {"V", Qt::Key_V, {Qt::Key_Control}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Undo"), {"Z", Qt::Key_Z, {Qt::Key_Control}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Redo"), {"Z", Qt::Key_Z, {Qt::Key_Control, Qt::Key_Shift}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Save"), {"S", Qt::Key_S, {Qt::Key_Control}}},
    {QT_TRANSLATE_NOOP("KeyboardShortcuts", "Open"), {"O", Qt::Key_O, {Qt::Key_Control}}},
};

// Copy without a category stays "Copy"; with the category "Edit" it becomes "Edit.Copy".
QString functionLabel(const QString& label, const QString& category)
{
    // The explicit QString gives both branches the same type even where string concatenation
    // yields a builder object.
    return category.isEmpty() ? label : QString(category + QLatin1Char('.') + label);
}

} // namespace

std::unique_ptr<KeyboardShortcuts> KeyboardShortcuts::_instance;

KeyboardShortcuts* KeyboardShortcuts::getInstance()
{
    if (!_instance)
        _instance.reset(new KeyboardShortcuts());
    return _instance.get();
}

// No parent is set, since _instance owns the object and a QObject parent would delete it as well.
KeyboardShortcuts::KeyboardShortcuts()
    : QObject(nullptr)
    , description(tr("Default Shortcuts."))
{
}

KeyboardShortcuts::~KeyboardShortcuts() = default;

QList<QVariant> KeyboardShortcuts::getButtonList()
{
    // Builds the table once; without this check each call would add the seven rows again.
    if (buttonList.isEmpty()) {
        for (const GenericButtonRow& row : kGenericButtonRows) {
            appendToList(tr(row.label), QString::fromUtf8(row.keystroke.keyText), row.keystroke.key,
                         row.keystroke.modifiers(), QString(), QString());
        }
    }
    return buttonList;
}

QList<QVariant> KeyboardShortcuts::getDialList()
{
    // No generic dial rows are defined, so this stays empty unless rows are added through
    // appendToDialList.
    return dialList;
}

void KeyboardShortcuts::appendToList(QString label, QString keyText, Qt::Key key, QList<Qt::Key> modifiers,
                                     QString category, QString info)
{
    // The QVariant holds the QJsonObject itself, not serialized text.
    buttonList.append(QVariant(parseButtonFunction(label, keyText, key, modifiers, category, info)));
}

void KeyboardShortcuts::appendToDialList(QString label, QString pressKeyText, Qt::Key pressKey,
                                         QList<Qt::Key> pressModifiers, QString leftKeyText, Qt::Key leftKey,
                                         QList<Qt::Key> leftModifiers, QString rightKeyText, Qt::Key rightKey,
                                         QList<Qt::Key> rightModifiers, QString category, QString info)
{
    dialList.append(QVariant(parseDialFunction(label, pressKeyText, pressKey, pressModifiers, leftKeyText, leftKey,
                                               leftModifiers, rightKeyText, rightKey, rightModifiers, category,
                                               info)));
}

QJsonObject KeyboardShortcuts::parseButtonFunction(QString label, QString keyText, Qt::Key key,
                                                   QList<Qt::Key> modifiers, QString category, QString info) const
{
    // The label arrives already translated, so the function key depends on the language too.
    // Generic Copy in English gives "KEYSHORT.Copy.C.67.16777249".
    return QJsonObject{{QStringLiteral("function_key"), QString(kShortcutPrefix + getShortcutKey(label, keyText, key, modifiers))},
                       {QStringLiteral("function_label"), functionLabel(label, category)},
                       {QStringLiteral("function_info"), info},
                       {QStringLiteral("function_status"), int(QuorvelDefinitions::Production)}};
}

QJsonObject KeyboardShortcuts::parseDialFunction(QString label, QString pressKeyText, Qt::Key pressKey,
                                                 QList<Qt::Key> pressModifiers, QString leftKeyText, Qt::Key leftKey,
                                                 QList<Qt::Key> leftModifiers, QString rightKeyText, Qt::Key rightKey,
                                                 QList<Qt::Key> rightModifiers, QString category,
                                                 QString info) const
{
    // Only the first part carries the prefix. The order press, left, right is fixed, and an unused
    // press still fills its place, so there are always three parts.
    const QString functionKey = kShortcutPrefix + getShortcutKey(label, pressKeyText, pressKey, pressModifiers)
                                + kDialSeparator + getShortcutKey(label, leftKeyText, leftKey, leftModifiers)
                                + kDialSeparator + getShortcutKey(label, rightKeyText, rightKey, rightModifiers);
    return QJsonObject{{QStringLiteral("function_key"), functionKey},
                       {QStringLiteral("function_label"), functionLabel(label, category)},
                       {QStringLiteral("function_info"), info},
                       {QStringLiteral("function_status"), int(QuorvelDefinitions::Production)}};
}

// The label and key text are inserted unchanged, so a dot inside either looks the same as a
// separator.
QString KeyboardShortcuts::getShortcutKey(QString label, QString keyText, Qt::Key key, QList<Qt::Key> modifiers) const
{
    QString shortcutKey = label + QLatin1Char('.') + keyText + QLatin1Char('.') + QString::number(uint(key));
    // Appends in the order given; without modifiers the result ends at the key code.
    for (Qt::Key modifier : modifiers)
        shortcutKey += QLatin1Char('.') + QString::number(uint(modifier));
    return shortcutKey;
}
