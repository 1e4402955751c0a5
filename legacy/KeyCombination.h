#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <array>
#include <initializer_list>

// One keystroke of a built-in shortcut table: the key text shown to the user, the key and up to four
// modifier keys. The modifiers keep their order, since they enter a shortcut key in that order.
struct KeyCombination
{
    static constexpr int MAX_MODIFIERS = 4;

    // A dial row without a press action has no keystroke: empty key text, key 0, no modifiers.
    constexpr KeyCombination()
        : keyText("")
        , key(static_cast<Qt::Key>(0))
        , modifierKeys{}
        , modifierCount(0)
    {
    }

    constexpr KeyCombination(const char* keyText, Qt::Key key, std::initializer_list<Qt::Key> modifiers = {})
        : keyText(keyText)
        , key(key)
        , modifierKeys{}
        , modifierCount(0)
    {
        for (Qt::Key modifier : modifiers) {
            if (modifierCount < MAX_MODIFIERS)
                modifierKeys[modifierCount++] = modifier;
        }
    }

    QList<Qt::Key> modifiers() const
    {
        QList<Qt::Key> list;
        for (int i = 0; i < modifierCount; ++i)
            list.append(modifierKeys[i]);
        return list;
    }

    const char* keyText;
    Qt::Key key;
    std::array<Qt::Key, MAX_MODIFIERS> modifierKeys;
    int modifierCount;
};
