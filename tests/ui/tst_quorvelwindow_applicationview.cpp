/*
 * Starts the window for a registered user after a run that crashed while closing, so that it goes
 * past the onboarding straight to the application view, and then checks the reports, menus,
 * counters and dialogs around that view. The settings are planted before the crash check object is
 * built, and the analytics listener is connected before the window starts, so the events of the
 * start are recorded too. The tests share that one window, its static members and the recorded
 * events: the version test counts an event from the start, and the last test deletes the window.
 * In between, tests compare against a count taken first or clear the shared lists they use.
 */
#include "BuildSettings.h"
#include "LogTail.h"
#include "PlatformDoubles.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "diagnostics/CrashFinder.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"
#include "ui/ModuleDisconnectionInfo.h"
#include "shell/SettingsWriter.h"
#include "ui/QuorvelWindow.h"
#include "ui/ToastController.h"
#include "updates/OldCoreAndNativePluginUpdater.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace WindowTestSupport;

namespace {

using Event = QPair<QuorvelDefinitions::AnalyticsEventType, QVariantMap>;

// Both are compared as whole strings with the dialog queue or the log, so they have to match the
// addresses that the window uses to the letter.
const QString kConsent = QStringLiteral("qrc:/views/dialogs/CrashReportConsent.qml");
const QString kUpdateOffer = QStringLiteral("qrc:/views/dialogs/DownloadUpdate.qml");

// A core with a button, a dial and a slider; `without` leaves one of them out.
QJsonObject kit(const QString& without = QString())
{
    QJsonArray children;
    // The second number of each pair also gives the child's "i" value: 10 + 1 = 11 for the button,
    // then 12 and 13.
    for (const auto& module : {qMakePair(QStringLiteral("button-1"), 1), qMakePair(QStringLiteral("dial-1"), 2),
                               qMakePair(QStringLiteral("slider-1"), 3)}) {
        // A module left out becomes a JSON null at its index instead of shortening the array.
        // Without the button the children are null, dial, slider, so the other two keep their
        // places.
        if (module.first == without)
            children.append(QJsonValue());
        else
            children.append(QJsonObject{{QStringLiteral("u"), module.first},
                                        {QStringLiteral("t"), module.second},
                                        {QStringLiteral("i"), 10 + module.second},
                                        {QStringLiteral("c"), QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}});
    }
    // The core carries the other modules as its children, so a complete kit counts as four
    // modules: the core itself and three below it.
    return QJsonObject{{QStringLiteral("u"), QStringLiteral("core-1")},
                       {QStringLiteral("t"), 0},
                       {QStringLiteral("i"), 7},
                       {QStringLiteral("c"), children}};
}

// Answers the questions of the signing operation from its fields and counts how often each is
// asked, so that no file dialog opens during the test.
class CountingSigningPrompt : public QuorvelWindow::IntegrationSigningPrompt
{
public:
    QString integrationFolder() override
    {
        ++folderQuestions;
        return folder;
    }
    QString privateKeyFile() override
    {
        ++keyQuestions;
        return key;
    }
    // Empty by default, which signIntegration() takes as no folder chosen: it stops there and
    // never asks for the key.
    QString folder;
    QString key;
    int folderQuestions = 0;
    int keyQuestions = 0;
};

} // namespace

// One start after a run that crashed while closing, through the application view's start-up, its
// menus, the layout changes it counts and the operations around updates and installations.
class TestQuorvelWindowApplicationView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startAfterACrashWhileClosing();
    void updatedVersionsAreReportedOncePerVersion();
    void onlyTheNewestServiceCrashToastShows();
    void aDialogThisBuildLacksSaysSo();
    void aProfileShareThatDoesNotGoSaysSo();
    void menuBarIsBuiltOnceWithItsActions();
    void hotkeysAndSaveActionsSwitch();
    void moduleDisconnectionsAreCounted();
    void storedDisconnectionsAreReadLeniently_data();
    void storedDisconnectionsAreReadLeniently();
    void disconnectionCountsAreBounded();
    void updateOfferIsQueuedOnceAtItsPlace_data();
    void updateOfferIsQueuedOnceAtItsPlace();
    void coreVersionCheckWaitsForTheLinkOnce();
    void onlyExistingProfileFilesAreLoaded_data();
    void onlyExistingProfileFilesAreLoaded();
    void signingAsksForTheKeyOnlyAfterAFolder();
    void driverResult();
    // Last: it deletes the window.
    void driverResultAfterTheWindowIsGone();

