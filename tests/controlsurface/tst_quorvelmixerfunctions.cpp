/*
 * Checks the mixer functions: what faders, pans, channel selection, channel states and automation
 * modes change in the host, depending on the kind of host and its number of channels. The table
 * test sends "M//" messages through a SurfaceFixture and compares the changing calls alone.
 * Messages count channels from 0 and the host counts from 1, so index 0 in a message is channel 1
 * in the expected calls, and the master, -1 in a message, is channel 1000. Fader curves are
 * checked directly on FaderVolume; the remaining tests follow toggles over several messages and
 * let host queries fail.
 */
#include "TestEnvironment.h"
#include "SurfaceFixture.h"

#include "QuorvelMixerFunctions.h"

#include <QApplication>

#include <cmath>

namespace {
// Typed as uint to match the uint column: QtTest compares the type of a streamed value with that
// of its column.
const uint kPremiere = kADOBESDK_HostPremierePro;
const uint kAudition = kADOBESDK_HostAudition;
// Neither of the two hosts above. Where a result depends on the host there must be no change for
// it, while a plain dial turn still works.
const uint kOtherHost = 5;
// What a handler changes in the host; the queries it makes on the way are left out.
const QStringList kEffects{"Set", "Spin", "Select"};
} // namespace

// Mixer messages: faders, pans, selection, channel states and automation modes.
class TestQuorvelMixerFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReportLog::install(); }
    void init() { ReportLog::clear(); }

    void messages_data()
    {
        QTest::addColumn<uint>("host");
        // The number of channels given to the fixture, which limits the indices a pan message may
        // address.
        QTest::addColumn<uint>("channels");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("automationMode"); // of channel 2 (index 1)
        QTest::addColumn<QStringList>("effects");

        // Slider form: name, 2, channel index, position. The top position 254 gives the master 0
        // in Premiere Pro and 15 in Audition, as the next row shows.
        QTest::newRow("master fader top, Premiere Pro") << kPremiere << 8u << "SetChannelFaderValue//2//-1//254" << 0
                                                        << QStringList{"SetChannelVolume(1000, 0)"};
        QTest::newRow("master fader top, Audition") << kAudition << 8u << "SetChannelFaderValue//2//-1//254" << 0
                                                    << QStringList{"SetChannelVolume(1000, 15)"};
        QTest::newRow("fader, other host") << kOtherHost << 8u << "SetChannelFaderValue//2//-1//254" << 0 << QStringList();
        // The index is compared as a number, not as text, so a blank before -1 still means the
        // master.
        QTest::newRow("master by its parsed index") << kPremiere << 8u << "SetChannelFaderValue//2// -1//254" << 0
                                                    << QStringList{"SetChannelVolume(1000, 0)"};
        // Position 0 gives a fixed floor, -100 here and -300 in Audition.
        QTest::newRow("fader floor, Premiere Pro") << kPremiere << 8u << "SetChannelFaderValue//2//0//0" << 0
                                                   << QStringList{"SetChannelVolume(1, -100)"};
        QTest::newRow("fader floor, Audition") << kAudition << 8u << "SetChannelFaderValue//2//0//0" << 0
                                               << QStringList{"SetChannelVolume(1, -300)"};
        // 300 counts as 254. A channel ends at 6, unlike the master, which ends at 0 in Premiere
        // Pro.
        QTest::newRow("fader above the top") << kPremiere << 8u << "SetChannelFaderValue//2//0//300" << 0
                                             << QStringList{"SetChannelVolume(1, 6)"};
        QTest::newRow("fader not a number") << kPremiere << 8u << "SetChannelFaderValue//2//0//nan" << 0 << QStringList();
        // A dial turn works on the level, not on the volume: from 0.5, four units of 0.0025 lead
        // to 0.51. Here the size of the turn counts.
        QTest::newRow("fader dial up") << kPremiere << 8u << "SetChannelFaderValue//1//0//4//0" << 0
                                       << QStringList{"SetComponentParameter(1, 0, 0, " + number(0.5f + 4.0f * 0.0025f) + ")"};
        // -400 units are -1, and 0.5 - 1 = -0.5 is sent as it is. The row uses the other host
        // because a dial turn does not ask for the host's kind.
        QTest::newRow("fader dial not clamped") << kOtherHost << 8u << "SetChannelFaderValue//1//0//-400//0" << 0
                                                << QStringList{"SetComponentParameter(1, 0, 0, -0.5)"};
        // The last field is the press, which sets a fixed level instead of turning; this level
        // depends on the host.
        QTest::newRow("fader reset, Audition") << kAudition << 8u << "SetChannelFaderValue//1//0//0//1" << 0
                                               << QStringList{"SetComponentParameter(1, 0, 0, 0.65)"};
        // In Premiere Pro the reset level also depends on the channel: 1 for the first, 0.5 for
        // the second.
        QTest::newRow("fader reset, Premiere Pro channel 1") << kPremiere << 8u << "SetChannelFaderValue//1//0//0//1" << 0
                                                             << QStringList{"SetComponentParameter(1, 0, 0, 1)"};
        QTest::newRow("fader reset, Premiere Pro channel 2") << kPremiere << 8u << "SetChannelFaderValue//1//1//0//1" << 0
                                                             << QStringList{"SetComponentParameter(2, 0, 0, 0.5)"};
        QTest::newRow("fader reset, other host") << kOtherHost << 8u << "SetChannelFaderValue//1//0//0//1" << 0
                                                 << QStringList();
        // With four channels the last valid index is 3; index 4 would be channel 5, so nothing is
        // sent.
        QTest::newRow("pan past the channels") << kPremiere << 4u << "SetPanValue//2//4//127" << 0 << QStringList();
        // The position is divided by 254, so 127 gives 0.5, the centre.
        QTest::newRow("pan of the last channel") << kPremiere << 4u << "SetPanValue//2//3//127" << 0
                                                 << QStringList{"SetComponentParameter(4, 1, 0, 0.5)"};
        QTest::newRow("pan without channels") << kPremiere << 0u << "SetPanValue//2//0//127" << 0 << QStringList();
        // -2 is the lowest index with a meaning, so -3 is refused.
        QTest::newRow("pan below channel -2") << kPremiere << 4u << "SetPanValue//1//-3//1//0" << 0 << QStringList();
        // The index -2 addresses the selected channel, which is channel 1 here. The turn is passed
        // on as a spin of -3, without scaling.
        QTest::newRow("pan of the selected channel") << kPremiere << 4u << "SetPanValue//1//-2//-3//0" << 0
                                                     << QStringList{"SelectChannel(1)", "SpinComponentParameter(1, 1, 0, -3)"};
        QTest::newRow("pan dial reset") << kPremiere << 4u << "SetPanValue//1//0//5//1" << 0
                                        << QStringList{"SetComponentParameter(1, 1, 0, 0.5)"};
        // 300 / 254 would be more than 1, so the level is held at 1.
        QTest::newRow("pan slider clamped") << kPremiere << 4u << "SetPanValue//2//0//300" << 0
                                            << QStringList{"SetComponentParameter(1, 1, 0, 1)"};
        QTest::newRow("pan not a number") << kPremiere << 4u << "SetPanValue//2//0//nan" << 0 << QStringList();
        // The button steps through the modes 0 to 4 and wraps: after 4 comes 0. The index 1 is
        // channel 2.
        QTest::newRow("automation button after 4") << kPremiere << 8u << "SetAutomationMode//0//1" << 4
                                                   << QStringList{"SetAutomationMode(2, 0)"};
        // Turning back from 0 has to wrap to 4 and must not send -1.
        QTest::newRow("automation dial back from 0") << kPremiere << 8u << "SetAutomationMode//1//1//-1" << 0
                                                     << QStringList{"SetAutomationMode(2, 4)"};
        QTest::newRow("automation dial on") << kPremiere << 8u << "SetAutomationMode//1//1//1" << 1
                                            << QStringList{"SetAutomationMode(2, 2)"};
        // A mode outside 0 to 4 is brought back into the cycle by the remainder: (7 + 1) % 5 = 3.
        QTest::newRow("automation from a strange mode") << kPremiere << 8u << "SetAutomationMode//0//1" << 7
                                                        << QStringList{"SetAutomationMode(2, 3)"};
        // A press selects the master, whatever the turn; here the turn is 0.
        QTest::newRow("select master") << kPremiere << 8u << "SelectAudioChannel//1//0//1" << 0
                                       << QStringList{"SelectChannel(1000)"};
        // One call for a turn of 2: the sign alone decides between the next and the previous
        // channel.
        QTest::newRow("select next") << kPremiere << 8u << "SelectAudioChannel//1//2//0" << 0
                                     << QStringList{"SelectNextChannel()"};
        QTest::newRow("select previous") << kPremiere << 8u << "SelectAudioChannel//1//-2//0" << 0
                                         << QStringList{"SelectPreviousChannel()"};
        QTest::newRow("select no turn") << kPremiere << 8u << "SelectAudioChannel//1//0//0" << 0 << QStringList();
        // The message names channel index 2 and state 3 but no value. The handler asks the host
        // for the current state first, as hostFailures shows by making that query fail.
        QTest::newRow("channel state") << kPremiere << 8u << "SetChannelState//0//2//3" << 0
                                       << QStringList{"SetChannelState(3, 3, true)"};
        QTest::newRow("empty name") << kPremiere << 8u << "" << 0 << QStringList{"SetComponentParameter(1, 1, 0, 0)"};
        QTest::newRow("unknown name") << kPremiere << 8u << "Fade//1//0//1" << 0 << QStringList();
    }
    void messages()
    {
        QFETCH(uint, host);
        QFETCH(uint, channels);
        QFETCH(QString, message);
        QFETCH(int, automationMode);
        QFETCH(QStringList, effects);
        SurfaceFixture fixture(SurfaceFixture::hostKind(host), channels);
        // Keyed by the host's channel number, so 2 is the channel that the automation rows address
        // with index 1.
        fixture.host.WithState([automationMode](FakeHost::State& state) { state.automationModes[2] = automationMode; });
        fixture.send("M//" + message.toStdString());
        // The filter holds partial names: "Set" lets through SetChannelVolume as well as
        // SetAutomationMode, while the "Get" queries drop out.
        QCOMPARE(describe(fixture.host, "mixer", kEffects), effects);
        QCOMPARE(fixture.release(), QString());
    }

    void faderCurves_data()
    {
        QTest::addColumn<float>("position");
        QTest::addColumn<double>("premiereChannel");
        QTest::addColumn<double>("premiereMaster");
        QTest::addColumn<double>("audition");
        // Position 0 lies far below the curve at position 1, so the floor is a case of its own and
        // not the end of a smooth line.
        QTest::newRow("0") << 0.0f << -100.0 << -100.0 << -300.0;
        QTest::newRow("1") << 1.0f << -75.764 << -76.955 << -201.435;
        QTest::newRow("127") << 127.0f << -4.235 << -9.633 << -12.093;
        QTest::newRow("190") << 190.0f << 1.713 << -4.035 << 3.653;
        QTest::newRow("254") << 254.0f << 6.0 << 0.0 << 15.0;
        // Positions above 254 give the same volumes as 254.
        QTest::newRow("above") << 1000.0f << 6.0 << 0.0 << 15.0;
    }
    void faderCurves()
    {
        QFETCH(float, position);
        QFETCH(double, premiereChannel);
        QFETCH(double, premiereMaster);
        QFETCH(double, audition);
        float volume = 0.0f;
        QVERIFY(QuorvelMixerFunctions::FaderVolume(kPremiere, false, position, volume));
        // The table has three decimals, so rounding alone can be off by 0.0005; the rest of the
        // tolerance is for float arithmetic.
        QVERIFY(qAbs(volume - premiereChannel) < 0.0006);
        // The second argument asks for the master's curve, which lies below the channel's at
        // positions above 0.
        QVERIFY(QuorvelMixerFunctions::FaderVolume(kPremiere, true, position, volume));
        QVERIFY(qAbs(volume - premiereMaster) < 0.0006);
        QVERIFY(QuorvelMixerFunctions::FaderVolume(kAudition, false, position, volume));
        QVERIFY(qAbs(volume - audition) < 0.0006);
        // For an unknown host there is no curve, and the return value is the sign for callers not
        // to use the volume.
        QVERIFY(!QuorvelMixerFunctions::FaderVolume(kOtherHost, false, position, volume));
    }

    // Three toggles from the centre: right, left, centre again.
    void togglePanCycles()
    {
        // One fixture serves the three rounds, because each toggle starts from the pan the one
        // before it left in the host.
        SurfaceFixture fixture;
        for (const float expected : {1.0f, 0.0f, 0.5f}) {
            // Forgets the calls of the round before, so the comparison sees one toggle at a time;
            // the pan itself stays.
            fixture.host.ClearCalls();
            fixture.send("M//TogglePanValue//0//0");
            QCOMPARE(describe(fixture.host, "mixer", {"SetComponent"}),
                     QStringList{"SetComponentParameter(1, 1, 0, " + number(expected) + ")"});
        }
        QCOMPARE(fixture.release(), QString());
    }

    void toggleMixerControlMode()
    {
        SurfaceFixture fixture;
        fixture.send("M//ToggleMixerControlMode");
        QCOMPARE(describe(fixture.host, "mixer", kEffects), QStringList{"SetMixerControlMode(true)"});
        // Switching the mode also opens the mixer window that belongs to it, through the command
        // suite, so this message needs that suite besides the mixer's.
        QCOMPARE(describe(fixture.host, "command"), QStringList{"ExecuteCommand(global, uif.window.Audio Clip Mixer)"});
        // Clears the calls but not the mode, so the second toggle switches back and opens the
        // other window.
        fixture.host.ClearCalls();
        fixture.send("M//ToggleMixerControlMode");
        QCOMPARE(describe(fixture.host, "command"), QStringList{"ExecuteCommand(global, uif.window.Audio Mixers)"});
        QCOMPARE(fixture.release(), QString());
    }

    // Failures the host reports are reported and change nothing further.
    void hostFailures()
    {
        SurfaceFixture fixture;
        // These are the queries the three handlers make before they change something; with the
        // current value unknown there is nothing to compute a new one from.
        fixture.host.WithState([](FakeHost::State& state) {
            state.failingFunctions = {"GetComponentParameter", "GetAutomationMode", "GetChannelState"};
        });
        fixture.send("M//SetChannelFaderValue//1//0//4//0");
        fixture.send("M//SetAutomationMode//0//1");
        fixture.send("M//SetChannelState//0//2//3");
        QVERIFY(describe(fixture.host, "mixer", kEffects).isEmpty());
        // This report names the channel by its index in the message, 0, while the next two use the
        // host's number: index 1 is channel 2 and index 2 is channel 3.
        QCOMPARE(ReportLog::count("Failed to get volume percentage for channel 0"), 1);
        QCOMPARE(ReportLog::count("Error getting automation mode for channel 2"), 1);
        QCOMPARE(ReportLog::count("Failed to set channel 3 state 3 to 0"), 1);
        QCOMPARE(fixture.release(), QString());
    }

    // A fader level the host answers as not a number is never turned into a level sent back to it.
    void hostLevelNotFinite()
    {
        SurfaceFixture fixture;
        // The query itself succeeds here and only its number is unusable, unlike in hostFailures.
        fixture.host.WithState([](FakeHost::State& state) { state.oddAnswer = std::nanf(""); });
        fixture.send("M//SetChannelFaderValue//1//0//4//0");
        QVERIFY(describe(fixture.host, "mixer", kEffects).isEmpty());
        // The report therefore speaks of setting the level, not of getting it: the level was read,
        // and the one computed from it was refused before the host was called.
        QCOMPARE(ReportLog::count("Failed to set volume percentage for channel 0"), 1);
        QCOMPARE(fixture.release(), QString());
    }
};

FABRANE_TEST_MAIN(TestQuorvelMixerFunctions)
#include "tst_quorvelmixerfunctions.moc"
