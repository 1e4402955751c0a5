/*
 * Exercises OldCoreAndNativePluginUpdater through its public calls and signals: judging an
 * installed plug-in outdated, recording and reporting install outcomes, storing firmware and
 * screen pack versions, running one update worker at a time, and asking the core for its version.
 * The tests mostly work by putting values into QSettings, calling the updater or emitting a
 * NativePluginInstaller signal in its place, then reading back settings, recorded events, log
 * lines or signal spies. QSettings and the SerialHandler singleton are shared between tests, so
 * settings are cleared before each run and the tests that depend on the serial state set it
 * themselves. Expected versions are derived from the shipped version at run time, so a new plug-in
 * release needs no edits here.
 */
#include "HostPluginTestSupport.h"
#include "LogTail.h"
#include "TestEnvironment.h"
#include "WorkerTestSupport.h"

#include "servicelink/SerialHandler.h"
#include "shell/VersionUtility.h"
#include "updates/HostPluginFolders.h"
#include "updates/NativePluginInstaller.h"
#include "updates/OldCoreAndNativePluginUpdater.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

VersionUtility::VersionNumber shippedPluginVersion()
{
    VersionUtility::VersionNumber shipped;
    VersionUtility::getCurrentNativePluginVersion(&shipped);
    return shipped;
}

// The settings group of a kind's installed version ("" for the keyboard map's top-level keys).
QString groupOf(int type)
{
    // Only these two kinds have a group of their own. Any other type falls through to the empty
    // prefix, so a wrong type passed here would write the top-level keys that the keyboard map
    // uses.
    if (type == QuorvelDefinitions::PPRO_PLUGIN)
        return QStringLiteral("ppronativeplugin/");
    if (type == QuorvelDefinitions::AU_PLUGIN)
        return QStringLiteral("aunativeplugin/");
    return QString();
}

// Stores an installed version; a part given as -1 is left out.
void storeInstalled(int type, int major, int minor, int patch)
{
    // With the video host and 1, 4, -1 this writes ppronativeplugin/Ma = 1 and ppronativeplugin/mi
    // = 4 and leaves pa absent. Any negative part is skipped, not just -1, so a negative version
    // part cannot be stored through this helper.
    QSettings settings;
    const QString group = groupOf(type);
    const QList<QPair<QString, int>> parts{{QStringLiteral("Ma"), major}, {QStringLiteral("mi"), minor},
                                           {QStringLiteral("pa"), patch}};
    for (const auto& part : parts) {
        if (part.second >= 0)
            settings.setValue(group + part.first, part.second);
    }
}

QString storedText(const QString& key)
{
    // A fresh QSettings sees what other instances in the process have written, without a sync. A
    // missing key gives an empty string, so absent and stored-but-empty look the same here.
    return QSettings().value(key).toString();
}

} // namespace

// How many connections the timer's timeout has (QObject::receivers is protected).
struct TimerConnections : QTimer
{
    static int count(QTimer* timer)
    {
        // Through a member pointer taken here: casting the timer down to this type would be undefined.
        const auto receivers = &TimerConnections::receivers;
        // A null timer gives -1, which keeps "no such timer" apart from "a timer without
        // connections", which gives 0. The member pointer has QObject as its class, so it can be
        // applied to any QTimer.
        return timer ? (timer->*receivers)(SIGNAL(timeout())) : -1;
    }
};

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test but fills the table for the slot it is named after, and that slot then runs once per row.
class TestOldCoreAndNativePluginUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void versionText_data();
    void versionText();
    void pluginCheckComparesWithTheShippedVersion_data();
    void pluginCheckComparesWithTheShippedVersion();
    void eachKindIsCheckedFromZero();
    void oneOutdatedReportPerRun();
    void photoCataloguePluginComparesItsStartScript();
    void outcomesAreRecordedAndReportedOncePerShippedVersion();
    void firmwareSuccessStoresTheVersionParts_data();
    void firmwareSuccessStoresTheVersionParts();
    void screenImagesSuccessStoresThePackVersion();
    void oneWorkerAtATime();
    void versionRequestReachesAnOpenCore();

private:
    VersionUtility::VersionNumber shipped;
};

void TestOldCoreAndNativePluginUpdater::initTestCase()
{
    qRegisterMetaType<QuorvelDefinitions::NativePluginType>();
    shipped = shippedPluginVersion();
    // The comparisons below need a shipped version with room below it.
    QVERIFY(shipped.major > 0 && shipped.minor > 0 && shipped.patch > 0);
}

