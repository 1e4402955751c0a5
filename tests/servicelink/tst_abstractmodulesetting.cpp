/*
 * Checks how module settings turn into the JSON documents and variant maps that describe them. A
 * small layout is loaded once into the shared QuorvelLayout, and the settings look up their module
 * there by uuid: "button" becomes index 9 and "core" index 7. Tables then compare whole documents
 * byte for byte, and the conversion of angles and LED levels with its limits. The last test covers
 * the maps and plain getters.
 */
#include "TestEnvironment.h"

#include "servicelink/FlipSetting.h"
#include "servicelink/FunctionSetting.h"
#include "servicelink/HIDSetting.h"
#include "servicelink/JoystickSetting.h"
#include "servicelink/LEDSetting.h"
#include "servicelink/MIDISetting.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/ScreenSetting.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <functional>

namespace {

// The modules the documents address: an older core at index 7 with a button at index 9.
const QByteArray kLayout = R"({"u": "core", "t": 0, "i": 7, "c": [{"u": "button", "t": 1, "i": 9, "c": [null, null, null]}, null, null]})";

using DocumentMaker = std::function<QJsonDocument()>;

} // namespace

// Lets QtTest store the factories in a data column; without it addColumn and QFETCH would not
// compile for this type.
Q_DECLARE_METATYPE(DocumentMaker)

class TestAbstractModuleSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void documents_data();
    void documents();
    void flipModes_data();
    void flipModes();
    void ledLimits_data();
    void ledLimits();
    void screenAngles_data();
    void screenAngles();
    void settingsMaps();
};

// Runs once before the other tests, which all share this layout. If the check for the button
// fails, QtTest runs none of them, so a broken layout does not show up as many wrong documents.
void TestAbstractModuleSetting::initTestCase()
{
    Logger::initPLogger();
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(kLayout).object());
    QVERIFY(QuorvelLayout::getInstance()->getModule(QStringLiteral("button")));
}

