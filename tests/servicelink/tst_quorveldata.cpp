/*
 * Checks how one device record, a module index "i" with a list of values "v", is decoded,
 * validated, merged and turned into typed views and script arguments. Much of this depends on the
 * kind of module, which a record finds through its index in the shared QuorvelLayout. initTestCase
 * therefore builds one fixed layout there, and the tests only read it. The helpers turn an index
 * and a list of ints into a record and a record back into a list.
 */
#include "TestEnvironment.h"

#include "servicelink/QuorvelData.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Module indices of the layout every test reads.
enum Index { CORE = 0, BUTTON = 1, DIAL = 2, SLIDER = 3, DIAL_3X = 4, SLIDER_3X = 5, UNKNOWN = 9 };

// Text that doesn't parse gives an empty object without any error, so a typing mistake in a
// literal shows up only in later checks.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds a record as the device link would deliver it: record(DIAL, {1, 4}) stands for {"i": 2,
// "v": [1, 4]}.
QuorvelData record(int index, const QList<int>& values)
{
    QJsonArray raw;
    for (int value : values)
        raw.append(value);
    return QuorvelData(QJsonObject{{"i", index}, {"v", raw}});
}

// Copies all VALUE_COUNT values, including those the record didn't give, so expected lists must
// always be written out in full with their trailing zeros.
QList<int> valuesOf(const QuorvelData& data)
{
    const int* raw = data.getRawData();
    return QList<int>(raw, raw + QuorvelData::VALUE_COUNT);
}

} // namespace

class TestQuorvelData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void decoding_data();
    void decoding();
    void typedViews();
    void validity_data();
    void validity();
    void legacyScriptArgs_data();
    void legacyScriptArgs();
    void aggregate();
    void unknownModule();
};

// The "i" values in this layout must stay in step with the Index enum, and 9 must stay unused,
// because the tests for a missing module rely on UNKNOWN matching nothing.
void TestQuorvelData::initTestCase()
{
    Logger::initPLogger();
    // A newer core with one module of each kind the records are read for.
    QuorvelLayout::getInstance()->buildFromJSON(json(R"({"u": "core", "t": 25, "i": 0, "c": [
        {"u": "button", "t": 1, "i": 1, "c": [null, null, null]},
        {"u": "dial", "t": 2, "i": 2, "c": [null, null, null]},
        {"u": "slider", "t": 3, "i": 3, "c": [null, null, null, null, null]},
        {"u": "dial3x", "t": 9, "i": 4, "c": [null, null, null, null, null]},
        {"u": "slider3x", "t": 10, "i": 5, "c": [null, null, null, null, null]},
        null, null]})"));
    // Looks up the last module listed. If the build failed, this stops the run here instead of
    // letting every later test fail for want of a module.
    QVERIFY(QuorvelLayout::getInstance()->getModule(SLIDER_3X));
}

void TestQuorvelData::decoding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("short array") << QByteArray(R"({"i": 4, "v": [1, 2, 3]})") << 4
                                 << QList<int>{1, 2, 3, 0, 0, 0, 0, 0};
    QTest::newRow("ten values keep eight") << QByteArray(R"({"i": 1, "v": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})") << 1
                                           << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Only whole numbers count: the string "7", null, 2.5 and true all become 0, while -3 is kept.
    // Entries keep their positions, so a bad one doesn't shift those after it.
    QTest::newRow("non-numeric entries") << QByteArray(R"({"i": 2, "v": ["7", null, -3, 2.5, true]})") << 2
                                         << QList<int>{0, 0, -3, 0, 0, 0, 0, 0};
    QTest::newRow("nothing") << QByteArray("{}") << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // An index given as a string isn't converted but falls back to 0, as a missing one does. That
    // is also the core's index, so such a record addresses the core.
    QTest::newRow("values not an array") << QByteArray(R"({"i": "3", "v": 5})") << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void TestQuorvelData::decoding()
{
    QFETCH(QByteArray, text);
    QFETCH(int, address);
    QFETCH(QList<int>, values);
    const QuorvelData data(QJsonDocument::fromJson(text).object());
    QCOMPARE(data.fromAddress(), address);
    QCOMPARE(valuesOf(data), values);

    const QuorvelData copy(data);
    QCOMPARE(copy.fromAddress(), address);
    QCOMPARE(valuesOf(copy), values);
}

void TestQuorvelData::typedViews()
{
    const ButtonData button = record(BUTTON, {1}).getButtonData();
    QCOMPARE(button.address, int(BUTTON));
    QCOMPARE(button.uuid, QStringLiteral("button"));
    QVERIFY(button.pressed);
    QVERIFY(!record(BUTTON, {0}).getButtonData().pressed);

    const SliderData slider = record(SLIDER, {255}).getSliderData();
    QCOMPARE(slider.uuid, QStringLiteral("slider"));
    QCOMPARE(slider.value, 255);

    // Any first value other than 0 counts as pressed, even -1; the next three values are passed on
    // unchanged.
    const DialData dial = record(DIAL, {-1, 4, 5, 51}).getDialData();
    QCOMPARE(dial.uuid, QStringLiteral("dial"));
    QVERIFY(dial.pressed);
    QCOMPARE(dial.value1, 4);
    QCOMPARE(dial.value2, 5);
    QCOMPARE(dial.value3, 51);
    // The ratio puts the third dial value on a scale of 255: 51 / 255 = 0.2.
    QCOMPARE(dial.ratio, 0.2);

    // The views don't check the kind: a dial read as a button.
    QCOMPARE(record(DIAL, {1}).getButtonData().uuid, QStringLiteral("dial"));
}

