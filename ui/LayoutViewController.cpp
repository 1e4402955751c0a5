/*
 * Turns the current hardware layout into QML items under the controller's parent item, and
 * incoming input records into calls on those items. A layout signal, the activation of the tab or
 * the end of the QML construction leads to displayLayout, which hides the view's children, lets
 * generateLayout make or show again one item per module, and then shifts them so that the bounding
 * box starts at 0,0. The pass fills m_moduleItems, through which the animation, label and
 * selection methods find an item by its module's uuid. The box members are reset at the start of a
 * pass and mean something only within it.
 */
#include "ui/LayoutViewController.h"

#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/AbstractModuleGeometry.h"
#include "servicelink/Brenix.h"
#include "servicelink/MathUtilities.h"
#include "servicelink/ModuleTypeTable.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"

#include "BuildSettings.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>

namespace {

const QString kModuleLayoutFolder = QStringLiteral("qrc:/views/module_layout/");
const QString kUnknownTypeDialog = QStringLiteral("qrc:/views/dialogs/CustomDialog.qml");
const QString kSupportPage = QStringLiteral("https://" FABRANE_ORGANIZATION_DOMAIN "/support");
// Stands between a module's uuid and the name of one of its parts; animationDataReceived cuts
// there to find the whole module's item.
const QString kUuidSeparator = QStringLiteral("::");

// Each QML call is one lookup of the function by name; the arguments are QVariants because a QML
// function declares no types.
void callSetAnimation(QQuickItem* item, const QVariant& a, const QVariant& b)
{
    QMetaObject::invokeMethod(item, "setAnimation", Qt::AutoConnection, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
}

// The overloads differ only in argument count, because invokeMethod finds a QML function only when
// the number of arguments matches. An item's setAnimation therefore takes the uuid plus one value
// for Press and Position, two for TurnAndPress and three for Pad.
void callSetAnimation(QQuickItem* item, const QVariant& a, const QVariant& b, const QVariant& c)
{
    QMetaObject::invokeMethod(item, "setAnimation", Qt::AutoConnection, Q_ARG(QVariant, a), Q_ARG(QVariant, b),
                              Q_ARG(QVariant, c));
}

void callSetAnimation(QQuickItem* item, const QVariant& a, const QVariant& b, const QVariant& c, const QVariant& d)
{
    QMetaObject::invokeMethod(item, "setAnimation", Qt::AutoConnection, Q_ARG(QVariant, a), Q_ARG(QVariant, b),
                              Q_ARG(QVariant, c), Q_ARG(QVariant, d));
}

// The Rotunel's pad position as the turned module sees it: quarter turns of the module swap and
// mirror the axes; the pad's y grows upward while the item's grows downward.
QPointF rotunelAxes(int orientation, double x, double y)
{
    // With x 0.2 and y 0.9 the result is (0.2, 0.1) unturned, (0.1, 0.8) for orientation 1, (0.8,
    // 0.9) for 2 and (0.9, 0.2) for 3. Any other number counts as unturned.
    switch (orientation) {
    case 1:
        return {1.0 - y, 1.0 - x};
    case 2:
        return {1.0 - x, y};
    case 3:
        return {y, x};
    default:
        return {x, 1.0 - y};
    }
}

} // namespace

LayoutViewController::LayoutViewController(QQuickItem* parent)
    : QQuickItem(parent)
    , m_profile(ProfileModel::getInstance()->activeProfile())
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    // Both signals end in the same slot: a turn of the core moves every module on the screen just
    // as a changed layout does, so either needs a full pass.
    connect(layout, &QuorvelLayout::layoutModelUpdated, this, &LayoutViewController::layoutUpdated);
    connect(layout, &QuorvelLayout::rotationUpdated, this, &LayoutViewController::layoutUpdated);
    UserPreferences* preferences = UserPreferences::getInstance();
    connect(preferences, &UserPreferences::animationsChanged, this, &LayoutViewController::animationsChanged);
    // Connecting to the signal does not call the slot, so the preference's present value is
    // applied by hand here.
    if (preferences->showAnimations())
        animationsChanged(true);
}

LayoutViewController::~LayoutViewController() = default;

// An empty URL covers both a type missing from the table and an entry without an item file;
// generateLayout reports either as an unknown module type.
QUrl LayoutViewController::moduleItemFile(int moduleType)
{
    const ModuleTypeEntry* entry = ModuleTypeTable::find(static_cast<QuorvelDefinitions::ModuleType>(moduleType));
    return entry && !entry->layoutItem.isEmpty() ? QUrl(kModuleLayoutFolder + entry->layoutItem) : QUrl();
}