private:
    std::unique_ptr<GlobalEngine> m_engine;
    // initializeWindow() gets only a raw pointer, and runStartupCrashCheck() later takes no
    // argument at all, so the object is kept alive for the whole class.
    std::unique_ptr<CrashFinder> m_crashFinder;
    // Holds the events in the order they were sent, with event and user properties merged into one
    // map. Tests that look at fixed positions clear it first.
    QList<Event> m_events;
    LogTail m_log;
};

// The order matters: first the settings, then the crash check that reads them, and the analytics
// connection last, but still ahead of the window's start in the first test.
void TestQuorvelWindowApplicationView::initTestCase()
{
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    QSettings settings;
    // The registration mark lets the start skip the onboarding and build the application view at
    // once.
    settings.setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    // Together with the next flag this describes a run that had begun to close and never finished.
    settings.setValue(QStringLiteral("crashed"), true);
    settings.setValue(QStringLiteral("appClosingStarted"), true);
    settings.setValue(QStringLiteral("crashCount"), 2);
    // Has to follow the planted flags: by the time the first test runs, it has already set
    // appClosingStarted back to false.
    m_crashFinder = std::make_unique<CrashFinder>();
    new UserPreferences(qApp);
    // The path leads to no program. The tests emit the service's signals themselves, so they need
    // the object but no running service.
    Brenix::_instance = new Brenix(qApp, QStringLiteral("/nonexistent/service"));
    connect(AmplitudeAnalytics::getInstance(), &AmplitudeAnalytics::eventSent, this,
            [this](QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& events, const QVariantMap& users) {
                // The event's properties are inserted second, so for a key that is in both maps
                // the event's value wins.
                QVariantMap properties = users;
                properties.insert(events);
                m_events.append({type, properties});
            });
}

// Covers the complete start: the crash is recognised, counted, reported and put to the user, and
// the same crash isn't handled a second time.
void TestQuorvelWindowApplicationView::startAfterACrashWhileClosing()
{
    // The crash check re-armed the flags for this run.
    QSettings settings;
    QVERIFY(settings.value(QStringLiteral("crashed")).toBool());
    QVERIFY(!settings.value(QStringLiteral("appClosingStarted")).toBool());

    m_log.reset();
    QuorvelWindow::initializeWindow(m_crashFinder.get());
    QVERIFY(QuorvelWindow::getIsDoneInitializing());
    // The stored flag is already false again, so this member is what still tells how the previous
    // run ended.
    QVERIFY(QuorvelWindow::appClosingStartedPrevSession);
    QVERIFY(m_crashFinder->crashHandled);
    // The planted count of 2 plus the one crash handled now.
    QCOMPARE(settings.value(QStringLiteral("crashCount")).toInt(), 3);
    QVERIFY(settings.contains(QStringLiteral("ftadtlk")));
    QVERIFY(QuorvelWindow::isFirstAppLaunch);

    // value(0) gives a default event when the list is empty, so a missing event leads to a failed
    // comparison and not to an access out of range.
    QCOMPARE(m_events.value(0).first, QuorvelDefinitions::APP_STARTED);
    // An empty feature list is reported as "-", so the property is never an empty text.
    const QString features = UserPreferences::_instance->getEnabledFeatures().join(QLatin1Char(','));
    QCOMPARE(m_events.value(0).second.value(QStringLiteral("Enabled Features")).toString(),
             features.isEmpty() ? QStringLiteral("-") : features);
    // The crashed close is reported, its logs are handed to the uploader (here without storage
    // settings, so nothing is sent), and the consent dialog is launched first.
    const auto crash = std::find_if(m_events.cbegin(), m_events.cend(),
                                    [](const Event& e) { return e.first == QuorvelDefinitions::CRASH_DETECTED; });
    // Must come before the iterator is used; on failure it returns from the function.
    QVERIFY(crash != m_events.cend());
    QCOMPARE(crash->second.value(QStringLiteral("Reason From User")).toString(),
             QStringLiteral("Closing the app - detected on start"));
    // The window handed its facts of the run to analytics: the event knows how the last run ended.
    QCOMPARE(crash->second.value(QStringLiteral("App Closing Started")).toBool(), true);
    // The launch is recognised by its log line, so a change to that log text breaks this check.
    QVERIFY(m_log.lines().contains(QStringLiteral("Debug: QuorvelWindow::launchNextDialog - Launching: ") + kConsent));
    QVERIFY(m_log.lines().contains(
        QStringLiteral("Warning: AWSS3Utility::uploadLogsToAWS - cloud storage is not configured; no logs uploaded")));

    // The crash is handled once per crash check object.
    QuorvelWindow::runStartupCrashCheck();
    // The second run of the check finds crashHandled set and leaves the count at 3 instead of
    // raising it to 4.
    QCOMPARE(settings.value(QStringLiteral("crashCount")).toInt(), 3);
}

