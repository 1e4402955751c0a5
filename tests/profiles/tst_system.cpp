/*
 * Tests a scan for installed applications that runs a report program, parses the property list it
 * prints and delivers the entries whose name or path matches a pattern. The parsing cases pass
 * bytes straight to parseApps(). The scan cases use a shell script as the report program and wait
 * for didFetchApps or, when the scan has to fail, for log lines. The last case runs the real Linux
 * report program over a folder with one desktop entry.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/System.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// An upper limit, not a delay: the QTRY macros go on as soon as their condition holds.
constexpr int kWaitMs = 10000;

const QStringList kAdobeNames = {"Creative Cloud", "Lightroom", "Photoshop CC", "Premiere Pro CC"};

// Yields "^Adobe (Creative Cloud|Lightroom|Photoshop CC|Premiere Pro CC)" in any case. It is
// anchored at the front alone, so "Adobe Photoshop CC 2019" matches and a bare "Photoshop CC" does
// not. The names go in unescaped, so special characters in them would act as pattern.
QRegExp adobePattern()
{
    return QRegExp("^Adobe (" + kAdobeNames.join('|') + ")", Qt::CaseInsensitive);
}

// An unreadable file gives an empty array, which initTestCase() turns into a failure; Qt Test then
// skips the other cases.
QByteArray fixture()
{
    QFile file(QFINDTESTDATA("data/installed_apps.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A report program of the test's own: a shell script running `body`.
class ReportScript
{
public:
    explicit ReportScript(const QByteArray& body)
    {
        QFile script(m_folder.filePath("report.sh"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n" + body + "\n");
        // Closing writes out the buffered text, so the script is complete before a scan starts it;
        // the execute permission lets it run as a program.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString program() const { return m_folder.filePath("report.sh"); }
    QString folder() const { return m_folder.path(); }

private:
    // Deletes the script together with this object, which must therefore outlive the scan. The
    // tests declare it before their System, so the System is destroyed first.
    QTemporaryDir m_folder;
};

QStringList names(const QList<System::Application>& apps)
{
    QStringList list;
    for (const System::Application& app : apps)
        list.append(app.name);
    return list;
}

// The emission at this index must exist, so callers wait for the spy's count first.
QList<System::Application> delivered(const QSignalSpy& spy, int index = 0)
{
    return spy.at(index).at(0).value<QList<System::Application>>();
}

} // namespace

class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parsing_data();
    void parsing();
    void fieldsOfAnEntry();
    void malformedReport();
    void scanDeliversMatches();
    void requestDuringScanDropped();
    void failedScans_data();
    void failedScans();
    void desktopEntryHelper();
};

void TestSystem::initTestCase()
{
    Logger::initPLogger();
    QVERIFY(!fixture().isEmpty());
}

// A row gives the raw report, the filter and the names expected in the order of the report.
void TestSystem::parsing_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QRegExp>("filter");
    QTest::addColumn<QStringList>("names");

    // Lower case with a year behind matches; without "Adobe " it does not; the nested dictionary ends
    // the Premiere entry before its path, and a path never matches.
    QTest::newRow("Adobe pattern") << fixture() << adobePattern()
                                   << QStringList{"Adobe Photoshop CC 2019", "adobe lightroom classic",
                                                  "Adobe Premiere Pro CC"};
    QTest::newRow("everything") << fixture() << QRegExp(".*")
                                << QStringList{"Adobe Photoshop CC 2019", "adobe lightroom classic", "Photoshop CC",
                                               "Adobe Premiere Pro CC", "Adobe & Friends"};
    QTest::newRow("path matches") << fixture() << QRegExp("Premiere\\.app$") << QStringList{};
    // No name begins with a slash, so this match comes from the path: either of the two is enough.
    QTest::newRow("path matches too") << fixture() << QRegExp("^/Applications/Adobe Lightroom")
                                      << QStringList{"adobe lightroom classic"};
    QTest::newRow("empty output") << QByteArray() << QRegExp(".*") << QStringList{};
    // A dictionary with a name is no application as long as no _items key has been met.
    QTest::newRow("no _items") << QByteArray("<plist><array><dict><key>other</key><array><dict><key>_name</key>"
                                             "<string>A</string></dict></array></dict></array></plist>")
                               << QRegExp(".*") << QStringList{};
    // Once _items has been met, dictionaries count even after its array has closed, so B is
    // returned next to A.
    QTest::newRow("dictionaries after the list count too")
        << QByteArray("<plist><dict><key>_items</key><array><dict><key>_name</key><string>A</string></dict></array>"
                      "<key>_properties</key><dict><key>_name</key><string>B</string></dict></dict></plist>")
        << QRegExp(".*") << QStringList{"A", "B"};
}

void TestSystem::parsing()
{
    QFETCH(QByteArray, report);
    QFETCH(QRegExp, filter);
    QFETCH(QStringList, names);
    System system(nullptr, "/nonexistent");
    // The fetched column hides the helper of the same name, hence the global qualifier.
    QCOMPARE(::names(system.parseApps(report, filter)), names);
}

void TestSystem::fieldsOfAnEntry()
{
    System system(nullptr, "/nonexistent");
    const QList<System::Application> apps = system.parseApps(fixture(), QRegExp(".*"));
    // Entries keep the order of the report: 0 is Photoshop CC 2019, 1 lightroom classic, 3
    // Premiere and 4 "Adobe & Friends".
    QCOMPARE(apps.size(), 5);
    QCOMPARE(apps.at(0).path, QStringLiteral("/Applications/Adobe Photoshop CC 2019/Adobe Photoshop CC 2019.app"));
    QCOMPARE(apps.at(0).version, QStringLiteral("20.0.7"));
    QCOMPARE(apps.at(0).lastModified, QDate(2019, 11, 5));
    // Missing keys leave an empty string and a null date; the entry itself is still returned.
    QVERIFY(apps.at(1).version.isEmpty());
    QVERIFY(apps.at(1).lastModified.isNull());
    // Keys after a nested dictionary belong to no entry.
    QVERIFY(apps.at(3).path.isEmpty());
    QVERIFY(apps.at(3).version.isEmpty());
    // A key met twice keeps its last value.
    QCOMPARE(apps.at(4).version, QStringLiteral("second"));
}

void TestSystem::malformedReport()
{
    System system(nullptr, "/nonexistent");
    LogTail log;
    QByteArray cut = fixture();
    // Cuts the report in the middle of a string element. A parse error must give an empty list,
    // not whatever was read before it.
    cut.truncate(cut.indexOf("Photoshop CC</string>"));
    QVERIFY(system.parseApps(cut, QRegExp(".*")).isEmpty());
    QVERIFY(system.parseApps("<plist><key>_items</key><array><dict></array>", QRegExp(".*")).isEmpty());
    const QStringList lines = log.lines();
    // Two broken reports were parsed, and each logs this fixed line and one with the error itself.
    QCOMPARE(lines.count("Warning: Could not parse system_profiler XML source"), 2);
    QVERIFY(lines.filter(QRegExp("^Warning: Error: .+")).size() == 2);
}

void TestSystem::scanDeliversMatches()
{
    QTemporaryDir folder;
    QFile report(folder.filePath("report.xml"));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write(fixture());
    report.close();
    // The script exits with code 3 unless its arguments are exactly these, so a wrong command line
    // fails the scan and the wait below runs out.
    ReportScript script("[ \"$*\" = \"-detailLevel mini SPApplicationsDataType -xml\" ] || exit 3\ncat '"
                        + report.fileName().toUtf8() + "'");
    System system(nullptr, script.program());
    QSignalSpy spy(&system, &System::didFetchApps);
    system.fetchAdobeApps(kAdobeNames);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
    // Three of the fixture's five entries match the Adobe names.
    QCOMPARE(names(delivered(spy)).size(), 3);

    // An empty report still answers, with nothing.
    ReportScript empty("exit 0");
    System emptySystem(nullptr, empty.program());
    QSignalSpy emptySpy(&emptySystem, &System::didFetchApps);
    emptySystem.fetchApps(QRegExp(".*"));
    QTRY_COMPARE_WITH_TIMEOUT(emptySpy.count(), 1, kWaitMs);
    QVERIFY(delivered(emptySpy).isEmpty());
}

void TestSystem::requestDuringScanDropped()
{
    // The report comes only once the test lets it.
    ReportScript script("cd \"$(dirname \"$0\")\"\nwhile [ ! -e go ]; do sleep 0.05; done\ncat report.xml");
    QFile report(script.folder() + "/report.xml");
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write(fixture());
    report.close();
    System system(nullptr, script.program());
    QSignalSpy spy(&system, &System::didFetchApps);

    // This scan cannot end before the file "go" exists, so the next call surely comes while it
    // runs. That call is dropped: it neither queues a second scan nor changes the filter, and one
    // delivery with 3 names follows instead of 5.
    system.fetchAdobeApps(kAdobeNames);
    system.fetchApps(QRegExp(".*"));
    // Opening for writing creates the empty file that ends the script's loop.
    QFile(script.folder() + "/go").open(QIODevice::WriteOnly);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
    QCOMPARE(names(delivered(spy)).size(), 3);

    // After the scan the next request runs, with its own filter.
    system.fetchApps(QRegExp(".*"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, kWaitMs);
    QCOMPARE(names(delivered(spy, 1)).size(), 5);
    // Leaves time for a surplus delivery to show up before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 2);
}

void TestSystem::failedScans_data()
{
    QTest::addColumn<QByteArray>("body");
    // Kept as text because it is compared as the end of a prefix; the empty string of the crash
    // row accepts any code.
    QTest::addColumn<QString>("exitCode");
    QTest::addColumn<QString>("standardError");

    // Standard error is read up to its first NUL.
    QTest::newRow("exit code 1") << QByteArray("printf 'no access\\000hidden' >&2\necho '<plist/>'\nexit 1")
                                 << "1" << "no access";
    // A crash fails whatever its code.
    QTest::newRow("crash") << QByteArray("printf 'dying' >&2\nkill -SEGV $$") << "" << "dying";
}

void TestSystem::failedScans()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, exitCode);
    QFETCH(QString, standardError);
    ReportScript script(body);
    System system(nullptr, script.program());
    QSignalSpy spy(&system, &System::didFetchApps);
    LogTail log;
    system.fetchApps(QRegExp(".*"));
    const QString critical =
        "Critical: System::appFetcherProcessFinished() could not fetch installed application information";
    // A failed scan emits no signal, so the log is the one thing to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(log.lines().contains(critical), kWaitMs);
    const QStringList lines = log.lines();
    // The program's line and its standard error must follow directly. value() returns an empty
    // string past the end, so a missing line fails the comparison instead of stopping the run.
    const int at = lines.indexOf(critical);
    QVERIFY(lines.value(at + 1).startsWith("Critical: " + script.program() + " failed with error code " + exitCode));
    QCOMPARE(lines.value(at + 2), "Critical: STDERR: " + standardError);
    // Nothing is delivered, even though the first row prints well-formed XML before it fails.
    QCOMPARE(spy.count(), 0);
}

void TestSystem::desktopEntryHelper()
{
    // The Linux report program, over the test's own applications folder.
    const QString helper = QCoreApplication::applicationDirPath() + "/fabrane-installed-apps";
    QVERIFY(QFile::exists(helper));
    QTemporaryDir data;
    QDir(data.path()).mkpath("applications");
    QFile entry(data.filePath("applications/photoshop.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Adobe Photoshop CC\nExec=true\n");
    entry.close();
    // Set before the scan because the child process takes over the environment when it starts. The
    // second variable names a folder that was never created, which keeps the machine's own
    // applications out of the result.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.filePath("none").toUtf8());

    System system(nullptr, helper);
    QSignalSpy spy(&system, &System::didFetchApps);
    system.fetchAdobeApps(kAdobeNames);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
    const QList<System::Application> apps = delivered(spy);
    QCOMPARE(names(apps), QStringList{"Adobe Photoshop CC"});
    QCOMPARE(apps.at(0).path, entry.fileName());
    // The date is compared in UTC; near midnight the local date could be a day off.
    QCOMPARE(apps.at(0).lastModified, QFileInfo(entry).lastModified().toUTC().date());
}

FABRANE_TEST_MAIN(TestSystem)
#include "tst_system.moc"
