#include "ui/TabBarController.h"

#include "profiles/ProfileModel.h"
#include "ui/TabCloseButton.h"
#include "ui/TabLineEdit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QTabWidget>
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

bool TabBarController::lookOf(int index, TabLook* look) const
{
    // Hover and press are the bar's own state of one tab: with the mouse on the bar the size is
    // measured as it stands.
    if (underMouse() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    const auto packedSize = [this, index](ButtonPosition side) -> quint64 {
        const QWidget* button = tabButton(index, side);
        return button ? (quint64(button->width() & 0xffff) << 16) | quint64(button->height() & 0xffff) : 0xffffffffu;
    };
    const int current = currentIndex();
    const int last = count() - 1;
    const auto* tabs = qobject_cast<const QTabWidget*>(parentWidget());
    const quint64 corners =
        tabs ? (tabs->cornerWidget(Qt::TopLeftCorner) ? 1 : 0) | (tabs->cornerWidget(Qt::TopRightCorner) ? 2 : 0) : 0;
    const quint64 place = last == 0 ? 0 : index == 0 ? 1 : index == last ? 2 : 3;
    const quint64 neighbour = index + 1 == current ? 1 : index - 1 == current ? 2 : 0;
    const quint64 flags = quint64(index == current) | quint64(isTabEnabled(index)) << 1 | quint64(isEnabled()) << 2
                          | quint64(isActiveWindow()) << 3 | quint64(!tabIcon(index).isNull()) << 4
                          | quint64(documentMode()) << 5 | quint64(layoutDirection() == Qt::RightToLeft) << 6;
    look->state = flags | place << 8 | neighbour << 10 | corners << 12 | quint64(shape() & 0xff) << 16
                  | quint64(iconSize().width() & 0xffff) << 24 | quint64(iconSize().height() & 0xffff) << 40;
    look->buttons = packedSize(LeftSide) << 32 | packedSize(RightSide);
    look->text = tabText(index);
    return true;
}

QSize TabBarController::tabSizeHint(int index) const
{
    TabLook look;
    if (index < 0 || index >= count() || !lookOf(index, &look))
        return QTabBar::tabSizeHint(index);
    const auto known = sizeHints.constFind(look);
    if (known != sizeHints.constEnd())
        return *known;
    // Each tab's title gives entries of its own: the table starts again before it grows past what
    // the tabs there are can use.
    if (sizeHints.size() > 8 * count() + 64)
        sizeHints.clear();
    const QSize size = QTabBar::tabSizeHint(index);
    sizeHints.insert(look, size);
    return size;
}

void TabBarController::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        sizeHints.clear();
        break;
    default:
        break;
    }
    QTabBar::changeEvent(event);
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
