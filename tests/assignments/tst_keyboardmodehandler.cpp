/*
 * Checks how a KeyboardModeHandler turns key presses on a watched display item into a key name, an
 * input text and a set of modifiers, and when it signals the change. Tests start from the fresh
 * display and handler built by init, send synthetic events through press, then read the getters
 * and count signals with QSignalSpy. A normal key emits keystrokeChanged during the press, while a
 * modifier change emits it from a timer after EMIT_DELAY_MS. Tests for silence therefore wait
 * twice that delay.
 */
#include "TestEnvironment.h"

#include "assignments/KeyboardModeHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>

#include <memory>

namespace {

// XKB key codes of the physical keys, as Qt's key events on Linux carry them.
enum ScanCode : quint32 {
    // X key codes are the Linux input codes plus 8, so A is 30 + 8 = 38 and 1 is 2 + 8 = 10.
    ScanA = 38,
    ScanOne = 10,
    ScanSpace = 65,
    ScanTab = 23,
    ScanCapsLock = 66,
    ScanLeftShift = 50,
    ScanLeftControl = 37,
    ScanLeftSuper = 133,
    ScanKeypad5 = 84,
    ScanKeypadPlus = 86,
    ScanF13 = 191,
    ScanF14 = 192,
    // A code the handler is expected to have no name for, used for the row where the key name
    // stays empty.
    ScanUnlisted = 93,
};

// The order in which modifiers() lists names is not tested, so comparisons of two or more names go
// through sets. A name listed twice would go unnoticed here.
QSet<QString> asSet(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

class TestKeyboardModeHandler : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test and around each data row, so no recorded key
    // or running timer carries over.
    void init();
    void cleanup();

    void recordsKeyPresses_data();
    void recordsKeyPresses();
    void keyPressAnnouncesAtOnce();
    void loneModifierKeysToggleAfterDelay();
    void modifierChangesCoalesce();
    void onlyKeyPressesAreConsumed();
    void initializeLoadsWithoutAnnouncing();
    void modifierGroups();
    void clearAnnouncesEverything();
    void supportsVirtual_data();
    void supportsVirtual();
    void followsItsParent();

private:
    // Delivers a key event to the watched item, as the window would.
    bool press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text = QString());

    // Owns the handler as a QObject child once init has run, which is why m_handler is a plain
    // pointer.
    std::unique_ptr<QQuickItem> m_display;
    KeyboardModeHandler* m_handler = nullptr;
};

void TestKeyboardModeHandler::init()
{
    m_display = std::make_unique<QQuickItem>();
    m_handler = new KeyboardModeHandler();
    // The two parents have different jobs: the parent item is the one whose keys are watched, the
    // QObject parent deletes the handler. Setting the parent item alone would not transfer
    // ownership.
    m_handler->setParentItem(m_display.get());
    m_handler->setParent(m_display.get());
}

void TestKeyboardModeHandler::cleanup()
{
    // Deletes the handler along with the display, so m_handler must not be used again until the
    // next init.
    m_display.reset();
}

bool TestKeyboardModeHandler::press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(m_display.get(), &event);
    // A key event starts out accepted, and a plain QQuickItem ignores a key that reaches it. True
    // therefore means the handler took the press, false that it passed it on.
    return event.isAccepted();
}

