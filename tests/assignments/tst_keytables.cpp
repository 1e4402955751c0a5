/*
 * Pins down the contents of the key tables: the ordered KEY_TABLE and the lookups beside it for
 * names by Mac key code, emulation support, modifier groups and shifted characters. Totals catch
 * added or lost rows, and sampled rows catch shifted or altered ones. The lookups are read with
 * value(), so an unknown entry shows up as an empty name, false or a null character. An intended
 * change to the table means updating the totals and the row numbers here together.
 */
#include "TestEnvironment.h"

#include "assignments/KeyTables.h"

#include <QApplication>

class TestKeyTables : public QObject
{
    Q_OBJECT

private slots:
    void tableShape();
    void rows_data();
    void rows();
    void keyNameForCode_data();
    void keyNameForCode();
    void namesNeverFoundByCode();
    void supportsVirtual_data();
    void supportsVirtual();
    void modifierNames_data();
    void modifierNames();
    void baseCharacters_data();
    void baseCharacters();
};

void TestKeyTables::tableShape()
{
    // The set of names is as large as the table, so no name occurs twice. The map by key code is
    // smaller because rows can share a code: the 14 names in namesNeverFoundByCode are the
    // difference, 133 - 14 = 119.
    QCOMPARE(KEY_TABLE.size(), 133);
    QCOMPARE(macKeyCodeToKeyName.size(), 119);
    QCOMPARE(keyNames.size(), 133);
    QCOMPARE(keyNameSupportsVirtual.size(), 133);

    int withoutEmulation = 0;
    int withScanCode = 0;
    int irregularIdentifiers = 0;
    for (const KeyDefinition& key : KEY_TABLE) {
        withoutEmulation += key.supportsVirtual ? 0 : 1;
        // A scan code of 0 means that the row has none. Mac key codes differ: 0 is the valid code
        // of a, and 65535 marks a key without one.
        withScanCode += key.scanCode != 0 ? 1 : 0;
        // The regular form is JW_ plus the name in upper case, as in JW_A. Names such as -
        // (JW_MINUS), enter (JW_RETURN) and right_shift (JW_RIGHTSHIFT) depart from it and are
        // counted.
        irregularIdentifiers += key.identifier != QStringLiteral("JW_") + key.name.toUpper() ? 1 : 0;
    }
    QCOMPARE(withoutEmulation, 17);
    QCOMPARE(withScanCode, 47);
    QCOMPARE(irregularIdentifiers, 22);

    // The empty name closes the table and stands for "no key".
    QCOMPARE(KEY_TABLE.last().name, QString());
    QCOMPARE(KEY_TABLE.last().identifier, QStringLiteral("JW_NOT_A_KEY"));
    QVERIFY(keyNames.contains(QString()));
}

void TestKeyTables::rows_data()
{
    // Rows are counted from 1, so row 133 is the last entry, at index 132.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("macKeyCode");
    QTest::addColumn<bool>("supportsVirtual");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<QString>("identifier");

    QTest::newRow("first digit") << 1 << "1" << 18 << true << 2 << "JW_1";
    QTest::newRow("zero") << 10 << "0" << 29 << true << 11 << "JW_0";
    QTest::newRow("a") << 11 << "a" << 0 << true << 30 << "JW_A";
    QTest::newRow("z") << 36 << "z" << 6 << true << 44 << "JW_Z";
    QTest::newRow("minus") << 37 << "-" << 27 << true << 12 << "JW_MINUS";
    QTest::newRow("backslash") << 41 << "\\" << 42 << true << 43 << "JW_BACKSLASH";
    QTest::newRow("grave") << 47 << "`" << 50 << true << 41 << "JW_GRAVE";
    QTest::newRow("enter") << 50 << "enter" << 36 << true << 0 << "JW_RETURN";
    QTest::newRow("f1") << 61 << "f1" << 122 << true << 0 << "JW_F1";
    QTest::newRow("f13") << 73 << "f13" << 105 << true << 0 << "JW_F13";
    // The key has no Mac key code but still supports emulation; the two columns are independent.
    QTest::newRow("f24") << 84 << "f24" << 65535 << true << 0 << "JW_F24";
    QTest::newRow("command") << 85 << "command" << 55 << true << 0 << "JW_GUI";
    QTest::newRow("right shift") << 89 << "right_shift" << 60 << true << 0 << "JW_RIGHTSHIFT";
    QTest::newRow("caps lock") << 90 << "caps_lock" << 57 << false << 0 << "JW_CAPSLOCK";
    QTest::newRow("insert is Help") << 92 << "insert" << 114 << true << 0 << "JW_INSERT";
    QTest::newRow("num lock is Clear") << 96 << "num_lock" << 71 << false << 0 << "JW_NUMLOCK";
    QTest::newRow("numpad 8") << 105 << "numpad_8" << 91 << true << 0 << "JW_NUMPAD_8";
    QTest::newRow("numpad dot") << 107 << "numpad_dot" << 65 << false << 0 << "JW_NUMPAD_DECIMAL";
    QTest::newRow("numpad enter") << 113 << "numpad_enter" << 76 << false << 0 << "JW_NUMPAD_ENTER";
    QTest::newRow("audio mute") << 114 << "audio_mute" << 1007 << true << 0 << "JW_AUDIO_VOLUME_MUTE";
    QTest::newRow("lights keyboard down") << 126 << "lights_kbd_down" << 1022 << true << 0 << "JW_LIGHTS_KBD_DOWN";
    QTest::newRow("erase") << 127 << "erase" << 65535 << false << 0 << "JW_ERASE";
    QTest::newRow("no key") << 133 << "" << 65535 << false << 0 << "JW_NOT_A_KEY";
}

