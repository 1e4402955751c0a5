#pragma once

#include <QList>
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
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabLayoutChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endEditing();
    ButtonPosition closeSide() const;
    QList<int> tabsInViewWithoutCloseButton() const;
    // Gives the tabs in view that have none their close button.
    void addCloseButtonsInView();
    void scheduleCloseButtons();

    TabLineEdit* lineEdit = nullptr;
    bool editing = false;
    QString textBeforeEdit;
    int editIndex = -1;
    bool closeButtons = false;
    bool closeButtonsScheduled = false;
};