void TestKeyboardModeHandler::recordsKeyPresses_data()
{
    // Qt Test matches a row's values to the columns by exact type, hence the int and quint32 casts
    // on the enum values below.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("held");

    // Super stands in for Command, Control for Control: Qt on Linux has them the other way round.
    QTest::newRow("a") << int(Qt::Key_A) << 0 << quint32(ScanA) << "a" << "a" << "a" << QStringList();
    // The text "A" becomes the input "a"; the upper case survives only as the shift entry.
    QTest::newRow("command shift a") << int(Qt::Key_A) << int(Qt::MetaModifier | Qt::ShiftModifier) << quint32(ScanA)
                                     << "A" << "a" << "a" << QStringList({"command", "shift"});
    // Control with A types the control character 0x01, which is replaced by the key name.
    QTest::newRow("control a") << int(Qt::Key_A) << int(Qt::ControlModifier) << quint32(ScanA) << "\x01"
                               << "a" << "a" << QStringList({"control"});
    QTest::newRow("alt a") << int(Qt::Key_A) << int(Qt::AltModifier) << quint32(ScanA) << "a" << "a" << "a"
                           << QStringList({"alt"});
    // Key and input differ here: the scan code gives the physical key 1, the text gives the typed
    // character !.
    QTest::newRow("shift 1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << quint32(ScanOne) << "!" << "1" << "!"
                             << QStringList({"shift"});
    // The text is a plain 5, yet the input takes the key name, which keeps the keypad apart from
    // the digit row. KeypadModifier does not count as a held modifier.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << quint32(ScanKeypad5) << "5"
                              << "numpad_5" << "numpad_5" << QStringList();
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << quint32(ScanKeypadPlus) << "+"
                                 << "numpad_plus" << "numpad_plus" << QStringList();
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << quint32(ScanSpace) << " " << "space" << "space"
                           << QStringList();
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << quint32(ScanTab) << "\t" << "tab" << "tab" << QStringList();
    // The key table gives F13 and printscreen the same Mac key code, 105, and that code reads back
    // as printscreen.
    QTest::newRow("F13 shares its code") << int(Qt::Key_F13) << 0 << quint32(ScanF13) << "" << "printscreen"
                                         << "printscreen" << QStringList();
    QTest::newRow("F14 shares its code") << int(Qt::Key_F14) << 0 << quint32(ScanF14) << "" << "scroll_lock"
                                         << "scroll_lock" << QStringList();
    QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << 0 << quint32(ScanCapsLock) << "" << "caps_lock"
                               << "caps_lock" << QStringList();
    QTest::newRow("key outside the table") << int(Qt::Key_unknown) << 0 << quint32(ScanUnlisted) << "\u00E9" << ""
                                           << "\u00E9" << QStringList();
    // The key name comes from the scan code and not from Qt::Key_A, so code 0 leaves it empty
    // while the text is still kept.
    QTest::newRow("no scan code") << int(Qt::Key_A) << 0 << quint32(0) << "a" << "" << "a" << QStringList();
}

void TestKeyboardModeHandler::recordsKeyPresses()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(QString, text);
    QFETCH(QString, keyName);
    QFETCH(QString, input);
    QFETCH(QStringList, held);

    // Modifiers left over from before are replaced by those held with the key.
    m_handler->setAlt(true);
    QVERIFY(press(key, Qt::KeyboardModifiers(modifiers), scanCode, text));
    QCOMPARE(m_handler->key(), keyName);
    QCOMPARE(m_handler->input(), input);
    QCOMPARE(asSet(m_handler->modifiers()), asSet(held));
}

void TestKeyboardModeHandler::keyPressAnnouncesAtOnce()
{
    // Done before the spies exist, so the signals of initialize stay out of the counts.
    m_handler->initialize(QString(), QString(), {});
    QSignalSpy keystroke(m_handler, &KeyboardModeHandler::keystrokeChanged);
    QSignalSpy key(m_handler, &KeyboardModeHandler::keyChanged);
    QSignalSpy input(m_handler, &KeyboardModeHandler::inputChanged);
    QSignalSpy modifiers(m_handler, &KeyboardModeHandler::modifiersChanged);

    press(Qt::Key_A, Qt::NoModifier, ScanA, "a");
    QCOMPARE(keystroke.count(), 1);
    QCOMPARE(key.count(), 1);
    QCOMPARE(input.count(), 1);
    // An empty set is announced once, so the editor sees the modifiers go.
    QCOMPARE(modifiers.count(), 1);
    QVERIFY(m_handler->supportsVirtual());

    // The same key again changes neither key nor input; the emit timer the changes started is
    // stopped, so nothing follows later.
    press(Qt::Key_A, Qt::NoModifier, ScanA, "a");
    QCOMPARE(key.count(), 1);
    QCOMPARE(input.count(), 1);
    QCOMPARE(keystroke.count(), 2);
    // wait returns false when its time runs out, so twice the delay gives a stray timer room to
    // show itself.
    QVERIFY(!keystroke.wait(2 * KeyboardModeHandler::EMIT_DELAY_MS));
}

void TestKeyboardModeHandler::loneModifierKeysToggleAfterDelay()
{
    m_handler->initialize(QString(), QString(), {});
    QSignalSpy keystroke(m_handler, &KeyboardModeHandler::keystrokeChanged);

    // X11 reports the state before the press, so a lone Shift arrives without its own flag.
    QVERIFY(press(Qt::Key_Shift, Qt::NoModifier, ScanLeftShift));
    QCOMPARE(m_handler->modifiers(), QStringList({"shift"}));
    QCOMPARE(keystroke.count(), 0);
    // The 5000 ms are an upper bound for slow machines; wait returns as soon as the signal
    // arrives.
    QVERIFY(keystroke.wait(5000));
    QCOMPARE(keystroke.count(), 1);

    // This event equals the first one, so the handler has to flip its own stored state; the
    // event's flags could not tell on from off.
    press(Qt::Key_Shift, Qt::NoModifier, ScanLeftShift);
    QVERIFY(m_handler->modifiers().isEmpty());
    QVERIFY(keystroke.wait(5000));
    QCOMPARE(keystroke.count(), 2);

    // Super is the Command key, Control the Control key.
    press(Qt::Key_Super_L, Qt::NoModifier, ScanLeftSuper);
    // Command stays on although the flags of this event name Control alone: a lone modifier key
    // changes its own entry, whereas a normal key replaces the whole set.
    press(Qt::Key_Control, Qt::ControlModifier, ScanLeftControl);
    QVERIFY(m_handler->hasCommand());
    QVERIFY(m_handler->hasControl());
    QCOMPARE(m_handler->key(), QString());
}

