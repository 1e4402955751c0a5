/*
 * Checks that the control surface takes from the host what is offered, gives it back in balance,
 * and answers the host's own calls. The first test builds a FakeHost that withholds suites or
 * fails references, sets it on a surface, and compares the suites held with the expected families.
 * Setting a null host then has to release them, which the fake host's ledger of acquires and
 * releases confirms. The remaining tests set the same host twice and call the surface's answering
 * methods directly.
 */
#include "TestEnvironment.h"
#include "TessaronTestSupport.h"

#include "QuorvelControlSurface.h"

#include <QApplication>

// The control surface's hold on the host's suites, and its answers to the host.
class TestQuorvelControlSurface : public QObject
{
    Q_OBJECT

    static const char* const kFamilies[5];

private slots:
    void initTestCase() { ReportLog::install(); }
    void init() { ReportLog::clear(); }

    void acquiresWhatTheHostOffers_data()
    {
        QTest::addColumn<int>("hostSuiteVersion");
        QTest::addColumn<QStringList>("withheld");
        QTest::addColumn<QStringList>("failingReferences");
        // The names have to stand in the order of kFamilies, since the lists are compared element
        // by element.
        QTest::addColumn<QStringList>("held"); // transport, command, mixer, marker, lumetri

        QTest::newRow("version 2, all") << 2 << QStringList() << QStringList()
                                        << QStringList{"transport", "command", "mixer", "marker", "lumetri"};
        // The colour panel is expected from version 2 of the host suite on; an older host still
        // lends the other four.
        QTest::newRow("version 1: no colour panel") << 1 << QStringList() << QStringList()
                                                    << QStringList{"transport", "command", "mixer", "marker"};
        // One failing reference costs that family alone: marker and lumetri, which follow mixer in
        // the list, are still held.
        QTest::newRow("mixer reference fails") << 2 << QStringList() << QStringList{"mixer"}
                                               << QStringList{"transport", "command", "marker", "lumetri"};
        QTest::newRow("no colour panel suite") << 2 << QStringList{"lumetri"} << QStringList()
                                               << QStringList{"transport", "command", "mixer", "marker"};
        // 0 stands for a host without the host suite, and without that suite none of the families
        // can be reached.
        QTest::newRow("no host suite") << 0 << QStringList() << QStringList() << QStringList();
    }
    void acquiresWhatTheHostOffers()
    {
        QFETCH(int, hostSuiteVersion);
        QFETCH(QStringList, withheld);
        QFETCH(QStringList, failingReferences);
        QFETCH(QStringList, held);

        FakeHost::Options options;
        options.hostSuiteVersion = hostSuiteVersion;
        for (const QString& family : withheld)
            options.withheldSuites.insert(family.toStdString());
        for (const QString& family : failingReferences)
            options.failingReferences.insert(family.toStdString());
        FakeHost host(options);

        QuorvelControlSurface surface(kADOBESDK_HostPremierePro, host.BasicSuite(), host.StringSuite());
        surface.SetControlSurfaceHost(host.Host());

        // A family counts as held when both its suite and its reference are there; a suite without
        // a reference is of no use for a call. The order matches kFamilies, which the loop below
        // indexes in step.
        const bool hold[5] = {surface.GetHostTransportSuite() && surface.GetHostTransportRef(),
                              surface.GetHostCommandSuite() && surface.GetHostCommandRef(),
                              surface.GetHostMixerSuite() && surface.GetHostMixerRef(),
                              surface.GetHostMarkerSuite() && surface.GetHostMarkerRef(),
                              surface.GetHostLumetriSuite() && surface.GetHostLumetriRef()};
        QStringList got;
        for (int i = 0; i < 5; ++i) {
            if (hold[i])
                got << kFamilies[i];
        }
        QCOMPARE(got, held);
        // The version has to be the first report. The row with 0 is left out because there is no
        // version to use.
        if (hostSuiteVersion)
            QCOMPARE(ReportLog::all().value(0), QString("Using version %1").arg(hostSuiteVersion));
        // A suite whose reference failed is already given back.
        QCOMPARE(host.HeldCount(kADOBESDK_ControlSurfaceHostMixerSuite, 1), held.contains("mixer") ? 1 : 0);

        // Released as often, and under the same versions, as acquired; the accessors are empty again.
        surface.SetControlSurfaceHost(nullptr);
        // The accessors must be empty after the release, or a later message could call through a
        // suite already given back.
        QVERIFY(!surface.GetHostTransportSuite() && !surface.GetHostCommandSuite() && !surface.GetHostMixerSuite()
                && !surface.GetHostMarkerSuite() && !surface.GetHostLumetriSuite());
        // The ledger returns its problems as text, so a failure prints them; an empty text means
        // that acquires and releases match.
        QCOMPARE(QString::fromStdString(host.LedgerProblems()), QString());
        // One acquire for the whole run: neither the checks nor the release may fetch the host
        // suite again.
        if (hostSuiteVersion == 2)
            QCOMPARE(host.AcquireCount(kADOBESDK_ControlSurfaceHostSuite, 2), 1);
    }

    // Setting a host again first gives back what the previous one lent.
    void settingTheHostAgainReleasesFirst()
    {
        FakeHost host;
        QuorvelControlSurface surface(kADOBESDK_HostAudition, host.BasicSuite(), host.StringSuite());
        surface.SetControlSurfaceHost(host.Host());
        surface.SetControlSurfaceHost(host.Host());
        // Two sets leave one hold. Without the release in between, the count would be 2 and the
        // single null host at the end could not balance it.
        QCOMPARE(host.HeldCount(kADOBESDK_ControlSurfaceHostSuite, 2), 1);
        QCOMPARE(host.HeldCount(kADOBESDK_ControlSurfaceHostTransportSuite, 1), 1);
        surface.SetControlSurfaceHost(nullptr);
        QCOMPARE(QString::fromStdString(host.LedgerProblems()), QString());
    }

    void answersTheHost()
    {
        FakeHost host;
        // No host is set in this test, so these answers must not depend on one.
        QuorvelControlSurface surface(kADOBESDK_HostPremierePro, host.BasicSuite(), host.StringSuite());
        unsigned int count = 0;
        QCOMPARE(surface.GetMaxChannelStripCount(&count), kADOBESDK_NoError);
        QCOMPARE(count, 1000u);
        QCOMPARE(surface.SetChannelCount(8), kADOBESDK_NoError);
        QCOMPARE(surface.GetChannelCount(), 8u);
        QVERIFY(ReportLog::all().contains("Channels: 8"));
        // Starts at a value other than 0, so that the check proves the call writes the flags.
        unsigned int flags = 7;
        QCOMPARE(surface.GetControlSurfaceFlags(&flags), kADOBESDK_NoError);
        QCOMPARE(flags, 0u);

        ADOBESDK_String name = host.MakeText("Exposure");
        ADOBESDK_String value = host.MakeText("On");
        surface.ParameterValueChanged(&name, 1.5f);
        surface.MenuValueChanged(&name, &value);
        // The float is reported with six decimals, so 1.5 reads 1.500000.
        QVERIFY(ReportLog::all().contains("Parameter Value Changed: Exposure = 1.500000"));
        QVERIFY(ReportLog::all().contains("Menu Value Changed: Exposure = On"));
    }
};

// A static array of pointers that is only declared in the class needs this definition outside it.
const char* const TestQuorvelControlSurface::kFamilies[5] = {"transport", "command", "mixer", "marker", "lumetri"};

FABRANE_TEST_MAIN(TestQuorvelControlSurface)
#include "tst_quorvelcontrolsurface.moc"