void TestOldCoreAndNativePluginUpdater::init()
{
    // Runs before each data row as well as before each plain test. Without it a version stored by
    // one row would still be there for the "nothing stored" row.
    TestEnvironment::clearSettings();
}

void TestOldCoreAndNativePluginUpdater::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 1 << 4 << 6136 << "1.4.6136";
    QTest::newRow("zero") << 0 << 0 << 0 << "0.0.0";
    QTest::newRow("negative part") << 2 << -1 << 7 << "2.-1.7";
}

void TestOldCoreAndNativePluginUpdater::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(QString, text);
    VersionUtility::VersionNumber version;
    // The table columns are int, but the parts are narrowed to 16 bits here, so row values have to
    // stay within -32768 to 32767. 6136 fits.
    version.major = qint16(major);
    version.minor = qint16(minor);
    version.patch = qint16(patch);
    QCOMPARE(VersionUtility::versionToString(version), text);
}

void TestOldCoreAndNativePluginUpdater::pluginCheckComparesWithTheShippedVersion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("outdated");
    // Read afresh instead of from the member, through the same helper that initTestCase uses, so
    // the rows do not depend on the fixture's state.
    const VersionUtility::VersionNumber s = shippedPluginVersion();
    const struct
    {
        const char* name;
        int type;
    } kinds[] = {{"video host", QuorvelDefinitions::PPRO_PLUGIN},
                 {"audio host", QuorvelDefinitions::AU_PLUGIN},
                 {"keyboard map", QuorvelDefinitions::CO9_PLUGIN}};
    for (const auto& kind : kinds) {
        const QByteArray name(kind.name);
        // A data column accepts only its declared type, so bare version parts are cast to int,
        // whereas s.minor - 1 is an int already. The temporary QByteArray lasts until the end of
        // the statement, which is enough because newRow copies the name.
        QTest::newRow(QByteArray(name + ": equal").constData()) << kind.type << int(s.major) << int(s.minor) << int(s.patch) << false;
        // Shows that parts are compared in order of weight. With a shipped 1.4.10 this stores
        // 1.3.19, which is outdated although its patch is higher.
        QTest::newRow(QByteArray(name + ": older minor, newer patch").constData())
            << kind.type << int(s.major) << s.minor - 1 << s.patch + 9 << true;
        QTest::newRow(QByteArray(name + ": older patch").constData()) << kind.type << int(s.major) << int(s.minor) << s.patch - 1 << true;
        // The reverse case: with a shipped 1.4.10 this stores 2.0.0, which is current although its
        // minor and patch are lower.
        QTest::newRow(QByteArray(name + ": newer major").constData()) << kind.type << s.major + 1 << 0 << 0 << false;
        QTest::newRow(QByteArray(name + ": nothing stored").constData()) << kind.type << -1 << -1 << -1 << true;
    }
    // A part that is not stored counts as 0.
    QTest::newRow("patch missing") << int(QuorvelDefinitions::PPRO_PLUGIN) << int(s.major) << int(s.minor) << -1 << true;
}

void TestOldCoreAndNativePluginUpdater::pluginCheckComparesWithTheShippedVersion()
{
    QFETCH(int, type);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(bool, outdated);
    // Stored before the updater exists, so the result does not depend on whether it reads the
    // settings on construction or on the check.
    storeInstalled(type, major, minor, patch);
    OldCoreAndNativePluginUpdater updater;
    QCOMPARE(updater.checkNativePluginUpdate(type), outdated);
}

void TestOldCoreAndNativePluginUpdater::eachKindIsCheckedFromZero()
{
    // The video host's plug-in is newer than the shipped one; the keyboard map has no stored version
    // and must not be judged by the video host's.
    storeInstalled(QuorvelDefinitions::PPRO_PLUGIN, shipped.major + 1, 0, 0);
    // Both checks must use one updater and keep this order. If the parts read for the video host
    // were carried over, the keyboard map would seem to have the newer major version and the
    // second check would return false.
    OldCoreAndNativePluginUpdater updater;
    QVERIFY(!updater.checkNativePluginUpdate(QuorvelDefinitions::PPRO_PLUGIN));
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::CO9_PLUGIN));
}