void TestKeyboardModeHandler::modifierChangesCoalesce()
{
    m_handler->initialize(QString(), QString(), {});
    QSignalSpy keystroke(m_handler, &KeyboardModeHandler::keystrokeChanged);

    m_handler->setShift(true);
    // Has to be shorter than the delay, or Shift would be announced by itself and the count below
    // would be 2.
    QTest::qWait(100);
    QElapsedTimer sinceLastChange;
    // Restarts the delay. A timer still running from setShift would fire about 100 ms earlier than
    // expected.
    m_handler->setAlt(true);
    sinceLastChange.start();
    QVERIFY(keystroke.wait(5000));
    QCOMPARE(keystroke.count(), 1);
    // Timed from the second change, not the first (coarse timers may fire a little early).
    QVERIFY(sinceLastChange.elapsed() >= KeyboardModeHandler::EMIT_DELAY_MS * 9 / 10);
    QVERIFY(!keystroke.wait(2 * KeyboardModeHandler::EMIT_DELAY_MS));

    // A key press within the delay announces once, at once.
    m_handler->setCommand(true);
    press(Qt::Key_A, Qt::MetaModifier, ScanA, "a");
    QCOMPARE(keystroke.count(), 2);
    QVERIFY(!keystroke.wait(2 * KeyboardModeHandler::EMIT_DELAY_MS));
}

void TestKeyboardModeHandler::onlyKeyPressesAreConsumed()
{
    // The filter is called directly because its return value decides: true stops the event, false
    // lets it go on to the item.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, ScanA, 0, 0, "a");
    QVERIFY(!m_handler->eventFilter(m_display.get(), &release));
    QEvent focus(QEvent::FocusIn);
    QVERIFY(!m_handler->eventFilter(m_display.get(), &focus));
    // Tab normally moves the focus in Qt Quick, so it has to be held back to be recorded.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, ScanTab, 0, 0, "\t");
    QVERIFY(m_handler->eventFilter(m_display.get(), &tab));
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, ScanLeftShift, 0, 0);
    QVERIFY(m_handler->eventFilter(m_display.get(), &shift));
}

void TestKeyboardModeHandler::initializeLoadsWithoutAnnouncing()
{
    QSignalSpy keystroke(m_handler, &KeyboardModeHandler::keystrokeChanged);
    QList<QByteArray> order;
    connect(m_handler, &KeyboardModeHandler::keyChanged, this, [&] { order.append("key"); });
    connect(m_handler, &KeyboardModeHandler::modifiersChanged, this, [&] { order.append("modifiers"); });
    connect(m_handler, &KeyboardModeHandler::inputChanged, this, [&] { order.append("input"); });

    // Input is trimmed and lowered, an unknown key name becomes empty and the unknown modifier
    // hyper is dropped. Modifier names are stored as written: ctrl stays ctrl and still counts for
    // hasControl.
    m_handler->initialize(QStringLiteral("  A "), QStringLiteral("not a key"), {"ctrl", "hyper", "shift"});
    QCOMPARE(m_handler->input(), QStringLiteral("a"));
    QCOMPARE(m_handler->key(), QString());
    QCOMPARE(asSet(m_handler->modifiers()), QSet<QString>({"ctrl", "shift"}));
    QVERIFY(m_handler->hasControl());
    QVERIFY(m_handler->hasShift());
    QVERIFY(!m_handler->hasCommand());
    QCOMPARE(order, QList<QByteArray>({"key", "modifiers", "input"}));
    QVERIFY(!keystroke.wait(2 * KeyboardModeHandler::EMIT_DELAY_MS));

    // The set is not emptied by a second load; a known key is taken.
    m_handler->initialize(QString(), QStringLiteral("f5"), {"command"});
    QCOMPARE(m_handler->key(), QStringLiteral("f5"));
    // ctrl and shift from the first load plus command make 3.
    QCOMPARE(m_handler->modifiers().size(), 3);
}