void TestKeyTables::rows()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, macKeyCode);
    QFETCH(bool, supportsVirtual);
    QFETCH(int, scanCode);
    QFETCH(QString, identifier);

    // Inserting a row in the middle of the table moves the later ones and makes their samples fail
    // here, even if their contents are unchanged.
    const KeyDefinition& key = KEY_TABLE.at(row - 1);
    QCOMPARE(key.name, name);
    QCOMPARE(key.macKeyCode, macKeyCode);
    QCOMPARE(key.supportsVirtual, supportsVirtual);
    QCOMPARE(key.scanCode, scanCode);
    QCOMPARE(key.identifier, identifier);
}

void TestKeyTables::keyNameForCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("a") << 0 << "a";
    // Mac key codes do not follow the order of the digits: 23 is 5 and 22 is 6.
    QTest::newRow("5 is not 6") << 23 << "5";
    QTest::newRow("grave") << 50 << "`";
    // The row for f13 has code 105 as well, but a code can lead to one name only, and printscreen
    // is the one kept.
    QTest::newRow("F13 code is printscreen") << 105 << "printscreen";
    QTest::newRow("F14 code is scroll lock") << 107 << "scroll_lock";
    QTest::newRow("play code is pause") << 1016 << "audio_pause";
    QTest::newRow("sound up") << 1000 << "audio_vol_up";
    QTest::newRow("keyboard illumination toggle") << 1023 << "lights_kbd_toggle";
    QTest::newRow("Help is insert") << 114 << "insert";
    QTest::newRow("keypad Clear is num lock") << 71 << "num_lock";
    // f24, erase and the closing empty row share 65535, which reads back as the empty name.
    QTest::newRow("no code") << 65535 << "";
    // A code without a row gives the same empty string as 65535, so the result alone does not tell
    // the two cases apart.
    QTest::newRow("right Option has no row") << 61 << "";
    QTest::newRow("ISO section has no row") << 10 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestKeyTables::keyNameForCode()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(macKeyCodeToKeyName.value(code), name);
}

// These names can be looked up by name, yet no key code leads to them because another row holds
// their code.
void TestKeyTables::namesNeverFoundByCode()
{
    const QList<QString> found = macKeyCodeToKeyName.values();
    for (const char* name : {"f13", "f14", "audio_play", "f21", "f22", "f23", "f24", "audio_stop", "erase", "cancel",
                             "clear", "execute", "exsel", "select"}) {
        // Checked first, because a misspelt name would pass the second check without proving
        // anything.
        QVERIFY2(keyNames.contains(QString::fromLatin1(name)), name);
        QVERIFY2(!found.contains(QString::fromLatin1(name)), name);
    }
}

