/*
 * Records a shortcut from the key presses of the item it sits in and reports it through
 * keystrokeChanged. An event filter follows the parent item: an ordinary key replaces key, input
 * and modifiers together and is announced at once, while a lone modifier key flips its group and
 * leaves key and input alone. Modifier edits run through setGroup, whose modifiersChanged restarts
 * a single-shot timer once initialize has made that connection. Paths that announce directly stop
 * the timer first, so that one change is not reported twice.
 */
#include "assignments/KeyboardModeHandler.h"

#include "assignments/KeyTables.h"
#include "platform/KeyboardLayer.h"

#include <QKeyEvent>

namespace {

const QString kCapsLockName = QStringLiteral("caps_lock");

} // namespace

KeyboardModeHandler::KeyboardModeHandler(QQuickItem* parent)
    : QQuickItem(parent)
    , _keyboard(KeyboardLayer::platform())
{
    connect(this, &QQuickItem::parentChanged, this, &KeyboardModeHandler::handleNewParent);
    _emitTimer.setInterval(EMIT_DELAY_MS);
    _emitTimer.setSingleShot(true);
    connect(&_emitTimer, &QTimer::timeout, this, &KeyboardModeHandler::keystrokeChanged);
    // A parent given at construction does not announce itself.
    handleNewParent();
}

KeyboardModeHandler::~KeyboardModeHandler()
{
    // The base destructor can still change the parent item, when the members that handleNewParent
    // uses are already gone.
    disconnect(this, &QQuickItem::parentChanged, this, &KeyboardModeHandler::handleNewParent);
}

void KeyboardModeHandler::handleNewParent()
{
    QQuickItem* parent = parentItem();
    // The same parent again needs no second filter. A watched item that has been destroyed reads
    // as null through the QPointer.
    if (parent == _watched)
        return;
    // The former parent's keys are no longer ours to consume.
    if (_watched)
        _watched->removeEventFilter(this);
    _watched = parent;
    if (parent)
        parent->installEventFilter(this);
}

void KeyboardModeHandler::startEmitTimer()
{
    // Starting a running timer restarts its interval, so several quick changes end in one
    // announcement.
    _emitTimer.start();
}

QStringList KeyboardModeHandler::modifiers() const
{
    return _modifiers.values();
}

bool KeyboardModeHandler::hasAny(const QSet<QString>& group) const
{
    return _modifiers.intersects(group);
}

bool KeyboardModeHandler::hasControl() const
{
    return hasAny(controlModifierNames);
}

bool KeyboardModeHandler::hasShift() const
{
    return hasAny(shiftModifierNames);
}

bool KeyboardModeHandler::hasAlt() const
{
    return hasAny(altModifierNames);
}

bool KeyboardModeHandler::hasCommand() const
{
    return hasAny(commandModifierNames);
}

void KeyboardModeHandler::setGroup(const QSet<QString>& group, const QString& writtenName, bool on)
{
    // Only a switch of the whole group counts as a change: adding the written name beside another
    // name of the group emits nothing, and switching off removes all names of the group.
    const bool before = hasAny(group);
    if (on)
        _modifiers.insert(writtenName);
    else
        _modifiers.subtract(group);
    if (hasAny(group) != before)
        emit modifiersChanged();
}

void KeyboardModeHandler::setControl(bool on)
{
    setGroup(controlModifierNames, QStringLiteral("control"), on);
}

void KeyboardModeHandler::setShift(bool on)
{
    setGroup(shiftModifierNames, QStringLiteral("shift"), on);
}

void KeyboardModeHandler::setAlt(bool on)
{
    setGroup(altModifierNames, QStringLiteral("alt"), on);
}

void KeyboardModeHandler::setCommand(bool on)
{
    setGroup(commandModifierNames, QStringLiteral("command"), on);
}