void TestKeyboardModeHandler::modifierGroups()
{
    QSignalSpy modifiers(m_handler, &KeyboardModeHandler::modifiersChanged);
    m_handler->initialize(QString(), QString(), {"ctrl"});
    modifiers.clear();

    // Already in the group under another name: the written name joins without a signal.
    m_handler->setControl(true);
    QCOMPARE(asSet(m_handler->modifiers()), QSet<QString>({"ctrl", "control"}));
    QCOMPARE(modifiers.count(), 0);
    // Switching a group off removes ctrl and control together with a single signal.
    m_handler->setControl(false);
    QVERIFY(m_handler->modifiers().isEmpty());
    QCOMPARE(modifiers.count(), 1);
    // No name of the shift group is set, so there is no change to signal.
    m_handler->setShift(false);
    QCOMPARE(modifiers.count(), 1);

    m_handler->setCommand(true);
    m_handler->setAlt(true);
    QCOMPARE(asSet(m_handler->modifiers()), QSet<QString>({"command", "alt"}));
    QCOMPARE(modifiers.count(), 3);
}

void TestKeyboardModeHandler::clearAnnouncesEverything()
{
    QList<QByteArray> order;
    connect(m_handler, &KeyboardModeHandler::inputChanged, this, [&] { order.append("input"); });
    connect(m_handler, &KeyboardModeHandler::keyChanged, this, [&] { order.append("key"); });
    connect(m_handler, &KeyboardModeHandler::modifiersChanged, this, [&] { order.append("modifiers"); });
    connect(m_handler, &KeyboardModeHandler::keystrokeChanged, this, [&] { order.append("keystroke"); });

    // The handler is still empty, which shows that clear emits its signals even when no value
    // changes, the keystroke signal last.
    m_handler->clear();
    QCOMPARE(order, QList<QByteArray>({"input", "key", "modifiers", "keystroke"}));

    m_handler->initialize(QStringLiteral("a"), QStringLiteral("a"), {"shift"});
    // Starts the delayed announcement that clear has to cancel.
    m_handler->setAlt(true);
    order.clear();
    m_handler->clear();
    QCOMPARE(m_handler->input(), QString());
    QCOMPARE(m_handler->key(), QString());
    QVERIFY(m_handler->modifiers().isEmpty());
    // The pending announcement of the modifier change is replaced by the one of the clear.
    QCOMPARE(order.count("keystroke"), 1);
    QSignalSpy keystroke(m_handler, &KeyboardModeHandler::keystrokeChanged);
    QVERIFY(!keystroke.wait(2 * KeyboardModeHandler::EMIT_DELAY_MS));
}

void TestKeyboardModeHandler::supportsVirtual_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("supported");

    // Supported although the key table marks the empty name as not supporting emulation, so the
    // empty pair is a case of its own.
    QTest::newRow("nothing recorded") << "" << "" << true;
    QTest::newRow("letter") << "a" << "a" << true;
    // The shifted character ! has the base character 1, which is the recorded key, so the pair
    // fits. With the key a, two rows down, it does not.
    QTest::newRow("shifted symbol on its key") << "!" << "1" << true;
    QTest::newRow("question mark on slash") << "?" << "/" << true;
    QTest::newRow("shifted symbol on another key") << "!" << "a" << false;
    QTest::newRow("accented letter") << "\u00E9" << "e" << false;
    // Input and key agree here, but the key table marks the key itself as not supporting
    // emulation.
    QTest::newRow("caps lock") << "caps_lock" << "caps_lock" << false;
    QTest::newRow("keypad plus") << "numpad_plus" << "numpad_plus" << false;
    QTest::newRow("named key") << "space" << "space" << true;
}

void TestKeyboardModeHandler::supportsVirtual()
{
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(bool, supported);
    m_handler->initialize(input, key, {});
    QCOMPARE(m_handler->supportsVirtual(), supported);
}

void TestKeyboardModeHandler::followsItsParent()
{
    QQuickItem other;
    // Changes the watched item only; m_display remains the QObject owner and still deletes the
    // handler in cleanup.
    m_handler->setParentItem(&other);

    // The former display's keys pass on; the new one's are recorded.
    QVERIFY(!press(Qt::Key_A, Qt::NoModifier, ScanA, "a"));
    QCOMPARE(m_handler->key(), QString());
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, ScanA, 0, 0, "a");
    QCoreApplication::sendEvent(&other, &event);
    QCOMPARE(m_handler->key(), QStringLiteral("a"));
    m_handler->setParentItem(nullptr);

    // A display given at construction is watched too.
    QQuickItem display;
    // Declared after display and so destroyed before it, which keeps display from ever deleting an
    // object on the stack.
    KeyboardModeHandler handler(&display);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, ScanSpace, 0, 0, " ");
    QCoreApplication::sendEvent(&display, &space);
    QCOMPARE(handler.key(), QStringLiteral("space"));
}

// The test class is declared in a .cpp file, so the moc output for it has to be included below;
// without it the class would not link.
FABRANE_TEST_MAIN(TestKeyboardModeHandler)
#include "tst_keyboardmodehandler.moc"