// The versions last reported are kept in the settings, and an event goes out only when they differ
// from the current ones.
void TestQuorvelWindowApplicationView::updatedVersionsAreReportedOncePerVersion()
{
    const QString versions = VersionUtility::getAllVersionsAsString();
    QCOMPARE(QSettings().value(QStringLiteral("reportedAppVer")).toString(), versions);
    // Counts over the whole event list, including the report made during the start, so this test
    // has to run before one that clears m_events.
    const auto updates = [this] {
        return std::count_if(m_events.cbegin(), m_events.cend(),
                             [](const Event& e) { return e.first == QuorvelDefinitions::SOFTWARE_UPDATING; });
    };
    QCOMPARE(updates(), 1);
    QuorvelWindow::reportUpdatedVersions();
    QCOMPARE(updates(), 1);
    // Any text other than the current versions counts as an update. The total goes from 1, through
    // a repeat that adds nothing, to 2.
    QSettings().setValue(QStringLiteral("reportedAppVer"), QStringLiteral("older"));
    QuorvelWindow::reportUpdatedVersions();
    QCOMPARE(updates(), 2);
}

// A service that keeps crashing must not pile up messages: each new toast replaces the one whose
// id is in brenixCrashPopupId.
void TestQuorvelWindowApplicationView::onlyTheNewestServiceCrashToastShows()
{
    ToastController* toasts = ToastController::getInstance();
    // Toasts from earlier tests may still be there, so the checks compare with this number and not
    // with zero.
    const int before = toasts->toastCount();
    emit Brenix::_instance->brenixProcessCrashed(1);
    // Copied before the second crash, which overwrites the static id with that of the new toast.
    const QString first = QuorvelWindow::brenixCrashPopupId;
    emit Brenix::_instance->brenixProcessCrashed(1);
    // Two crashes add two toasts and remove one, which leaves a difference of one.
    QCOMPARE(toasts->toastCount(), before + 1);
    QVERIFY(!toasts->hasToast(first));
    QVERIFY(toasts->hasToast(QuorvelWindow::brenixCrashPopupId));
    QVERIFY(toasts->getToast(toasts->toastCount() - 1).message.contains(QStringLiteral(FABRANE_SUPPORT_EMAIL)));

    // Dismissed by the user, then the service crashes again: one toast, nothing to remove.
    toasts->removeToast(QuorvelWindow::brenixCrashPopupId);
    // The static id still names the toast that was just dismissed, so the window tries to replace
    // one that no longer exists. The count has to go back from the baseline to one above it.
    emit Brenix::_instance->brenixProcessCrashed(2);
    QCOMPARE(toasts->toastCount(), before + 1);
}

// How many toasts of that kind say exactly that.
int toastsSaying(const QString& text, ToastController::ToastType type)
{
    const ToastController* toasts = ToastController::getInstance();
    int count = 0;
    // The conditional covers the whole condition, so a toast adds 1 only if both its text and its
    // type match.
    for (int i = 0; i < toasts->toastCount(); ++i)
        count += toasts->getToast(i).message == text && toasts->getToast(i).type == type ? 1 : 0;
    return count;
}

// A dialog whose QML file is not in the resources yields null and an information toast instead of
// an empty window.
void TestQuorvelWindowApplicationView::aDialogThisBuildLacksSaysSo()
{
    const QString text = QStringLiteral("This window is not available in this version yet.");
    const int before = toastsSaying(text, ToastController::INFO);
    QCOMPARE(QuorvelWindow::launchDialog(QStringLiteral("qrc:/views/menu_dialogs/NotInThisBuild.qml"),
                                         QuorvelDefinitions::NORMAL, true, QVariantMap()),
             nullptr);
    QCOMPARE(toastsSaying(text, ToastController::INFO), before + 1);
    // A failed launch must not leave its dialog type marked as open, as there is no dialog whose
    // closing would clear the mark.
    QVERIFY(!QuorvelWindow::isDialogOpen.value(QuorvelDefinitions::NORMAL));
}

