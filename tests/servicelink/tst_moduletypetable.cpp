/*
 * Pins the contents of the module type table and its two lookups, by type and by name. Qt Test
 * calls entriesOfEachType once for each row that entriesOfEachType_data adds, and each call
 * compares one table entry with that row. The remaining tests cover lookups that must find nothing
 * and type names shared by several entries. A deliberate change to the table needs the matching
 * row changed too.
 */
#include "TestEnvironment.h"

#include "servicelink/ModuleTypeTable.h"

#include <QApplication>
#include <QtTest>

using D = QuorvelDefinitions;
using R = ModuleReadingCheck;
using F = ModuleFootprint;
using A = ModuleAnimation;
using L = LegacyScriptArgs;

// QTest stores column values as QVariant, so each enum used as a column type has to be declared as
// a metatype.
Q_DECLARE_METATYPE(ModuleReadingCheck)
Q_DECLARE_METATYPE(ModuleFootprint)
Q_DECLARE_METATYPE(ModuleAnimation)
Q_DECLARE_METATYPE(LegacyScriptArgs)

class TestModuleTypeTable : public QObject
{
    Q_OBJECT

private slots:
    void entriesOfEachType_data();
    void entriesOfEachType();
    void unknownTypesHaveNoEntry();
    void typeNamesFindTheirEntry();
};

// Each row holds what the layout, the device readings, the disconnection counters, the share
// descriptions, the layout view's items and animations and the older scripts have always given for
// the type.
void TestModuleTypeTable::entriesOfEachType_data()
{
    // Every row below streams its values in exactly this column order, and the value types must
    // match too. A new column therefore needs a value at the same place in every row.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("moduleName");
    QTest::addColumn<QString>("counterName");
    QTest::addColumn<QString>("partTypeName");
    QTest::addColumn<QString>("shareGroup");
    QTest::addColumn<bool>("flipManaged");
    QTest::addColumn<ModuleReadingCheck>("reading");
    QTest::addColumn<ModuleFootprint>("footprint");
    QTest::addColumn<ModuleAnimation>("animation");
    QTest::addColumn<LegacyScriptArgs>("legacyScriptArgs");
    QTest::addColumn<QString>("layoutItem");
    QTest::addColumn<QString>("firstInput");
    QTest::addColumn<int>("inputCount");

    QTest::newRow("power") << int(D::POWER) << "core" << "Power" << "Core" << "" << "" << false << R::None
                           << F::OneByOne << A::None << L::None << "PowerModule.qml" << "press" << 2;
    QTest::newRow("button") << int(D::BUTTON) << "button" << "Button" << "Button" << "" << "Keys" << false << R::Any
                            << F::OneByOne << A::Press << L::Button << "ButtonModule.qml" << "press" << 2;
    QTest::newRow("dial") << int(D::DIAL) << "dial" << "Dial" << "Dial" << "" << "Dials" << false << R::Dial
                          << F::OneByOne << A::TurnAndPress << L::Dial << "DialModule.qml" << "turn" << 10;
    QTest::newRow("slider") << int(D::SLIDER) << "slider" << "Slider" << "Slider" << "" << "Sliders" << true
                            << R::Slider << F::TwoByOne << A::Position << L::Slider << "SliderModule.qml" << "pose" << 1;
    // The part type name is what one part of a combined module counts as. The layout test agrees:
    // for a triple dial, "D3kR8sQw::2" has the type name "dial".
    QTest::newRow("button3x") << int(D::BUTTON_3X) << "button3x" << "NButton" << "Button3x" << "button" << "Keys"
                              << true << R::Any << F::OneByTwo << A::None << L::None << "Button3xModule.qml" << "press" << 2;
    QTest::newRow("dial3x") << int(D::DIAL_3X) << "dial3x" << "NDial" << "Dial3x" << "dial" << "Dials" << true
                            << R::Dial << F::OneByTwo << A::None << L::None << "Dial3xModule.qml" << "turn" << 10;
    // Unlike the single slider, this type accepts any reading; tst_quorveldata has a matching row
    // in which a triple slider with stray values is valid.
    QTest::newRow("slider3x") << int(D::SLIDER_3X) << "slider3x" << "NSlider" << "Slider3x" << "slider"
                              << "Sliders" << true << R::Any << F::TwoByTwo << A::None << L::None << "Slider3xModule.qml" << "pose" << 1;
    // The type, module and counter names are independent of one another here, so none of them can
    // be derived from another.
    QTest::newRow("rotunel") << int(D::QUIX) << "rotunel" << "NMultiaxis" << "Quix" << "" << "Rotunels" << true
                             << R::Any << F::TwoByTwo << A::Pad << L::None << "QuixModule.qml" << "turn" << 19;
    // Shares its type and module names with the "power" row but differs in part type, flip
    // handling, reading check, footprint and layout item. Code that needs those must look up by
    // type, not by name.
    QTest::newRow("newer core") << int(D::TALVEK) << "core" << "Power" << "Core" << "button" << "" << true << R::Any
                                << F::OneByTwo << A::None << L::None << "Talvek.qml" << "press" << 2;
    // An entry can exist without a type name or inputs: it is found by type, and its first input
    // is then expected to be empty.
    QTest::newRow("dev") << int(D::DEV) << "" << "" << "Dev" << "" << "" << false << R::None << F::OneByOne << A::None << L::None << ""
                       << "" << 0;
}

