#include "ui/TabBarController.h"

#include "profiles/ProfileModel.h"
#include "ui/TabCloseButton.h"
#include "ui/TabLineEdit.h"

#include <QStyle>
#include <QTimer>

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

QTabBar::ButtonPosition TabBarController::closeSide() const
{
    return static_cast<ButtonPosition>(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
}

void TabBarController::setCloseButtonsShown(bool shown)
{
    if (shown == closeButtons)
        return;
    closeButtons = shown;
    if (shown) {
        addCloseButtonsInView();
        return;
    }
    const ButtonPosition side = closeSide();
    for (int i = 0; i < count(); ++i) {
        if (QWidget* button = tabButton(i, side)) {
            setTabButton(i, side, nullptr);
            button->deleteLater();
        }
    }
}

QList<int> TabBarController::tabsInViewWithoutCloseButton() const
{
    QList<int> missing;
    if (!closeButtons)
        return missing;
    const ButtonPosition side = closeSide();
    const QRect view = rect();
    for (int i = 0; i < count(); ++i) {
        if (!tabButton(i, side) && tabRect(i).intersects(view))
            missing.append(i);
    }
    return missing;
}

void TabBarController::addCloseButtonsInView()
{
    const ButtonPosition side = closeSide();
    for (const int i : tabsInViewWithoutCloseButton()) {
        auto* button = new TabCloseButton(this);
        // The tab is found by its button when clicked: tabs move and go while the button stays.
        connect(button, &QAbstractButton::clicked, this, [this, button]() {
            const ButtonPosition buttonSide = closeSide();
            for (int tab = 0; tab < count(); ++tab) {
                if (tabButton(tab, buttonSide) == button) {
                    emit tabCloseRequested(tab);
                    return;
                }
            }
        });
        setTabButton(i, side, button);
    }
}

void TabBarController::scheduleCloseButtons()
{
    if (!closeButtons || closeButtonsScheduled)
        return;
    closeButtonsScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        closeButtonsScheduled = false;
        addCloseButtonsInView();
    });
}

void TabBarController::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // Tabs came, went, moved or the bar changed its size: the tabs now in view may lack their button.
    scheduleCloseButtons();
}

void TabBarController::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    emit tabDropped();
}

void TabBarController::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    // Scrolling the tabs brings others into view without a new layout.
    if (!tabsInViewWithoutCloseButton().isEmpty())
        scheduleCloseButtons();
    const QRect current = tabRect(currentIndex());
    lineEdit->move(current.left() + kFieldLeft, current.top() + kFieldTop);
}