// Without storage settings (as here) the shared profile cannot go: the user is told.
void TestQuorvelWindowApplicationView::aProfileShareThatDoesNotGoSaysSo()
{
    const QString text = QStringLiteral("The profile could not be shared.");
    const int before = toastsSaying(text, ToastController::FAILURE);
    // Emitting the signal by hand takes the place of the export, so only the window's reaction to
    // a finished share is tested.
    emit ProfileModel::getInstance()->profileShareReady(QStringLiteral("/nonexistent/Shared.vellacor"),
                                                        QStringLiteral("body"), QStringLiteral("title"));
    // Polled, so the failure may be reported later from the event loop.
    QTRY_COMPARE(toastsSaying(text, ToastController::FAILURE), before + 1);
}

// Checks structure and position, so a menu entry added, removed or moved means that the indices
// and counts here have to follow.
void TestQuorvelWindowApplicationView::menuBarIsBuiltOnceWithItsActions()
{
    QMenuBar* menuBar = QuorvelWindow::getInstance()->menuBar();
    // Captures the pointer and reads the menu bar anew on each call, so it can be used before and
    // after the second setup.
    const auto titles = [menuBar] {
        QStringList texts;
        for (const QAction* action : menuBar->actions())
            texts.append(action->text());
        return texts;
    };
    QCOMPARE(titles(), (QStringList{"File", "Window", "Community", "Help"}));
    // findChildren() searches the whole object tree, so actions owned by submenus are counted as
    // well and a duplicate there would show.
    const int actions = menuBar->findChildren<QAction*>().size();
    QuorvelWindow::setupMenuBar(menuBar);
    QCOMPARE(titles().size(), 4);
    QCOMPARE(menuBar->findChildren<QAction*>().size(), actions);

    const QList<QAction*> help = menuBar->actions().at(3)->menu()->actions();
    QCOMPARE(help.first()->text(), QStringLiteral("Developer Tools"));
    QCOMPARE(help.first()->menu()->actions().first()->text(), QStringLiteral("Sign Integration"));
    // Found by object name instead of by position. The role checked below lets Qt move the action
    // into the application menu on macOS.
    auto* preferences = menuBar->findChild<QAction*>(QStringLiteral("preferencesAction"));
    QVERIFY(preferences);
    QCOMPARE(preferences->menuRole(), QAction::PreferencesRole);
    const QList<QAction*> file = menuBar->actions().at(0)->menu()->actions();
    // Separators are actions too and are part of this count.
    QCOMPARE(file.size(), 10);
    QVERIFY(file.at(1)->isSeparator());
    QCOMPARE(file.at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(QuorvelWindow::actionGroupToToggle->actions().size(), 10);
    QCOMPARE(QuorvelWindow::getInstance()->findChildren<QShortcut*>().size(), 3);

    // "Vellacor Updates" opens its dialog even with the group switched off.
    m_log.reset();
    QuorvelWindow::enableQuorvelHotkeys(false);
    auto* updates = menuBar->findChild<QAction*>(QStringLiteral("updatesAction"));
    QVERIFY(updates->isEnabled());
    updates->trigger();
    QVERIFY(m_log.allText().contains(QStringLiteral("Updates.qml")));
    // Switched back on because the group is shared by the whole window and the next test starts
    // from enabled hotkeys.
    QuorvelWindow::enableQuorvelHotkeys(true);
}

// Two switches act on the save action: its own and that of the action group. The share action
// follows the first one only.
void TestQuorvelWindowApplicationView::hotkeysAndSaveActionsSwitch()
{
    QMenuBar* menuBar = QuorvelWindow::getInstance()->menuBar();
    auto* save = menuBar->findChild<QAction*>(QStringLiteral("saveTab"));
    auto* share = menuBar->findChild<QAction*>(QStringLiteral("shareProfile"));
    // Neither action is available until something asks for saving; the start leaves both off.
    QVERIFY(!save->isEnabled());
    QVERIFY(!share->isEnabled());
    QuorvelWindow::setSaveShortCutEnabled(true);
    QVERIFY(save->isEnabled());
    QVERIFY(share->isEnabled());

    // Switching the group off also disables the save action enabled above, since it belongs to the
    // group.
    QuorvelWindow::enableQuorvelHotkeys(false);
    const QList<QAction*> window = menuBar->actions().at(1)->menu()->actions();
    QVERIFY(!window.at(2)->isEnabled()); // Select Next Profile
    QVERIFY(!save->isEnabled());
    QVERIFY(share->isEnabled()); // outside the group
    QuorvelWindow::enableQuorvelHotkeys(true);
    QVERIFY(window.at(2)->isEnabled());
    // Nothing is checked afterwards: the point is that an unknown name is accepted and the call
    // returns.
    QuorvelWindow::setActionEnabled(QStringLiteral("no such action"), false);
}

// Feeds layouts to QuorvelLayout and follows the counts from there to the window's property, the
// static maps, the settings writer and the events. Only the core coming or going sends an event; a
// single module is just counted.
void TestQuorvelWindowApplicationView::moduleDisconnectionsAreCounted()
{
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QSignalSpy connected(window, &QuorvelWindow::modulesConnected);
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    // Cleared so that the sizes and positions checked below count from this point.
    m_events.clear();

    layout->buildFromJSON(kit());
    QCOMPARE(window->property("numModulesConnected").toInt(), 4);
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first().first, QuorvelDefinitions::CORE_CONNECTED);
    QCOMPARE(m_events.first().second.value(QStringLiteral("Modules Connected")).toString(), QStringLiteral("4"));

    // The button unplugged twice: no event, counted in both maps.
    for (int i = 0; i < 2; ++i) {
        // Each round removes the button and brings it back, and the removal is what counts. The
        // dial and the slider are in both layouts and stay at zero.
        layout->buildFromJSON(kit(QStringLiteral("button-1")));
        layout->buildFromJSON(kit());
    }
    QCOMPARE(m_events.size(), 1);
    const QVariantMap twice{{QStringLiteral("Button"), 2}};
    // The outer key is the module's uuid and the inner one the name of its kind, with the number
    // of disconnections as the value.
    QCOMPARE(QuorvelWindow::m_moduleDisconnectionDataSession.value(QStringLiteral("button-1")).toMap(), twice);
    // Written through the writer that gathers frequent writes; what it holds is what the file gets.
    SettingsWriter* settings = SettingsWriter::getInstance();
    QCOMPARE(settings->value(QStringLiteral("moduleDisconnectionInfoLifetime")).toMap().value(QStringLiteral("button-1")).toMap(),
             twice);

    // The cable pulled: every module counted once more, the core under "Core".
    emit SerialHandler::getInstance()->dataResourceLost(QDateTime::currentDateTime());
    QCOMPARE(window->property("numModulesConnected").toInt(), 0);
    QCOMPARE(m_events.last().first, QuorvelDefinitions::CORE_DISCONNECTED);
    // The event reports how many modules were connected before the loss, although the property
    // already says 0.
    QCOMPARE(m_events.last().second.value(QStringLiteral("Modules Connected")).toString(), QStringLiteral("4"));
    const QVariantMap session = settings->value(QStringLiteral("moduleDisconnectionInfoSession")).toMap();
    QCOMPARE(session.value(QStringLiteral("core-1")).toMap(), (QVariantMap{{QStringLiteral("Core"), 1}}));
    // Two from being unplugged and one from the lost cable. The core and the slider were never
    // unplugged singly and stand at 1.
    QCOMPARE(session.value(QStringLiteral("button-1")).toMap(), (QVariantMap{{QStringLiteral("Button"), 3}}));
    QCOMPARE(session.value(QStringLiteral("slider-1")).toMap(), (QVariantMap{{QStringLiteral("Slider"), 1}}));
    // One layout at first, four in the loop and the lost cable make six. A lower bound is used so
    // that additional signals do no harm.
    QVERIFY(connected.size() >= 6);
}

