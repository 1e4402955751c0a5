#include "ui/TabBarController.h"

#include "profiles/ProfileModel.h"
#include "ui/TabLineEdit.h"

namespace {

constexpr int kIconSize = 28;
// Where the rename field sits within the current tab: right of the icon, on the text's line.
constexpr int kFieldLeft = 40;
constexpr int kFieldTop = 8;

} // namespace

TabBarController::TabBarController(QWidget* parent)
    : QTabBar(parent)
{
    lineEdit = new TabLineEdit(this);
    lineEdit->hide();
    setMovable(true);
    setIconSize(QSize(kIconSize, kIconSize));
    setFocusPolicy(Qt::NoFocus);

    connect(this, SIGNAL(currentChanged(int)), this, SLOT(currentChanged(int)));
    connect(this, SIGNAL(tabBarDoubleClicked(int)), this, SLOT(tabBarDoubleClicked(int)));
    connect(lineEdit, SIGNAL(setTabName(QString, int)), this, SLOT(setTabNameAtIndex(QString, int)));
    connect(lineEdit, SIGNAL(cancelTabNameChange()), this, SLOT(cancelCurrentTabNameChange()));
}

TabBarController::~TabBarController()
{
    lineEdit->deleteLater();
}

void TabBarController::tabBarDoubleClicked(int index)
{
    if (index != currentIndex() || editing)
        return;
    // Only a profile with an application has a name of its own; the application grid's tab has none.
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->profileAtIndex(index);
    if (!profile || !profile->hasApp())
        return;

    textBeforeEdit = tabText(index);
    editing = true;
    setMovable(false);
    editIndex = index;
    lineEdit->startEdit(index, textBeforeEdit);
    update();
}

void TabBarController::setTabNameAtIndex(QString name, int index)
{
    if (!editing)
        return;
    setTabText(index, name);
    setTabToolTip(index, name);
    endEditing();
    emit setTabName(name, index);
}

void TabBarController::currentChanged(int index)
{
    Q_UNUSED(index)
    cancelCurrentTabNameChange();
}

void TabBarController::cancelCurrentTabNameChange()
{
    if (!editing)
        return;
    setTabText(editIndex, textBeforeEdit);
    setTabToolTip(editIndex, textBeforeEdit);
    endEditing();
}

void TabBarController::endEditing()
{
    editing = false;
    setMovable(true);
    // A cancel from outside the field (another tab became current) finds it open: it closes without
    // a second outcome.
    lineEdit->abandonEdit();
}

void TabBarController::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    emit tabDropped();
}

void TabBarController::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    const QRect current = tabRect(currentIndex());
    lineEdit->move(current.left() + kFieldLeft, current.top() + kFieldTop);
}
