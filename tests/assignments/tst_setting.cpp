/*
 * Tests the base class Setting on its own, with MidiNoteSetting brought in where the behaviour of
 * a subclass matters. They pin the default conflict table and the ways an action gets in or out of
 * an object: setAttributes, override, assignment, copying and cloning. Two rules recur: the type
 * and attributes travel, while the parent and the conflict table belong to the receiving object.
 * Attributes that no class here interprets must survive unchanged.
 */
#include "EquivalenceTableText.h"
#include "TestEnvironment.h"

#include "assignments/MidiNoteSetting.h"
#include "assignments/Setting.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// The table of a plain Setting, in the form "input: inputs it clears". It has no rows for press
// and pressAndHold. Some rows work one way: poseX and poseY clear turnVelocity, but turnVelocity
// lists neither of them.
const QString kBaseTable = QStringLiteral(R"(
turn: pose rightTurn leftTurn posePsi turnVelocity
rightTurn: pose turn turnVelocity
leftTurn: pose turn turnVelocity
pose: turn leftTurn rightTurn posePsi turnVelocity
posePsi: turn leftTurn rightTurn turnVelocity
poseX: tiltLeft tiltRight tilt turnVelocity
poseY: tiltUp tiltDown tilt turnVelocity
pressAndTurn: pressAndRightTurn pressAndLeftTurn
pressAndLeftTurn: pressAndTurn
pressAndRightTurn: pressAndTurn
tilt: tiltX tiltY tiltLeft tiltRight tiltUp tiltDown
tiltX: tiltLeft tiltRight tilt
tiltY: tiltUp tiltDown tilt
tiltLeft: tiltX tilt
tiltRight: tiltX tilt
tiltUp: tiltY tilt
tiltDown: tiltY tilt
turnVelocity: pose rightTurn leftTurn posePsi turn
)");

// Stands for an action the tests treat as opaque; it mixes a text and a number so that both must
// come through a copy intact.
const QVariantMap kUnknownAction = {{QStringLiteral("scroll"), QStringLiteral("up")}, {QStringLiteral("step"), 3}};
const QVariantMap kNote = {{QStringLiteral("midi"), QStringLiteral("note")}, {QStringLiteral("note"), 60}};

} // namespace

// Each test builds its own objects on the stack or in scoped pointers, and the constants above are
// the only data they share.
class TestSetting : public QObject
{
    Q_OBJECT

private slots:
    void emptySetting();
    void baseTableHasExactlyItsRows();
    void baseTableAsymmetries_data();
    void baseTableAsymmetries();
    void setAttributesAlwaysEmits();
    void copyConstructorTakesAttributesAndTypeButNotParent();
    void overrideTakesTypeAndAttributesSilently();
    void overrideIgnoresNull();
    void assignmentGoesThroughOverride();
    void cloneKeepsAnActionOfUnknownKind();
};

// A default-constructed Setting is a NOOP without attributes or labels, but it already carries the
// full base table.
void TestSetting::emptySetting()
{
    Setting setting;
    QVERIFY(setting.isEmpty());
    QCOMPARE(setting.type(), Setting::NOOP);
    QCOMPARE(setting.property("label").toString(), QString());
    QCOMPARE(setting.fullLabel(), QString());
    QCOMPARE(setting.property("equivalentTypes").toMap(), equivalenceTableFromText(kBaseTable));
    // Read as an integer through the property, NOOP must be 0.
    QCOMPARE(setting.property("type").toInt(), 0);

    // The type is not looked at: an empty map is an empty action whatever its kind.
    QVERIFY(Setting(Setting::MIDI_CC, QVariantMap()).isEmpty());
}

// Checks the whole table at once; the following test picks out single pairs, so a failure there
// points to the rule that changed.
void TestSetting::baseTableHasExactlyItsRows()
{
    const QVariantMap table = Setting().equivalentTypes();
    QCOMPARE(table, equivalenceTableFromText(kBaseTable));
    // The lists hold texts, in their order, as the assignment compares them.
    QCOMPARE(table.value(QStringLiteral("tiltRight")).toList().first().userType(), int(QMetaType::QString));
    QVERIFY(!table.contains(QStringLiteral("press")));
    QVERIFY(!table.contains(QStringLiteral("pressAndHold")));
}

// Most rows concern a rule that holds in one direction: pose clears posePsi, while posePsi leaves
// pose in place. The last two use inputs without a row, for which nothing may be cleared.
void TestSetting::baseTableAsymmetries_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("clears");

    QTest::newRow("pose clears posePsi") << "pose" << "posePsi" << true;
    QTest::newRow("posePsi keeps pose") << "posePsi" << "pose" << false;
    QTest::newRow("poseX clears turnVelocity") << "poseX" << "turnVelocity" << true;
    QTest::newRow("turnVelocity keeps poseX") << "turnVelocity" << "poseX" << false;
    QTest::newRow("turnVelocity keeps poseY") << "turnVelocity" << "poseY" << false;
    QTest::newRow("tiltLeft clears tiltX") << "tiltLeft" << "tiltX" << true;
    QTest::newRow("tiltLeft keeps tiltRight") << "tiltLeft" << "tiltRight" << false;
    QTest::newRow("press clears nothing") << "press" << "pressAndTurn" << false;
    QTest::newRow("pressAndHold clears nothing") << "pressAndHold" << "press" << false;
}

