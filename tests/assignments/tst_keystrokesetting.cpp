/*
 * Checks how a KeystrokeSetting derives its label and its table of equivalent types from an
 * attribute map, and how it is built from a generic Setting or cloned. The helper keystroke
 * assembles the attributes key, localCharacter and modifiers, and the tests compare what the
 * setting returns with literal labels or with a table parsed from text. The virtual attribute
 * picks the table: an explicit false selects the one below, other cases fall back to that of a
 * plain Setting.
 */
#include "EquivalenceTableText.h"
#include "TestEnvironment.h"

#include "assignments/KeystrokeSetting.h"

#include <QApplication>

namespace {

// A row names a type before the colon and its equivalents after it. The relation is not symmetric:
// turn lists pressAndTurn, which has no row of its own, and leftTurn does not list rightTurn.
const QString kKeystrokeTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn pressAndTurn pressAndLeftTurn pressAndRightTurn
rightTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
leftTurn: pose turn pressAndTurn pressAndLeftTurn pressAndRightTurn
pose: turn leftTurn rightTurn
press: pressAndTurn pressAndLeftTurn pressAndRightTurn
)");

// The Mac menu symbols for the modifiers. Control has no constant because its expected label is
// the plain ASCII caret.
const QString kCommand = QStringLiteral("\u2318");
const QString kShift = QStringLiteral("\u21E7");
const QString kOption = QStringLiteral("\u2325");

// An invalid QVariant leaves the attribute out, while an empty string is stored; the labels depend
// on that difference. modifiers is inserted even when the list is empty, so tests that need it
// absent build their map by hand.
QVariantMap keystroke(const QVariant& key, const QVariant& localCharacter, const QStringList& modifiers)
{
    QVariantMap attributes;
    if (key.isValid())
        attributes.insert(QStringLiteral("key"), key);
    if (localCharacter.isValid())
        attributes.insert(QStringLiteral("localCharacter"), localCharacter);
    attributes.insert(QStringLiteral("modifiers"), modifiers);
    return attributes;
}

} // namespace

class TestKeystrokeSetting : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void modifierSymbols_data();
    void modifierSymbols();
    void tableFollowsVirtual_data();
    void tableFollowsVirtual();
    void emptyKeystroke();
    void convertingGenericSettings_data();
    void convertingGenericSettings();
    void cloneKeepsTheKind();
};

void TestKeystrokeSetting::labels_data()
{
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QString>("label");

    // The QString around the sum gives the value the column's exact type even where + yields a
    // string builder.
    QTest::newRow("command shift a") << keystroke("a", "a", {"command", "shift"}) << QString(kCommand + kShift + "A");
    QTest::newRow("stored order kept") << keystroke("a", "a", {"shift", "command"}) << QString(kShift + kCommand + "A");
    // localCharacter comes before key: with key 1 and character ! the label ends in !, not 1.
    QTest::newRow("typed character wins") << keystroke("1", "!", {"shift"}) << QString(kShift + "!");
    QTest::newRow("key name as character") << keystroke("numpad_1", "numpad_1", {}) << "NUMPAD_1";
    QTest::newRow("key without character") << QVariantMap{{"key", "f5"}} << "F5";
    // A character that is present but empty still wins, so the label is empty and does not fall
    // back to A.
    QTest::newRow("empty character wins over key") << keystroke("a", "", {}) << "";
    QTest::newRow("unknown modifier skipped") << keystroke("z", "z", {"ctrl", "hyper"}) << "^Z";
    QTest::newRow("modifier twice") << keystroke("x", "x", {"alt", "alt"}) << QString(kOption + kOption + "X");
    QTest::newRow("modifiers alone") << QVariantMap{{"modifiers", QStringList{"control"}}} << "^";
    // A map cannot be read as text, so here the label does fall back to the key.
    QTest::newRow("character that is no text")
        << QVariantMap{{"key", "k"}, {"localCharacter", QVariantMap{{"a", 1}}}} << "K";
    QTest::newRow("modifiers that are no list") << QVariantMap{{"key", "k"}, {"modifiers", QVariantMap{{"a", 1}}}}
                                                << "K";
    QTest::newRow("nothing") << QVariantMap() << "";
}

void TestKeystrokeSetting::labels()
{
    QFETCH(QVariantMap, attributes);
    QFETCH(QString, label);
    // Read through the meta-object, as a QML binding would; modifierSymbols calls autoLabel
    // directly.
    QCOMPARE(KeystrokeSetting(attributes).property("label").toString(), label);
}

void TestKeystrokeSetting::modifierSymbols_data()
{
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("control") << "control" << "^";
    QTest::newRow("ctrl") << "ctrl" << "^";
    QTest::newRow("shift") << "shift" << kShift;
    QTest::newRow("right_shift") << "right_shift" << kShift;
    QTest::newRow("alt") << "alt" << kOption;
    QTest::newRow("option") << "option" << kOption;
    QTest::newRow("windows") << "windows" << kCommand;
    QTest::newRow("win") << "win" << kCommand;
    QTest::newRow("command") << "command" << kCommand;
    QTest::newRow("meta") << "meta" << kCommand;
    // The lookup is case-sensitive. A name without a symbol adds nothing, so the expected label is
    // just Q.
    QTest::newRow("upper case has no symbol") << "Shift" << "";
    QTest::newRow("unknown has no symbol") << "fn" << "";
}

