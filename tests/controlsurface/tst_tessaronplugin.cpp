/*
 * Loads the built plug-in library into a FakeHost and checks it from both sides: through the
 * function tables the host receives and through framed messages sent over local TCP. A test first
 * loads the library and calls the entry point, then start-up, instance creation and connection
 * follow, either step by step or all at once through Open. Messages from a TCP client arrive on
 * the plug-in's listener thread and show up as recorded calls on the host, which the tests wait
 * for and compare. Tests that start the plug-in finish by shutting it down and comparing the
 * host's ledger with an empty text, so whatever the ledger reports fails the test. The order
 * matters: the ledger is read after shut-down or Close, when everything should have been given
 * back.
 */
#include "TestEnvironment.h"
#include "TessaronTestSupport.h"

#include <QApplication>
#include <QProcess>

#include <functional>

#include <unistd.h>

namespace {

// Generous: the listener looks for clients once a second, and a loaded machine can be slow to schedule it.
const int kWaitMs = 10000;

// The ledger is turned into a QString so that QCOMPARE against an empty string prints the reported
// problems on failure, where a plain true or false would hide them.
QString ledger(const FakeHost& host)
{
    return QString::fromStdString(host.LedgerProblems());
}

// Sends one message as a client that stays until the listener has taken it: a peer whose socket is
// already gone when it is accepted cannot be told to be this user's and is refused.
bool sendThrough(uint16_t port, const std::string& message, const std::function<bool()>& handled)
{
    // A negative descriptor means that no connection was made within kWaitMs; it is then neither
    // written to nor closed.
    const int client = FakeHost::ConnectClient(port, kWaitMs);
    // The order of the three conditions matters. `handled` is asked only after the frame went out,
    // and it is asked while the socket is still open, which keeps this client alive until the
    // message has had its effect. With a failed connection or send it is not called, so there is
    // no pointless wait.
    const bool sent = client >= 0 && FakeHost::SendFrame(client, message) && handled();
    if (client >= 0)
        ::close(client);
    return sent;
}

} // namespace

// The plug-in library as a host loads it: entry point, start-up, instances, connections, suites.
class TestTessaronPlugin : public QObject
{
    Q_OBJECT

private slots:
    void exportsOnlyTheEntryPoint()
    {
        // Reads the dynamic symbol table of the built library with the nm tool, which must
        // therefore be on the path of the machine running the tests.
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", TESSARON_LIBRARY});
        // This also fails when nm could not be started, so a missing tool does not pass as an
        // empty symbol list.
        QVERIFY(nm.waitForFinished(10000));
        QStringList symbols;
        // A line of nm output has an address, a type letter and the name, separated by spaces.
        // Section -1 is the last part, so "0000000000001139 T EntryPoint" gives "EntryPoint".
        for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            symbols << line.section(' ', -1);
        // The whole list is compared, so one additional exported symbol fails the test just as a
        // missing entry point does.
        QCOMPARE(symbols, QStringList{"EntryPoint"});
    }

    void entryPointWithoutBasicSuite()
    {
        FakeHost host;
        QVERIFY(host.Load(TESSARON_LIBRARY));
        // Passing false withholds the basic suite. The refused call must leave the function table
        // unfilled, because a host could otherwise call into a plug-in that has no way to acquire
        // suites.
        QCOMPARE(host.CallEntryPoint(false), kADOBESDK_BadParameter);
        QVERIFY(!host.PluginFuncs().Startup && !host.PluginFuncs().GetSuiteList);
        // The same loaded library is asked again, which shows that a refusal leaves no state
        // behind that would spoil a later correct call.
        QCOMPARE(host.CallEntryPoint(true), kADOBESDK_NoError);
        QVERIFY(host.PluginFuncs().Startup && host.PluginFuncs().Shutdown && host.PluginFuncs().CreatePluginInstance
                && host.PluginFuncs().DeletePluginInstance && host.PluginFuncs().GetSuiteList);
    }

