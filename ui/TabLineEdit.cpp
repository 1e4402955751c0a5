#include "ui/TabLineEdit.h"

#include <QKeyEvent>

namespace {

constexpr int kFieldWidth = 90;
constexpr int kFontPixelSize = 13;

} // namespace

TabLineEdit::TabLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setMinimumWidth(kFieldWidth);
    setMaximumWidth(kFieldWidth);
    setAlignment(Qt::AlignHCenter);
    QFont fieldFont = font();
    fieldFont.setPixelSize(kFontPixelSize);
    setFont(fieldFont);
}

void TabLineEdit::startEdit(int index, const QString& text)
{
    // The index is fixed here, not at the first typed key: Enter without typing still ends the rename.
    m_editIndex = index;
    setText(text);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    show();
}

void TabLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEdit(true);
        return;
    case Qt::Key_Escape:
        finishEdit(false);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TabLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    finishEdit(true);
}

void TabLineEdit::abandonEdit()
{
    m_editIndex = -1;
    hide();
}

void TabLineEdit::finishEdit(bool commit)
{
    if (m_editIndex < 0)
        return;
    const int index = m_editIndex;
    // Cleared before anything else: hiding the field takes its focus, which comes back here.
    m_editIndex = -1;
    hide();
    // A rename left without typing changes nothing: the field only showed the tab's text, which for
    // an untitled profile is a numbered placeholder, not a name the user gave.
    if (commit && isModified())
        emit setTabName(text(), index);
    else
        emit cancelTabNameChange();
}