void TestKeystrokeSetting::modifierSymbols()
{
    QFETCH(QString, modifier);
    QFETCH(QString, symbol);
    QCOMPARE(KeystrokeSetting(keystroke("q", "q", {modifier})).autoLabel(), QString(symbol + "Q"));
}

void TestKeystrokeSetting::tableFollowsVirtual_data()
{
    QTest::addColumn<QVariant>("isVirtual");
    QTest::addColumn<bool>("keystrokeTable");

    // Only an explicit false leads to the keystroke table; true, a missing value and null do not.
    QTest::newRow("hardware action") << QVariant(false) << true;
    QTest::newRow("emulated") << QVariant(true) << false;
    QTest::newRow("absent") << QVariant() << false;
    // Unlike the row above, this is a valid QVariant holding null, so the test does insert the
    // attribute.
    QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
}

void TestKeystrokeSetting::tableFollowsVirtual()
{
    QFETCH(QVariant, isVirtual);
    QFETCH(bool, keystrokeTable);

    QVariantMap attributes = keystroke("a", "a", {"command"});
    if (isVirtual.isValid())
        attributes.insert(QStringLiteral("virtual"), isVirtual);
    const KeystrokeSetting setting(attributes);
    const QVariantMap expected =
        keystrokeTable ? equivalenceTableFromText(kKeystrokeTable) : Setting().equivalentTypes();
    QCOMPARE(setting.equivalentTypes(), expected);
    QCOMPARE(setting.property("equivalentTypes").toMap(), expected);
}

void TestKeystrokeSetting::emptyKeystroke()
{
    const KeystrokeSetting setting;
    QCOMPARE(setting.type(), Setting::KEYSTROKE);
    QVERIFY(setting.isEmpty());
    QCOMPARE(setting.autoLabel(), QString());
    QCOMPARE(setting.fullLabel(), QString());
    QCOMPARE(setting.getKey(), QString());
    QCOMPARE(setting.equivalentTypes(), Setting().equivalentTypes());
    // A key that is present but holds no value reads as an empty name.
    QCOMPARE(KeystrokeSetting(QVariantMap{{"key", QVariant()}}).getKey(), QString());
    QCOMPARE(KeystrokeSetting(QVariantMap{{"key", "f13"}}).getKey(), QStringLiteral("f13"));
}

void TestKeystrokeSetting::convertingGenericSettings_data()
{
    QTest::addColumn<QVariantMap>("source");
    QTest::addColumn<bool>("converts");

    // Conversion needs key and modifiers to be present, whatever they hold: an empty modifier list
    // is enough, and localCharacter may be missing.
    QTest::newRow("key and modifiers") << keystroke("a", QVariant(), {}) << true;
    QTest::newRow("all four keys") << QVariantMap{{"key", "b"}, {"localCharacter", "b"}, {"modifiers", QStringList()},
                                                  {"virtual", false}}
                                   << true;
    QTest::newRow("key without modifiers") << QVariantMap{{"key", "a"}, {"localCharacter", "a"}} << false;
    QTest::newRow("modifiers without key") << QVariantMap{{"modifiers", QStringList{"shift"}}} << false;
    QTest::newRow("nothing") << QVariantMap() << false;
}

void TestKeystrokeSetting::convertingGenericSettings()
{
    QFETCH(QVariantMap, source);
    QFETCH(bool, converts);

    QObject parent;
    // The source is a temporary that is gone after this statement, so the converted setting must
    // hold its own attributes. It is declared after parent and thus destroyed first, which takes
    // it off the parent's list of children.
    const KeystrokeSetting converted(Setting(Setting::NOOP, source), &parent);
    QCOMPARE(converted.type(), converts ? Setting::KEYSTROKE : Setting::NOOP);
    // A refused source leaves a NOOP without attributes, not a partial copy; the parent is set
    // either way.
    QCOMPARE(converted.attributes(), converts ? source : QVariantMap());
    QCOMPARE(converted.parent(), &parent);
}

void TestKeystrokeSetting::cloneKeepsTheKind()
{
    QObject parent;
    const QVariantMap attributes{{"key", "a"}, {"localCharacter", "a"}, {"modifiers", QStringList{"alt"}},
                                 {"virtual", false}};
    KeystrokeSetting original(attributes);
    const Setting note(Setting::MIDI_NOTE, QVariantMap{{"midi", "note"}});
    // Puts the original through an override by a MIDI note before its attributes are set again;
    // the copy must still come out as a keystroke.
    original.override(&note);
    original.setAttributes(attributes);

    Setting* copy = original.clone(&parent);
    // clone returns a Setting pointer, so the meta-object is compared to prove that the copy has
    // the derived class. The copy belongs to parent, which deletes it at the end of the test.
    QCOMPARE(copy->metaObject(), &KeystrokeSetting::staticMetaObject);
    QCOMPARE(copy->parent(), &parent);
    QCOMPARE(copy->type(), Setting::KEYSTROKE);
    QCOMPARE(copy->attributes(), attributes);
    QCOMPARE(copy->equivalentTypes(), equivalenceTableFromText(kKeystrokeTable));
    QCOMPARE(copy->autoLabel(), QString(kOption + "A"));
}

FABRANE_TEST_MAIN(TestKeystrokeSetting)
#include "tst_keystrokesetting.moc"
