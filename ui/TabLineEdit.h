#pragma once

#include <QLineEdit>
#include <QString>

// The field of an in-place tab rename. Every rename it starts ends exactly once: Enter or Return
// commits, Escape cancels, and losing the focus commits.
class TabLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TabLineEdit(QWidget* parent = nullptr);

    // Opens the field for the tab at `index` with the tab's text.
    void startEdit(int index, const QString& text);
    // Closes the field without an outcome: the tab bar has ended the rename itself.
    void abandonEdit();
    // The tab under rename; -1 while no rename is open.
    int editIndex() const { return m_editIndex; }

signals:
    void setTabName(QString name, int index);
    void cancelTabNameChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finishEdit(bool commit);

    int m_editIndex = -1;
};