void LayoutViewController::setIsPreview(bool isPreview)
{
    // Items copy this flag once, when createModuleComponent makes them, so it has to be set before
    // the first layout pass to reach them all.
    m_isPreview = isPreview;
    emit isPreviewChanged();
}

void LayoutViewController::setIsActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    if (active && isComponentComplete()) {
        if (showsActiveProfile())
            displayLayout(false);
    } else if (m_profile) {
        // Leaving the tab closes the module selection (and with it the settings window).
        m_profile->setSelectedModuleUuid(QString());
    }
    emit isActiveChanged();
}

// Swaps the profile and signals it, but draws nothing itself; the picture follows with the next
// layout pass. The pointers are compared, so binding the same object again emits no signal.
void LayoutViewController::setProfile(QSharedPointer<Profile> profile)
{
    if (profile == m_profile)
        return;
    m_profile = profile;
    emit profileChanged();
}

QString LayoutViewController::profileId() const
{
    return m_profile ? m_profile->id() : QString();
}

void LayoutViewController::setProfileById(const QString& id)
{
    setProfile(ProfileModel::getInstance()->profileById(id));
}

void LayoutViewController::setShowQuickStart(bool show)
{
    if (m_profile)
        m_profile->setShowQuickStart(show);
}

bool LayoutViewController::showsActiveProfile() const
{
    // Ids are compared rather than pointers, so a different Profile object with the active id
    // counts as well. Without a profile the answer is false and the controller does not draw by
    // itself.
    return m_profile && m_profile->id() == ProfileModel::getInstance()->activeProfileId();
}

void LayoutViewController::componentComplete()
{
    // The base call comes first because it marks the item complete, which displayLayout(false) and
    // layoutUpdated test. Layout signals that arrive earlier draw nothing; the first pass is made
    // here.
    QQuickItem::componentComplete();
    if (showsActiveProfile())
        displayLayout(true);
    else
        showWhetherHardwareIsConnected();
}

void LayoutViewController::layoutUpdated(const QuorvelLayout& layout)
{
    if (showsActiveProfile())
        displayLayout(false);
    else if (isComponentComplete())
        showWhetherHardwareIsConnected();
    // Handed on whether or not this controller drew, since the window follows the hardware and not
    // the profile shown in this tab.
    forwardLayoutToWindow(layout);
}

void LayoutViewController::showWhetherHardwareIsConnected()
{
    // A tab opened before the service made its profile the active one draws its kit only then; until
    // that answer it must not ask the user to connect hardware that is connected.
    updateLayoutViewProperty("isEmpty", !QuorvelLayout::getInstance()->getLayoutTree());
}

void LayoutViewController::forwardLayoutToWindow(const QuorvelLayout& layout)
{
    QuorvelWindow* window = QuorvelWindow::getInstance();
    if (!window)
        return;
    // indexOfSlot compares normalized signatures, in which the const reference is dropped, so the
    // text has to be normalized before the lookup. A window without such a slot gives -1 and is
    // left alone.
    static const QByteArray slot = QMetaObject::normalizedSignature("layoutUpdated(const QuorvelLayout&)");
    const int index = window->metaObject()->indexOfSlot(slot.constData());
    if (index >= 0)
        window->metaObject()->method(index).invoke(window, Qt::DirectConnection,
                                                   Q_ARG(const QuorvelLayout&, layout));
}

void LayoutViewController::animationsChanged(bool animations)
{
    if (animations) {
        // One connection at most, so that each record moves a picture once.
        if (!m_animationConnection)
            m_animationConnection = connect(Brenix::getInstance(), &Brenix::animationDataReceived, this,
                                            &LayoutViewController::animationDataReceived);
    } else if (m_animationConnection) {
        disconnect(m_animationConnection);
        // The emptied handle is what lets a later animationsChanged(true) connect again.
        m_animationConnection = QMetaObject::Connection();
    }
}

void LayoutViewController::resetBoundingBox()
{
    // The limits start the wrong way round, so that the first module placed replaces all four of
    // them.
    m_leastX = INT_MAX;
    m_greatestX = INT_MIN;
    m_leastY = INT_MAX;
    m_greatestY = INT_MIN;
}