void TestModuleTypeTable::entriesOfEachType()
{
    QFETCH(int, type);
    const ModuleTypeEntry* entry = ModuleTypeTable::find(static_cast<D::ModuleType>(type));
    // QVERIFY returns from the test on failure, so a missing entry is never dereferenced below.
    QVERIFY(entry);
    QTEST(entry->typeName, "typeName");
    QTEST(entry->moduleName, "moduleName");
    QTEST(entry->counterName, "counterName");
    QTEST(entry->partTypeName, "partTypeName");
    // QTEST fetches the expected value with the type of the actual one, so the Latin-1 text is
    // converted to the column's QString first. The int cast of the input count below serves the
    // same purpose.
    QTEST(QString::fromLatin1(entry->shareGroup), "shareGroup");
    QTEST(entry->flipManaged, "flipManaged");
    QTEST(entry->reading, "reading");
    QTEST(entry->footprint, "footprint");
    QTEST(entry->animation, "animation");
    QTEST(entry->legacyScriptArgs, "legacyScriptArgs");
    QTEST(entry->layoutItem, "layoutItem");
    // value(0) gives an empty string when the list has no inputs, where at(0) would assert; the
    // "dev" row relies on this.
    QTEST(entry->inputs.value(0), "firstInput");
    QTEST(int(entry->inputs.size()), "inputCount");
}

void TestModuleTypeTable::unknownTypesHaveNoEntry()
{
    // The numbers lie between and beyond the types in use. 31 is the largest type that fits the
    // 0x1F mask with which the layout test separates a type from its modifier bits.
    for (int type : {int(D::INVALID), 4, 7, 11, 23, 27, 31})
        QVERIFY2(!ModuleTypeTable::find(static_cast<D::ModuleType>(type)), qPrintable(QString::number(type)));
    // Some entries may have no type name, yet looking up an empty name must not return one of
    // them.
    QVERIFY(!ModuleTypeTable::findByName(QString()));
    // "Dial" is a module name, while the type name is "dial": the lookup is case-sensitive and
    // ignores module names.
    QVERIFY(!ModuleTypeTable::findByName(QStringLiteral("Dial")));
}

// A name shared by two types ("core") finds the first of them, whose inputs both offer.
void TestModuleTypeTable::typeNamesFindTheirEntry()
{
    for (const ModuleTypeEntry& entry : ModuleTypeTable::entries()) {
        if (entry.typeName.isEmpty())
            continue;
        const ModuleTypeEntry* found = ModuleTypeTable::findByName(entry.typeName);
        QVERIFY(found);
        // Compares inputs rather than entry pointers, because for the newer core the name "core"
        // leads to the older core's entry.
        QCOMPARE(found->inputs, entry.inputs);
    }
    QCOMPARE(ModuleTypeTable::findByName(QStringLiteral("core"))->type, D::POWER);
}

FABRANE_TEST_MAIN(TestModuleTypeTable)
#include "tst_moduletypetable.moc"
