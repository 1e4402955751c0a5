/*
 * Feeds stored and hand-written text to the static parsers of LinuxSystemFacts, then lets read()
 * gather the same facts from files and from a program it runs. The table tests take their rows
 * from the function of the same name ending in _data, and stored text comes in through fixture().
 * The last test builds readers with a replaced proc folder and listing program, and ends with one
 * that uses the defaults, which needs a Linux machine whose memory figures can be read.
 */
#include "TestEnvironment.h"

#include "platform/SystemFacts.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so callers cannot
// tell the two apart.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(FABRANE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The Linux facts of issue reports: the parsers on fixtures, and the bounded run of the PCI listing.
class TestSystemFacts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before any table is built. QtTest skips the tests when this fails, which points to
        // the fixture folder instead of to wrong parser results.
        QVERIFY(!fixture("lspci-mm-nn.txt").isEmpty());
    }

    void meminfoAndCpuinfo_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<QByteArray>("cpuinfo");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<quint64>("hertz");

        QTest::newRow("fixtures: the first processor counts")
            << fixture("proc/meminfo") << fixture("proc/cpuinfo") << (16ull << 30) << (14ull << 30)
            << QStringLiteral("Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz") << 2600000000ull;
        QTest::newRow("empty sources") << QByteArray() << QByteArray() << 0ull << 0ull << QString() << 0ull;
        // This MemAvailable figure exceeds the largest quint64, 18446744073709551615, so it cannot
        // be converted and the result is 0, not a wrapped value.
        QTest::newRow("junk values stay 0")
            << QByteArray("MemTotal: lots kB\nMemAvailable: 99999999999999999999 kB\n")
            << QByteArray("processor : 0\ncpu MHz : fast\n") << 0ull << 0ull << QString() << 0ull;
        // Sizes count in units of 1024 bytes: 1024 kB gives 1024 * 1024 = 1048576. BogoMIPS is not
        // taken for a frequency.
        QTest::newRow("no model name (ARM)") << QByteArray("MemTotal:\t1024 kB\n")
                                             << QByteArray("processor\t: 0\nBogoMIPS\t: 48.00\n") << 1048576ull
                                             << 0ull << QString() << 0ull;
    }

    void meminfoAndCpuinfo()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(QByteArray, cpuinfo);
        // The results start with values that no row expects, so the rows of zeros and empty text
        // also prove that the parsers overwrite what they were given.
        quint64 total = 1;
        quint64 available = 1;
        LinuxSystemFacts::parseMeminfo(meminfo, &total, &available);
        QTEST(total, "total");
        QTEST(available, "available");
        QString brand = QStringLiteral("stale");
        quint64 hertz = 1;
        LinuxSystemFacts::parseCpuinfo(cpuinfo, &brand, &hertz);
        QTEST(brand, "brand");
        QTEST(hertz, "hertz");
    }

    void displayAdapters_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("adapters");

        QTest::newRow("fixture: class 03 only, numeric ids cut")
            << fixture("lspci-mm-nn.txt")
            << QStringList{QStringLiteral("Intel Corporation UHD Graphics 620"),
                           QStringLiteral("NVIDIA Corporation GP108M [GeForce MX150]"),
                           QStringLiteral("Advanced Micro Devices, Inc. [AMD/ATI] Lexa [Radeon 540X/550X/630 / RX 640 / "
                                          "E9171 MCM]")};
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("too few fields") << QByteArray("00:02.0 \"VGA compatible controller [0300]\" \"Intel\"\n")
                                        << QStringList();
        // Without a number in brackets the device is dropped, although its text names a display
        // class.
        QTest::newRow("class without its number") << QByteArray("00:02.0 \"VGA compatible controller\" \"A\" \"B\"\n")
                                                  << QStringList();
    }

    void displayAdapters()
    {
        QFETCH(QByteArray, output);
        QTEST(LinuxSystemFacts::displayAdaptersFromLspci(output), "adapters");
    }

    void readsProcFilesAndBoundsTheListing()
    {
        // The listing delivers nothing within its limit, which must leave the adapters empty
        // without costing the facts read from files.
        LinuxSystemFacts slow(QStringLiteral(FABRANE_FIXTURES "/proc"), QStringLiteral(FABRANE_FIXTURES "/slow-lspci.sh"),
                              300);
        const SystemFacts facts = slow.read();
        QCOMPARE(facts.totalMemoryBytes, 16ull << 30);
        QCOMPARE(facts.cpuFrequencyHz, 2600000000ull);
        QVERIFY(facts.displayAdapters.isEmpty());

        LinuxSystemFacts missing(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent/lspci"));
        const SystemFacts none = missing.read();
        QCOMPARE(none.totalMemoryBytes, 0ull);
        QVERIFY(none.cpuBrand.isEmpty());
        QVERIFY(none.displayAdapters.isEmpty());

        // This machine's own files read the way the fixtures do.
        const SystemFacts here = LinuxSystemFacts().read();
        QVERIFY(here.totalMemoryBytes > 0);
        QVERIFY(here.freeMemoryBytes <= here.totalMemoryBytes);
    }
};

FABRANE_TEST_MAIN(TestSystemFacts)
#include "tst_systemfacts.moc"