void LayoutViewController::hideAllItems()
{
    // Needs a parent item; displayLayout checks for one before it calls this.
    const QList<QQuickItem*> children = parentItem()->childItems();
    for (QQuickItem* child : children)
        child->setProperty("visible", false);
}

void LayoutViewController::displayLayout(bool force)
{
    if (!force && !isComponentComplete())
        return;
    QQuickItem* view = parentItem();
    if (!view)
        return;
    QuorvelLayout* layout = QuorvelLayout::getInstance();

    // No layout tree means no hardware: the items are hidden but kept in m_moduleItems, so they
    // can be shown again when the modules return.
    if (!layout->getLayoutTree()) {
        hideAllItems();
        updateLayoutViewProperty("isEmpty", true);
        return;
    }
    updateLayoutViewProperty("isEmpty", false);
    resetBoundingBox();
    // Everything is hidden first and generateLayout shows only what the layout still holds, so a
    // module that was unplugged disappears without being looked for.
    hideAllItems();

    const PassResult pass = generateLayout();
    // Has to follow generateLayout, whose pass number tells the items just shown from the hidden
    // ones.
    freeHiddenItems(layout->getModules());
    if (!pass.unknownModuleTypes.isEmpty())
        queueUnknownModuleTypeDialog(pass.unknownModuleTypes);
    // With nothing placed the box is still empty; moving or sizing by it would overflow.
    if (pass.placed == 0)
        return;

    // Moves the box's top left corner to 0,0. Hidden items are shifted too, which does not matter
    // to them: generateLayout sets x and y anew whenever it shows one.
    const QList<QQuickItem*> children = view->childItems();
    for (QQuickItem* child : children) {
        const int x = qRound(child->property("x").toDouble());
        const int y = qRound(child->property("y").toDouble());
        child->setProperty("x", x - m_leastX);
        child->setProperty("y", y - m_leastY);
    }

    const int width = m_greatestX - m_leastX;
    const int height = m_greatestY - m_leastY;
    updateLayoutViewProperty("width", width);
    updateLayoutViewProperty("height", height);
    // The preview also fits the view's QObject parent to the drawing, so that it has the same size
    // as the view.
    if (m_isPreview && view->parent()) {
        view->parent()->setProperty("width", width);
        view->parent()->setProperty("height", height);
    }
}

void LayoutViewController::freeHiddenItems(const QList<QuorvelNode*>& shown)
{
    // With 80 items, 10 modules in the layout and 64 hidden ones kept, the excess is 6, and the
    // six items hidden longest go.
    const int excess = m_moduleItems.size() - shown.size() - HIDDEN_ITEMS_KEPT;
    if (excess <= 0)
        return;
    QStringList hidden;
    for (auto it = m_moduleItems.cbegin(); it != m_moduleItems.cend(); ++it) {
        if (m_itemShownInPass.value(it.key()) != m_passes)
            hidden.append(it.key());
    }
    // A lower pass number means the item was last shown earlier, so the items hidden longest come
    // first.
    std::sort(hidden.begin(), hidden.end(), [this](const QString& a, const QString& b) {
        return m_itemShownInPass.value(a) < m_itemShownInPass.value(b);
    });
    for (int i = 0; i < excess && i < hidden.size(); ++i) {
        m_itemShownInPass.remove(hidden.at(i));
        // The item leaves the map at once, so the same uuid gets a new item if it returns, while
        // deleteLater puts off the destruction until the event loop runs.
        if (QObject* item = m_moduleItems.take(hidden.at(i)))
            item->deleteLater();
    }
}