void TestSetting::baseTableAsymmetries()
{
    QFETCH(QString, input);
    QFETCH(QString, other);
    QFETCH(bool, clears);
    QCOMPARE(clearedBy(Setting().equivalentTypes(), input).contains(other), clears);
}

// The setter does not compare old and new values: setting the same map twice gives two signals. A
// listener that writes the attributes back would therefore trigger itself again.
void TestSetting::setAttributesAlwaysEmits()
{
    Setting setting;
    QSignalSpy changed(&setting, &Setting::attributesChanged);

    setting.setAttributes(kUnknownAction);
    setting.setAttributes(kUnknownAction);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toMap(), kUnknownAction);

    // Writing through the Qt property must emit as well, which makes this the third signal.
    QVERIFY(setting.setProperty("attributes", QVariantMap()));
    QCOMPARE(changed.count(), 3);
    QVERIFY(setting.isEmpty());
}

void TestSetting::copyConstructorTakesAttributesAndTypeButNotParent()
{
    // The parents are declared before their stack children so that they are destroyed after them.
    // The other way round, a parent would try to delete an object that lives on the stack.
    QObject firstParent;
    QObject secondParent;
    Setting original(Setting::SCROLL, kUnknownAction, &firstParent);
    Setting copy(original, &secondParent);
    QCOMPARE(copy.type(), Setting::SCROLL);
    QCOMPARE(copy.attributes(), kUnknownAction);
    QCOMPARE(copy.parent(), &secondParent);
    QCOMPARE(copy.equivalentTypes(), original.equivalentTypes());
}

// override changes the data without emitting attributesChanged, so anyone who relies on that
// signal has to be told separately. The receiver also stays a plain Setting: with note 60 inside
// it has no label, where a MidiNoteSetting would show C4.
void TestSetting::overrideTakesTypeAndAttributesSilently()
{
    Setting plain;
    MidiNoteSetting note(kNote);
    QSignalSpy changed(&plain, &Setting::attributesChanged);

    plain.override(&note);
    QCOMPARE(plain.type(), Setting::MIDI_NOTE);
    QCOMPARE(plain.attributes(), kNote);
    QCOMPARE(changed.count(), 0);
    // The class's own rules stay: no note label, the base table.
    QCOMPARE(plain.autoLabel(), QString());
    QCOMPARE(plain.equivalentTypes(), equivalenceTableFromText(kBaseTable));
}

// A null source leaves both type and attributes as they were.
void TestSetting::overrideIgnoresNull()
{
    Setting setting(Setting::SCROLL, kUnknownAction);
    setting.override(nullptr);
    QCOMPARE(setting.type(), Setting::SCROLL);
    QCOMPARE(setting.attributes(), kUnknownAction);
}

// Assigning through a base reference replaces the type and attributes of the MidiNoteSetting
// behind it, but not its parent or its table. The source is a temporary, so the target must hold
// its own copy of the data afterwards.
void TestSetting::assignmentGoesThroughOverride()
{
    QObject parent;
    // Used just as a reference for the table a note object should have.
    MidiNoteSetting note(kNote);
    MidiNoteSetting target(&parent);
    // Assignments hold their actions as Setting pointers and assign through them.
    Setting& held = target;
    held = Setting(Setting::CURSOR, kUnknownAction);
    QCOMPARE(target.type(), Setting::CURSOR);
    QCOMPARE(target.attributes(), kUnknownAction);
    QCOMPARE(target.parent(), &parent);
    QCOMPARE(target.equivalentTypes(), note.equivalentTypes());
}

// Cloning a base Setting must keep type and attributes even though no subclass matches them, and
// must give another base Setting.
void TestSetting::cloneKeepsAnActionOfUnknownKind()
{
    QObject parent;
    const Setting original(Setting::CONSUMER_CODE, kUnknownAction, &parent);

    QScopedPointer<Setting> orphan(original.clone(nullptr));
    QCOMPARE(orphan->metaObject(), &Setting::staticMetaObject);
    QCOMPARE(orphan->parent(), nullptr);
    QCOMPARE(orphan->type(), Setting::CONSUMER_CODE);
    QCOMPARE(orphan->attributes(), kUnknownAction);
    QCOMPARE(orphan->equivalentTypes(), equivalenceTableFromText(kBaseTable));

    Setting* owned = original.clone(&parent);
    QCOMPARE(owned->parent(), &parent);
    // A clone is a new object; returning the original would leave two owners for it.
    QVERIFY(owned != &original);

    // The copy of a copy still carries the action, as a round trip through the views needs.
    QScopedPointer<Setting> again(orphan->clone(nullptr));
    QCOMPARE(again->attributes(), kUnknownAction);
    QCOMPARE(again->type(), Setting::CONSUMER_CODE);
}

FABRANE_TEST_MAIN(TestSetting)
#include "tst_setting.moc"