// The uuids come from the connected device and the maps are stored, so their size needs a limit.
void TestQuorvelWindowApplicationView::disconnectionCountsAreBounded()
{
    // Layouts with made-up uuids: the counts of the modules that lost their connection most often
    // stay, and the module just counted is never the one that makes room.
    QVariantMap info;
    for (int k = 0; k < 10; ++k)
        ModuleDisconnectionInfo::recordDisconnection(info, QStringLiteral("often"), QuorvelDefinitions::DIAL);
    // These 1000 modules are counted once each and, with "often", exceed the limit. From then on
    // each newcomer pushes out another entry, and "often" with its count of 10 outlasts those with
    // 1.
    for (int k = 0; k < 1000; ++k)
        ModuleDisconnectionInfo::recordDisconnection(info, QStringLiteral("made-up-%1").arg(k),
                                                     QuorvelDefinitions::BUTTON);
    QCOMPARE(info.size(), ModuleDisconnectionInfo::MAX_MODULES);
    QCOMPARE(info.value(QStringLiteral("often")).toMap(), (QVariantMap{{QStringLiteral("Dial"), 10}}));
    // The last one recorded has a count of only 1 and is still there: the entry just written is
    // exempt from being pushed out.
    QVERIFY(info.contains(QStringLiteral("made-up-999")));
}