void TestOldCoreAndNativePluginUpdater::oneOutdatedReportPerRun()
{
    RecordingReporter reporter;
    // The video host's key is set although the audio host is checked first, because the event's
    // user property is expected to carry this value whichever kind is reported.
    QSettings().setValue(QStringLiteral("reportedPProNativePluginVer"), QStringLiteral("1.0.0"));
    // The fixed patch 5 makes the reported text predictable: with a shipped 1.4.x the event must
    // say 1.3.5, the installed version and not the shipped one.
    storeInstalled(QuorvelDefinitions::AU_PLUGIN, shipped.major, shipped.minor - 1, 5);
    OldCoreAndNativePluginUpdater updater;
    // Each of the three checks still returns true. Only the reporting is limited, and the limit
    // spans kinds: the keyboard map's check adds no event after the audio host's.
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::AU_PLUGIN));
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::CO9_PLUGIN));
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::AU_PLUGIN));

    QCOMPARE(reporter.events.size(), 1);
    const RecordingReporter::Event& event = reporter.events.at(0);
    QCOMPARE(event.type, QuorvelDefinitions::NATIVE_PLUGIN_UPDATING);
    QCOMPARE(event.eventProperties,
             (QVariantMap{{QStringLiteral("Action"), QStringLiteral("Instance with outdated NP version")},
                          {QStringLiteral("Version"), QStringLiteral("%1.%2.5").arg(shipped.major).arg(shipped.minor - 1)}}));
    QCOMPARE(event.userProperties, (QVariantMap{{QStringLiteral("Native Plugin Version"), QStringLiteral("1.0.0")}}));
}

void TestOldCoreAndNativePluginUpdater::photoCataloguePluginComparesItsStartScript()
{
    QTemporaryDir home;
    // Points the updater at an empty temporary folder, so the outcome does not depend on a plug-in
    // that is really installed on the machine.
    QSettings().setValue(HostPluginFolders::LIGHTROOM_MODULES_KEY, home.path());
    OldCoreAndNativePluginUpdater updater;
    // Not installed: always due.
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::LR_PLUGIN));

    const QString shippedScript = QCoreApplication::applicationDirPath()
                                  + QStringLiteral("/../Resources/setup/Vellacor.lrplugin/start.lua");
    const QDateTime shippedTime = QFileInfo(shippedScript).lastModified();
    // A missing shipped script would give an invalid time, and the offsets below would then mean
    // nothing.
    QVERIFY(shippedTime.isValid());
    QDir(home.path()).mkpath(QStringLiteral("Vellacor.lrplugin"));
    // Opening for writing creates an empty file, so its content differs from any non-empty shipped
    // script and the cases turn on the modification time. It stays open through the loop because
    // setFileTime fails on a closed file.
    QFile installed(home.filePath(QStringLiteral("Vellacor.lrplugin/start.lua")));
    QVERIFY(installed.open(QIODevice::WriteOnly));
    const struct
    {
        qint64 offsetSeconds;
        bool outdated;
    } cases[] = {{0, false}, {-60, true}, {60, false}};
    for (const auto& c : cases) {
        QVERIFY(installed.setFileTime(shippedTime.addSecs(c.offsetSeconds), QFileDevice::FileModificationTime));
        QCOMPARE(updater.checkNativePluginUpdate(QuorvelDefinitions::LR_PLUGIN), c.outdated);
    }
}