// Each row pairs a factory with the compact JSON it must give; empty bytes stand for a null
// document. QJsonObject keeps its keys sorted, so the expected text lists them alphabetically,
// whatever order they were set in.
void TestAbstractModuleSetting::documents_data()
{
    QTest::addColumn<DocumentMaker>("make");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("flip") << DocumentMaker([] { return FlipSetting("button", 90).toJson(); })
                          << QByteArray(R"({"flip":[{"i":9,"m":1}]})");
    // Without a module there is no index to write, so the result is a null document and not one
    // with an empty array, as the emptyJson() rows below give.
    QTest::newRow("flip of a module not in the layout") << DocumentMaker([] { return FlipSetting("gone", 90).toJson(); })
                                                        << QByteArray();
    QTest::newRow("empty hidmap") << DocumentMaker(&HIDSetting::emptyJson) << QByteArray(R"({"hidmap":[]})");
    QTest::newRow("empty joymap") << DocumentMaker(&JoystickSetting::emptyJson) << QByteArray(R"({"joymap":[]})");
    QTest::newRow("empty midimap") << DocumentMaker(&MIDISetting::emptyJson) << QByteArray(R"({"midimap":[]})");
    QTest::newRow("hidmap without entries") << DocumentMaker([] { return HIDSetting("button").toJson(); })
                                            << QByteArray(R"({"hidmap":[{"i":9,"s":[],"t":0}]})");
    // The arguments land in c, k, m and r in that order, and r is repeated as rp. The -1 is passed
    // on as it is.
    QTest::newRow("hidmap") << DocumentMaker([] {
        HIDSetting setting("button");
        setting.addChannelSetting(2, 4, 0, 3);
        setting.addChannelSetting(2, 5, 8, -1);
        return setting.toJson();
    }) << QByteArray(R"({"hidmap":[{"i":9,"s":[{"c":2,"k":4,"m":0,"r":3,"rp":3},{"c":2,"k":5,"m":8,"r":-1,"rp":-1}],"t":0}]})");
    // Both kinds of entry carry a and b, with 0 for the one that was not set. They stay in the
    // order they were added: channel 1 comes before channel 0.
    QTest::newRow("joymap") << DocumentMaker([] {
        JoystickSetting setting("button");
        setting.addAxisSetting(1, 5);
        setting.addButtonSetting(0, 3);
        return setting.toJson();
    }) << QByteArray(R"({"joymap":[{"i":9,"s":[{"a":5,"b":0,"c":1},{"a":0,"b":3,"c":0}]}]})");
    // The two calls share one entry format and differ in t: 1 for a note, 2 for a controller. A
    // note has no fourth argument and gets m 0.
    QTest::newRow("midimap") << DocumentMaker([] {
        MIDISetting setting("core");
        setting.addNoteSetting(0, 60, 2);
        setting.addControllerSetting(1, 7, 16, 3);
        return setting.toJson();
    }) << QByteArray(R"({"midimap":[{"i":7,"s":[{"c":0,"d":60,"m":0,"mc":2,"t":1},{"c":1,"d":7,"m":3,"mc":16,"t":2}]}]})");
    // The 42 is not dropped: it still yields an entry, with every value null.
    QTest::newRow("entry that is not a map") << DocumentMaker([] {
        HIDSetting setting("button");
        setting.fromVariantMap({{"uuid", "button"}, {"channel_settings", QVariantList{42}}});
        return setting.toJson();
    }) << QByteArray(R"({"hidmap":[{"i":9,"s":[{"c":null,"k":null,"m":null,"r":null,"rp":null}],"t":0}]})");
    // fromVariantMap() replaces what the constructor stored, so the uuid "button" is gone and no
    // module can be found.
    QTest::newRow("map without uuid") << DocumentMaker([] {
        HIDSetting setting("button");
        setting.fromVariantMap({{"channel_settings", QVariantList()}});
        return setting.toJson();
    }) << QByteArray();
    QTest::newRow("led") << DocumentMaker([] { return LEDSetting("button", 10, 20, 30, true, 255).toJson(); })
                         << QByteArray(R"({"led":[{"b":30,"g":20,"i":9,"m":1,"r":10}]})");
    QTest::newRow("led, not module-controlled") << DocumentMaker([] { return LEDSetting("core", 1, 2, 3, false, 255).toJson(); })
                                                << QByteArray(R"({"led":[{"b":3,"g":2,"i":7,"m":0,"r":1}]})");
    QTest::newRow("screen image") << DocumentMaker([] { return ScreenSetting(4, "Édit").toImageJson(); })
                                  << QByteArray(R"({"screen_display":4})");
    // The accented letter is the two bytes C3 89 in UTF-8. The literal is split after \x89 because
    // the d that follows would otherwise be read as another hex digit.
    QTest::newRow("screen text") << DocumentMaker([] { return ScreenSetting(4, "Édit").toTextJson(); })
                                 << QByteArray("{\"screen_string\":\"\xC3\x89" "dit\"}");
    // No angle was set, so this is the starting orientation 2, the same as for an angle of 0.
    QTest::newRow("screen orientation") << DocumentMaker([] { return ScreenSetting(4, "").toOrientationJson(); })
                                        << QByteArray(R"({"screen_orientation":2})");
    // setScreenOrientation() takes the value as it comes, with no range check, unlike
    // setScreenAngle(), which converts degrees.
    QTest::newRow("orientation is set unchanged") << DocumentMaker([] {
        ScreenSetting setting(0, "");
        setting.setScreenOrientation(7);
        return setting.toOrientationJson();
    }) << QByteArray(R"({"screen_orientation":7})");
    // The key stays in the document with a null value; the empty text from the constructor does
    // not survive the replacement.
    QTest::newRow("screen key missing") << DocumentMaker([] {
        ScreenSetting setting(0, "");
        setting.fromVariantMap({});
        return setting.toTextJson();
    }) << QByteArray(R"({"screen_string":null})");
}

void TestAbstractModuleSetting::documents()
{
    QFETCH(DocumentMaker, make);
    QFETCH(QByteArray, bytes);
    const QJsonDocument document = make();
    // A document that is not null never serialises to empty bytes, so an empty expectation can
    // safely mean null.
    QCOMPARE(document.isNull(), bytes.isEmpty());
    if (!bytes.isEmpty())
        QCOMPARE(document.toJson(QJsonDocument::Compact), bytes);
}