LayoutViewController::PassResult LayoutViewController::generateLayout()
{
    PassResult result;
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    const int coreRotation = layout->getRotation();

    const QList<QuorvelNode*> modules = layout->getModules();
    // Counted up before any module is marked, so 0 never equals the current pass and can stand for
    // an item without a mark.
    ++m_passes;
    for (const QuorvelNode* node : modules) {
        m_itemShownInPass.insert(node->uuid, m_passes);
        QObject* item = m_moduleItems.value(node->uuid);
        if (item) {
            item->setProperty("visible", true);
        } else {
            const QUrl file = moduleItemFile(node->type);
            if (file.isEmpty()) {
                // One unknown module must not hide the rest of the kit.
                result.unknownModuleTypes.insert(static_cast<int>(node->type));
                continue;
            }
            QQuickItem* created = createModuleComponent(file, node->uuid, static_cast<int>(node->modifier));
            // The failure is already logged. Nothing enters the map, so the next pass tries this
            // module again, and the other modules are still drawn.
            if (!created)
                continue;
            m_moduleItems.insert(node->uuid, created);
            item = created;
        }

        const AbstractModuleGeometry* geometry = node->geometry;
        const QVector2D centre = MathUtilities::rotate(geometry->getWorldPosition(), coreRotation);
        // The sum in degrees is not brought below 360: a core at 270 and a module at 180 give 450,
        // which QML draws like 90 and updateBoundingRect counts as five quarter turns.
        const float rotation = static_cast<float>(coreRotation) + static_cast<float>(geometry->getWorldRotation());
        // Centred on the module's place by the item's own size, which is its footprint's. QML turns the
        // item about its centre, so the turned item stays centred there too.
        item->setProperty("uuid", node->uuid);
        item->setProperty("x", centre.x() - item->property("width").toFloat() / 2);
        item->setProperty("y", centre.y() - item->property("height").toFloat() / 2);
        item->setProperty("rotation", rotation);
        updateBoundingRect(item, rotation, centre);
        ++result.placed;
    }
    return result;
}

void LayoutViewController::updateBoundingRect(QObject* item, float rotation, QVector2D centre)
{
    // Expects multiples of 90 degrees. An item 200 wide and 100 high, centred at (300, 50) and
    // turned by 90, covers x 250 to 350 and y -50 to 150.
    const int quarterTurns = static_cast<int>(rotation) / 90;
    const int width = item->property("width").toInt();
    const int height = item->property("height").toInt();
    // Compared with 0 and not with 1, because the remainder of a negative odd number is -1 in C++.
    const bool turnedSideways = quarterTurns % 2 != 0;
    const int halfX = (turnedSideways ? height : width) / 2;
    const int halfY = (turnedSideways ? width : height) / 2;
    const int cx = static_cast<int>(centre.x());
    const int cy = static_cast<int>(centre.y());
    m_leastX = qMin(m_leastX, cx - halfX);
    m_greatestX = qMax(m_greatestX, cx + halfX);
    m_leastY = qMin(m_leastY, cy - halfY);
    m_greatestY = qMax(m_greatestY, cy + halfY);
}

QQuickItem* LayoutViewController::createModuleComponent(const QUrl& url, const QString& uuid, int modifier)
{
    QQmlEngine* engine = QMLAdder::getGlobalQMLEngine();
    if (!engine) {
        Logger::getStream() << Logger::FATAL << "LayoutViewController::createModuleComponent error no QML engine"
                            << Qt::endl;
        return nullptr;
    }
    QQmlComponent component(engine, url, QQmlComponent::PreferSynchronous);
    if (component.status() == QQmlComponent::Error) {
        Logger::getStream() << Logger::FATAL << "LayoutViewController::createModuleComponent error "
                            << component.errorString() << Qt::endl;
        return nullptr;
    }

    QQmlContext* parentContext = QQmlEngine::contextForObject(this);
    // A context of its own lets each item see this controller under the name "controller". The
    // root context serves as parent when the controller itself was not made by QML.
    auto* context = new QQmlContext(parentContext ? parentContext : engine->rootContext());
    context->setContextProperty(QStringLiteral("controller"), this);
    // Hides the tab's own tabProfile: a module item reads its profile through the controller.
    context->setContextProperty(QStringLiteral("tabProfile"), QVariant::fromValue<QObject*>(nullptr));

    // The item learns what it shows before its bindings first run, so that none of them runs twice.
    QObject* object = component.beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        Logger::getStream() << Logger::FATAL << "LayoutViewController::createModuleComponent error "
                            << url.toString() << " made no item " << component.errorString() << Qt::endl;
        // A beginCreate that gave an object has to be matched by completeCreate, even when the
        // object is then thrown away.
        if (object)
            component.completeCreate();
        delete object;
        delete context;
        return nullptr;
    }
    item->setProperty("previewModule", m_isPreview);
    item->setProperty("modifier", modifier);
    item->setProperty("uuid", uuid);
    // The QObject parent decides how long the item lives, the parent item where it is drawn; both
    // are needed.
    item->setParent(parentItem());
    item->setParentItem(parentItem());
    component.completeCreate();
    // The engine does not collect an item with JavaScript ownership while it has a QObject parent,
    // so the parent set above keeps it alive.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::JavaScriptOwnership);
    // The item's bindings are evaluated in this context, so it must live as long as the item;
    // until here the error path deletes it by hand.
    context->setParent(item);
    return item;
}

