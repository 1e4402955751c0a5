/*
 * Checks how user preferences are read, changed, stored and announced, from simple flags to
 * feature roll-outs, launch at login, integration folders and the view from QML. Each case starts
 * with cleared settings, builds its own `UserPreferences`, and compares the stored keys, the
 * signals and the exact log lines after each change. A restart is played by making a second object
 * that has to find what the first one left. For features, a stored choice of the user and a
 * percentage from the feed are weighed together; the percentage is compared with a bucket that
 * belongs to the client id.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "platform/LoginItem.h"
#include "profiles/AppModel.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/LogUtilities.h"
#include "shell/QuorvelTranslations.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The same text is the feature's name in the tables and the last part of its roll-out key,
// `rollouts/SOFTWARE_UPDATE`.
const QString kSoftwareUpdate = QStringLiteral("SOFTWARE_UPDATE");

// Worked out at each call from the current configuration location. `init` deletes the file at this
// path, so it has to lie under the test root, which `launchAtLoginWritesTheAutostartEntry` checks.
QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/com.trelquista.Fabrane.desktop");
}

// Calls the getter by name through the meta-object, so that one test body can serve every row of
// `flagSetters_data`. The getter must therefore be invokable by name and return a bool; `value`
// stays false if the call fails.
bool invokeGetter(UserPreferences* preferences, const char* getter)
{
    bool value = false;
    QMetaObject::invokeMethod(preferences, getter, Q_RETURN_ARG(bool, value));
    return value;
}

// A login item whose file can't be written, as on a read-only home folder.
class ReadOnlyLoginItem : public LoginItem
{
public:
    // The path need not exist, as no method here touches the disk. It comes back in the error line
    // that `unwritableLoginItemIsLogged` expects.
    QString location() const override { return QStringLiteral("/read-only/autostart/entry.desktop"); }
    bool runAtLoad() const override { return false; }
    bool enable(const QString&) override { return false; }
    bool disable() override { return false; }
};

} // namespace

// The cases share no preferences object. What could pass from one to the next is the settings
// file, the writer's waiting values and the autostart entry, and `init` deals with all three.
class TestUserPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsWithNothingStored();
    void storedChoicesAreReadBack();
    void flagSetters_data();
    void flagSetters();
    void modeSwitchingTellsTheServiceFirst();
    void syncResendsTwoPreferences();
    void quickStartState();
    void rolloutBuckets_data();
    void rolloutBuckets();
    void defaultHoldsOnceTheClientIdExists();
    void receivingRollouts();
    void featureTables();
    void storedOptOutWinsOverTheRollout();
    void launchAtLoginWritesTheAutostartEntry();
    void unwritableLoginItemIsLogged();
    void customIntegrationFolders();
    void restartRequiredFollowsTheLanguageChoice();
    void publishedToQml();
};

// QTest calls this before each test function and again before each data row, so a row never sees
// what the row before it stored.
void TestUserPreferences::init()
{
    // What an earlier case left waiting would otherwise reach the cleared file.
    SettingsWriter::getInstance()->flush();
    TestEnvironment::clearSettings();
    QFile::remove(autostartEntryPath());
}

void TestUserPreferences::defaultsWithNothingStored()
{
    UserPreferences preferences;
    // An object made on the stack becomes the instance as well, so code that asks for the instance
    // reaches the object under test.
    QCOMPARE(UserPreferences::getInstance(), &preferences);
    QVERIFY(!preferences.isCloseToTray());
    QVERIFY(preferences.isShowNotifications());
    QVERIFY(!preferences.showLiveValues());
    QVERIFY(preferences.isAppListening());
    QVERIFY(preferences.showAnimations());
    QVERIFY(preferences.isDynamicColorEnabled());
    QVERIFY(!preferences.showManualEntry());
    QVERIFY(preferences.isModeSwitchingEnabled());
    QVERIFY(preferences.isAutoProfileSwitchingEnabled());
    QVERIFY(preferences.showQuickStart());
    QVERIFY(!preferences.rememberShowQuick());
    QVERIFY(preferences.showQuickMap().isEmpty());
    QVERIFY(preferences.getQSModuleNums().isEmpty());
    QVERIFY(preferences.getQSTags().isEmpty());
    // This reads the autostart entry and not a settings key; it is false here because `init`
    // removed the entry.
    QVERIFY(!preferences.isRunAtLoad());
    // Reading the defaults stores nothing.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestUserPreferences::storedChoicesAreReadBack()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("closeToTray"), true);
        settings.setValue(QStringLiteral("showHud"), false);
        settings.setValue(QStringLiteral("showLiveValues"), true);
        // An INI file hands a stored boolean back as text, so the word "false" has to be read as
        // false and not as a filled-in value.
        settings.setValue(QStringLiteral("animations"), QStringLiteral("false"));
        settings.setValue(QStringLiteral("showQuickStart"), false);
        // A value of the wrong type has to give an empty map, as if nothing were stored.
        settings.setValue(QStringLiteral("showQuickMap"), QStringLiteral("not a map"));
        settings.setValue(QStringLiteral("qsTags"), QVariantMap{{QStringLiteral("app"), QStringList{"a"}}});
    }
    UserPreferences preferences;
    QVERIFY(preferences.isCloseToTray());
    QVERIFY(!preferences.isShowNotifications());
    // Live values start off at every run although the key says otherwise.
    QVERIFY(!preferences.showLiveValues());
    QVERIFY(!preferences.showAnimations());
    QVERIFY(!preferences.showQuickStart());
    QVERIFY(preferences.showQuickMap().isEmpty());
    QCOMPARE(preferences.getQSTags().value(QStringLiteral("app")).toStringList(), QStringList{"a"});
}

// `initial` is the default with nothing stored. `changeOnly` marks setters that do nothing when
// given the value they already hold. `notify` is the signature of the change signal, or empty
// where none is checked, and `toService` tells whether the choice is also sent on through
// `preferenceUpdateRequested`.
void TestUserPreferences::flagSetters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("changeOnly");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<QString>("notify");
    QTest::addColumn<bool>("toService");

    QTest::newRow("close to tray") << "setCloseToTray" << "isCloseToTray" << "closeToTray" << false << false
                                   << "UserPreferences::setCloseToTray : " << "" << false;
    QTest::newRow("heads-up display") << "setShowNotifications" << "isShowNotifications" << "showHud" << true << false
                                      << "UserPreferences::setShowNotifications : " << "" << false;
    // The log texts are compared exactly, so their differences matter: this one has no space
    // before the colon, unlike its neighbours.
    QTest::newRow("live values") << "setShowLiveValues" << "showLiveValues" << "showLiveValues" << false << false
                                 << "UserPreferences::setShowLiveValues: " << "" << false;
    QTest::newRow("app listening") << "setAppListening" << "isAppListening" << "appListening" << true << true
                                   << "UserPreferences::setAppListening : " << "" << false;
    // The expected line starts with the getter's name, although it is the setter that logs it.
    QTest::newRow("animations") << "setAnimations" << "showAnimations" << "animations" << true << false
                                << "UserPreferences::showAnimations : " << "animationsChanged(bool)" << false;
    QTest::newRow("dynamic colour") << "setDynamicColorEnabled" << "isDynamicColorEnabled" << "dynamicColorEnabled"
                                    << true << true << "UserPreferences::dynamicColorEnabled : " << "" << true;
    QTest::newRow("manual entry") << "setManualEntry" << "showManualEntry" << "showManualEntry" << false << true
                                  << "UserPreferences::setManualEntry : " << "showManualEntryChanged(bool)" << false;
    QTest::newRow("mode switching") << "setModeSwitchingEnabled" << "isModeSwitchingEnabled" << "modeSwitchingEnabled"
                                    << true << true << "UserPreferences::modeSwitchingEnabled : "
                                    << "modeSwitchingEnabledChanged(bool)" << true;
    QTest::newRow("auto profile switching")
        << "setAutoProfileSwitchingEnabled" << "isAutoProfileSwitchingEnabled" << "autoProfileSwitchingEnabled" << true
        << true << "UserPreferences::autoProfileSwitchingEnabled : " << "" << true;
    QTest::newRow("show quick start") << "setShowQuickStart" << "showQuickStart" << "showQuickStart" << true << false
                                      << "UserPreferences::showQuickStart : " << "showQuickStartChanged(bool)" << false;
    QTest::newRow("remember quick start") << "setRememberShowQuick" << "rememberShowQuick" << "rememberShowQuick"
                                          << false << false << "UserPreferences::rememberShowQuick : " << "" << false;
}

// Each setter first gets the value it holds (its rule decides whether anything happens), then the
// other value (key written, one log line, its signal, and the service told when it keeps the choice).
void TestUserPreferences::flagSetters()
{
    QFETCH(QString, setter);
    QFETCH(QString, getter);
    QFETCH(QString, key);
    QFETCH(bool, initial);
    QFETCH(bool, changeOnly);
    QFETCH(QString, logText);
    QFETCH(QString, notify);
    QFETCH(bool, toService);

    UserPreferences preferences;
    QSignalSpy serviceSpy(&preferences, &UserPreferences::preferenceUpdateRequested);
    // Stays null for the rows without a signal, so each later use asks for it first.
    QScopedPointer<QSignalSpy> notifySpy;
    // The signature is only known at run time, so the SIGNAL macro can't be used. The leading "2"
    // is the mark that macro puts before a signal's signature, giving for example
    // "2animationsChanged(bool)".
    if (!notify.isEmpty())
        notifySpy.reset(new QSignalSpy(&preferences, QByteArray("2" + notify.toLatin1()).constData()));
    LogTail log;

    QVERIFY(QMetaObject::invokeMethod(&preferences, setter.toLatin1().constData(), Q_ARG(bool, initial)));
    QVERIFY(log.lines().isEmpty());
    // A setter with `changeOnly` leaves the key out when the value is the one it holds; the others
    // store it even then. Neither kind logs a line or tells the service.
    QCOMPARE(QSettings().contains(key), !changeOnly);
    QCOMPARE(serviceSpy.count(), 0);
    // The setters that store an unchanged value also emit their signal for it, which is why one
    // emission is expected here.
    if (notifySpy)
        QCOMPARE(notifySpy->count(), changeOnly ? 0 : 1);

    // The log and the signal spy start again from nothing, so that the counts below belong to the
    // real change alone. The service spy needs no clearing, as it was just found empty.
    log.reset();
    if (notifySpy)
        notifySpy->clear();
    QVERIFY(QMetaObject::invokeMethod(&preferences, setter.toLatin1().constData(), Q_ARG(bool, !initial)));
    QCOMPARE(invokeGetter(&preferences, getter.toLatin1().constData()), !initial);
    QCOMPARE(QSettings().value(key).toBool(), !initial);
    // The new value is the opposite of `initial`. For close to tray, which starts as false, the
    // whole line is "Debug: UserPreferences::setCloseToTray : true".
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Debug: ") + logText + (initial ? "false" : "true")});
    if (notifySpy) {
        QCOMPARE(notifySpy->count(), 1);
        QCOMPARE(notifySpy->first().first().toBool(), !initial);
    }
    QCOMPARE(serviceSpy.count(), toService ? 1 : 0);
    if (toService) {
        // The service gets the preference under its settings key, so renaming a key also changes
        // what the service is told.
        QCOMPARE(serviceSpy.first().at(0).toString(), key);
        QCOMPARE(serviceSpy.first().at(1), QVariant(!initial));
    }
}

void TestUserPreferences::modeSwitchingTellsTheServiceFirst()
{
    UserPreferences preferences;
    // Both connections add to one list and run during the emission, so the list shows the order of
    // the two signals. The service has to hear of the new value before anyone reacts to the
    // change.
    QStringList order;
    connect(&preferences, &UserPreferences::preferenceUpdateRequested, this,
            [&](const QString& key, const QVariant& value) { order << key + '=' + value.toString(); });
    connect(&preferences, &UserPreferences::modeSwitchingEnabledChanged, this,
            [&](bool enabled) { order << QStringLiteral("changed=") + (enabled ? "true" : "false"); });
    preferences.setModeSwitchingEnabled(false);
    QCOMPARE(order, QStringList({"modeSwitchingEnabled=false", "changed=false"}));
}

void TestUserPreferences::syncResendsTwoPreferences()
{
    UserPreferences preferences;
    preferences.setDynamicColorEnabled(false);
    // Changed on purpose although `sync` does not send it: only mode switching and dynamic colour
    // are expected below.
    preferences.setAutoProfileSwitchingEnabled(false);
    // The spy is made after the two setters, whose own requests would otherwise be counted with
    // those of `sync`.
    QSignalSpy serviceSpy(&preferences, &UserPreferences::preferenceUpdateRequested);
    LogTail log;

    preferences.sync();
    QCOMPARE(log.lines(), QStringList{"Info: UserPreferences::sync : Synchronizing user preferences with Brenix"});
    QCOMPARE(serviceSpy.count(), 2);
    // Mode switching is sent although it still has its default, so `sync` does not depend on a
    // value having been changed.
    QCOMPARE(serviceSpy.at(0), QVariantList({"modeSwitchingEnabled", true}));
    QCOMPARE(serviceSpy.at(1), QVariantList({"dynamicColorEnabled", false}));
}

// The first object is gone and the writer flushed before the second is made, so what the second
// one knows has to come from the stored settings.
void TestUserPreferences::quickStartState()
{
    const QVariantMap moduleNums{{QStringLiteral("buttons"), QVariantList{1, 2}}};
    {
        UserPreferences preferences;
        QSignalSpy mapSpy(&preferences, &UserPreferences::showQuickMapChanged);
        preferences.setShowQuickMap(QStringLiteral("p1"), true);
        preferences.setShowQuickMap(QStringLiteral("p2"), false);
        QCOMPARE(mapSpy.count(), 2);
        // Each signal carries the whole map and not just the changed entry. The false of "p2" is
        // kept as an entry of its own.
        QCOMPARE(mapSpy.last().first().toMap(), QVariantMap({{"p1", true}, {"p2", false}}));
        preferences.setQSModuleNums(moduleNums);
        preferences.setQSTagsForApp(QStringLiteral("app.one"), {QStringLiteral("Edit")});
        // An app with no tags is still stored: its key has to be there after the restart.
        preferences.setQSTagsForApp(QStringLiteral("app.two"), {});
    }
    // The run's last write.
    SettingsWriter::getInstance()->flush();
    UserPreferences restarted;
    QCOMPARE(restarted.showQuickMap(), QVariantMap({{"p1", true}, {"p2", false}}));
    QCOMPARE(restarted.getQSModuleNums(), moduleNums);
    QCOMPARE(restarted.getQSTags().keys(), QStringList({"app.one", "app.two"}));
    QCOMPARE(restarted.getQSTags().value(QStringLiteral("app.one")).toStringList(), QStringList{"Edit"});
}

// An invalid QVariant means that the key is left out of the settings. Without a client id or
// without a percentage the feature is on; with both, it is on only if the bucket is below the
// percentage.
void TestUserPreferences::rolloutBuckets_data()
{
    QTest::addColumn<QVariant>("clientId");
    QTest::addColumn<QVariant>("percentage");
    QTest::addColumn<bool>("enabled");

    // Buckets of the ids below: "a1b2c3" 3, "client-0001" 78, "x" 67, "" 79.
    QTest::newRow("no client id, 0%") << QVariant() << QVariant(0u) << true;
    QTest::newRow("no client id, nothing stored") << QVariant() << QVariant() << true;
    // No roll-out has arrived yet (offline, or a feed without one): the default holds.
    QTest::newRow("nothing stored") << QVariant("a1b2c3") << QVariant() << true;
    QTest::newRow("0%") << QVariant("a1b2c3") << QVariant(0u) << false;
    QTest::newRow("100%") << QVariant("a1b2c3") << QVariant(100u) << true;
    // A percentage that makes no sense switches the feature off, as 0% does; it does not fall back
    // to the default.
    QTest::newRow("150% counts as 0") << QVariant("a1b2c3") << QVariant(150u) << false;
    QTest::newRow("not a number") << QVariant("a1b2c3") << QVariant("most") << false;
    QTest::newRow("negative") << QVariant("a1b2c3") << QVariant(-5) << false;
    // The comparison is strict: the bucket 3 is not below 3, so 3% leaves this client out, while
    // the 4% of the next row takes it in.
    QTest::newRow("at the bucket") << QVariant("a1b2c3") << QVariant(3u) << false;
    QTest::newRow("just above the bucket") << QVariant("a1b2c3") << QVariant(4u) << true;
    QTest::newRow("high bucket, at it") << QVariant("client-0001") << QVariant(78u) << false;
    QTest::newRow("high bucket, above") << QVariant("client-0001") << QVariant(79u) << true;
    // The bucket 67 is not below 50, so the feature is off.
    QTest::newRow("half") << QVariant("x") << QVariant(50u) << false;
    QTest::newRow("empty client id still buckets") << QVariant("") << QVariant(80u) << true;
}

void TestUserPreferences::rolloutBuckets()
{
    QFETCH(QVariant, clientId);
    QFETCH(QVariant, percentage);
    QFETCH(bool, enabled);
    {
        QSettings settings;
        // The keys are written only for valid values, because a missing key and a stored 0 lead to
        // different results.
        if (clientId.isValid())
            settings.setValue(QStringLiteral("Analytics-cid"), clientId);
        if (percentage.isValid())
            settings.setValue(QStringLiteral("rollouts/SOFTWARE_UPDATE"), percentage);
    }
    UserPreferences preferences;
    QCOMPARE(preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE), enabled);
    // With no choice of the user stored, the preference follows the roll-out, so both calls and
    // the list of enabled features agree. `storedOptOutWinsOverTheRollout` shows where they part.
    QCOMPARE(preferences.featurePreferenceEnabled(kSoftwareUpdate), enabled);
    QCOMPARE(preferences.getEnabledFeatures(), enabled ? QStringList{kSoftwareUpdate} : QStringList());
}

// The analytics client id is made on first use; until a roll-out percentage arrives the default
// still holds, and one that arrives then decides.
void TestUserPreferences::defaultHoldsOnceTheClientIdExists()
{
    // The id is not known in advance, and neither is its bucket. The case therefore uses 0%, which
    // is off for any bucket.
    QVERIFY(!LogUtilities::getAnalyticsUserCid().isEmpty());
    QVERIFY(QSettings().contains(QStringLiteral("Analytics-cid")));
    UserPreferences preferences;
    QVERIFY(preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
    preferences.setRollouts({{QStringLiteral("SOFTWARE_UPDATE"), 0u}});
    QVERIFY(!preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
}

void TestUserPreferences::receivingRollouts()
{
    // A fixed id is stored before the object is made, so that the bucket and the log lines below
    // are known.
    QSettings().setValue(QStringLiteral("Analytics-cid"), QStringLiteral("a1b2c3"));
    UserPreferences preferences;
    // Default-on until a percentage arrives; the bucket of "a1b2c3" is 3.
    QVERIFY(preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
    QSignalSpy updatedSpy(&preferences, &UserPreferences::rolloutsUpdated);
    LogTail log;

    // A feature this version does not know is not stored: the feed is outside input.
    preferences.setRollouts({{QStringLiteral("SOFTWARE_UPDATE"), 3u}, {QStringLiteral("LATER_FEATURE"), 50u}});
    // The feed held two features but the signal comes once for the whole feed.
    QCOMPARE(updatedSpy.count(), 1);
    QVERIFY(!preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
    QVERIFY(!QSettings().contains(QStringLiteral("rollouts/LATER_FEATURE")));
    // In the last line the first 3 is the percentage and the second the client's bucket; being
    // equal, they leave the feature off. The unknown feature gets no line of its own.
    QCOMPARE(log.lines(),
             QStringList({"Info: UserPreferences::setRollouts",
                          "Info: Settings Updated:: set Feature:SOFTWARE_UPDATE to 3",
                          "Info: UserPreferences::buildFeatureFlags rollout threshold for a1b2c3:SOFTWARE_UPDATE - 3% "
                          "current Threshold is: 3"}));

    // An empty feed changes nothing stored but still recomputes and tells the window.
    preferences.setRollouts({});
    QCOMPARE(updatedSpy.count(), 2);
    QVERIFY(!preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
    // One percent more puts the bucket 3 below the limit of 4, and the feature comes on without a
    // new object.
    preferences.setRollouts({{QStringLiteral("SOFTWARE_UPDATE"), 4u}});
    QVERIFY(preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
}

void TestUserPreferences::featureTables()
{
    UserPreferences preferences;
    QCOMPARE(preferences.getFeatures(), QStringList{kSoftwareUpdate});
    QCOMPARE(preferences.getFeatures(true), QStringList{kSoftwareUpdate});
    // The property is what QML reads, so it has to give the same list as the method.
    QCOMPARE(preferences.property("features").toStringList(), QStringList{kSoftwareUpdate});
    QCOMPARE(preferences.getFeatureName(UserPreferences::SOFTWARE_UPDATE), kSoftwareUpdate);
    QCOMPARE(preferences.getFeatureFromName(kSoftwareUpdate), UserPreferences::SOFTWARE_UPDATE);
    QCOMPARE(preferences.getFeatureDescription(kSoftwareUpdate), QStringLiteral("Check for updates on startup"));

    LogTail log;
    // 7 is no value of the enum, so the name has to come back empty with a warning.
    QCOMPARE(preferences.getFeatureName(UserPreferences::Feature(7)), QString());
    QCOMPARE(preferences.getFeatureFromName(QStringLiteral("TELEPORT")), UserPreferences::UNKNOWN_FEATURE);
    QVERIFY(!preferences.featureEnabled(QStringLiteral("TELEPORT")));
    QCOMPARE(preferences.getFeatureDescription(UserPreferences::UNKNOWN_FEATURE), QString());
    // One warning comes from each of the first three calls. The last call gives two: first the
    // unknown type, whose value is 1, and then the missing description, where the name is empty
    // and the line ends after the space.
    QCOMPARE(log.lines(), QStringList({"Warning: Unknown feature type 7", "Warning: Unknown feature TELEPORT",
                                       "Warning: Unknown feature TELEPORT", "Warning: Unknown feature type 1",
                                       "Warning: Cannot get description for feature "}));

    // A name that is no feature stores nothing.
    preferences.setFeatureEnabled(QStringLiteral("TELEPORT"), false);
    // Feature entries such as the roll-outs lie in groups, so no groups at all means that the
    // unknown name left nothing behind.
    QVERIFY(QSettings().childGroups().isEmpty());
}

// "Check for updates on startup" switched off is obeyed even where the roll-out reaches this
// installation; switched on, the roll-out still decides.
void TestUserPreferences::storedOptOutWinsOverTheRollout()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Analytics-cid"), QStringLiteral("a1b2c3"));
        // At 100% the roll-out reaches this client, so an off state below can only come from the
        // user's choice.
        settings.setValue(QStringLiteral("rollouts/SOFTWARE_UPDATE"), 100u);
    }
    {
        UserPreferences preferences;
        QVERIFY(preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
        QSignalSpy restartSpy(&preferences, &UserPreferences::restartRequiredChanged);
        LogTail log;

        preferences.setFeatureEnabled(kSoftwareUpdate, false);
        QCOMPARE(log.lines(), QStringList{"Info: UserPreferences::setFeatureEnabled : SOFTWARE_UPDATE = false"});
        // `restartRequiredChanged` is emitted even though its value is false: changing this
        // feature needs no restart.
        QCOMPARE(restartSpy.count(), 1);
        QCOMPARE(restartSpy.first().first().toBool(), false);
        QVERIFY(!preferences.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
        QVERIFY(!preferences.featurePreferenceEnabled(kSoftwareUpdate));
        QVERIFY(preferences.getEnabledFeatures().isEmpty());
        // The roll-out arriving later doesn't overrule the user either.
        preferences.setRollouts({{kSoftwareUpdate, 100u}});
        QVERIFY(!preferences.featureEnabled(kSoftwareUpdate));
    }
    {
        UserPreferences restarted;
        QVERIFY(!restarted.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
        // Called without a value, the setter switches the feature on.
        restarted.setFeatureEnabled(kSoftwareUpdate);
        restarted.setRollouts({{kSoftwareUpdate, 0u}});
        // The two answers part here. `featureEnabled` needs both the user's choice and the
        // roll-out, and 0% keeps it off. `featurePreferenceEnabled` and the list of enabled
        // features give the stored choice alone, which is on.
        QVERIFY(!restarted.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
        QVERIFY(restarted.featurePreferenceEnabled(UserPreferences::SOFTWARE_UPDATE));
        QCOMPARE(restarted.getEnabledFeatures(), QStringList{kSoftwareUpdate});
    }
    // Without a client id the feature is on by default, and the opt-out wins there too.
    QSettings().remove(QStringLiteral("Analytics-cid"));
    // The stored percentage is 0 by now, but without a client id it does not count, as the first
    // row of `rolloutBuckets_data` shows. What switches the feature off here is the stored
    // opt-out.
    UserPreferences withoutClientId;
    withoutClientId.setFeatureEnabled(kSoftwareUpdate, false);
    QVERIFY(!withoutClientId.featureEnabled(UserPreferences::SOFTWARE_UPDATE));
}

void TestUserPreferences::launchAtLoginWritesTheAutostartEntry()
{
    const QString entryPath = autostartEntryPath();
    // Checked before anything is written, so that the case stops here if the entry would land
    // outside the test's own folder.
    QVERIFY(entryPath.startsWith(TestEnvironment::root()));
    UserPreferences preferences;
    LogTail log;

    preferences.enableLaunchAtStartup();
    QVERIFY(preferences.isRunAtLoad());
    QFile entry(entryPath);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    // The line breaks on both sides make sure that the line holds the program's path and nothing
    // more.
    QVERIFY(text.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + '\n'));
    QCOMPARE(log.lines(), QStringList{"Debug: UserPreferences::enableLaunchAtStartup"});

    // Enabling again rewrites the entry without the line, as the window does at every start.
    log.reset();
    preferences.enableLaunchAtStartup();
    QVERIFY(log.lines().isEmpty());

    preferences.disableLaunchAtStartup();
    QVERIFY(!QFile::exists(entryPath));
    QVERIFY(!preferences.isRunAtLoad());
    QCOMPARE(log.lines(), QStringList{"Debug: UserPreferences::disableLaunchAtStartup"});

    // Switching off what is already off logs nothing and leaves no entry behind.
    log.reset();
    preferences.disableLaunchAtStartup();
    QVERIFY(log.lines().isEmpty());
    QVERIFY(!QFile::exists(entryPath));

    // The state is read from the entry, so a change behind the object's back is seen.
    preferences.enableLaunchAtStartup();
    // The second object is made while the first still exists and is told nothing; it finds the
    // entry by itself.
    UserPreferences restarted;
    QVERIFY(restarted.isRunAtLoad());
}

void TestUserPreferences::unwritableLoginItemIsLogged()
{
    // The preferences object takes over the login item, so the case can put in one that refuses
    // every change.
    UserPreferences preferences(nullptr, std::make_unique<ReadOnlyLoginItem>());
    LogTail log;
    preferences.enableLaunchAtStartup();
    preferences.disableLaunchAtStartup();
    const QString error = QStringLiteral("Debug: Error: QSettings file not writable! Location not writable for "
                                         "QSettings=/read-only/autostart/entry.desktop");
    // Enabling logs its own line and then the error. Disabling logs the error alone, because its
    // own line comes only when the item was on, and this one never is.
    QCOMPARE(log.lines(), QStringList({"Debug: UserPreferences::enableLaunchAtStartup", error, error}));
    QVERIFY(!preferences.isRunAtLoad());
}

void TestUserPreferences::customIntegrationFolders()
{
    UserPreferences preferences;
    QTemporaryDir integrations;
    // The space in the folder name checks that the path is passed on and compared as it is,
    // without quoting.
    const QString chosen = integrations.path() + QStringLiteral("/My Tool");
    QVERIFY(QDir().mkpath(chosen));
    QStringList startFolders;
    QString title;
    QString answer = chosen;
    // Takes the place of the folder dialog. It notes what it was asked and returns `answer`, which
    // it holds by reference, so the case can change the reply between calls.
    preferences.setFolderChooser([&](const QString& startFolder, const QString& dialogTitle) {
        startFolders << startFolder;
        title = dialogTitle;
        return answer;
    });
    AppModel* apps = AppModel::getInstance();
    AppModel::serveIntegrationFolders();
    QSignalSpy addSpy(apps, &AppModel::appAdded);
    QSignalSpy removeSpy(apps, &AppModel::appRemoved);

    // The chosen folder joins the application list, which tells the service.
    QCOMPARE(preferences.loadApp(), chosen);
    QCOMPARE(title, QStringLiteral("Select an integration folder"));
    QCOMPARE(addSpy.count(), 1);
    QCOMPARE(addSpy.first().first().toString(), chosen);
    QVERIFY(apps->getByPath(chosen));
    // The parent is stored as the chosen path with "/.." added, not in its shortened form, and the
    // comparison is with that exact text.
    QCOMPARE(QSettings().value(QStringLiteral("integrationsFolder")).toString(), chosen + QStringLiteral("/.."));

    // An empty answer stands for a cancelled dialog: `loadApp` returns an empty string, adds
    // nothing and keeps the stored folder.
    answer.clear();
    QCOMPARE(preferences.loadApp(), QString());
    // The first dialog starts in the home folder because nothing was stored yet; the second starts
    // in the parent of the folder chosen before.
    QCOMPARE(startFolders, QStringList({QDir::homePath(), chosen + QStringLiteral("/..")}));
    QCOMPARE(addSpy.count(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("integrationsFolder")).toString(), chosen + QStringLiteral("/.."));

    preferences.removeApp(chosen);
    QCOMPARE(removeSpy.count(), 1);
    QCOMPARE(removeSpy.first().first().toString(), chosen);
    QVERIFY(!apps->getByPath(chosen));
}

void TestUserPreferences::restartRequiredFollowsTheLanguageChoice()
{
    // The scoped pointer deletes the translations object when the case ends, so the language set
    // here does not stay in it.
    QScopedPointer<QuorvelTranslations> translations(QuorvelTranslations::getInstance());
    UserPreferences preferences;
    QSignalSpy restartSpy(&preferences, &UserPreferences::restartRequiredChanged);

    // Called before any change of language, which has to report that no restart is needed.
    preferences.languageChanged();
    translations->setAppLanguage(1);
    preferences.languageChanged();
    // Going back to the first language takes the need for a restart away again: what counts is the
    // difference from the language at the start, not that something was changed.
    translations->setAppLanguage(0);
    preferences.languageChanged();

    // The signal comes with each call, also with the first, where nothing has changed.
    QCOMPARE(restartSpy.count(), 3);
    QCOMPARE(restartSpy.at(0).first().toBool(), false);
    QCOMPARE(restartSpy.at(1).first().toBool(), true);
    QCOMPARE(restartSpy.at(2).first().toBool(), false);
}

void TestUserPreferences::publishedToQml()
{
    // Declared before the engine and so destroyed after it; the bindings below never outlive the
    // object they read.
    UserPreferences preferences;
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    // Set before the component is created, because its bindings look up the name `UserPreferences`
    // while the object is being built.
    engine.rootContext()->setContextProperty(QStringLiteral("UserPreferences"), &preferences);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property var features: UserPreferences.features\n"
                      "  property bool animations: UserPreferences.animations\n"
                      "  property bool mode: UserPreferences.modeSwitchingEnabled\n"
                      "  function switchOff() { UserPreferences.animations = false;\n"
                      "                         UserPreferences.setModeSwitchingEnabled(false);\n"
                      "                         UserPreferences.setShowQuickStart(); }\n"
                      "  property bool unknown: UserPreferences.featureEnabled(\"TELEPORT\")\n"
                      "}\n",
                      QUrl());
    // `create` returns null if the text does not compile; the next check then shows the engine's
    // own message.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("features").toStringList(), QStringList{kSoftwareUpdate});
    QVERIFY(object->property("animations").toBool());
    QVERIFY(!object->property("unknown").toBool());

    // The function goes three ways from QML: it writes a property, calls a setter with a value,
    // and calls a setter that has to fall back on its default argument.
    QMetaObject::invokeMethod(object.data(), "switchOff");
    QVERIFY(!preferences.showAnimations());
    // The QML properties are bindings, so they follow only if the change signals reach them;
    // reading the C++ getter alone would not show that.
    QVERIFY(!object->property("animations").toBool());
    QVERIFY(!object->property("mode").toBool());
    // Without an argument the setter takes true, so the quick start stays on.
    QVERIFY(preferences.showQuickStart());
}

FABRANE_TEST_MAIN(TestUserPreferences)
#include "tst_userpreferences.moc"
