/*
 * Checks which host commands the command messages run, against a fake host that records its calls.
 * The table test sends its rows as "C//" messages through a fresh SurfaceFixture and compares the
 * recorded command calls, order included, with the expected runs. The other tests cover the
 * reports for unsupported or failing commands and the cases without a command suite or host texts.
 * The report log is shared, so it is installed once and emptied before each test.
 */
#include "TestEnvironment.h"
#include "SurfaceFixture.h"

#include "QuorvelCommandFunctions.h"

#include <QApplication>

// Command messages: presses run one host command, dial turns one of the dial functions.
class TestQuorvelCommandFunctions : public QObject
{
    Q_OBJECT

    static QStringList times(int count, const QString& call)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << call;
        return list;
    }

private slots:
    void initTestCase() { ReportLog::install(); }
    void init() { ReportLog::clear(); }

    void messages_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("runs");
        const QString previousPanel = "ExecuteCommand(global, cmd.select.previous.panel)";
        // The fields are name, 1 for a dial, turn and pressed. The sign of the turn picks the
        // direction, so 0.5 is enough for one step forward.
        QTest::newRow("turn forward") << "cyclePanels//1//0.5//0"
                                      << QStringList{"ExecuteCommand(global, cmd.select.next.panel)"};
        // The seventh field is the repeat count: 3 gives three runs, while the size of the turn,
        // -7, adds none.
        QTest::newRow("repeat count") << "cyclePanels//1//-7//0//0//0//3" << times(3, previousPanel);
        // The sign of the count is dropped, so -2 runs twice; the direction still comes from the
        // turn.
        QTest::newRow("negative repeat count") << "cyclePanels//1//-7//0//0//0//-2" << times(2, previousPanel);
        QTest::newRow("repeat count 0") << "cyclePanels//1//-7//0//0//0//0" << QStringList();
        // The count is cut to 100, which bounds what one message can make the host do.
        QTest::newRow("repeat count capped") << "cyclePanels//1//-7//0//0//0//100000" << times(100, previousPanel);
        QTest::newRow("repeat count not a number") << "cyclePanels//1//-7//0//0//0//x" << QStringList();
        QTest::newRow("no turn") << "timelineZoom//1//0//0" << QStringList();
        QTest::newRow("turn not a number") << "timelineZoom//1//nan//0" << QStringList();
        // A press on this row is an action of its own: neither the turn of -4 nor the count of 5
        // affects it.
        QTest::newRow("press row pressed")
            << "audioHeight//1//-4//1//0//0//5"
            << QStringList{"ExecuteCommand(timeline, cmd.timeline.minimize.all.tracks)"};
        QTest::newRow("press row turned") << "videoHeight//1//2//0"
                                          << QStringList{"ExecuteCommand(timeline, cmd.timeline.increase.video.tracks.height)"};
        QTest::newRow("keyframe value pressed")
            << "changeVideoKeyframeValue//1//1//1"
            << QStringList{"ExecuteCommand(global, cmd.clip.keyframe.addremovevideo)"};
        QTest::newRow("pressed turn")
            << "CTI//1//1//1" << QStringList{"ExecuteCommand(program.monitor, cmd.transport.step.forward.five)"};
        QTest::newRow("plain turn") << "CTI//1//1//0"
                                    << QStringList{"ExecuteCommand(program.monitor, cmd.transport.step.forward)"};
        // Here a press selects a larger step, so direction and count still apply.
        QTest::newRow("pressed turn repeated")
            << "nudgeClip//1//-1//1//0//0//2" << times(2, "ExecuteCommand(global, cmd.timeline.nudge.left.several)");
        // The panel has to open before the colour command runs; comparing whole lists checks that
        // order.
        QTest::newRow("colour press opens the panel")
            << "x//0//global//cmd.color.highdynamicrange"
            << QStringList{"ExecuteCommand(global, uif.window.Color)",
                           "ExecuteCommand(global, cmd.color.highdynamicrange)"};
        QTest::newRow("press") << "x//0//timeline//cmd.zoom.in" << QStringList{"ExecuteCommand(timeline, cmd.zoom.in)"};
        // The 1 in the second field makes this a dial message, and x is no dial function, so
        // cmd.zoom.in is not run as a press either.
        QTest::newRow("four fields with 1 are a dial") << "x//1//global//cmd.zoom.in" << QStringList();
        QTest::newRow("five fields") << "x//0//global//cmd.zoom.in//0" << QStringList();
        QTest::newRow("one field") << "x" << QStringList();
    }
    void messages()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, runs);
        SurfaceFixture fixture;
        fixture.send("C//" + fields.toStdString());
        QCOMPARE(describe(fixture.host, "command"), runs);
        QCOMPARE(fixture.release(), QString());
    }

    void reports()
    {
        SurfaceFixture fixture;
        // Drops what was reported during set-up, because the next check compares the whole log.
        ReportLog::clear();
        fixture.send("C//x//1//global//cmd.zoom.in");
        QCOMPARE(ReportLog::all(), (QStringList{"Command: x", "Unsupported dial command"}));
        ReportLog::clear();
        fixture.host.WithState([](FakeHost::State& state) { state.failingFunctions = {"ExecuteCommand"}; });
        // A failed run does not end the repetition: both runs are tried and reported.
        fixture.send("C//cyclePanels//1//-7//0//0//0//2");
        QCOMPARE(ReportLog::count("Error Executing Command: cyclePanels - global - -7"), 2);
        // Opening the panel fails here too, and the command itself is still tried, so one message
        // leaves two different reports.
        fixture.send("C//zoom//0//global//cmd.color.togglelumetribypass");
        QCOMPARE(ReportLog::count("Error Opening Lumetri Panel"), 1);
        QCOMPARE(ReportLog::count("Error Executing Command: zoom - global - cmd.color.togglelumetribypass"), 1);
        QCOMPARE(fixture.release(), QString());
    }

    // No command suite, or host texts the host could not make: nothing runs and nothing unmade is freed.
    void nothingRunsWithoutSuiteOrTexts()
    {
        FakeHost::Options options;
        options.withheldSuites = {"command"};
        SurfaceFixture withoutSuite(options);
        withoutSuite.send("C//x//0//global//cmd.zoom.in");
        withoutSuite.send("C//cyclePanels//1//1//0");
        QVERIFY(withoutSuite.host.Calls("command").empty());
        QCOMPARE(withoutSuite.release(), QString());
    }
    void nothingRunsWithoutTexts()
    {
        SurfaceFixture fixture;
        // Switched on after the fixture is built, so that the failure hits the texts for the
        // messages and not the set-up.
        fixture.host.WithState([](FakeHost::State& state) { state.failingFunctions = {"AllocateFromUTF8"}; });
        fixture.send("C//x//0//global//cmd.zoom.in");
        fixture.send("C//cyclePanels//1//1//0//0//0//5");
        QVERIFY(fixture.host.Calls("command").empty());
        QCOMPARE(fixture.release(), QString());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
FABRANE_TEST_MAIN(TestQuorvelCommandFunctions)
#include "tst_quorvelcommandfunctions.moc"
