/*
 * Feeds hand-built QKeyEvents to LinuxKeyboardLayer and checks the macOS-style values it returns:
 * virtual key codes from scan codes, swapped Control and Super flags, and Super reported as Meta.
 * The two table-driven checks take their input from the matching _data slots, which Qt Test runs
 * first, and then run once per row. The layer objects are built on the spot, so no state passes
 * from one row to the next. Key names come from the shared table in the assignments code, so a row
 * covers both the code and the name a user would see.
 */
#include "TestEnvironment.h"

#include "assignments/KeyTables.h"
#include "platform/LinuxKeyboardLayer.h"

#include <QApplication>
#include <QKeyEvent>

class TestLinuxKeyboardLayer : public QObject
{
    Q_OBJECT

private slots:
    void keyNames_data();
    void keyNames();
    void modifiers_data();
    void modifiers();
    void superIsAModifierKey();
};

void TestLinuxKeyboardLayer::keyNames_data()
{
    // Values streamed into a row must have exactly the column's type, hence the quint32 casts
    // below; a plain int in this column would stop the test with a type error.
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("virtualKeyCode");
    QTest::addColumn<QString>("keyName");

    // The XKB key code is the kernel's input code plus 8.
    QTest::newRow("a") << quint32(30 + 8) << 0 << "a";
    // Code 0 already belongs to the a key above, so a scan code without a match has to give -1 and
    // not 0.
    QTest::newRow("z") << quint32(44 + 8) << 6 << "z";
    QTest::newRow("0") << quint32(11 + 8) << 29 << "0";
    QTest::newRow("backslash") << quint32(43 + 8) << 42 << "\\";
    QTest::newRow("grave") << quint32(41 + 8) << 50 << "`";
    QTest::newRow("return") << quint32(28 + 8) << 36 << "enter";
    QTest::newRow("forward delete") << quint32(111 + 8) << 117 << "delete";
    QTest::newRow("f1") << quint32(59 + 8) << 122 << "f1";
    QTest::newRow("f12") << quint32(88 + 8) << 111 << "f12";
    QTest::newRow("f20") << quint32(190 + 8) << 90 << "f20";
    QTest::newRow("pause sits on f15") << quint32(119 + 8) << 113 << "f15";
    QTest::newRow("keypad enter") << quint32(96 + 8) << 76 << "numpad_enter";
    QTest::newRow("keypad divide") << quint32(98 + 8) << 75 << "numpad_divide";
    QTest::newRow("num lock") << quint32(69 + 8) << 71 << "num_lock";
    QTest::newRow("insert") << quint32(110 + 8) << 114 << "insert";
    QTest::newRow("menu") << quint32(127 + 8) << 110 << "menu";
    QTest::newRow("left super") << quint32(125 + 8) << 55 << "command";
    // The media and light keys use codes above 1000, clear of the ordinary keys' codes in this
    // table, which stay below 128.
    QTest::newRow("mute") << quint32(113 + 8) << 1007 << "audio_mute";
    QTest::newRow("play pause") << quint32(164 + 8) << 1016 << "audio_pause";
    QTest::newRow("keyboard light up") << quint32(230 + 8) << 1021 << "lights_kbd_up";
    QTest::newRow("right shift") << quint32(54 + 8) << 60 << "right_shift";
    // The code is found here, but the name table has no entry for 62, so the name is empty. The
    // rows after it fail one step earlier, with no code at all.
    QTest::newRow("right control has no name") << quint32(97 + 8) << 62 << "";
    QTest::newRow("f21 has no code") << quint32(191 + 8) << -1 << "";
    // Taking 8 from 3 in unsigned arithmetic would wrap to 4294967291, so small scan codes need a
    // check before any table is indexed.
    QTest::newRow("below the offset") << quint32(3) << -1 << "";
    QTest::newRow("no scan code") << quint32(0) << -1 << "";
    QTest::newRow("far outside") << quint32(0xffffffff) << -1 << "";
}

void TestLinuxKeyboardLayer::keyNames()
{
    QFETCH(quint32, scanCode);
    QFETCH(int, virtualKeyCode);
    QFETCH(QString, keyName);

    // Key and modifiers are left neutral, so the result can come from the native scan code alone.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, scanCode, 0, 0);
    const int code = LinuxKeyboardLayer().virtualKeyCode(event);
    QCOMPARE(code, virtualKeyCode);
    // A code of -1 has no entry, so value() gives the empty string the last rows expect.
    QCOMPARE(macKeyCodeToKeyName.value(code), keyName);
}

void TestLinuxKeyboardLayer::modifiers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("expected");

    const int press = QEvent::KeyPress;
    // Control and Super trade places: the original platform's Qt::ControlModifier is Command.
    QTest::newRow("control a") << press << int(Qt::Key_A) << int(Qt::ControlModifier) << int(Qt::MetaModifier);
    QTest::newRow("super a") << press << int(Qt::Key_A) << int(Qt::MetaModifier) << int(Qt::ControlModifier);
    QTest::newRow("both") << press << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::MetaModifier)
                          << int(Qt::ControlModifier | Qt::MetaModifier);
    QTest::newRow("shift alt keypad") << press << int(Qt::Key_5)
                                      << int(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier)
                                      << int(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier);
    // A modifier key's press carries its own flag, as the original platform reports it.
    QTest::newRow("shift pressed") << press << int(Qt::Key_Shift) << 0 << int(Qt::ShiftModifier);
    // The key's own flag is swapped too: Control pressed with nothing held gives Meta, as it does
    // for a held Control.
    QTest::newRow("control pressed") << press << int(Qt::Key_Control) << 0 << int(Qt::MetaModifier);
    QTest::newRow("super pressed") << press << int(Qt::Key_Super_R) << 0 << int(Qt::ControlModifier);
    QTest::newRow("alt gr pressed") << press << int(Qt::Key_AltGr) << 0
                                    << int(Qt::AltModifier | Qt::GroupSwitchModifier);
    QTest::newRow("control with shift held") << press << int(Qt::Key_Control) << int(Qt::ShiftModifier)
                                             << int(Qt::MetaModifier | Qt::ShiftModifier);
    // X11 gives the state before the event: Shift is still held when it is released.
    QTest::newRow("shift released") << int(QEvent::KeyRelease) << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0;
    // The flag is not held here, so a release has to clear it; toggling would wrongly turn it on.
    QTest::newRow("super released") << int(QEvent::KeyRelease) << int(Qt::Key_Super_L) << 0 << 0;
}

void TestLinuxKeyboardLayer::modifiers()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, held);
    QFETCH(int, expected);

    const QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(held), 0, 0, 0);
    QCOMPARE(int(LinuxKeyboardLayer().modifiers(event)), expected);
}

void TestLinuxKeyboardLayer::superIsAModifierKey()
{
    const LinuxKeyboardLayer layer;
    QCOMPARE(layer.key(QKeyEvent(QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier)), int(Qt::Key_Meta));
    QCOMPARE(layer.key(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)), int(Qt::Key_A));
    // Comparing addresses shows that repeated calls return one shared object, not a new layer each
    // time.
    QCOMPARE(&KeyboardLayer::platform(), &KeyboardLayer::platform());
    QVERIFY(dynamic_cast<const LinuxKeyboardLayer*>(&KeyboardLayer::platform()));
}

FABRANE_TEST_MAIN(TestLinuxKeyboardLayer)
#include "tst_linuxkeyboardlayer.moc"