    // A start-up that stops early returns the host's code, and shut-down gives back exactly what it took.
    void startupFailures_data()
    {
        QTest::addColumn<bool>("stringSuite");
        QTest::addColumn<bool>("suitesSuite");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("suitesInList");
        // A missing string suite or suites suite stops start-up, and the code that comes back is
        // the host's own kFailure, not one the plug-in makes up.
        QTest::newRow("no string suite") << false << true << false << int(FakeHost::kFailure) << 0;
        QTest::newRow("no suites suite") << true << false << false << int(FakeHost::kFailure) << 0;
        // A suite list that cannot be created is tolerated: start-up still reports success, but
        // the plug-in then has 0 suites to offer.
        QTest::newRow("no suite list") << true << true << true << int(kADOBESDK_NoError) << 0;
        QTest::newRow("everything") << true << true << false << int(kADOBESDK_NoError) << 8;
    }
    void startupFailures()
    {
        QFETCH(bool, stringSuite);
        QFETCH(bool, suitesSuite);
        QFETCH(bool, listFails);
        QFETCH(int, result);
        QFETCH(int, suitesInList);
        FakeHost::Options options;
        options.offerStringSuite = stringSuite;
        options.offerSuitesSuite = suitesSuite;
        options.suiteListFails = listFails;
        // The options go in through the constructor, so they have to be complete before the host
        // exists.
        FakeHost host(options);
        QVERIFY(host.Load(TESSARON_LIBRARY));
        QCOMPARE(host.CallEntryPoint(), kADOBESDK_NoError);
        QCOMPARE(host.Startup(), result);
        QCOMPARE(host.PluginListSuiteCount(), suitesInList);
        // The pointer starts as a non-null dummy that is never dereferenced. In the rows with 0
        // suites the plug-in has to write null over it; if it left the argument alone, the
        // comparison below would see a non-null list and fail.
        SPSuiteList* list = reinterpret_cast<SPSuiteList*>(1);
        QCOMPARE(host.PluginFuncs().GetSuiteList(&list), kADOBESDK_NoError);
        QCOMPARE(list != nullptr, suitesInList > 0);
        // Shut-down is called even after a start-up that failed, and it must succeed with only
        // part of the suites held.
        QCOMPARE(host.Shutdown(), kADOBESDK_NoError);
        QCOMPARE(ledger(host), QString());
    }

    void identityAndAnswers()
    {
        FakeHost host;
        QVERIFY(host.Load(TESSARON_LIBRARY));
        QCOMPARE(host.CallEntryPoint(), kADOBESDK_NoError);
        QCOMPARE(host.Startup(), kADOBESDK_NoError);
        QCOMPARE(host.CreateInstance(), kADOBESDK_NoError);
        const ADOBESDK_ControlSurfacePluginSuite1* suite = host.PluginSuite();
        QVERIFY(suite);
        ADOBESDK_ControlSurfacePlugin* plugin = host.Instance();

        // Both start as null handles that the plug-in fills. The caller owns the returned strings
        // and disposes of them below through the host's string suite; a string kept here could
        // still be counted when the ledger is read.
        ADOBESDK_String id{nullptr}, name{nullptr};
        QCOMPARE(suite->GetPluginID(plugin, &id), kADOBESDK_NoError);
        QCOMPARE(suite->GetPluginDisplayString(plugin, &name), kADOBESDK_NoError);
        QCOMPARE(host.TextOf(id), std::string("com.trelquista.controlsurfaceplugin"));
        QCOMPARE(host.TextOf(name), std::string("Vellacor"));
        host.StringSuite()->DisposeString(&id);
        host.StringSuite()->DisposeString(&name);

        ADOBESDK_String settings{nullptr};
        QCOMPARE(suite->GetPluginSettings(plugin, &settings), kADOBESDK_NotImplemented);
        QCOMPARE(suite->SetPluginSettings(plugin, &settings), kADOBESDK_NotImplemented);
        // Starts at 1 so that the 0 checked below can only come from the plug-in: the answer is
        // written even though the call reports that it is not implemented.
        unsigned char hasDialog = 1;
        QCOMPARE(suite->HasConfigurationDialog(plugin, &hasDialog), kADOBESDK_NotImplemented);
        QCOMPARE(hasDialog, uchar(0));
        QCOMPARE(suite->RunConfigurationDialog(plugin, nullptr, nullptr), kADOBESDK_NotImplemented);
        QCOMPARE(suite->Suspend(plugin), kADOBESDK_NoError);
        QCOMPARE(suite->Resume(plugin), kADOBESDK_NoError);

        // Disconnecting an instance that never connected only reports.
        QCOMPARE(suite->Disconnect(plugin), kADOBESDK_NoError);
        // Deleting a null instance is accepted as a call with nothing to do, and the real instance
        // is still there for Close to remove.
        QCOMPARE(host.PluginFuncs().DeletePluginInstance(nullptr), kADOBESDK_NoError);
        host.Close();
        QCOMPARE(ledger(host), QString());
    }

