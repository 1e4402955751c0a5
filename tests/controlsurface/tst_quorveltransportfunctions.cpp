/*
 * Checks which host calls a transport message leads to, by sending text messages through a surface
 * fixture and comparing the calls the fake host recorded. Most cases are table rows: a data method
 * lists message, host state and expected calls, and the method of the same name runs once for each
 * row. A message reads T//name//kind, then values; in these rows buttons use kind 0, dials 1 and
 * the slider 2. The slider also depends on time, so a fake clock stands in for the whole run.
 * Tests that release their fixture do so last and expect an empty text back.
 */
#include "TestEnvironment.h"
#include "SurfaceFixture.h"

#include "QuorvelTransportFunctions.h"

#include <QApplication>

namespace {
// The time in seconds that fakeClock hands out. Only the slider test moves it, and the value
// carries over from one row to the next.
std::time_t sNow = 0;
std::time_t fakeClock()
{
    return sNow;
}
} // namespace

// Transport messages: buttons, dials and the slider's shuttle.
class TestQuorvelTransportFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ReportLog::install();
        QuorvelTransportFunctions::SetClock(&fakeClock);
    }
    // The clock is set on the class and not on a fixture's object, so it outlasts each test and is
    // taken out here.
    void cleanupTestCase() { QuorvelTransportFunctions::SetClock(nullptr); }
    // Qt Test runs this before every data row too, so no row sees the reports of the one before.
    void init() { ReportLog::clear(); }

    void messages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("playing");
        // Transport calls and commands are compared as two separate lists, so the order between a
        // transport call and a command is not checked.
        QTest::addColumn<QStringList>("transport");
        QTest::addColumn<QStringList>("commands");

        const QStringList none;
        QTest::newRow("play when stopped") << "Play//0" << false << QStringList{"GetPlayState()", "Play()"} << none;
        QTest::newRow("play when playing") << "Play//0" << true << QStringList{"GetPlayState()"} << none;
        QTest::newRow("stop when stopped") << "Stop//0" << false << QStringList{"GetStopState()"} << none;
        QTest::newRow("stop when playing") << "Stop//0" << true << QStringList{"GetStopState()", "Stop()"} << none;
        QTest::newRow("pause") << "Pause//0" << false << QStringList{"Pause()"} << none;
        QTest::newRow("rewind") << "BeginRewind//0" << false << QStringList{"BeginRewind()"} << none;
        QTest::newRow("cycle") << "ToggleCycle//0" << false << QStringList{"ToggleCycle()"} << none;
        QTest::newRow("shuttle stop button") << "ShuttleStop//0" << false << QStringList{"ShuttleStop()"} << none;
        QTest::newRow("play is no dial") << "Play//1" << false << none << none;
        QTest::newRow("kind 3") << "Play//3" << false << none << none;
        QTest::newRow("kind -1") << "Play//-1" << false << none << none;
        QTest::newRow("no kind") << "Play" << false << none << none;
        QTest::newRow("jog") << "JogDial//1//3//0" << false << QStringList{"Jog(0, 9, 100)"} << none;
        QTest::newRow("jog pressed back") << "JogDial//1//-3//1" << false << QStringList{"Jog(0, -225, 100)"} << none;
        QTest::newRow("jog none") << "JogDial//1//0//1" << false << QStringList{"Jog(0, 0, 100)"} << none;
        // The turn is cut to an integer before it is squared: 2.7 becomes 2 and gives 4, where
        // rounding would give 9.
        QTest::newRow("jog integer of 2.7") << "JogDial//1//2.7//0" << false << QStringList{"Jog(0, 4, 100)"} << none;
        // A pressed turn is squared and multiplied by 25: 25 × 10000² is 2500000000, above the
        // 32-bit limit of 2147483647. Such a turn is dropped whole, not clamped to the limit.
        QTest::newRow("jog overflowing") << "JogDial//1//10000//1" << false << none << none;
        // Beyond 64-bit products too: such turns once wrapped round and jogged the other way.
        QTest::newRow("jog far beyond, pressed") << "JogDial//1//700000000//1" << false << none << none;
        // The lowest 32-bit integer squared is 2^62, which still fits 64 bits; the factor 25 takes
        // it past them.
        QTest::newRow("jog far beyond, back") << "JogDial//1//-2147483648//1" << false << none << none;
        // 25 × 9268² and 46340² are 2147395600, the largest that fit; a float holds it as 2147395584.
        QTest::newRow("jog largest pressed turn") << "JogDial//1//-9268//1" << false
                                                  << QStringList{"Jog(0, -2147395584, 100)"} << none;
        // 25 × 9269² is 2147859025, just over 2147483647, so nothing is sent.
        QTest::newRow("jog one past it") << "JogDial//1//9269//1" << false << none << none;
        QTest::newRow("jog largest turn") << "JogDial//1//46340//0" << false << QStringList{"Jog(0, 2147395584, 100)"}
                                          << none;
        // 46341² is 2147488281, which is 4634 over the limit. The keyframe dials keep the same
        // bound as the plain jog.
        QTest::newRow("keyframe jog one past the largest") << "JogDialAudioKeyframe//1//46341//0" << false << none << none;
        QTest::newRow("jog without number") << "JogDial//1//x//0" << false << none << none;
        QTest::newRow("jog without press flag") << "JogDial//1//3" << false << none << none;
        QTest::newRow("audio keyframe press")
            << "JogDialAudioKeyframe//1//0//1" << false << none
            << QStringList{"ExecuteCommand(global, cmd.clip.keyframe.addremoveaudio)"};
        // 0.4 is cut to 0, so this counts as a press without a turn and runs the command, as a
        // turn of exactly 0 does.
        QTest::newRow("video keyframe press")
            << "JogDialVideoKeyframe//1//0.4//1" << false << none
            << QStringList{"ExecuteCommand(global, cmd.clip.keyframe.addremovevideo)"};
        // With a turn other than 0 the press flag changes nothing here: 2.7 gives 2² = 4, without
        // the factor 25 of a pressed JogDial, and no command runs.
        QTest::newRow("keyframe jog") << "JogDialAudioKeyframe//1//2.7//1" << false << QStringList{"Jog(0, 4, 100)"}
                                      << none;
        QTest::newRow("keyframe jog back") << "JogDialVideoKeyframe//1//-2//0" << false
                                           << QStringList{"Jog(0, -4, 100)"} << none;
        QTest::newRow("keyframe out of range") << "JogDialAudioKeyframe//1//1e10//0" << false << none << none;
        QTest::newRow("keyframe not a number") << "JogDialAudioKeyframe//1//nan//0" << false << none << none;
        QTest::newRow("goto back") << "Goto//1//-1//0" << false << QStringList{"GotoPrevious()"} << none;
        QTest::newRow("goto on") << "Goto//1//0//0" << false << QStringList{"GotoNext()"} << none;
        // NaN is not less than zero, so it goes the same way as 0. The keyframe dial, in contrast,
        // refuses it.
        QTest::newRow("goto nan") << "Goto//1//nan//0" << false << QStringList{"GotoNext()"} << none;
        QTest::newRow("goto pressed") << "Goto//1//5//1" << false << QStringList{"GotoStart()"} << none;
        QTest::newRow("shuttle dial pressed, playing") << "Shuttle//1//1//1" << true
                                                       << QStringList{"GetPlayState()", "ShuttleStop()"} << none;
        QTest::newRow("shuttle dial pressed, stopped") << "Shuttle//1//1//1" << false
                                                       << QStringList{"GetPlayState()", "Play()"} << none;
        // A turn of -2 gives a single step: the dial passes on the direction, not the distance.
        QTest::newRow("shuttle dial back") << "Shuttle//1//-2//0" << false << QStringList{"ShuttleLeft()"} << none;
        QTest::newRow("slider above 255") << "Shuttle//2//256" << false << none << none;
        QTest::newRow("slider below 0") << "Shuttle//2//-1" << false << none << none;
        QTest::newRow("slider without position") << "Shuttle//2" << false << none << none;
    }
    void messages()
    {
        QFETCH(QString, message);
        QFETCH(bool, playing);
        QFETCH(QStringList, transport);
        QFETCH(QStringList, commands);
        SurfaceFixture fixture;
        // Playing and stopped are separate answers of the host, read by GetPlayState and
        // GetStopState, so both are set to agree.
        fixture.host.WithState([playing](FakeHost::State& state) {
            state.playing = playing;
            state.stopped = !playing;
        });
        fixture.send("T//" + message.toStdString());
        QCOMPARE(describe(fixture.host, "transport"), transport);
        QCOMPARE(describe(fixture.host, "command"), commands);
        QCOMPARE(fixture.release(), QString());
    }

    // When the host cannot tell whether it plays or stands, the press is carried out: asking for what
    // it already does is harmless, a press lost to a failed query is not.
    void failedStateQuery_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("transport");
        QTest::newRow("play") << "Play//0" << "GetPlayState" << QStringList{"GetPlayState()", "Play()"};
        QTest::newRow("stop") << "Stop//0" << "GetStopState" << QStringList{"GetStopState()", "Stop()"};
        QTest::newRow("shuttle dial pressed") << "Shuttle//1//0//1" << "GetPlayState"
                                              << QStringList{"GetPlayState()", "Play()"};
    }
    void failedStateQuery()
    {
        QFETCH(QString, message);
        QFETCH(QString, query);
        QFETCH(QStringList, transport);
        SurfaceFixture fixture;
        // Had the query worked, each of these presses would have done nothing or stopped the shuttle.
        fixture.host.WithState([&query](FakeHost::State& state) {
            state.playing = true;
            state.stopped = true;
            // Only the query named in the row fails. The failed call is still recorded, which is
            // why each expected list begins with it.
            state.failingFunctions = {query.toStdString()};
        });
        fixture.send("T//" + message.toStdString());
        QCOMPARE(describe(fixture.host, "transport"), transport);
        QCOMPARE(fixture.release(), QString());
    }

    void reports()
    {
        SurfaceFixture fixture;
        // Drops whatever was reported while the fixture was built, as the whole log is compared
        // below. The name is reported before the kind is found not to fit.
        ReportLog::clear();
        fixture.send("T//Play//1");
        QCOMPARE(ReportLog::all(), (QStringList{"Transport: Play", "Transport message not recognized: Play"}));
    }

    // Without the command suite the keyframe dials do nothing at all; without the transport nothing does.
    void missingSuites()
    {
        FakeHost::Options options;
        options.withheldSuites = {"command"};
        SurfaceFixture noCommands(options);
        // This turn would otherwise give Jog(0, 4, 100), which needs no command, yet it must not
        // appear. The Pause after it shows that other messages still work.
        noCommands.send("T//JogDialAudioKeyframe//1//2//0");
        noCommands.send("T//Pause//0");
        QCOMPARE(describe(noCommands.host, "transport"), QStringList{"Pause()"});
        QCOMPARE(noCommands.release(), QString());
    }

    // The slider steps the host's shuttle from the last speed within a second, and from a stop after a pause.
    void shuttleSlider_data()
    {
        QTest::addColumn<QStringList>("steps"); // "seconds position"
        QTest::addColumn<QList<QStringList>>("calls");
        const QString stop = "ShuttleStop()";
        const QString left = "ShuttleLeft()";
        const QString right = "ShuttleRight()";
        // 200 is speed 3 to the right and 170 is speed 1, so going from one to the other takes two
        // steps left, and 170 again takes none. At 1002 two seconds have passed, so the host is
        // stopped first and all six steps to the left end are made afresh.
        QTest::newRow("speeds") << QStringList{"1000 128", "1000 200", "1000 170", "1000 170", "1002 0", "1005 255"}
                                << QList<QStringList>{{stop},
                                                      {stop, right, right, right},
                                                      {left, left},
                                                      {},
                                                      {stop, left, left, left, left, left, left},
                                                      {stop, right, right, right, right, right, right}};
        // Positions 105 to 151 are the centre and stop the shuttle; 152 and 104 are the first ones
        // at speed 1 on either side. Each row starts well after the last second of the row before,
        // so its first step follows a pause.
        QTest::newRow("edges of the centre") << QStringList{"2000 151", "2000 105", "2000 152", "2010 104"}
                                             << QList<QStringList>{{stop}, {stop}, {stop, right}, {stop, left}};
        // 152 is speed 1 and 172 speed 2, hence one more step right. 84 is speed 2 to the left,
        // four steps away, and passes the centre without a ShuttleStop.
        QTest::newRow("steady change without pause")
            << QStringList{"3000 128", "3000 152", "3000 172", "3000 84"}
            << QList<QStringList>{{stop}, {stop, right}, {right}, {left, left, left, left}};
    }
    void shuttleSlider()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, calls);
        // One fixture serves the whole row, because each step's calls depend on the speed the step
        // before left behind.
        SurfaceFixture fixture;
        for (int i = 0; i < steps.size(); ++i) {
            // The clock has to be set before the message is sent, and the calls cleared, so that
            // calls[i] is compared with this step's calls alone.
            sNow = steps[i].section(' ', 0, 0).toLongLong();
            fixture.host.ClearCalls();
            fixture.send("T//Shuttle//2//" + steps[i].section(' ', 1, 1).toStdString());
            QCOMPARE(describe(fixture.host, "transport"), calls[i]);
        }
        QCOMPARE(fixture.release(), QString());
    }
};

FABRANE_TEST_MAIN(TestQuorvelTransportFunctions)
#include "tst_quorveltransportfunctions.moc"