void TestAbstractModuleSetting::flipModes_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("mode");
    // Quarter turns give angle / 90 within one turn, so 450 gives 1; other angles, such as 45,
    // give 0. A negative angle is raised by one turn only: -90 becomes 270 and mode 3, but -450
    // becomes -90 and mode 0. The values near INT_MAX would overflow if a turn were added to them
    // as an int.
    const QList<QPair<int, int>> rows = {{0, 0},   {90, 1}, {180, 2}, {270, 3}, {-90, 3},
                                         {450, 1}, {720, 0}, {45, 0},  {-450, 0}, {-270, 1},
                                         // 2147483610 is 90 more than a multiple of 360.
                                         {2147483610, 1}, {INT_MAX, 0}, {INT_MIN, 0}};
    for (const auto& row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void TestAbstractModuleSetting::flipModes()
{
    QFETCH(int, angle);
    QFETCH(int, mode);
    const FlipSetting setting(QStringLiteral("button"), angle);
    QCOMPARE(setting.getOrientation(), mode);
    // The map stores the mode, not the angle. The extra parentheses keep the macro from splitting
    // its arguments at the commas inside the braces.
    QCOMPARE(setting.toVariantMap(), (QVariantMap{{"uuid", "button"}, {"flip_mode", mode}}));
}

void TestAbstractModuleSetting::ledLimits_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QVector<int>>("levels");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QVector<int>>("stored");

    // The limit depends on the module type, found through the uuid: on this core 250 and 244 are
    // cut to 243, while the button in the next row keeps them.
    QTest::newRow("older core") << "core" << QVector<int>{250, 243, 244} << 255 << QVector<int>{243, 243, 243};
    QTest::newRow("button") << "button" << QVector<int>{250, 243, 244} << 255 << QVector<int>{250, 243, 244};
    // Both limits cut and neither scales: 250 ends at 100, while 50 stays 50.
    QTest::newRow("type limit, then maximum") << "core" << QVector<int>{250, 50, 100} << 100 << QVector<int>{100, 50, 100};
    QTest::newRow("negative levels are 0") << "button" << QVector<int>{-1, -300, 0} << 255 << QVector<int>{0, 0, 0};
}

void TestAbstractModuleSetting::ledLimits()
{
    QFETCH(QString, uuid);
    QFETCH(QVector<int>, levels);
    QFETCH(int, maximum);
    QFETCH(QVector<int>, stored);
    const LEDSetting setting(uuid, levels[0], levels[1], levels[2], false, maximum);
    const QVariantMap map = setting.toVariantMap();
    QCOMPARE((QVector<int>{map["red"].toInt(), map["green"].toInt(), map["blue"].toInt()}), stored);
    // The short-keyed map must carry the limited level too, not the one passed in.
    QCOMPARE(setting.ledSettingMap().value("r").toInt(), stored[0]);
}

void TestAbstractModuleSetting::screenAngles_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("orientation");
    // The angle is brought into 0 to 359, divided by 90 rounding down, then shifted by 2 modulo 4.
    // So -269 becomes 91, one quarter, and (1 + 2) % 4 = 3; INT_MIN becomes 232, two quarters, and
    // gives 0. Unlike the flip modes, an angle between quarter turns counts as the quarter below
    // it.
    const QList<QPair<int, int>> rows = {{0, 2},    {90, 3},   {180, 0},  {270, 1},  {45, 2},   {135, 3},
                                         {-90, 1},  {-180, 0}, {360, 2},  {-269, 3}, {-270, 3}, {-360, 2},
                                         {INT_MAX, 3}, {INT_MIN, 0}};
    for (const auto& row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void TestAbstractModuleSetting::screenAngles()
{
    QFETCH(int, angle);
    QFETCH(int, orientation);
    ScreenSetting setting(0, QString());
    setting.setScreenAngle(angle);
    QCOMPARE(setting.getOrientationInt(), orientation);
}

void TestAbstractModuleSetting::settingsMaps()
{
    HIDSetting setting(QStringLiteral("first"));
    setting.setUUID(QStringLiteral("button"));
    // Until a channel is added the map has no entry for channels at all, although the JSON
    // document would show an empty array.
    QCOMPARE(setting.toVariantMap(), (QVariantMap{{"uuid", "button"}}));
    // Keys the setting does not know are kept and handed back by toVariantMap().
    setting.fromVariantMap({{"uuid", "core"}, {"extra", 1}});
    QCOMPARE(setting.getUUID(), QStringLiteral("core"));
    QCOMPARE(setting.toVariantMap().value("extra").toInt(), 1);

    ScreenSetting screen(3, QStringLiteral("Photo"));
    QCOMPARE(screen.toVariantMap(),
             (QVariantMap{{"profileIndex", 3}, {"profileText", "Photo"}, {"screenOrientation", 2}}));
    screen.setProfileText(QStringLiteral("Video"));
    QCOMPARE(screen.getProfileText(), QStringLiteral("Video"));

    // A default-constructed function has empty texts, so callers can read both getters without
    // checking first.
    const FunctionSetting empty;
    QVERIFY(empty.getFunctionLabel().isEmpty() && empty.getFunctionKey().isEmpty());
    const FunctionSetting function(QStringLiteral("Undo"), QStringLiteral("undo"), QStringLiteral("x"));
    QCOMPARE(function.getFunctionLabel(), QStringLiteral("Undo"));
    QCOMPARE(function.getFunctionKey(), QStringLiteral("undo"));
}

FABRANE_TEST_MAIN(TestAbstractModuleSetting)
#include "tst_abstractmodulesetting.moc"