void TestKeyTables::supportsVirtual_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supports");

    QTest::newRow("numpad 5") << "numpad_5" << true;
    QTest::newRow("f24") << "f24" << true;
    QTest::newRow("audio stop") << "audio_stop" << true;
    QTest::newRow("menu") << "menu" << true;
    // Support is set per key and not for the keypad as a whole: numpad_5 has it, numpad_plus does
    // not.
    QTest::newRow("numpad plus") << "numpad_plus" << false;
    QTest::newRow("caps lock") << "caps_lock" << false;
    QTest::newRow("select") << "select" << false;
    // The empty name is in the table with false; the two rows after it are absent and get false
    // from the default passed to value().
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a key") << "!" << false;
    QTest::newRow("prefix of a key") << "numpad" << false;
}

void TestKeyTables::supportsVirtual()
{
    QFETCH(QString, name);
    QFETCH(bool, supports);
    QCOMPARE(keyNameSupportsVirtual.value(name, false), supports);
}

void TestKeyTables::modifierNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("isKey");

    QTest::newRow("command") << "command" << "command" << true;
    // An alias such as windows or ctrl is accepted as a modifier but is no key name, while
    // right_shift is both.
    QTest::newRow("windows") << "windows" << "command" << false;
    QTest::newRow("win") << "win" << "command" << false;
    QTest::newRow("meta") << "meta" << "command" << false;
    QTest::newRow("control") << "control" << "control" << true;
    QTest::newRow("ctrl") << "ctrl" << "control" << false;
    QTest::newRow("shift") << "shift" << "shift" << true;
    QTest::newRow("right shift") << "right_shift" << "shift" << true;
    QTest::newRow("alt") << "alt" << "alt" << true;
    QTest::newRow("option") << "option" << "alt" << false;
    // An empty group means that the name must be in none of the four sets.
    QTest::newRow("caps lock is no modifier") << "caps_lock" << "" << true;
    QTest::newRow("upper case is no modifier") << "Shift" << "" << false;
}

void TestKeyTables::modifierNames()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(bool, isKey);

    // The map holds pointers to the sets under test, so the loop can check them alike without
    // copying them.
    const QMap<QString, const QSet<QString>*> groups = {{"command", &commandModifierNames},
                                                        {"control", &controlModifierNames},
                                                        {"shift", &shiftModifierNames},
                                                        {"alt", &altModifierNames}};
    // Membership has to match the expected group in both directions, so a name that also slipped
    // into a second group would fail.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        QCOMPARE(it.value()->contains(name), it.key() == group);
    // The :: is needed because the test method of the same name hides the global set inside this
    // class.
    QCOMPARE(::modifierNames.contains(name), !group.isEmpty());
    // Four names for command and two each for control, shift and alt make 10.
    QCOMPARE(::modifierNames.size(), 10);
    QCOMPARE(keyNames.contains(name), isKey);
}

void TestKeyTables::baseCharacters_data()
{
    QTest::addColumn<QChar>("shifted");
    QTest::addColumn<QChar>("base");

    QTest::newRow("!") << QChar('!') << QChar('1');
    QTest::newRow(")") << QChar(')') << QChar('0');
    // 0x60 is the grave accent, the base character of ~.
    QTest::newRow("~") << QChar('~') << QChar(0x60);
    QTest::newRow("|") << QChar('|') << QChar('\\');
    QTest::newRow("double quote") << QChar('"') << QChar('\'');
    QTest::newRow("?") << QChar('?') << QChar('/');
    // Letters are not in the map, and neither are characters that are already unshifted, such as
    // 1. Both give a null QChar, which a caller has to tell apart from a real base character.
    QTest::newRow("letter") << QChar('a') << QChar();
    QTest::newRow("base character") << QChar('1') << QChar();
    QTest::newRow("non-ASCII") << QChar(0x00A7) << QChar();
}

void TestKeyTables::baseCharacters()
{
    QFETCH(QChar, shifted);
    QFETCH(QChar, base);
    QCOMPARE(shiftedToBaseCharacter.value(shifted), base);
    // On a US layout these are the shifted characters of 10 digit keys and 11 punctuation keys.
    QCOMPARE(shiftedToBaseCharacter.size(), 21);
}

FABRANE_TEST_MAIN(TestKeyTables)
#include "tst_keytables.moc"