void TestQuorvelData::validity_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<bool>("valid");

    QTest::newRow("button, any values") << int(BUTTON) << QList<int>{1, 9, 9, 9, 9, 9, 9, 9} << true;
    QTest::newRow("triple slider, any values") << int(SLIDER_3X) << QList<int>{0, 0, 0, 0, 0, 7, 7} << true;
    // For dials the values at positions 5 and 6 must add up to 0: 1 + -1 passes, while 1 + 0 in
    // the next row and 0 + 2 for the triple dial fail.
    QTest::newRow("dial, 5 and 6 cancel out") << int(DIAL) << QList<int>{0, 0, 0, 0, 0, 1, -1} << true;
    QTest::newRow("dial, 5 and 6 don't") << int(DIAL) << QList<int>{0, 0, 0, 0, 0, 1, 0} << false;
    QTest::newRow("triple dial, 6 set") << int(DIAL_3X) << QList<int>{0, 0, 0, 0, 0, 0, 2} << false;
    // The 5 in the last position doesn't make a slider record invalid, whereas the 1 at position 3
    // in the next row does.
    QTest::newRow("slider, only its value") << int(SLIDER) << QList<int>{200, 0, 0, 0, 0, 0, 0, 5} << true;
    QTest::newRow("slider, more") << int(SLIDER) << QList<int>{200, 0, 0, 1} << false;
    QTest::newRow("the newer core") << int(CORE) << QList<int>{1, 1, 1, 1, 1, 1, 1, 1} << true;
    // The values are all zero here, so the record can only fail because no module has its index.
    QTest::newRow("no module") << int(UNKNOWN) << QList<int>{} << false;
}

void TestQuorvelData::validity()
{
    QFETCH(int, index);
    QFETCH(QList<int>, values);
    QFETCH(bool, valid);
    QCOMPARE(record(index, values).validate(), valid);
}

void TestQuorvelData::legacyScriptArgs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("arguments");

    // The pressed state is reduced to "1" although the value is 3. The button's list has eight
    // entries, those of the dial and the slider nine, and it carries none of the caller's
    // arguments.
    QTest::newRow("button pressed") << int(BUTTON) << QList<int>{3}
                                    << QStringList{"1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"};
    // The four dial values come first, unscaled, then two fixed fillers, and last the caller's own
    // arguments "0", "100" and 7.
    QTest::newRow("dial") << int(DIAL) << QList<int>{0, -2, 3, 128}
                          << QStringList{"0", "-2", "3", "128", "-1", "-9999999", "0", "100", "7"};
    QTest::newRow("slider at the top") << int(SLIDER) << QList<int>{255}
                                       << QStringList{"255", "0", "100", "-1", "-1", "100", "0", "100", "-1"};
    // Values close to the bottom snap to 0: 2 / 255 * 100 would be about 0.78, yet the sixth entry
    // is "0".
    QTest::newRow("slider at the bottom") << int(SLIDER) << QList<int>{2}
                                          << QStringList{"2", "0", "100", "-1", "-1", "0", "0", "100", "-1"};
    // The sixth entry is the position in percent, written with six significant digits: 128 / 255 *
    // 100 = 50.19607..., which gives "50.1961".
    QTest::newRow("slider halfway") << int(SLIDER) << QList<int>{128}
                                    << QStringList{"128", "0", "100", "-1", "-1", "50.1961", "0", "100", "-1"};
    // A module that exists can still have no arguments; the type table lists none for the triple
    // dial, so scripts get an empty list, just as for an unknown module.
    QTest::newRow("triple dial") << int(DIAL_3X) << QList<int>{1} << QStringList{};
    QTest::newRow("no module") << int(UNKNOWN) << QList<int>{1} << QStringList{};
}

void TestQuorvelData::legacyScriptArgs()
{
    QFETCH(int, index);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, arguments);
    QCOMPARE(record(index, values).getLegacyScriptArgs("0", "100", 7), arguments);
}

void TestQuorvelData::aggregate()
{
    QuorvelData first = record(BUTTON, {1, 1, 0, 4});
    first.addAggregate(record(DIAL, {0, 2, 8, 4}));
    QCOMPARE(first.fromAddress(), int(BUTTON));
    // Not every value is summed. The second and third are (1 + 2 = 3, 0 + 8 = 8), but the first
    // ends as the added record's 0 and the fourth stays 4 instead of becoming 8. The address
    // remains that of the first record, even though the added one came from another module.
    QCOMPARE(valuesOf(first), (QList<int>{0, 3, 8, 4, 0, 0, 0, 0}));
}

void TestQuorvelData::unknownModule()
{
    const QuorvelData data = record(UNKNOWN, {1, 2, 3});
    QVERIFY(data.fromUUID().isEmpty());
    QVERIFY(!data.fromModule());
    QVERIFY(!data.validate());
    QVERIFY(data.getLegacyScriptArgs("0", "1", 0).isEmpty());
    // A typed view can still be taken without a module behind the record; callers recognise that
    // case by its empty uuid.
    QVERIFY(data.getDialData().uuid.isEmpty());
}

FABRANE_TEST_MAIN(TestQuorvelData)
#include "tst_quorveldata.moc"