bool KeyboardModeHandler::supportsVirtual() const
{
    // An empty input leaves nothing to type, so it counts as supported.
    if (_input.isEmpty() || keyNameSupportsVirtual.value(_input, false))
        return true;
    // Both must be single characters before at(0) is read. Input "!" on key "1" maps back to "1"
    // and passes; "!" recorded on another key does not.
    if (_input.size() != 1 || _key.size() != 1)
        return false;
    // A shifted symbol of a US keyboard recorded on its own key.
    return shiftedToBaseCharacter.value(_input.at(0)) == _key.at(0);
}

void KeyboardModeHandler::initialize(QString input, QString key, QStringList modifiers)
{
    _input = input.trimmed().toLower();
    // An unknown key name leaves the current key as it is, and unknown modifier names are skipped
    // below.
    if (keyNames.contains(key))
        _key = key;
    for (const QString& name : modifiers) {
        if (modifierNames.contains(name))
            _modifiers.insert(name);
    }
    emit keyChanged();
    emit modifiersChanged();
    emit inputChanged();

    // Connected only now, so that loading is no edit.
    connect(this, &KeyboardModeHandler::keyChanged, this, &KeyboardModeHandler::startEmitTimer, Qt::UniqueConnection);
    // The unique connection lets initialize run again without connecting twice.
    connect(this, &KeyboardModeHandler::modifiersChanged, this, &KeyboardModeHandler::startEmitTimer,
            Qt::UniqueConnection);
}

void KeyboardModeHandler::clear()
{
    _input.clear();
    emit inputChanged();
    _key.clear();
    emit keyChanged();
    _modifiers.clear();
    emit modifiersChanged();
    // The signals above may have started the timer; stopping it here leaves only the announcement
    // below.
    _emitTimer.stop();
    emit keystrokeChanged();
}

bool KeyboardModeHandler::isCapsLock(QKeyEvent* event) const
{
    return event->key() == Qt::Key_CapsLock;
}

bool KeyboardModeHandler::isModifier(QKeyEvent* event) const
{
    switch (_keyboard.key(*event)) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

void KeyboardModeHandler::toggleModifiers(Qt::KeyboardModifiers flags)
{
    // Qt on macOS reports the Command key as ControlModifier and the Control key as MetaModifier,
    // hence the crossed pairs.
    if (flags & Qt::ControlModifier)
        setCommand(!hasCommand());
    if (flags & Qt::MetaModifier)
        setControl(!hasControl());
    if (flags & Qt::ShiftModifier)
        setShift(!hasShift());
    if (flags & Qt::AltModifier)
        setAlt(!hasAlt());
}

bool KeyboardModeHandler::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched)
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = _keyboard.modifiers(*keyEvent);

    // A lone modifier key switches its group, as the check boxes do.
    if (isModifier(keyEvent)) {
        // Nothing is announced here; the signal from setGroup leaves that to the timer.
        toggleModifiers(held);
        return true;
    }

    const QString keyName =
        isCapsLock(keyEvent) ? kCapsLockName : macKeyCodeToKeyName.value(_keyboard.virtualKeyCode(*keyEvent));

    // Keys that type nothing visible, and keypad keys (which would look like the main keys), show
    // their key names.
    QString newInput = keyEvent->text().trimmed().toLower();
    // Space trims to an empty text and a control character is not printable, so both fall back to
    // the key name.
    if (newInput.isEmpty() || (newInput.size() == 1 && !newInput.at(0).isPrint()) || (held & Qt::KeypadModifier))
        newInput = keyName;

    // With the set emptied first, each toggle can only switch on: Control and Shift flags leave
    // "command" and "shift".
    _modifiers.clear();
    toggleModifiers(held);
    // Clearing was silent and setGroup signals only for held groups, so a press without modifiers
    // has to signal here.
    if (_modifiers.isEmpty())
        emit modifiersChanged();

    // The key is stored before inputChanged goes out, because supportsVirtual notifies with that
    // signal but reads both values.
    if (_key != keyName) {
        _key = keyName;
        emit keyChanged();
    }
    if (_input != newInput) {
        _input = newInput;
        emit inputChanged();
    }

    // The changes above may have started the timer, which would announce this same press again.
    _emitTimer.stop();
    emit keystrokeChanged();
    return true;
}
