#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QTabBar>

class TabLineEdit;

// The tab bar of the profile tabs: tabs can be dragged to a new place, and a double click on the
// current tab renames it in place.
class TabBarController : public QTabBar
{
    Q_OBJECT

public:
    explicit TabBarController(QWidget* parent = nullptr);
    ~TabBarController() override;

    bool isEditing() const { return editing; }
    // The tab under rename; -1 while none is.
    int editingIndex() const { return editing ? editIndex : -1; }
    TabLineEdit* nameField() const { return lineEdit; }

    // Whether tabs have a close button. The bar lays out every tab again for each button it is given,
    // so with many tabs only the tabs in view get theirs, as they come into view.
    void setCloseButtonsShown(bool shown);
    bool closeButtonsShown() const { return closeButtons; }

public slots:
    void tabBarDoubleClicked(int index);
    void setTabNameAtIndex(QString name, int index);
    void currentChanged(int index);
    void cancelCurrentTabNameChange();

signals:
    void setTabName(QString name, int index);
    void tabDropped();

protected:
    // The size a tab asks for, measured once for every look of a tab (its text, icon, buttons, place
    // and state): the bar asks for every tab's size at each layout, and under the style sheet each
    // answer costs a text measurement and several rule look-ups, which with many tabs is most of
    // their cost.
    QSize tabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabLayoutChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a tab's size hint depends on besides the bar's style and font.
    struct TabLook
    {
        QString text;
        // Selection, place, neighbours, enabled states, icon, shape, frame, corner widgets, direction.
        quint64 state = 0;
        // The sizes of the tab's buttons.
        quint64 buttons = 0;
        bool operator==(const TabLook& other) const
        {
            return state == other.state && buttons == other.buttons && text == other.text;
        }
    };
    friend uint qHash(const TabLook& look, uint seed)
    {
        return qHash(look.text, seed) ^ qHash(look.state ^ (look.buttons << 1), seed);
    }

    void endEditing();
    ButtonPosition closeSide() const;
    QList<int> tabsInViewWithoutCloseButton() const;
    // Gives the tabs in view that have none their close button.
    void addCloseButtonsInView();
    void scheduleCloseButtons();
    // False when the tab's state cannot be told from outside: the mouse is over or pressing the bar.
    bool lookOf(int index, TabLook* look) const;

    TabLineEdit* lineEdit = nullptr;
    bool editing = false;
    QString textBeforeEdit;
    int editIndex = -1;
    bool closeButtons = false;
    bool closeButtonsScheduled = false;
    // Size hints by the look of a tab; emptied when the style, font, palette or direction change.
    mutable QHash<TabLook, QSize> sizeHints;
};