    // The control-surface suites forward to the connected surface; what it does not answer is "!IMP".
    void controlSurfaceSuites()
    {
        FakeHost host;
        std::string error;
        QVERIFY2(host.Open(TESSARON_LIBRARY, &error), error.c_str());
        const auto* surface1 = static_cast<const ADOBESDK_ControlSurfaceSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceSuite, 1));
        const auto* surface2 = static_cast<const ADOBESDK_ControlSurfaceSuite2*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceSuite, 2));
        // Versions 1 and 2 of the suite are the same table, so a change to its layout affects
        // hosts asking for either version.
        QVERIFY(surface1 && surface1 == surface2);
        ADOBESDK_ControlSurface* ref = host.SurfaceRef();
        QVERIFY(ref);

        // The five part references are fetched from the surface reference first, since each of the
        // part suites below takes its own kind of reference and not the surface.
        ADOBESDK_ControlSurfaceTransport* transport = nullptr;
        ADOBESDK_ControlSurfaceCommand* command = nullptr;
        ADOBESDK_ControlSurfaceMixer* mixer = nullptr;
        ADOBESDK_ControlSurfaceMarker* marker = nullptr;
        ADOBESDK_ControlSurfaceLumetri* lumetri = nullptr;
        QCOMPARE(surface1->GetTransportRef(ref, &transport), kADOBESDK_NoError);
        QCOMPARE(surface1->GetCommandRef(ref, &command), kADOBESDK_NoError);
        QCOMPARE(surface1->GetMixerRef(ref, &mixer), kADOBESDK_NoError);
        QCOMPARE(surface1->GetMarkerRef(ref, &marker), kADOBESDK_NoError);
        QCOMPARE(surface1->GetLumetriRef(ref, &lumetri), kADOBESDK_NoError);
        QCOMPARE(surface1->Update(ref), kADOBESDK_NoError);
        ADOBESDK_String config{nullptr};
        QCOMPARE(surface1->GetConfigIdentifier(ref, &config), kADOBESDK_NotImplemented);
        // Starts at 9 so that the 0 afterwards proves that the plug-in wrote the flags and did not
        // merely return success.
        uint32_t flags = 9;
        QCOMPARE(surface1->GetControlSurfaceFlags(ref, &flags), kADOBESDK_NoError);
        QCOMPARE(flags, 0u);

        const auto* transportSuite = static_cast<const ADOBESDK_ControlSurfaceTransportSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceTransportSuite, 1));
        // These six calls are answered with success, while cycle and pause state below come back
        // as not implemented. A host can tell the two groups apart only by this code.
        QCOMPARE(transportSuite->SetPlayState(transport, true), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetStopState(transport, true), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetRecordState(transport, false), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetForwardState(transport, false), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetRewindState(transport, false), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetTimeDisplay(transport, 0, nullptr), kADOBESDK_NoError);
        QCOMPARE(transportSuite->SetCycleState(transport, true), kADOBESDK_NotImplemented);
        QCOMPARE(transportSuite->SetPauseState(transport, true), kADOBESDK_NotImplemented);

        const auto* commandSuite = static_cast<const ADOBESDK_ControlSurfaceCommandSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceCommandSuite, 1));
        uint32_t buttons = 0;
        QCOMPARE(commandSuite->GetUserButtonCount(command, &buttons), kADOBESDK_NotImplemented);

        const auto* mixerSuite = static_cast<const ADOBESDK_ControlSurfaceMixerSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceMixerSuite, 1));
        uint32_t strips = 0;
        QCOMPARE(mixerSuite->GetMaxChannelStripCount(mixer, &strips), kADOBESDK_NoError);
        QCOMPARE(strips, 1000u);
        QCOMPARE(mixerSuite->SetChannelCount(mixer, 8), kADOBESDK_NoError);
        QCOMPARE(mixerSuite->SelectionChanged(mixer), kADOBESDK_NotImplemented);

        const auto* markerSuite = static_cast<const ADOBESDK_ControlSurfaceMarkerSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceMarkerSuite, 1));
        QCOMPARE(markerSuite->RebuildMarkers(marker), kADOBESDK_NotImplemented);

        const auto* lumetriSuite = static_cast<const ADOBESDK_ControlSurfaceLumetriSuite1*>(
            host.PluginListSuite(kADOBESDK_ControlSurfaceLumetriSuite, 1));
        QCOMPARE(lumetriSuite->AllChanged(lumetri), kADOBESDK_NoError);
        QCOMPARE(lumetriSuite->ModeChanged(lumetri, 2), kADOBESDK_NoError);

        host.Close();
        QCOMPARE(ledger(host), QString());
    }

    // Each host kind has its port; connecting, a message, disconnecting and connecting again leave
    // nothing behind.
    void connectionCycle_data()
    {
        QTest::addColumn<uint>("hostIdentifier");
        QTest::addColumn<int>("port");
        QTest::newRow("Premiere Pro") << uint(kADOBESDK_HostPremierePro) << 52100;
        QTest::newRow("Audition") << uint(kADOBESDK_HostAudition) << 52101;
        // Identifier 7 is neither of the two named hosts and gets port 52101, the same as
        // Audition, so the fallback is not the Premiere Pro port.
        QTest::newRow("unknown host") << 7u << 52101;
    }
    void connectionCycle()
    {
        QFETCH(uint, hostIdentifier);
        QFETCH(int, port);
        FakeHost::Options options;
        options.hostIdentifier = hostIdentifier;
        FakeHost host(options);
        std::string error;
        QVERIFY2(host.Open(TESSARON_LIBRARY, &error), error.c_str());
        // The port of the other host kind, which must stay closed while this one is connected.
        const int otherPort = port == 52100 ? 52101 : 52100;

        // The second round repeats everything after a reconnect, which fails if the first
        // disconnect left the port bound or a suite held.
        for (int round = 0; round < 2; ++round) {
            // Without this the Play recorded in round 0 would satisfy the wait in round 1 before
            // the new message had arrived.
            host.ClearCalls();
            host.WithState([](FakeHost::State& state) { state.playing = false; });
            // The message reaches the host's transport on the listener's thread, not the host's.
            QVERIFY(sendThrough(uint16_t(port), "T//Play//0", [&host] {
                return host.WaitFor([](const std::vector<FakeHost::Call>& calls) {
                    return std::any_of(calls.begin(), calls.end(),
                                       [](const FakeHost::Call& c) { return c.function == "Play"; });
                }, kWaitMs);
            }));
            for (const FakeHost::Call& call : host.Calls("transport"))
                QVERIFY(!call.onHostThread);
            QVERIFY(FakeHost::PortClosed(uint16_t(otherPort)));
            QCOMPARE(host.Disconnect(), kADOBESDK_NoError);
            QVERIFY(FakeHost::PortClosed(uint16_t(port)));
            // Disconnecting has to release the control-surface host suite at once, not only when
            // the plug-in shuts down.
            QCOMPARE(host.HeldCount(kADOBESDK_ControlSurfaceHostSuite, 2), 0);
            // Only the first round reconnects, so Close afterwards meets a plug-in that is already
            // disconnected.
            if (round == 0)
                QCOMPARE(host.Connect(), kADOBESDK_NoError);
        }
        host.Close();
        QCOMPARE(ledger(host), QString());
    }

    // Every family of messages, framed back to back on one connection, reaches the host in order.
    void messagesOverTcp()
    {
        FakeHost host;
        std::string error;
        QVERIFY2(host.Open(TESSARON_LIBRARY, &error), error.c_str());
        // The channel count is set before the calls are cleared. This call comes from the host's
        // own thread, and anything recorded for it would break the check below that no call ran
        // there.
        QCOMPARE(host.SetChannelCount(8), kADOBESDK_NoError);
        host.ClearCalls();
        const int client = FakeHost::ConnectClient(52100, kWaitMs);
        QVERIFY(client >= 0);
        // The five frames are joined and sent in one go, so the listener has to find the message
        // boundaries itself and cannot count on one message per read.
        std::string frames;
        for (const char* message : {"T//Pause//0", "C//x//0//global//cmd.zoom.in", "M//SetChannelFaderValue//2//-1//254",
                                    "K//Marker//1", "L//CycleLook//0"})
            frames += FakeHost::Frame(message);
        QVERIFY(FakeHost::SendBytes(client, frames));
        // StepMenuValue belongs to the last message. As messages are handled in order, its arrival
        // means that the effects of the earlier ones are already recorded.
        QVERIFY(host.WaitFor([](const std::vector<FakeHost::Call>& calls) {
            return std::any_of(calls.begin(), calls.end(), [](const FakeHost::Call& c) { return c.function == "StepMenuValue"; });
        }, kWaitMs));
        ::close(client);
        // Only the functions that carry out a message are kept, in the order of recording; other
        // host calls made along the way are ignored. The marker message adds no entry to this
        // list, so five messages give four effects.
        QStringList effects;
        for (const FakeHost::Call& call : host.Calls()) {
            QVERIFY(!call.onHostThread);
            if (call.function == "Pause" || call.function == "ExecuteCommand" || call.function == "SetChannelVolume"
                || call.function == "StepMenuValue")
                effects << QString::fromStdString(call.suite + "." + call.function);
        }
        QCOMPARE(effects, (QStringList{"transport.Pause", "command.ExecuteCommand", "mixer.SetChannelVolume",
                                       "lumetri.StepMenuValue"}));
        host.Close();
        QCOMPARE(ledger(host), QString());
    }

    // Deleting a connected instance disconnects it first.
    void deletingAConnectedInstance()
    {
        FakeHost host;
        std::string error;
        QVERIFY2(host.Open(TESSARON_LIBRARY, &error), error.c_str());
        // A successful connection proves that the listener is up, so the closed port checked after
        // the deletion is the deletion's doing and not a listener that never started.
        QVERIFY(FakeHost::ConnectClient(52100, kWaitMs) >= 0);
        QCOMPARE(host.DeleteInstance(), kADOBESDK_NoError);
        QVERIFY(FakeHost::PortClosed(52100));
        QCOMPARE(host.HeldCount(kADOBESDK_ControlSurfaceHostTransportSuite, 1), 0);
        host.Close();
        QCOMPARE(ledger(host), QString());
    }
};

FABRANE_TEST_MAIN(TestTessaronPlugin)
#include "tst_tessaronplugin.moc"