void TestQuorvelWindowApplicationView::storedDisconnectionsAreReadLeniently_data()
{
    QTest::addColumn<QVariant>("stored");
    // An int and not the enum, so that a row can also carry a number that has no name.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("expected");

    // An invalid QVariant means that the module has no stored entry at all; the count then starts
    // at 1.
    QTest::newRow("none") << QVariant() << int(QuorvelDefinitions::DIAL_3X)
                          << QVariantMap{{QStringLiteral("Dial3x"), 1}};
    QTest::newRow("counted before") << QVariant(QVariantMap{{QStringLiteral("Dial"), 4}})
                                    << int(QuorvelDefinitions::DIAL) << QVariantMap{{QStringLiteral("Dial"), 5}};
    // Text can't be read as a map and counts as nothing stored, so the damaged entry is replaced.
    QTest::newRow("not a map") << QVariant(QStringLiteral("garbage")) << int(QuorvelDefinitions::QUIX)
                               << QVariantMap{{QStringLiteral("Quix"), 1}};
    // The entry keeps only the name of the kind now seen. The 7 under "Button" is neither kept nor
    // added to the new count. TALVEK is stored as "Core".
    QTest::newRow("another name is dropped") << QVariant(QVariantMap{{QStringLiteral("Button"), 7}})
                                             << int(QuorvelDefinitions::TALVEK)
                                             << QVariantMap{{QStringLiteral("Core"), 1}};
    // A negative number is taken as 0, which gives 1 and not -4.
    QTest::newRow("negative count") << QVariant(QVariantMap{{QStringLiteral("Dev"), -5}})
                                    << int(QuorvelDefinitions::DEV) << QVariantMap{{QStringLiteral("Dev"), 1}};
    // A kind without a name is still counted, under an empty key.
    QTest::newRow("kind without a name") << QVariant() << 17 << QVariantMap{{QString(), 1}};
}

void TestQuorvelWindowApplicationView::storedDisconnectionsAreReadLeniently()
{
    QFETCH(QVariant, stored);
    QFETCH(int, type);
    QFETCH(QVariantMap, expected);

    // The second module is there to show that recording one leaves the entries of the others as
    // they were.
    QVariantMap info{{QStringLiteral("other"), QVariantMap{{QStringLiteral("Slider"), 2}}}};
    // Leaves the key out completely when nothing is stored, which is a different case from an
    // entry holding an invalid value.
    if (stored.isValid())
        info.insert(QStringLiteral("module"), stored);
    ModuleDisconnectionInfo::recordDisconnection(info, QStringLiteral("module"),
                                                 static_cast<QuorvelDefinitions::ModuleType>(type));
    QCOMPARE(info.value(QStringLiteral("module")).toMap(), expected);
    QCOMPARE(info.value(QStringLiteral("other")).toMap(), (QVariantMap{{QStringLiteral("Slider"), 2}}));
}

// Without the consent dialog in the queue the offer goes to the front, with it to the second
// place, and an offer already queued stays where it is.
void TestQuorvelWindowApplicationView::updateOfferIsQueuedOnceAtItsPlace_data()
{
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("qrc:/a.qml");
    const QString b = QStringLiteral("qrc:/b.qml");
    QTest::newRow("empty") << QStringList() << QStringList{kUpdateOffer};
    QTest::newRow("ahead of the others") << QStringList{a, b} << QStringList{kUpdateOffer, a, b};
    QTest::newRow("after the consent") << QStringList{kConsent, a} << QStringList{kConsent, kUpdateOffer, a};
    // The place is fixed at index 1 and not derived from where the consent stands: a, consent
    // becomes a, offer, consent.
    QTest::newRow("second place whatever comes first") << QStringList{a, kConsent}
                                                       << QStringList{a, kUpdateOffer, kConsent};
    QTest::newRow("already queued") << QStringList{a, kUpdateOffer} << QStringList{a, kUpdateOffer};
}