void TestOldCoreAndNativePluginUpdater::outcomesAreRecordedAndReportedOncePerShippedVersion()
{
    RecordingReporter reporter;
    LogTail log;
    const QString version = VersionUtility::versionToString(shipped);
    NativePluginInstaller installer;
    // The updater listens to this installer, so emitting its signals below plays out an install
    // without running one. The installer is declared first and therefore outlives the updater.
    OldCoreAndNativePluginUpdater updater(nullptr, &installer);
    QSignalSpy restarts(&updater, &OldCoreAndNativePluginUpdater::appsRestartRequired);
    // Captures the reporter by reference, so each call lists the events recorded up to that
    // moment, in order.
    const auto actions = [&reporter]() {
        QStringList list;
        for (const RecordingReporter::Event& event : reporter.events)
            list.append(event.eventProperties.value(QStringLiteral("Action")).toString());
        return list;
    };

    // Outdated (nothing stored) and reported as such, then installed.
    QVERIFY(updater.checkNativePluginUpdate(QuorvelDefinitions::AU_PLUGIN));
    emit installer.success(QuorvelDefinitions::AU_PLUGIN);
    QCOMPARE(restarts.size(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("aunativeplugin/Ma")).toInt(), int(shipped.major));
    QCOMPARE(QSettings().value(QStringLiteral("aunativeplugin/mi")).toInt(), int(shipped.minor));
    QCOMPARE(QSettings().value(QStringLiteral("aunativeplugin/pa")).toInt(), int(shipped.patch));
    QCOMPARE(storedText(QStringLiteral("reportedAuNativePluginVer")), version);
    QCOMPARE(actions(), (QStringList{QStringLiteral("Instance with outdated NP version"), QStringLiteral("Success")}));
    QCOMPARE(reporter.events.last().eventProperties.value(QStringLiteral("Version")).toString(), version);
    // The video host's reported version stands for every kind; none is stored yet.
    QCOMPARE(reporter.events.last().userProperties.value(QStringLiteral("Native Plugin Version")).toString(), QString());

    // Further outcomes for the same shipped version are not reported again, a success still records.
    QSettings().remove(QStringLiteral("aunativeplugin"));
    emit installer.error(QuorvelDefinitions::AU_PLUGIN, QStringLiteral("Installation failed"));
    emit installer.success(QuorvelDefinitions::AU_PLUGIN);
    QCOMPARE(QSettings().value(QStringLiteral("aunativeplugin/pa")).toInt(), int(shipped.patch));
    QCOMPARE(reporter.events.size(), 2);

    // The video host: the first outcome wins, and the user property is read after it is stored.
    installer.installationRejected(QuorvelDefinitions::PPRO_PLUGIN);
    emit installer.error(QuorvelDefinitions::PPRO_PLUGIN, QStringLiteral("Native plugin not found"));
    // The first two events belong to the audio host, so mid(2) leaves those of the video host. The
    // error that follows the rejection adds nothing, since the rejection has already stored the
    // reported version.
    QCOMPARE(actions().mid(2), QStringList{QStringLiteral("Rejected")});
    QCOMPARE(reporter.events.last().userProperties.value(QStringLiteral("Native Plugin Version")).toString(), version);
    // Reporting is held back by this stored key, so removing it lets the same updater report again
    // for the same shipped version. The event's action is then the installer's message with
    // "Error: " in front.
    QSettings().remove(QStringLiteral("reportedPProNativePluginVer"));
    emit installer.error(QuorvelDefinitions::PPRO_PLUGIN, QStringLiteral("Native plugin not found"));
    QCOMPARE(actions().mid(3), QStringList{QStringLiteral("Error: Native plugin not found")});

    // The photo-catalogue folder only asks for the restart notice; the keyboard map records its
    // version but has nothing to report under.
    const int reported = reporter.events.size();
    emit installer.success(QuorvelDefinitions::LR_PLUGIN);
    emit installer.error(QuorvelDefinitions::LR_PLUGIN, QStringLiteral("Installation failed"));
    // Three notices: two audio host successes and the photo-catalogue success. The rejection and
    // the errors have added none.
    QCOMPARE(restarts.size(), 3);
    emit installer.success(QuorvelDefinitions::CO9_PLUGIN);
    QCOMPARE(QSettings().value(QStringLiteral("pa")).toInt(), int(shipped.patch));
    QCOMPARE(reporter.events.size(), reported);
    // The first filter finds the one line logged by nativePluginSuccess, and the wider second
    // filter shows that no other method logged an invalid call during this test.
    QCOMPARE(log.lines().filter(QStringLiteral("OldCoreAndNativePluginUpdater::nativePluginSuccess invalid call")).size(),
             1);
    QCOMPARE(log.lines().filter(QStringLiteral("invalid call")).size(), 1);
}

void TestOldCoreAndNativePluginUpdater::firmwareSuccessStoresTheVersionParts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("stored");
    // The parts are expected as text. "1.4" lacks a third part and "1..7" has an empty middle one,
    // and in both cases "0" is stored, so all three keys exist after a success.
    QTest::newRow("three parts") << "1.4.6136" << QStringList{"1", "4", "6136"};
    QTest::newRow("two parts") << "1.4" << QStringList{"1", "4", "0"};
    QTest::newRow("empty part") << "1..7" << QStringList{"1", "0", "7"};
}

void TestOldCoreAndNativePluginUpdater::firmwareSuccessStoresTheVersionParts()
{
    QFETCH(QString, version);
    QFETCH(QStringList, stored);
    OldCoreAndNativePluginUpdater updater;
    QSignalSpy successes(&updater, &OldCoreAndNativePluginUpdater::success);
    updater.firmwareSuccess(version);
    QCOMPARE(successes.size(), 1);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("firmware/Ma")), QVariant(stored.at(0)));
    QCOMPARE(settings.value(QStringLiteral("firmware/mi")), QVariant(stored.at(1)));
    QCOMPARE(settings.value(QStringLiteral("firmware/pa")), QVariant(stored.at(2)));
    QCOMPARE(updater.getFirmwareVersionSettings(), QStringLiteral("0.0.0"));
}

