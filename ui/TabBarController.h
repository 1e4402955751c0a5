#pragma once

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
    void paintEvent(QPaintEvent* event) override;

private:
    void endEditing();

    TabLineEdit* lineEdit = nullptr;
    bool editing = false;
    QString textBeforeEdit;
    int editIndex = -1;
};
