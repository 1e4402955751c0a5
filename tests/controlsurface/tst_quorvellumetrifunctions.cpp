/*
 * Checks the colour-panel functions: the table that maps message names to parameters and toggles,
 * the changes computed from dial and slider messages, and the handling of bad numbers and failing
 * host calls. Messages go as "L//" texts through a SurfaceFixture to a fake host whose parameter
 * values, failures and odd answers are set beforehand. The changes sent to the host are relative
 * to the current value, so an expected number depends on that value as well as on the message. The
 * colour wheel function is called directly.
 */
#include "TestEnvironment.h"
#include "SurfaceFixture.h"

#include "LumetriParam.h"
#include "LumetriToggle.h"
#include "QuorvelLumetriFunctions.h"

#include <QApplication>

#include <cmath>
#include <limits>

namespace {
// What a colour-panel message changes in the host; the queries on the way are left out.
const QStringList kEffects{"SetSection", "ChangeParameterValue", "ResetParameter", "StepMenuValue"};
} // namespace

// Colour-panel messages and the parameter table behind them.
class TestQuorvelLumetriFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReportLog::install(); }
    void init() { ReportLog::clear(); }

    void table()
    {
        const auto& commands = QuorvelLumetriFunctions::commands;
        QCOMPARE(commands.size(), size_t(63));
        // Counts rows while paramIndices collects distinct indices, so two names for one index
        // would still count as two.
        int params = 0;
        std::set<int> paramIndices;
        for (const auto& row : commands) {
            // The name is stored twice, as the key and in the entry; a difference would make a
            // message run an entry that goes by another name.
            QCOMPARE(row.second->name, row.first);
            // The table mixes types behind one base pointer. Of its 63 entries 47 are parameters,
            // and the cast gives null for the other 16.
            if (const auto* param = dynamic_cast<const LumetriParam*>(row.second.get())) {
                ++params;
                paramIndices.insert(param->index);
            }
        }
        QCOMPARE(params, 47);
        // No parameter may use these indices; an entry that slips onto one of them would address
        // the wrong thing in the host.
        for (const int unused : {16, 17, 18, 19, 31, 32, 33, 45, 50, 56})
            QVERIFY(!paramIndices.count(unused));

        const auto* exposure = dynamic_cast<const LumetriParam*>(commands.at("Exposure").get());
        QVERIFY(exposure);
        QCOMPARE(exposure->index, 3);
        QCOMPARE(exposure->section, 1u);
        QCOMPARE(exposure->scale.step, 0.1f);
        // The limits in the table also say where the range comes from: for Exposure from the
        // message, for the wheels below from the host. The slider and dial rows rely on this
        // difference.
        QVERIFY(IsMessageRange(exposure->scale.minimum, exposure->scale.maximum));
        const auto* wheel = dynamic_cast<const LumetriParam*>(commands.at("WheelMidtonesX").get());
        QVERIFY(wheel && IsHostRange(wheel->scale.minimum, wheel->scale.maximum));
        QCOMPARE(wheel->scale.minimum, 1.17549435e-38f);
        const auto* look = dynamic_cast<const LumetriToggle*>(commands.at("CycleLook").get());
        QVERIFY(look);
        QCOMPARE(look->index, 4);
        QCOMPARE(look->section, 2u);
        // The lookup is exact, so a lower-case name is not in the table.
        QVERIFY(!commands.count("exposure"));
    }

    void messages_data()
    {
        QTest::addColumn<QString>("fields");
        // The value that parameter 3, Exposure, has in the host before the message arrives.
        QTest::addColumn<float>("current");
        QTest::addColumn<QStringList>("effects");
        const QString section1 = "SetSection(1)";
        // Dial fields are name, 1, turn, pressed, minimum, maximum and an optional multiplier.
        // Only the sign of the turn counts: 3 gives one step of 0.1, not three.
        QTest::newRow("dial up") << "Exposure//1//3//0//-5//5" << 0.0f
                                 << QStringList{section1, "ChangeParameterValue(3, " + number(0.1f) + ")"};
        // The multiplier 4 makes the step larger instead of sending it four times, so a single
        // change of -0.4 goes out.
        QTest::newRow("dial down four steps") << "Exposure//1//-3//0//-5//5//4" << 0.0f
                                              << QStringList{section1, "ChangeParameterValue(3, " + number(-(0.1f * 4.0f)) + ")"};
        // A turn of 0 is not filtered out: the section is selected and a change of 0 is sent.
        QTest::newRow("dial no turn") << "Exposure//1//0//0//-5//5" << 0.0f
                                      << QStringList{section1, "ChangeParameterValue(3, 0)"};
        QTest::newRow("dial press resets") << "Exposure//1//3//1//-5//5" << 0.0f
                                           << QStringList{section1, "ResetParameter(3)"};
        // One step would lead to 5.05, so the change is cut to what is left up to 5, about 0.05.
        QTest::newRow("dial up to the maximum") << "Exposure//1//3//0//-5//5" << 4.95f
                                                << QStringList{section1, "ChangeParameterValue(3, " + number(5.0f - 4.95f) + ")"};
        // A value already outside the range is pulled back to its limit: 5 - 6 = -1, although the
        // dial was turned up.
        QTest::newRow("dial above the maximum") << "Exposure//1//3//0//-5//5" << 6.0f
                                                << QStringList{section1, "ChangeParameterValue(3, -1)"};
        QTest::newRow("dial down to the minimum") << "Exposure//1//-3//0//-5//5" << -4.95f
                                                  << QStringList{section1, "ChangeParameterValue(3, " + number(-5.0f + 4.95f) + ")"};
        // The table gives this parameter the host's range, so the 0 and 0 in the message are not
        // its limits; taken as such they would hold the value at 0 and leave no change.
        QTest::newRow("host range") << "WheelMidtonesX//1//1//0//0//0" << 0.0f
                                    << QStringList{"SetSection(4)", "ChangeParameterValue(25, " + number(0.005f) + ")"};
        // Slider positions run from 0 to 254. 127 is the middle of -5 to 5, which is 0, and from
        // the current value 2 that is a change of -2.
        QTest::newRow("slider middle") << "Exposure//2//127//-5//5" << 2.0f
                                       << QStringList{section1, "ChangeParameterValue(3, -2)"};
        // Positions are clamped first: 300 counts as 254 and gives the maximum, 5.
        QTest::newRow("slider above the top") << "Exposure//2//300//-5//5" << 0.0f
                                              << QStringList{section1, "ChangeParameterValue(3, 5)"};
        QTest::newRow("slider below 0") << "Exposure//2//-3//-5//5" << 0.0f
                                        << QStringList{section1, "ChangeParameterValue(3, -5)"};
        QTest::newRow("toggle") << "CycleLook//0" << 0.0f << QStringList{"SetSection(2)", "StepMenuValue(4, 1)"};
        // A toggle ignores the direction and range of the dial form and steps its menu once.
        QTest::newRow("toggle in dial form") << "CycleLook//1//1//0//0//0" << 0.0f
                                             << QStringList{"SetSection(2)", "StepMenuValue(4, 1)"};
        QTest::newRow("toggle alone") << "ToggleBasic" << 0.0f << QStringList{section1, "StepMenuValue(1, 1)"};
        // The 1 announces a dial message, so the length is checked even though the name belongs to
        // a toggle that needs no more fields.
        QTest::newRow("dial too short") << "CycleLook//1" << 0.0f << QStringList();
        QTest::newRow("slider too short") << "Exposure//2//3//0" << 0.0f << QStringList();
        // The name is known, so its section is selected, but without a dial or slider form there
        // is no change to compute.
        QTest::newRow("parameter, other form") << "Exposure//0" << 0.0f << QStringList{section1};
        QTest::newRow("names are case-sensitive") << "exposure//1//1//0//0//1" << 0.0f << QStringList();
        // Bad numbers in the message are refused before the host is touched, so not even the
        // section is selected, here and in the rows that follow.
        QTest::newRow("reversed range") << "Exposure//1//3//0//5//-5" << 0.0f << QStringList();
        QTest::newRow("infinite range") << "Exposure//1//3//0//-inf//5" << 0.0f << QStringList();
        QTest::newRow("range not a number") << "Exposure//2//3//x//5" << 0.0f << QStringList();
        QTest::newRow("turn not a number") << "Exposure//1//nan//0//-5//5" << 0.0f << QStringList();
        QTest::newRow("multiplier not a number") << "Exposure//1//1//0//-5//5//y" << 0.0f << QStringList();
        QTest::newRow("position not a number") << "Exposure//2//nan//-5//5" << 0.0f << QStringList();
        // Finite and ordered, but wider than a float can hold: scaled by it, a change becomes infinite
        // (or, at position 0, not a number).
        QTest::newRow("range too wide, slider top") << "Exposure//2//254//-3e38//3e38" << 0.0f << QStringList();
        QTest::newRow("range too wide, slider bottom") << "Exposure//2//0//-3e38//3e38" << 0.0f << QStringList();
        QTest::newRow("range too wide, dial") << "Exposure//1//3//0//-3e38//3e38" << 0.0f << QStringList();
        // The width 2e38 still fits a float, so the section is selected. Multiplied by the
        // position 254 it would be about 5e40, which does not fit, and the change is dropped.
        QTest::newRow("slider scaled beyond float") << "Exposure//2//254//-1e38//1e38" << 0.0f << QStringList{section1};
        // The value lies far below the minimum and would be clamped up to 1e38. That distance,
        // 4.4e38, exceeds the largest float, about 3.4e38, so no change is sent.
        QTest::newRow("dial clamped beyond float") << "Exposure//1//3//0//1e38//2e38" << -3.4e38f << QStringList{section1};
    }
    void messages()
    {
        QFETCH(QString, fields);
        QFETCH(float, current);
        QFETCH(QStringList, effects);
        SurfaceFixture fixture;
        // Index 3 is Exposure's. The rows for other names pass 0 and leave their own parameter as
        // the fake host has it.
        fixture.host.WithState([current](FakeHost::State& state) { state.lumetriParameters[3].value = current; });
        fixture.send("L//" + fields.toStdString());
        QCOMPARE(describe(fixture.host, "lumetri", kEffects), effects);
        QCOMPARE(fixture.release(), QString());
    }

    void reports()
    {
        {
            // The block ends this fixture's life before the one with the older host is built.
            SurfaceFixture fixture;
            // Too short for a dial, and the next message too short for a slider; the two forms
            // have reports of their own.
            fixture.send("L//CycleLook//1");
            fixture.send("L//Exposure//2//1");
            fixture.send("L//exposure//0");
            // The menu text is read before and after the step, so both the old and the new value
            // are reported.
            fixture.send("L//CycleLook//0");
            QCOMPARE(ReportLog::count("Lumetri dial function Error. Not enough arguments"), 1);
            QCOMPARE(ReportLog::count("Lumetri slider function Error. Not enough arguments"), 1);
            QCOMPARE(ReportLog::count("Lumetri message not recognized: exposure"), 1);
            QCOMPARE(ReportLog::count("Old Menu Value: Off"), 1);
            QCOMPARE(ReportLog::count("New Menu Value: On"), 1);
            QCOMPARE(fixture.release(), QString());
        }

        FakeHost::Options versionOne;
        // With version 1 the surface gets no colour-panel suite, so the message must end in a
        // report and not in a call through a null suite.
        versionOne.hostSuiteVersion = 1;
        SurfaceFixture withoutPanel(versionOne);
        withoutPanel.send("L//Exposure//1//3//0//-5//5");
        QCOMPARE(ReportLog::count("Host Lumetri unavailable"), 1);
        QCOMPARE(withoutPanel.release(), QString());
    }

    // Numbers the host answers are checked as well: from a value or range that is not finite no change
    // is computed, and the host is not called with one.
    void hostNumbersNotFinite_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<float>("answer");
        const float nan = std::nanf("");
        const float inf = std::numeric_limits<float>::infinity();
        // Exposure takes its range from the message, so here it is the host's current value that
        // spoils the sum.
        QTest::newRow("dial, value not a number") << "Exposure//1//3//0//-5//5" << nan;
        QTest::newRow("slider, value infinite") << "Exposure//2//100//-5//5" << inf;
        // The wheel takes its range from the host, so an infinite limit there has to be caught
        // before anything is clamped to it.
        QTest::newRow("dial, host range infinite") << "WheelMidtonesX//1//1//0//0//0" << -inf;
        QTest::newRow("slider, host range not a number") << "WheelMidtonesX//2//100//0//0" << nan;
    }
    void hostNumbersNotFinite()
    {
        QFETCH(QString, fields);
        QFETCH(float, answer);
        SurfaceFixture fixture;
        // Set after the fixture is built and before the message, so the handler's own queries get
        // this answer.
        fixture.host.WithState([answer](FakeHost::State& state) { state.oddAnswer = answer; });
        fixture.send("L//" + fields.toStdString());
        QCOMPARE(ReportLog::count("Lumetri change dropped: the host gave no finite number"), 1);
        QVERIFY(fixture.host.Calls("lumetri").size() >= 2); // the section and the parameter were asked for
        // Looks through the calls one by one, so that a failure prints the offending call with its
        // arguments.
        for (const FakeHost::Call& call : fixture.host.Calls("lumetri"))
            QVERIFY2(call.function != "ChangeParameterValue", qPrintable(QString::fromStdString(FakeHost::CallToJson(call))));
        QCOMPARE(fixture.release(), QString());
    }

    // Every host text the queries hand out is given back, also when a query fails half-way.
    void hostTextsReleased()
    {
        SurfaceFixture fixture;
        fixture.host.WithState([](FakeHost::State& state) { state.failingFunctions = {"ResetParameter"}; });
        fixture.send("L//Exposure//1//3//1//-5//5");
        QCOMPARE(ReportLog::count("Error resetting param 3"), 1);
        // Assigning the set replaces the previous failure, so one function fails at a time and
        // each cleanup path runs by itself.
        fixture.host.WithState([](FakeHost::State& state) { state.failingFunctions = {"GetMenu"}; });
        fixture.send("L//CycleLook//0");
        QCOMPARE(ReportLog::count("Error getting menu 4"), 1);
        fixture.host.WithState([](FakeHost::State& state) { state.failingFunctions = {"GetParameter"}; });
        fixture.send("L//Exposure//2//100//-5//5");
        // Counted before release(), so that texts left over by the three messages show up on their
        // own.
        QCOMPARE(fixture.host.LiveTextCount(), 0);
        QCOMPARE(fixture.release(), QString());
    }

    // The colour wheel that no message reaches yet: a pressed dial moves the point to the centre.
    void colourWheel()
    {
        SurfaceFixture fixture;
        // Both coordinates start away from the centre, 0 and 0, and differ from each other, so a
        // point left alone or moved on one axis fails the checks.
        fixture.host.WithState([](FakeHost::State& state) {
            state.lumetriParameters[22].value = 0.3f;
            state.lumetriParameters[23].value = 0.4f;
        });
        // The call goes past message dispatch, so the reference and the suites that a handler
        // would fetch from the surface are passed by hand.
        QuorvelLumetriFunctions::ChangeColorWheelPos(fixture.surface.GetHostLumetriRef(),
                                                     fixture.surface.GetHostLumetriSuite(), fixture.host.StringSuite(),
                                                     22, 23, false, {"Wheel", "0"});
        const FakeHost::State state = fixture.host.StateCopy();
        QCOMPARE(state.lumetriParameters.at(22).value, 0.0f);
        QCOMPARE(state.lumetriParameters.at(23).value, 0.0f);
        QCOMPARE(fixture.release(), QString());
    }
};

FABRANE_TEST_MAIN(TestQuorvelLumetriFunctions)
#include "tst_quorvellumetrifunctions.moc"