void LayoutViewController::queueUnknownModuleTypeDialog(const QSet<int>& types)
{
    // Every pass of every page meets the module again: the user hears of each unknown type once a
    // run, and the notice does not block the window or the tray menu meanwhile.
    static QSet<int> reportedTypes;
    // True only if every type in the set was reported before: after {3}, a pass with {3, 5} shows
    // the notice once more. The set is static and so shared by all controllers.
    if (reportedTypes.contains(types))
        return;
    reportedTypes.unite(types);

    QVariantMap properties;
    properties.insert(QStringLiteral("titleMessage"), tr("Unknown Module Type"));
    properties.insert(QStringLiteral("messageText"),
                      tr("Error detecting the module type. Please remove and reconnect the module. If the problem "
                         "persists, get help at ")
                          .append(kSupportPage));
    properties.insert(QStringLiteral("modality"), static_cast<int>(Qt::NonModal));
    QuorvelWindow::queueDialog(kUnknownTypeDialog, properties);
    QuorvelWindow::launchNextDialog();
}

QString LayoutViewController::getLabelForModule(QString uuid) const
{
    // Only a module that has an item gets a label; an item that is hidden at the moment still
    // counts.
    if (!m_profile || !m_moduleItems.contains(uuid))
        return QString();
    return m_profile->assignmentForModule(uuid)->label();
}

void LayoutViewController::setModuleSelected(QString uuid, bool selected)
{
    if (QObject* item = m_moduleItems.value(uuid))
        item->setProperty("selected", selected);
}

bool LayoutViewController::updateLayoutViewProperty(const char* name, QVariant value)
{
    QQuickItem* view = parentItem();
    // False without a view, and also for a name the view does not declare, which setProperty then
    // stores as a dynamic property.
    return view && view->setProperty(name, value);
}

void LayoutViewController::animationDataReceived(QVariantMap data)
{
    const QString uuid = data.value(QStringLiteral("uuid")).toString();
    const QString type = data.value(QStringLiteral("moduleType")).toString();
    if (uuid.isEmpty() || type.isEmpty())
        return;
    const QVariantMap info = data.value(QStringLiteral("info")).toMap();
    const int separator = uuid.indexOf(kUuidSeparator);
    // A uuid such as "abc::left" leads to the item of "abc". The full uuid is still passed to
    // setAnimation, so that the item can tell which part moved.
    const QString key = separator < 0 ? uuid : uuid.left(separator);
    auto* item = qobject_cast<QQuickItem*>(m_moduleItems.value(key));
    if (!item)
        return;

    // The data names the type of the input that moved: a part of a triple module or of the newer core
    // goes by its part's type name to the item of the whole module, which hands it on.
    const ModuleTypeEntry* entry = ModuleTypeTable::findByName(type);
    // A type name that is not in the table is treated like a module without animation, and the
    // record is dropped.
    switch (entry ? entry->animation : ModuleAnimation::None) {
    case ModuleAnimation::Press:
        callSetAnimation(item, uuid, info.value(QStringLiteral("pressed")).toBool());
        break;
    case ModuleAnimation::TurnAndPress:
        callSetAnimation(item, uuid, info.value(QStringLiteral("ticks")).toInt(),
                         info.value(QStringLiteral("pressed")).toBool());
        break;
    case ModuleAnimation::Position: {
        const int orientation = QuorvelLayout::getInstance()->getModuleOrientation(key);
        // Brings 0 to 255 into the range 0 to 1: 51 becomes 0.2, or 0.8 after the mirroring for
        // orientation 1 or 2.
        double position = info.value(QStringLiteral("position")).toDouble() / 255.0;
        // The slider's travel runs the other way once the module is turned upside down or to the left.
        if (orientation == 1 || orientation == 2)
            position = 1.0 - position;
        callSetAnimation(item, uuid, position);
        break;
    }
    case ModuleAnimation::Pad: {
        const int orientation = QuorvelLayout::getInstance()->getModuleOrientation(key);
        const QPointF axes = rotunelAxes(orientation, info.value(QStringLiteral("xPercentage")).toDouble(),
                                         info.value(QStringLiteral("yPercentage")).toDouble());
        callSetAnimation(item, uuid, info.value(QStringLiteral("ticks")).toInt(), axes.x(), axes.y());
        break;
    }
    case ModuleAnimation::None:
        break;
    }
}