// Works on the static queue directly, without launching a dialog. Addresses and properties are two
// lists tied together by index, so an insertion has to happen in both at the same place.
void TestQuorvelWindowApplicationView::updateOfferIsQueuedOnceAtItsPlace()
{
    QFETCH(QStringList, queue);
    QFETCH(QStringList, expected);

    QuorvelWindow::dialogUrls = queue;
    QuorvelWindow::dialogProperties.clear();
    // Gives each waiting dialog a property map that can be told from the empty one of the offer.
    for (int i = 0; i < queue.size(); ++i)
        QuorvelWindow::dialogProperties.append(QVariantMap{{QStringLiteral("n"), i}});
    QuorvelWindow::launchAppUpdateDialog();
    // The second call must find the offer in the queue and change nothing.
    QuorvelWindow::launchAppUpdateDialog();
    QCOMPARE(QuorvelWindow::dialogUrls, expected);
    QCOMPARE(QuorvelWindow::dialogProperties.size(), expected.size());
    // A newly queued offer has an empty map at its own index. In the row where it was already
    // queued it keeps the numbered map, so that row is left out.
    if (!queue.contains(kUpdateOffer))
        QCOMPARE(QuorvelWindow::dialogProperties.at(expected.indexOf(kUpdateOffer)), QVariantMap());
    // The queue is shared by the whole window; leaving it filled would hand these made-up
    // addresses to the next launch.
    QuorvelWindow::dialogUrls.clear();
    QuorvelWindow::dialogProperties.clear();
}

// While the link is closed the version check is put off until the core connects. However often it
// was asked for meanwhile, one connection triggers it once and the next one not at all.
void TestQuorvelWindowApplicationView::coreVersionCheckWaitsForTheLinkOnce()
{
    SerialHandler* serialHandler = SerialHandler::getInstance();
    // Each version request to the core starts the coordinator's reply wait; stopping it after each
    // look makes the next request visible.
    auto* replyWait = QuorvelWindow::oldCoreAndNativePluginUpdater->findChild<QTimer*>(
        QStringLiteral("versionReplyTimer"));
    QVERIFY(replyWait);
    // Reads the timer and stops it in the same step, so each call answers only for what happened
    // since the previous call.
    const auto requested = [replyWait]() {
        const bool active = replyWait->isActive();
        replyWait->stop();
        return active;
    };
    // The state is set by hand because no core is attached; the signals below are emitted by hand
    // for the same reason.
    serialHandler->state = SerialHandler::CLOSED;
    // Called twice on purpose, to show that waiting requests don't add up.
    QuorvelWindow::getInstance()->launchAllUpdateDialogs();
    QuorvelWindow::getInstance()->launchAllUpdateDialogs();
    QVERIFY(!requested());

    serialHandler->state = SerialHandler::OPEN;
    emit serialHandler->dataResourceConnected(QDateTime::currentDateTime());
    QVERIFY(requested());
    // The wait was used up by the first connection, so a reconnect must not ask the core again.
    emit serialHandler->dataResourceConnected(QDateTime::currentDateTime());
    QVERIFY(!requested());

    // With the link open the check starts at once.
    QuorvelWindow::getInstance()->launchAllUpdateDialogs();
    QVERIFY(requested());
    // Left closed so that the tests after this one don't find a link that isn't there.
    serialHandler->state = SerialHandler::CLOSED;
}

void TestQuorvelWindowApplicationView::onlyExistingProfileFilesAreLoaded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("makeFile");
    QTest::addColumn<bool>("makeFolder");
    QTest::addColumn<bool>("loadable");

    QTest::newRow("profile file") << "a.vellacor" << true << false << true;
    QTest::newRow("older profile file") << "b.qvp" << true << false << true;
    QTest::newRow("suffix in capitals") << "c.VELLACOR" << true << false << true;
    QTest::newRow("missing") << "d.vellacor" << false << false << false;
    QTest::newRow("folder") << "e.vellacor" << false << true << false;
    QTest::newRow("other suffix") << "f.txt" << true << false << false;
    // Only the last suffix counts, so a script with the profile suffix in the middle of its name
    // is refused.
    QTest::newRow("suffix only in the middle") << "g.vellacor.sh" << true << false << false;
    QTest::newRow("empty") << "" << false << false << false;
}

