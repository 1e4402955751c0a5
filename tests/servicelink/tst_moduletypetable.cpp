#include "TestEnvironment.h"

#include "servicelink/ModuleTypeTable.h"

#include <QApplication>
#include <QtTest>

using D = QuorvelDefinitions;
using R = ModuleReadingCheck;

Q_DECLARE_METATYPE(ModuleReadingCheck)

class TestModuleTypeTable : public QObject
{
    Q_OBJECT

private slots:
    void entriesOfEachType_data();
    void entriesOfEachType();
    void unknownTypesHaveNoEntry();
    void typeNamesFindTheirEntry();
};

// Each row holds what the layout, the device readings, the disconnection counters and the share
// descriptions have always given for the type.
void TestModuleTypeTable::entriesOfEachType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("moduleName");
    QTest::addColumn<QString>("counterName");
    QTest::addColumn<QString>("partTypeName");
    QTest::addColumn<QString>("shareGroup");
    QTest::addColumn<bool>("flipManaged");
    QTest::addColumn<ModuleReadingCheck>("reading");
    QTest::addColumn<QString>("layoutItem");
    QTest::addColumn<QString>("firstInput");
    QTest::addColumn<int>("inputCount");

    QTest::newRow("power") << int(D::POWER) << "core" << "Power" << "Core" << "" << "" << false << R::None
                           << "PowerModule.qml" << "press" << 2;
    QTest::newRow("button") << int(D::BUTTON) << "button" << "Button" << "Button" << "" << "Keys" << false << R::Any
                            << "ButtonModule.qml" << "press" << 2;
    QTest::newRow("dial") << int(D::DIAL) << "dial" << "Dial" << "Dial" << "" << "Dials" << false << R::Dial
                          << "DialModule.qml" << "turn" << 10;
    QTest::newRow("slider") << int(D::SLIDER) << "slider" << "Slider" << "Slider" << "" << "Sliders" << true
                            << R::Slider << "SliderModule.qml" << "pose" << 1;
    QTest::newRow("button3x") << int(D::BUTTON_3X) << "button3x" << "NButton" << "Button3x" << "button" << "Keys"
                              << true << R::Any << "Button3xModule.qml" << "press" << 2;
    QTest::newRow("dial3x") << int(D::DIAL_3X) << "dial3x" << "NDial" << "Dial3x" << "dial" << "Dials" << true
                            << R::Dial << "Dial3xModule.qml" << "turn" << 10;
    QTest::newRow("slider3x") << int(D::SLIDER_3X) << "slider3x" << "NSlider" << "Slider3x" << "slider"
                              << "Sliders" << true << R::Any << "Slider3xModule.qml" << "pose" << 1;
    QTest::newRow("rotunel") << int(D::QUIX) << "rotunel" << "NMultiaxis" << "Quix" << "" << "Rotunels" << true
                             << R::Any << "QuixModule.qml" << "turn" << 19;
    QTest::newRow("newer core") << int(D::TALVEK) << "core" << "Power" << "Core" << "button" << "" << true << R::Any
                                << "Talvek.qml" << "press" << 2;
    QTest::newRow("dev") << int(D::DEV) << "" << "" << "Dev" << "" << "" << false << R::None << "" << "" << 0;
}

void TestModuleTypeTable::entriesOfEachType()
{
    QFETCH(int, type);
    const ModuleTypeEntry* entry = ModuleTypeTable::find(static_cast<D::ModuleType>(type));
    QVERIFY(entry);
    QTEST(entry->typeName, "typeName");
    QTEST(entry->moduleName, "moduleName");
    QTEST(entry->counterName, "counterName");
    QTEST(entry->partTypeName, "partTypeName");
    QTEST(QString::fromLatin1(entry->shareGroup), "shareGroup");
    QTEST(entry->flipManaged, "flipManaged");
    QTEST(entry->reading, "reading");
    QTEST(entry->layoutItem, "layoutItem");
    QTEST(entry->inputs.value(0), "firstInput");
    QTEST(int(entry->inputs.size()), "inputCount");
}

void TestModuleTypeTable::unknownTypesHaveNoEntry()
{
    for (int type : {int(D::INVALID), 4, 7, 11, 23, 27, 31})
        QVERIFY2(!ModuleTypeTable::find(static_cast<D::ModuleType>(type)), qPrintable(QString::number(type)));
    QVERIFY(!ModuleTypeTable::findByName(QString()));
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
        QCOMPARE(found->inputs, entry.inputs);
    }
    QCOMPARE(ModuleTypeTable::findByName(QStringLiteral("core"))->type, D::POWER);
}

FABRANE_TEST_MAIN(TestModuleTypeTable)
#include "tst_moduletypetable.moc"