void TestOldCoreAndNativePluginUpdater::screenImagesSuccessStoresThePackVersion()
{
    VersionUtility::VersionNumber pack;
    VersionUtility::getCurrentScreenPackVersion(&pack);
    SerialHandler::getInstance()->state = SerialHandler::CLOSED;
    OldCoreAndNativePluginUpdater updater;
    // Started and ended without a core: the version comes from the pack this build carries.
    QSignalSpy ended(&updater, &OldCoreAndNativePluginUpdater::askForForceRetry);
    updater.performScreenImageUpdate();
    QVERIFY(ended.wait(60000));
    QSignalSpy successes(&updater, &OldCoreAndNativePluginUpdater::success);
    // Called directly in place of a real transfer, which cannot happen with the serial state
    // closed. The expected parts are those of the pack read at the top.
    updater.screenImagesSuccess();
    QCOMPARE(successes.size(), 1);
    QVERIFY(!updater.isUpdateInProgress());
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("screenpack/Ma")).toInt(), int(pack.major));
    QCOMPARE(settings.value(QStringLiteral("screenpack/mi")).toInt(), int(pack.minor));
    QCOMPARE(settings.value(QStringLiteral("screenpack/pa")).toInt(), int(pack.patch));
}

void TestOldCoreAndNativePluginUpdater::oneWorkerAtATime()
{
    SerialHandler::getInstance()->state = SerialHandler::CLOSED;
    // Held by pointer so that the test can destroy the updater at a chosen moment, while a worker
    // is running.
    auto updater = std::make_unique<OldCoreAndNativePluginUpdater>();
    QSignalSpy errors(updater.get(), &OldCoreAndNativePluginUpdater::updateError);
    QSignalSpy retries(updater.get(), &OldCoreAndNativePluginUpdater::askForForceRetry);

    // The first start runs; the others find it running and start nothing.
    QCOMPARE(updater->performFirmwareUpdate(true, 0), 0);
    QVERIFY(updater->isUpdateInProgress());
    QCOMPARE(updater->performFirmwareUpdate(true, 0), 0);
    QCOMPARE(updater->performScreenImageUpdate(), 0);
    // A run may end in either signal, so the two counts are added: one worker must give exactly
    // one outcome, whichever it is.
    QTRY_VERIFY_WITH_TIMEOUT(errors.size() + retries.size() == 1, 60000);
    QVERIFY(!updater->isUpdateInProgress());
    // Whatever a second worker would have reported has had time to arrive.
    QTest::qWait(1000);
    QCOMPARE(errors.size() + retries.size(), 1);

    // Started again after its failure: a new worker replaces the old one.
    QCOMPARE(updater->performFirmwareUpdate(true, 0), 0);
    // The total goes from 1 to 2, which shows that the earlier failure does not block a later
    // start.
    QTRY_VERIFY_WITH_TIMEOUT(errors.size() + retries.size() == 2, 60000);
    // A screen-image worker still running when the coordinator goes is stopped first.
    QCOMPARE(updater->performScreenImageUpdate(), 0);
    QVERIFY(updater->isUpdateInProgress());
    updater.reset();
}

void TestOldCoreAndNativePluginUpdater::versionRequestReachesAnOpenCore()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(10000));
    SerialHandler* serialHandler = SerialHandler::getInstance();
    OldCoreAndNativePluginUpdater updater;
    QList<QByteArray> commands;

    serialHandler->state = SerialHandler::CLOSED;
    // With the state closed the request must send nothing, even though the link itself is
    // connected. The empty list also gives the next reading a known starting point.
    updater.checkFirmwareAndScreenUpdateFromCore();
    QVERIFY(takeDeviceCommands(link, &commands));
    QVERIFY(commands.isEmpty());

    serialHandler->state = SerialHandler::OPEN;
    updater.checkFirmwareAndScreenUpdateFromCore();
    // The second call is deliberate: it must send its own command, and it would reveal a timer
    // that gains a connection with each request.
    updater.checkFirmwareAndScreenUpdateFromCore();
    QVERIFY(takeDeviceCommands(link, &commands));
    QCOMPARE(commands, (QList<QByteArray>{"{\"core\":{\"send_version\":1}}", "{\"core\":{\"send_version\":1}}"}));
    // Each request restarts the one wait; it does not add a further connection to the timer.
    QCOMPARE(TimerConnections::count(updater.findChild<QTimer*>(QStringLiteral("versionReplyTimer"))), 1);
    // The handler is a singleton that outlives this test, so the open state is not left behind.
    serialHandler->state = SerialHandler::CLOSED;
}

// The .moc include that follows has to stay, because the class with Q_OBJECT is defined in this
// source file and not in a header.
FABRANE_TEST_MAIN(TestOldCoreAndNativePluginUpdater)
#include "tst_oldcoreandnativepluginupdater.moc"