void TestQuorvelWindowApplicationView::onlyExistingProfileFilesAreLoaded()
{
    QFETCH(QString, name);
    QFETCH(bool, makeFile);
    QFETCH(bool, makeFolder);
    QFETCH(bool, loadable);

    QTemporaryDir dir;
    // An empty name has to stay an empty path; dir.filePath() would turn it into a path in the
    // temporary folder.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (makeFile) {
        QFile file(path);
        // The file stays empty and is still loadable: the function judges the path and not the
        // content.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (makeFolder)
        QVERIFY(QDir().mkpath(path));
    QCOMPARE(QuorvelWindow::isLoadableProfileFile(path), loadable);
}

void TestQuorvelWindowApplicationView::signingAsksForTheKeyOnlyAfterAFolder()
{
    CountingSigningPrompt prompt;
    // The window keeps a pointer to this local object, which is why it is reset at the end, before
    // the object goes out of scope.
    QuorvelWindow::setIntegrationSigningPrompt(&prompt);
    QuorvelWindow::signIntegration();
    QCOMPARE(prompt.folderQuestions, 1);
    QCOMPARE(prompt.keyQuestions, 0);
    // Only the folder is answered now. The key stays empty, so signing gets as far as the second
    // question and no further.
    prompt.folder = QStringLiteral("/tmp/integration");
    QuorvelWindow::signIntegration();
    QCOMPARE(prompt.keyQuestions, 1);
    QuorvelWindow::setIntegrationSigningPrompt(nullptr);
}

// An exit code of 0 stores the mark and shows nothing; the negative codes tried here show a
// warning and store no mark. The second half checks when the box appears if the result comes
// through the slot.
void TestQuorvelWindowApplicationView::driverResult()
{
    ScriptedMessageBoxPresenter presenter;
    QuorvelWindow::handleDriverInstallationResult(-1);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().icon, QMessageBox::Warning);
    QCOMPARE(presenter.shown.first().text, QStringLiteral("Driver not installed (Exit code -1)"));
    QCOMPARE(presenter.shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    QVERIFY(!QSettings().contains(QStringLiteral("driverInstalled")));

    // The number of boxes stays at 1, so success is silent.
    QuorvelWindow::handleDriverInstallationResult(0);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(QSettings().value(QStringLiteral("driverInstalled")).toBool());
    // The stored mark makes the answer false, so the installation isn't offered again.
    QVERIFY(!QuorvelWindow::osRequiresDriverInstallation());

    // A result from the service's message: the box comes from the event loop once the message is
    // handled, not inside it; a result that comes while one waits goes no further than the log.
    QuorvelWindow* window = QuorvelWindow::getInstance();
    // Called by name and directly, so the slot runs to its end inside this call, as it would on a
    // message from the service. invokeMethod() returns false if there is no such slot.
    QVERIFY(QMetaObject::invokeMethod(window, "onDriverInstallationExitCode", Qt::DirectConnection, Q_ARG(int, -2)));
    // Arrives while the box for -2 is still waiting and is dropped, so the box shown later names
    // -2 and not -3.
    QVERIFY(QMetaObject::invokeMethod(window, "onDriverInstallationExitCode", Qt::DirectConnection, Q_ARG(int, -3)));
    QCOMPARE(presenter.shown.size(), 1);
    QTRY_COMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown.last().text, QStringLiteral("Driver not installed (Exit code -2)"));
    // That something doesn't happen can only be seen after giving it time: a third box would have
    // appeared while the event loop ran here.
    QTest::qWait(50);
    QCOMPARE(presenter.shown.size(), 2);
}

void TestQuorvelWindowApplicationView::driverResultAfterTheWindowIsGone()
{
    // The service client outlives the window when the clean-up deletes the window first; a driver
    // result arriving then reaches no window.
    QVERIFY(Brenix::_instance);
    // Deleted directly and not closed, so the service object survives and can still send its
    // signal.
    delete QuorvelWindow::getInstance();
    QCOMPARE(QuorvelWindow::getInstance(), nullptr);
    m_events.clear();
    ScriptedMessageBoxPresenter presenter;
    emit Brenix::_instance->installWindowsDriversExitCode(-1);
    // Gives a box or an event that might have been put off to the event loop its chance to appear
    // before both lists are checked.
    QCoreApplication::processEvents();
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(m_events.isEmpty());
}

FABRANE_TEST_MAIN(TestQuorvelWindowApplicationView)
#include "tst_quorvelwindow_applicationview.moc"
