/*
 * Feeds profile records to a list model as a service would, and checks the resulting rows, active
 * profile, signals, log lines and the action maps that edits send back. Every test works on a
 * fresh model with spies on three of its signals, while the application list is filled once and
 * shared. Many tests begin with syncAB, which leaves A and B listed, B active and the spies empty,
 * so later counts belong to the step under test. Table-driven tests take their rows from the
 * matching _data slot. Expected log texts are compared literally, so rewording a warning in the
 * model breaks tests here.
 */
#include "AssignmentEdits.h"
#include "LogTail.h"
#include "RecordingNotices.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "shell/Logger.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <memory>

using Edit = std::function<void(ProfileModel*)>;
// The dispatch table stores callables in a column, and test tables keep their values by meta-type,
// so the type has to be declared before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Edit)

namespace {

const QString kA = QStringLiteral("aaaa-1");
const QString kB = QStringLiteral("bbbb-2");
const QString kC = QStringLiteral("cccc-3");

// The three named arguments are inserted last and win over equal keys in extra. The map is taken
// by value, so a caller can build several records from one base map, as the tests with a stored
// record do.
QVariantMap profileRecord(const QString& id, const QString& title, qint64 lastActivated, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("id"), id);
    extra.insert(QStringLiteral("title"), title);
    // The time goes in as a double, the way JSON carries numbers. Current millisecond times have
    // 13 digits and a double holds integers exactly up to 2^53, about 9.0e15, so no millisecond is
    // lost.
    extra.insert(QStringLiteral("lastActivated"), double(lastActivated));
    return extra;
}

// The path is made from the name: "Photoshop" gives "/apps/Photoshop".
QVariantMap appRecord(const QString& id, const QString& name)
{
    // The explicit QString makes the sum a plain string before it enters a QVariant; with
    // QStringBuilder in use, + yields a helper type instead.
    return {{QStringLiteral("path"), QString(QStringLiteral("/apps/") + name)},
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), name}};
}

// Takes the first argument of each recorded emission as a map and keeps the order of emission, so
// comparing the result checks number, content and order of the actions together.
QList<QVariantMap> actions(const QSignalSpy& spy)
{
    QList<QVariantMap> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).toMap());
    return result;
}

// Gives a module's assignment something to hold, as an edit in the settings view would.
QStringList titles(const ProfileList& profiles)
{
    // The order of the list is kept, so a comparison also catches profiles in the wrong rows.
    QStringList result;
    for (const QSharedPointer<Profile>& profile : profiles)
        result.append(profile->title());
    return result;
}

} // namespace

// The profile list: how the service's profiles updates rebuild it, which profile is active, and the
// dispatch action that each edit becomes.
class TestProfileModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, and init and cleanup around each
    // test; a table-driven test gets a new init and cleanup for each of its rows.
    void initTestCase();
    void init();
    void cleanup();

    void firstUpdateReadsEveryProfile();
    void laterUpdateReusesProfilesAndReadsTheLatest();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending, so
    // both have to be renamed together.
    void changedRecordOfAnotherProfileIsRead_data();
    void changedRecordOfAnotherProfileIsRead();
    void onlyWhatTheServiceChangedIsTaken();
    void activeProfileFollowsServiceNews_data();
    void activeProfileFollowsServiceNews();
    void newProfileOfLaterUpdateIsRead();
    void removedProfileHandsOverActivation();
    void invalidAndRepeatedRecordsAreSkipped();
    void hugeUpdateIsBoundedAndQuiet();
    void emptyUpdateKeepsActiveId();
    void lookups();
    void activeProfileChoice_data();
    void activeProfileChoice();
    void floodOfMissingProfilesLogsFewLines();
    void setActiveProfileId();
    void dispatchTable_data();
    void dispatchTable();
    void editsDuringSyncStaySilent();
    void removeRows();
    void titleNumbering_data();
    void titleNumbering();
    void runningApplicationSendsItsIcon();
    void moduleEditsOnlyForActiveProfile();
    void temporaryPresetIsLabelledBeforeSending();
    void editsOfUnlistedProfileSendNothing();
    void defaultIconLoadedOnce();

private:
    // Syncs A (100) and B (200) and clears the spies.
    void syncAB();

    // Declared first and therefore destroyed last if cleanup has not run: the tester and the spies
    // below refer to this model.
    std::unique_ptr<ProfileModel> m_model;
    // Listens to the model's signals during the whole test and checks that indexes, row counts and
    // reset or removal signals agree, so a test can fail here without any comparison of its own
    // failing.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QSignalSpy> m_dispatched;
    std::unique_ptr<QSignalSpy> m_activeChanged;
    // Watches the model's own signal, whose first argument is a ProfileList, and not the signal of
    // the same name in the item model base class, which carries indexes.
    std::unique_ptr<QSignalSpy> m_dataChanged;
};

void TestProfileModel::initTestCase()
{
    Logger::initPLogger();
    // "Universal" has an empty ID. "A.B+" contains two characters with a meaning in regular
    // expressions, which the "literal base" row of the title numbering relies on.
    AppModel::getInstance()->sync({appRecord(QString(), QStringLiteral("Universal")),
                                   appRecord(QStringLiteral("com.ps"), QStringLiteral("Photoshop")),
                                   appRecord(QStringLiteral("com.dots"), QStringLiteral("A.B+"))},
                                  {});
    // An application of the secondary list is found by its executable name;
    // runningApplicationSendsItsIcon looks up "xterm" and expects the title "Terminal" from here.
    AppModel::getInstance()->updateSecondary(QJsonArray{QJsonObject{{"path", "/usr/bin/xterm"},
                                                                    {"title", "Terminal"},
                                                                    {"icon", "/usr/share/icons/xterm.png"},
                                                                    {"executableName", "xterm"}}});
}

void TestProfileModel::init()
{
    m_model = std::make_unique<ProfileModel>();
    // The static pointer is redirected for every test, so code that reaches the model through it
    // meets the model of the current test.
    ProfileModel::_instance = m_model.get();
    // In QtTest mode an inconsistency is reported as a failure of the running test, not as a mere
    // log message.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_dispatched = std::make_unique<QSignalSpy>(m_model.get(), &ProfileModel::dispatch);
    m_activeChanged = std::make_unique<QSignalSpy>(m_model.get(), &ProfileModel::activeProfileIdChanged);
    m_dataChanged = std::make_unique<QSignalSpy>(m_model.get(), &ProfileModel::dataChanged);
}

// Releases everything that watches the model before the model itself, so neither the spies nor the
// tester see its destruction.
void TestProfileModel::cleanup()
{
    m_dispatched.reset();
    m_activeChanged.reset();
    m_dataChanged.reset();
    m_tester.reset();
    m_model.reset();
}

void TestProfileModel::syncAB()
{
    // B's time of 200 is larger than A's 100, which makes B the active profile. Tests that need an
    // inactive profile use A.
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100), profileRecord(kB, QStringLiteral("Beta"), 200)});
    // The update above already causes one change of the active ID and one of the data. Without
    // clearing, every later count would be off by these.
    m_dispatched->clear();
    m_activeChanged->clear();
    m_dataChanged->clear();
}

void TestProfileModel::firstUpdateReadsEveryProfile()
{
    // The update is expected as one model reset, not as separate row insertions, so views rebuild
    // once however many profiles arrive.
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    LogTail log;
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100), profileRecord(kB, QStringLiteral("Beta"), 200)});

    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_model->profileIds(), (QStringList{kA, kB}));
    QCOMPARE(titles(m_model->profiles()), (QStringList{"Alpha", "Beta"}));
    // Of the times 100 and 200 the larger one decides, though A comes first in the list.
    QCOMPARE(m_model->activeProfileId(), kB);
    QCOMPARE(m_activeChanged->count(), 1);
    QCOMPARE(m_dataChanged->count(), 1);
    QCOMPARE(ProfileModel::ids(m_dataChanged->first().at(0).value<ProfileList>()), (QStringList{kA, kB}));
    // Taking over the service's own values must not be reported back to it, or an update would
    // trigger edits in reply.
    QCOMPARE(m_dispatched->count(), 0);
    // The start and end lines have to enclose everything else that the update logs.
    QCOMPARE(log.lines().first(), QStringLiteral("Info: ProfileModel::sync start"));
    QCOMPARE(log.lines().last(), QStringLiteral("Info: ProfileModel::sync end"));

    // The roles of a row.
    const QModelIndex row = m_model->index(0);
    QCOMPARE(m_model->data(row, ProfileModel::IdRole).toString(), kA);
    QCOMPARE(m_model->data(row, ProfileModel::TitleRole).toString(), QStringLiteral("Alpha"));
    QVERIFY(!m_model->data(row, ProfileModel::AppRole).isValid()); // the record names no application
    QCOMPARE(m_model->data(row, ProfileModel::LastActivatedRole), QVariant(qint64(100)));
    // IdRole and FilenameRole are the edges of the range of roles: one below the first and one
    // above the last give an invalid value.
    QVERIFY(!m_model->data(row, ProfileModel::IdRole - 1).isValid());
    QVERIFY(!m_model->data(row, ProfileModel::FilenameRole + 1).isValid());
    // Row 2 is one past the last of two rows, so this asks for data at a place without a profile
    // and has to get an invalid value back.
    QVERIFY(!m_model->data(m_model->index(1).sibling(2, 0), ProfileModel::IdRole).isValid());
}

void TestProfileModel::laterUpdateReusesProfilesAndReadsTheLatest()
{
    syncAB();
    // The plain pointers serve to check identity: after the update the list must hold the same
    // objects, since tabs and other holders keep referring to them.
    Profile* a = m_model->profileById(kA).data();
    Profile* b = m_model->profileById(kB).data();

    // A's own edit, not yet answered by the service.
    a->setTitle(QStringLiteral("Alpha edited"), true);
    // Drops the action of the edit itself, so that the count of 0 at the end speaks for the two
    // updates alone.
    m_dispatched->clear();

    // Swapped, with a new title for B only: B, the latest, is re-read; A's record is the one it read,
    // so A keeps its edit; B stays active.
    m_model->sync({profileRecord(kB, QStringLiteral("Beta 2"), 200), profileRecord(kA, QStringLiteral("Alpha"), 100)});
    QCOMPARE(m_model->profileIds(), (QStringList{kB, kA}));
    QCOMPARE(m_model->profileById(kA).data(), a);
    QCOMPARE(m_model->profileById(kB).data(), b);
    QCOMPARE(b->title(), QStringLiteral("Beta 2"));
    QCOMPARE(a->title(), QStringLiteral("Alpha edited"));
    // The order of the rows changed but the active profile did not, so nobody is told of a switch.
    QCOMPARE(m_activeChanged->count(), 0);

    // The service activated A: A is re-read and becomes active without telling the service.
    m_model->sync({profileRecord(kB, QStringLiteral("Beta 2"), 200),
                   profileRecord(kA, QStringLiteral("Alpha 3"), QDateTime::currentMSecsSinceEpoch() + 1000)});
    QCOMPARE(a->title(), QStringLiteral("Alpha 3"));
    QCOMPARE(b->title(), QStringLiteral("Beta 2"));
    QCOMPARE(m_model->activeProfileId(), kA);
    // The spies were not cleared between the two updates: the swap added nothing and the
    // activation of A added one.
    QCOMPARE(m_activeChanged->count(), 1);
    // One emission for each of the two updates, also for the one that left the active profile
    // alone.
    QCOMPARE(m_dataChanged->count(), 2);
    QCOMPARE(m_dispatched->count(), 0);
}

void TestProfileModel::changedRecordOfAnotherProfileIsRead_data()
{
    QTest::addColumn<QString>("member");
    // The value is kept as a QVariant because the members differ in type: text, a list of texts
    // and a map.
    QTest::addColumn<QVariant>("value");
    // The role that shows the member in a row, or -1 where the test checks the profile's getter
    // only.
    QTest::addColumn<int>("role");

    QTest::newRow("title") << "title" << QVariant(QStringLiteral("Alpha renamed")) << int(ProfileModel::TitleRole);
    QTest::newRow("file name") << "filename" << QVariant(QStringLiteral("renamed.vellacor"))
                               << int(ProfileModel::FilenameRole);
    QTest::newRow("icon") << "icon" << QVariant(QStringLiteral("/icons/renamed.png")) << -1;
    QTest::newRow("tags") << "tags" << QVariant(QStringList{"Colour", "Cut"}) << -1;
    QTest::newRow("assignments") << "assignments" << QVariant(QVariantMap{{"Bt4x9Qa1", labelled("Renamed")}}) << -1;
}

// Of profiles updates that come close together only the newest reaches the list. One that renamed A
// while it was active, followed by the activation of B, leaves A's change in the newest update, where
// B is the profile activated last: A is read again all the same.
void TestProfileModel::changedRecordOfAnotherProfileIsRead()
{
    QFETCH(QString, member);
    QFETCH(QVariant, value);
    QFETCH(int, role);

    // Every member in the table has a value in the first record, so each row tests the replacement
    // of a value and not its first arrival.
    const QVariantMap stored{{"app", "com.ps"},
                             {"filename", "alpha.vellacor"},
                             {"icon", "/icons/alpha.png"},
                             {"tags", QStringList{"Edit"}},
                             {"assignments", QVariantMap{{"Bt4x9Qa1", labelled("Stored")}}}};
    const QVariantMap first = profileRecord(kA, QStringLiteral("Alpha"), 100, stored);
    m_model->sync({first, profileRecord(kB, QStringLiteral("Beta"), 200)});
    // Held across the update and compared with the listed profile afterwards, to show that A was
    // updated in place and not replaced.
    const QSharedPointer<Profile> a = m_model->profileById(kA);
    QCOMPARE(m_model->activeProfileId(), kB);
    m_dataChanged->clear();

    QVariantMap changed = first;
    // Only this one member of A differs between the updates. Its time stays 100 while B's goes
    // from 200 to 300, so A can be noticed by its content alone.
    changed.insert(member, value);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->sync({changed, profileRecord(kB, QStringLiteral("Beta"), 300)});

    // Collects the profile's getters under the record's member names, so that the table row can
    // pick the one to compare.
    const QVariantMap shown{{"title", a->title()},
                            {"filename", a->filename()},
                            {"icon", a->icon()},
                            {"tags", a->tags()},
                            {"assignments", a->cachedAssignmentData()}};
    QCOMPARE(shown.value(member), value);
    if (role >= 0)
        QCOMPARE(m_model->data(m_model->index(0), role), value);
    QCOMPARE(m_model->profileById(kA), a);
    QCOMPARE(m_model->activeProfileId(), kB);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_dataChanged->count(), 1);
    // The signal names both listed profiles, not just the one whose record changed.
    QCOMPARE(ProfileModel::ids(m_dataChanged->first().at(0).value<ProfileList>()), (QStringList{kA, kB}));
    QCOMPARE(m_dispatched->count(), 0);
}

// An update the service sent before it heard of an edit made here carries the profile's old values:
// only the members the service changed since the profile read its record are taken.
void TestProfileModel::onlyWhatTheServiceChangedIsTaken()
{
    const QVariantMap stored{{"filename", "alpha.vellacor"}, {"tags", QStringList{"Edit"}}};
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100, stored), profileRecord(kB, QStringLiteral("Beta"), 200)});
    const QSharedPointer<Profile> a = m_model->profileById(kA);
    // Both edits are local and not in any record yet. The record that A last read still has the
    // title "Alpha" and the tag "Edit".
    a->setTitle(QStringLiteral("Mine"), true);
    a->addTag(QStringLiteral("Colour"));
    m_dispatched->clear();

    QVariantMap moved = stored;
    moved.insert(QStringLiteral("filename"), QStringLiteral("moved.vellacor"));
    // A's title "Alpha" and tags "Edit" equal those of the record read before, so they are no news
    // and the local values stay. Only the file name went from "alpha.vellacor" to "moved.vellacor"
    // and is taken.
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100, moved), profileRecord(kB, QStringLiteral("Beta 2"), 200)});
    QCOMPARE(a->title(), QStringLiteral("Mine"));
    QCOMPARE(a->tags(), (QStringList{"Edit", "Colour"}));
    QCOMPARE(a->filename(), QStringLiteral("moved.vellacor"));
    QCOMPARE(m_model->profileById(kB)->title(), QStringLiteral("Beta 2"));

    // The service's answer to the edits, then a rename it made itself.
    moved.insert(QStringLiteral("tags"), QStringList{"Edit", "Colour"});
    // Here the title in the record goes from "Alpha" to "Mine", which matches the local value
    // already. The step matters for what follows: the next update is compared with this record.
    m_model->sync({profileRecord(kA, QStringLiteral("Mine"), 100, moved), profileRecord(kB, QStringLiteral("Beta 2"), 200)});
    QCOMPARE(a->title(), QStringLiteral("Mine"));
    // "Theirs" differs from the "Mine" of the previous record and replaces it. This record also
    // lacks tags and filename, and a member that has disappeared counts as a change too: both
    // become empty.
    m_model->sync({profileRecord(kA, QStringLiteral("Theirs"), 100), profileRecord(kB, QStringLiteral("Beta 2"), 200)});
    QCOMPARE(a->title(), QStringLiteral("Theirs"));
    QVERIFY(a->tags().isEmpty());
    QVERIFY(a->filename().isEmpty());
    QCOMPARE(m_model->activeProfileId(), kB);
    // The spy was cleared after the local edits, so none of the three updates since then sent
    // anything back.
    QCOMPARE(m_dispatched->count(), 0);
}

void TestProfileModel::activeProfileFollowsServiceNews_data()
{
    // Activation times of A, B and C in two updates, in ms from now: the service stamps by its own
    // clock, which may lag or lead this one. Between them a profile may be activated here.
    QTest::addColumn<QList<qint64>>("first");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QList<qint64>>("second");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("switches");

    // B's -40 is the largest, so the first update makes B active in the rows that use this list.
    const QList<qint64> before{-2000, -40, -3000};
    // A service clock about a minute ahead: B is at +60100 and stays later than anything stamped
    // by the local clock during the test.
    const QList<qint64> ahead{60000, 60100, -3000};
    // A moves from -2000 to -10. Its time is the only one that changed, and A becomes active.
    QTest::newRow("activation tens of ms after the last list") << before << QString() << QList<qint64>{-10, -40, -3000}
                                                                << kA << 1;
    // Two times changed, A to -20 and C to -10. The larger of the changed ones decides, so C is
    // chosen.
    QTest::newRow("newest of two activations") << before << QString() << QList<qint64>{-20, -40, -10} << kC << 1;
    // C moves from -3000 to -2500, still far below B's -40. C becomes active all the same, because
    // its time changed and B's did not; comparing all the times would wrongly keep B.
    QTest::newRow("activation stamped before the active one's") << before << QString()
                                                                << QList<qint64>{-2000, -40, -2500} << kC << 1;
    QTest::newRow("unchanged times keep a local activation") << before << kA << before << kA << 0;
    // B's time in the records lies a minute in the future, yet A was activated here and no record
    // brings a new time, so A stays.
    QTest::newRow("unchanged times keep a local activation, service ahead") << ahead << kA << ahead << kA << 0;
    // A's time changes to 5, but A is already active: the service merely confirms the switch, and
    // no second one is announced.
    QTest::newRow("answer to the local activation") << before << kA << QList<qint64>{5, -40, -3000} << kA << 0;
    // B's time changes from -40 to 5 after A was activated here, so the service's activation wins
    // and B comes back.
    QTest::newRow("service activation after a local one") << before << kA << QList<qint64>{-2000, 5, -3000} << kB << 1;
}

// The active profile moves only to a profile whose activation time the service changed: what was
// activated here stays active until the service activates another, whichever clock is ahead.
void TestProfileModel::activeProfileFollowsServiceNews()
{
    QFETCH(QList<qint64>, first);
    QFETCH(QString, local);
    QFETCH(QList<qint64>, second);
    QFETCH(QString, expected);
    QFETCH(int, switches);

    // Read once and used for both updates: equal offsets then give exactly equal times, which is
    // what makes a time count as unchanged.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList ids{kA, kB, kC};
    const QStringList names{"Alpha", "Beta", "Gamma"};
    // A's file name changes with every update: its record is always new, the others' only with their time.
    const auto update = [&](const QList<qint64>& times, const QString& filename) {
        QVariantList records;
        for (int i = 0; i < ids.size(); ++i)
            records.append(profileRecord(ids.at(i), names.at(i), now + times.at(i),
                                         {{"filename", i == 0 ? filename : QStringLiteral("same.vellacor")}}));
        return records;
    };
    m_model->sync(update(first, QStringLiteral("1.vellacor")));
    // Holds for every row, since B has the largest time in both starting lists. It makes sure that
    // a switch to A or C is a real one.
    QCOMPARE(m_model->activeProfileId(), kB);
    if (!local.isEmpty())
        m_model->setActiveProfileId(local);
    // The choice by activation time must agree with the active ID also right after a local
    // activation, even in the row where B's record lies 60100 ms ahead.
    QCOMPARE(m_model->findActiveProfileId(), m_model->activeProfileId());
    // Cleared after the local activation, which is a switch of its own; only what the second
    // update does is counted.
    m_activeChanged->clear();
    RecordingNotices notices;

    m_model->sync(update(second, QStringLiteral("2.vellacor")));
    QCOMPARE(m_model->activeProfileId(), expected);
    QCOMPARE(m_activeChanged->count(), switches);
    // Each switch by the service shows one heads-up display, and an update without a switch shows
    // none.
    QCOMPARE(notices.headsUps.size(), switches);
    if (switches > 0)
        QCOMPARE(notices.headsUps.last().second, names.at(ids.indexOf(expected)));
    // The tabs show the profile with the latest activation time.
    QCOMPARE(m_model->findActiveProfileId(), expected);
}

void TestProfileModel::newProfileOfLaterUpdateIsRead()
{
    syncAB();
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100), profileRecord(kB, QStringLiteral("Beta"), 200),
                   profileRecord(kC, QStringLiteral("Gamma"), 50, {{"filename", "gamma.vellacor"}})});

    // The new profile is read completely although B is the one activated last, so being the latest
    // is no condition for reading a record the list has not seen.
    const QSharedPointer<Profile> c = m_model->profileById(kC);
    QVERIFY(c);
    QCOMPARE(c->title(), QStringLiteral("Gamma"));
    QCOMPARE(c->filename(), QStringLiteral("gamma.vellacor"));
    QCOMPARE(c->lastActivated(), qint64(50));
    // Its creation time does not make it the active profile.
    QCOMPARE(m_model->activeProfileId(), kB);
    QCOMPARE(m_activeChanged->count(), 0);
    QCOMPARE(m_dispatched->count(), 0);
}

void TestProfileModel::removedProfileHandsOverActivation()
{
    syncAB();
    // A QPointer does not keep the profile alive and turns null when it is destroyed, which is
    // what the last check waits for.
    QPointer<Profile> b = m_model->profileById(kB).data();
    RecordingNotices notices;
    // B, the active profile, is missing from this update. A's time is unchanged, but as the only
    // profile left it takes over.
    m_model->sync({profileRecord(kA, QStringLiteral("Alpha"), 100)});
    QCOMPARE(m_model->profileIds(), QStringList{kA});
    QCOMPARE(m_model->activeProfileId(), kA);
    QCOMPARE(m_activeChanged->count(), 1);
    // The heads-up display names the profile switched to.
    QCOMPARE(notices.headsUps, (QList<QPair<UserNotices::HeadsUpKind, QString>>{{UserNotices::PROFILE_SWITCHED, "Alpha"}}));
    // Waits with the event loop running, since the removed profile may be deleted later than the
    // update that dropped it.
    QTRY_VERIFY(b.isNull());
}

void TestProfileModel::invalidAndRepeatedRecordsAreSkipped()
{
    LogTail log;
    // Three unusable elements come first: a list, a number and a map without an ID. Then follow A,
    // a second record with A's ID, and B. The good records after the bad ones must still be read.
    m_model->sync({QVariantList{1, 2}, 42, QVariantMap{{"title", "no id"}}, profileRecord(kA, "Alpha", 100),
                   profileRecord(kA, "Alpha again", 300), profileRecord(kB, "Beta", 200)});

    QCOMPARE(m_model->profileIds(), (QStringList{kA, kB}));
    QCOMPARE(m_model->profileById(kA)->title(), QStringLiteral("Alpha"));
    // The skipped second record of A carries 300. If it counted for the activation, A would be
    // active instead of B with 200.
    QCOMPARE(m_model->activeProfileId(), kB);
    const QStringList warnings = log.lines().filter(QStringLiteral("Warning: ProfileModel::sync"));
    QCOMPARE(warnings, (QStringList{
                           "Warning: ProfileModel::sync Received invalid Brenix profile (not a map)",
                           "Warning: ProfileModel::sync Received invalid Brenix profile (not a map)",
                           "Warning: ProfileModel::sync Received invalid Brenix profile with no ID",
                           "Warning: ProfileModel::sync Received a second Brenix profile with ID \"aaaa-1\"; skipping it",
                       }));
}

void TestProfileModel::hugeUpdateIsBoundedAndQuiet()
{
    // Thousands of broken elements, then more valid profiles than are taken: a few warnings and one
    // count of the rest, and the first MAX_PROFILES valid profiles in the service's order.
    QVariantList update;
    // Odd k gives a bare number and even k a map without an ID, so 2500 elements of each broken
    // kind come before the first valid profile.
    for (int k = 0; k < 5000; ++k)
        update.append(k % 2 ? QVariant(k) : QVariant(QVariantMap{{"title", "no id"}}));
    // 500 more than the list takes, which is the number that the last warning has to report.
    const int listed = ProfileModel::MAX_PROFILES + 500;
    for (int k = 0; k < listed; ++k)
        update.append(profileRecord(QStringLiteral("p%1").arg(k), QStringLiteral("P%1").arg(k), 100 + k));
    LogTail log;
    m_model->sync(update);

    QCOMPARE(m_model->rowCount(), ProfileModel::MAX_PROFILES);
    QCOMPARE(m_model->profileAtIndex(0)->id(), QStringLiteral("p0"));
    // The limit cuts off the end of the list and not the beginning, although the profiles left out
    // have the latest activation times.
    QCOMPARE(m_model->profileAtIndex(ProfileModel::MAX_PROFILES - 1)->id(),
             QStringLiteral("p%1").arg(ProfileModel::MAX_PROFILES - 1));
    const QStringList warnings = log.lines().filter(QStringLiteral("Warning: ProfileModel::sync"));
    // MAX_SYNC_WARNINGS single warnings, then one line that counts the other invalid elements and
    // one that counts the profiles over the limit.
    QCOMPARE(warnings.size(), ProfileModel::MAX_SYNC_WARNINGS + 2);
    // The single warnings fill the places 0 to MAX_SYNC_WARNINGS - 1, so the count of the rest
    // stands right behind them. Logged and counted elements add up to 5000.
    QCOMPARE(warnings.at(ProfileModel::MAX_SYNC_WARNINGS),
             QStringLiteral("Warning: ProfileModel::sync %1 more invalid profiles not logged")
                 .arg(5000 - ProfileModel::MAX_SYNC_WARNINGS));
    QCOMPARE(warnings.last(), QStringLiteral("Warning: ProfileModel::sync 500 more profiles than %1 left out")
                                  .arg(ProfileModel::MAX_PROFILES));
}

void TestProfileModel::emptyUpdateKeepsActiveId()
{
    syncAB();
    LogTail log;
    m_model->sync({});
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_dataChanged->count(), 1);
    QVERIFY(m_dataChanged->first().at(0).value<ProfileList>().isEmpty());
    // With no profile left there is nothing to switch to, so the old ID stays although it no
    // longer names a listed profile.
    QCOMPARE(m_model->activeProfileId(), kB);
    QVERIFY(log.lines().contains("Warning: ProfileModel::profileById no profile with given ID \"\"; returning null"));
    // The two spaces are intended: the ID printed between them is empty, because no active profile
    // was found.
    QVERIFY(log.lines().contains("Warning: ProfileModel::setActiveProfileId profile with ID  does not exist"));
    // The active profile is then the blank default one.
    QCOMPARE(m_model->rawActiveProfile(), m_model->rawDefaultProfile());
}

void TestProfileModel::lookups()
{
    LogTail log;
    // The row -1 stands for the active profile. Before the first update that is the blank default
    // profile, whose title is a single space.
    QCOMPARE(m_model->getTitle(-1), QStringLiteral(" "));
    QCOMPARE(log.lines(), (QStringList{
                              "Warning: ProfileModel::profileById no profile with given ID \"\"; returning null",
                              "Warning: ProfileModel::activeProfile not yet. Data may be out of sync. Returning "
                              "default blank profile (updating it has no effect)",
                          }));
    QCOMPARE(m_model->defaultProfile()->id(), ProfileModel::DEFAULT_PROFILE_ID);

    syncAB();
    log.reset();
    // A row past the end yields an empty text, unlike the single space of the default profile
    // above.
    QCOMPARE(m_model->getTitle(2), QString(""));
    QVERIFY(!m_model->getAppKey(2).isValid());
    // Only the first two lines are compared, because the request for the application key with the
    // same bad row may log as well.
    QCOMPARE(log.lines().mid(0, 2),
             (QStringList{"Warning: ProfileModel::getByIndex given index 2 exceeds total profile count of 2",
                          "Warning: ProfileModel::getTitle got null profile. There may be a logic or sync issue"}));
    log.reset();
    // profileAtIndex is the quiet look-up: it returns null without a warning, and -1 is just
    // another bad row to it, not the active profile.
    QVERIFY(!m_model->profileAtIndex(2));
    QVERIFY(!m_model->profileAtIndex(-1));
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(m_model->getTitle(-1), QStringLiteral("Beta"));
    QCOMPARE(m_model->getTitle(0), QStringLiteral("Alpha"));
    QCOMPARE(m_model->indexFromId(kB), 1);
    QCOMPARE(m_model->indexFromId(kC), -1);
}

void TestProfileModel::activeProfileChoice_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("expected");
    // Rows 1 and 2 both have 500. The first of them is kept, so a tie is decided by the order of
    // the list.
    QTest::newRow("first of equal largest") << QList<qint64>{0, 500, 500} << 1;
    QTest::newRow("latest") << QList<qint64>{300, 100, 700} << 2;
    // A time of zero or below does not count as an activation, not even when it is the largest of
    // all.
    QTest::newRow("none above zero") << QList<qint64>{0, -5, 0} << -1;
}

void TestProfileModel::activeProfileChoice()
{
    QFETCH(QList<qint64>, times);
    QFETCH(int, expected);
    QVariantList records;
    for (int i = 0; i < times.size(); ++i)
        records.append(profileRecord(QString::number(i), QString(), 1));
    // All records carry the time 1 at first. The times under test are set on the profiles
    // afterwards, so the choice is checked apart from what an update does with changed times.
    m_model->sync(records);
    for (int i = 0; i < times.size(); ++i)
        m_model->profileAtIndex(i)->setLastActivated(times.at(i));

    const QString id = m_model->findActiveProfileId();
    // The answer without any candidate is a null ID, which is stricter than an empty one.
    if (expected < 0)
        QVERIFY(id.isNull());
    else
        QCOMPARE(id, QString::number(expected));
}

// Notifications and previews from the service ask for the active profile message by message; while
// none is open, a flood of them writes a few lines a second of each kind, and what was left out is
// counted on the next line of its kind.
void TestProfileModel::floodOfMissingProfilesLogsFewLines()
{
    constexpr int kAsked = 20000;
    LogTail log;
    // Each call looks for a profile with an empty ID, finds none and falls back to the default
    // profile, so it produces one message of each of the two kinds.
    for (int k = 0; k < kAsked; ++k)
        QCOMPARE(m_model->rawActiveProfile(), m_model->rawDefaultProfile());

    const QString missing = QStringLiteral("Warning: ProfileModel::profileById no profile with given ID \"\"; returning null");
    const QString notYet = QStringLiteral("Warning: ProfileModel::activeProfile not yet.");
    // Fewer than 200 lines for 20000 look-ups. The bound is loose on purpose, as the number of
    // lines depends on how long the loop takes.
    QVERIFY(log.lines().filter(missing).size() < kAsked / 100);
    QVERIFY(log.lines().filter(notYet).size() < kAsked / 100);

    // Every look-up is either a line of its own or counted on a later one.
    const QRegularExpression leftOut(QStringLiteral(" \\((\\d+) similar lines not logged\\)$"));
    // Counts a line as itself plus the number at its end: a line ending in "(37 similar lines not
    // logged)" stands for 38 look-ups.
    const auto accountedFor = [&](const QString& kind) {
        int count = 0;
        for (const QString& line : log.lines().filter(kind)) {
            const QRegularExpressionMatch match = leftOut.match(line);
            count += 1 + (match.hasMatch() ? match.captured(1).toInt() : 0);
        }
        return count;
    };
    // Grows with every look-up made below, so that the comparison stays exact while the waiting
    // itself adds messages.
    int asked = kAsked;
    // What was suppressed shows up only on a later line of the same kind, so each poll makes one
    // more look-up before it compares. The sums agree once a line with the outstanding count has
    // been written.
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_model->activeProfile(), ++asked, accountedFor(missing) == asked && accountedFor(notYet) == asked), 10000);
}

void TestProfileModel::setActiveProfileId()
{
    syncAB();
    LogTail log;
    // B is active already, so this call does nothing and logs nothing; both warnings below belong
    // to the unknown C.
    m_model->setActiveProfileId(kB);
    m_model->setActiveProfileId(kC);
    QCOMPARE(m_activeChanged->count(), 0);
    QCOMPARE(m_dispatched->count(), 0);
    QCOMPARE(log.lines(),
             (QStringList{"Warning: ProfileModel::profileById no profile with given ID \"cccc-3\"; returning null",
                          "Warning: ProfileModel::setActiveProfileId profile with ID cccc-3 does not exist"}));

    // Silent: the service made the switch.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The second argument holds back the action but not the change signal: views have to follow,
    // while the service knows already.
    m_model->setActiveProfileId(kA, true);
    QCOMPARE(m_activeChanged->count(), 1);
    QCOMPARE(m_dispatched->count(), 0);
    // A silent switch also stamps the profile with the current time, which the choice by
    // activation time depends on.
    QVERIFY(m_model->profileById(kA)->lastActivated() >= before);

    // A tab click or a QML write tells the service.
    m_model->setProperty("activeProfileId", kB);
    QCOMPARE(m_model->activeProfileId(), kB);
    QCOMPARE(m_activeChanged->count(), 2);
    // Exactly one action in the whole test, from the property write; neither the repeated, the
    // unknown nor the silent activation sent any.
    QCOMPARE(actions(*m_dispatched), (QList<QVariantMap>{{{"type", "ACTIVATE_PROFILE"}, {"profileId", kB}}}));
}

void TestProfileModel::dispatchTable_data()
{
    // The table is built before init creates the model for a row, so a row cannot hold a model or
    // a profile. It holds a function that is given the model when the test runs.
    QTest::addColumn<Edit>("change");
    QTest::addColumn<QVariantMap>("action");

    // The edits capture this helper by value because they run after this function has returned.
    const auto profile = [](ProfileModel* model, const QString& id) { return model->profileById(id); };
    QTest::newRow("next") << Edit([](ProfileModel* m) { m->nextProfile(); }) << QVariantMap{{"type", "NEXT_PROFILE"}};
    QTest::newRow("previous") << Edit([](ProfileModel* m) { m->previousProfile(); })
                              << QVariantMap{{"type", "PREVIOUS_PROFILE"}};
    QTest::newRow("reorder") << Edit([](ProfileModel* m) { m->reorder({kB, kA}); })
                             << QVariantMap{{"type", "REORDER_PROFILES"}, {"order", QStringList{kB, kA}}};
    // A failing QVERIFY leaves the lambda only. The test is marked as failed, but dispatchTable
    // goes on to compare the actions.
    QTest::newRow("add") << Edit([](ProfileModel* m) { QVERIFY(m->addTab()); })
                         << QVariantMap{{"type", "ADD_PROFILE"}};
    QTest::newRow("close") << Edit([](ProfileModel* m) { QVERIFY(m->close(kA)); })
                           << QVariantMap{{"type", "CLOSE_PROFILE"}, {"profileId", kA}};
    QTest::newRow("assign to all") << Edit([](ProfileModel* m) { m->assignToAllAppProfiles("Dl0cV8rT::dial1"); })
                                   << QVariantMap{{"type", "ASSIGN_TO_ALL_APP_PROFILES"}, {"uuid", "Dl0cV8rT::dial1"}};
    QTest::newRow("title") << Edit([profile](ProfileModel* m) { profile(m, kA)->setTitle("Renamed", true); })
                           << QVariantMap{{"type", "UPDATE_PROFILE"}, {"profileId", kA}, {"title", "Renamed"}};
    // Writing the property, as QML does, has to send the same kind of action as the setter called
    // with true in the row above.
    QTest::newRow("title from QML") << Edit([profile](ProfileModel* m) { profile(m, kA)->setProperty("title", "Q"); })
                                    << QVariantMap{{"type", "UPDATE_PROFILE"}, {"profileId", kA}, {"title", "Q"}};
    QTest::newRow("tag") << Edit([profile](ProfileModel* m) { profile(m, kA)->addTag("Develop"); })
                         << QVariantMap{{"type", "UPDATE_PROFILE"}, {"profileId", kA}, {"tags", QStringList{"Develop"}}};
    QTest::newRow("file name") << Edit([profile](ProfileModel* m) { profile(m, kB)->setFilename("b.vellacor"); })
                               << QVariantMap{{"type", "UPDATE_PROFILE"}, {"profileId", kB}, {"filename", "b.vellacor"}};
    // Two calls but one action: setting the icon sends nothing by itself, and the icon then
    // travels with the save data. The empty tag list is sent too.
    QTest::newRow("save data") << Edit([profile](ProfileModel* m) {
        profile(m, kA)->setIcon("/icons/a.png");
        profile(m, kA)->setSaveInfo("Saved", "Some notes", "/images/a.png");
    }) << QVariantMap{{"type", "UPDATE_PROFILE"}, {"profileId", kA},          {"title", "Saved"},
                      {"tags", QStringList()},     {"notes", "Some notes"}, {"image", "/images/a.png"},
                      {"icon", "/icons/a.png"}};
    // The label gives clearModule something to clear. No module is selected here, and the edit is
    // expected to send no action of its own. B is used because it is the active profile; the
    // action names the module but no profile.
    QTest::newRow("clear module") << Edit([profile](ProfileModel* m) {
        editLabel(profile(m, kB)->assignmentForModule("Bt4x9Qa1"), "Undo");
        profile(m, kB)->clearModule("Bt4x9Qa1");
    }) << QVariantMap{{"type", "CLEAR_MODULE"}, {"uuid", "Bt4x9Qa1"}};
    QTest::newRow("clear all modules") << Edit([profile](ProfileModel* m) { profile(m, kB)->clearAllModules(); })
                                       << QVariantMap{{"type", "CLEAR_ALL_MODULES"}};
}

void TestProfileModel::dispatchTable()
{
    QFETCH(Edit, change);
    QFETCH(QVariantMap, action);
    syncAB();
    change(m_model.get());
    // Comparing with a list of one also fails when an edit sends its action twice or sends a
    // second one along with it.
    QCOMPARE(actions(*m_dispatched), QList<QVariantMap>{action});
}

void TestProfileModel::editsDuringSyncStaySilent()
{
    // Before the first update every edit that waits for the service's list is refused.
    QVERIFY(!m_model->addTab());
    m_model->reorder({kA});
    QCOMPARE(m_dispatched->count(), 0);

    syncAB();
    const QSharedPointer<Profile> b = m_model->profileById(kB);
    // Opens the same state that an update is in while it runs, so that edits can be made in the
    // middle of it.
    m_model->beginSync();
    QVERIFY(!m_model->addTab());
    m_model->reorder({kB, kA});
    b->setTitle(QStringLiteral("During"), true);
    b->addTag(QStringLiteral("Tag"));
    b->setFilename(QStringLiteral("during.vellacor"));
    b->setSaveInfo(QStringLiteral("Saved"), QString(), QString());
    // Selecting the module makes the label edit below one that would otherwise be sent as an
    // assignment.
    b->setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    editLabel(b->assignmentForModule(QStringLiteral("Bt4x9Qa1")), QStringLiteral("Edited"));
    QCOMPARE(m_dispatched->count(), 0);
    // Clearing a module is never held back.
    b->clearModule(QStringLiteral("Bt4x9Qa1"));
    m_model->endSync();
    // Read after endSync: the edits held back are dropped for good and not sent late, so the
    // clearing stays the only action.
    QCOMPARE(actions(*m_dispatched), (QList<QVariantMap>{{{"type", "CLEAR_MODULE"}, {"uuid", "Bt4x9Qa1"}}}));
}

void TestProfileModel::removeRows()
{
    syncAB();
    LogTail log;
    // Rows can be removed one at a time only; the request for two is refused as a whole, although
    // both rows exist.
    QVERIFY(!m_model->removeRows(0, 2, QModelIndex()));
    QVERIFY(!m_model->removeRows(2, 1, QModelIndex()));
    QVERIFY(!m_model->removeRows(-1, 1, QModelIndex()));
    // Closing an unknown profile returns false without a warning: the three lines below come from
    // removeRows alone.
    QVERIFY(!m_model->close(kC));
    QCOMPARE(log.lines(),
             (QStringList{"Warning: ProfileModel::removeRows cannot removed more than 1 row at a time. Given 2",
                          "Warning: ProfileModel::removeRows cannot remove row 2 - exceeds profile count 2",
                          "Warning: ProfileModel::removeRows cannot remove row -1 - exceeds profile count 2"}));
    QCOMPARE(m_dispatched->count(), 0);

    // The action first, then the row, then the list.
    QStringList order;
    connect(m_model.get(), &ProfileModel::dispatch, this, [&order]() { order << "dispatch"; });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, [&order]() { order << "rowsRemoved"; });
    connect(m_model.get(), &ProfileModel::dataChanged, this, [&order]() { order << "dataChanged"; });
    // Removing a row is the same as closing its profile: row 0 is A, and the service gets
    // CLOSE_PROFILE with A's ID.
    QVERIFY(m_model->removeRows(0, 1, QModelIndex()));
    QCOMPARE(order, (QStringList{"dispatch", "rowsRemoved", "dataChanged"}));
    QCOMPARE(m_model->profileIds(), QStringList{kB});
    QCOMPARE(actions(*m_dispatched), (QList<QVariantMap>{{{"type", "CLOSE_PROFILE"}, {"profileId", kA}}}));
}

void TestProfileModel::titleNumbering_data()
{
    QTest::addColumn<QStringList>("otherTitles");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("expected");
    // Only "Photoshop 1" and "Photoshop 3" count, so 3 + 1 gives 4; the gap at 2 is not filled.
    // The plain name has no number, "Photoshop3" has no space and "Photoshop 2b" does not end in a
    // number.
    QTest::newRow("after the largest")
        << QStringList{"Photoshop", "Photoshop 1", "Photoshop 3", "Photoshop3", "Photoshop 2b"} << "com.ps"
        << "Photoshop 4";
    // None of these is the name followed by a space and a number, so numbering starts at 1.
    // "Photoshopper 5" only begins with the same letters.
    QTest::newRow("first") << QStringList{"Photoshop", "Photoshop3", "Photoshop 2b", "Photoshopper 5"} << "com.ps"
                           << "Photoshop 1";
    // Read as a pattern, the dot of "A.B+" would accept "AxB+ 7" and the plus would accept "A.BB
    // 9", giving 8 or 10. Taken literally only "A.B+ 2" counts, and the result is 3.
    QTest::newRow("literal base") << QStringList{"A.B+ 2", "AxB+ 7", "A.BB 9"} << "com.dots" << "A.B+ 3";
    // 2147483647 is the largest 32-bit int; one more has to give 2147483648 and not wrap to a
    // negative number.
    QTest::newRow("largest int") << QStringList{"Photoshop 2147483647"} << "com.ps" << "Photoshop 2147483648";
}

void TestProfileModel::titleNumbering()
{
    QFETCH(QStringList, otherTitles);
    QFETCH(QString, appId);
    QFETCH(QString, expected);

    // A has the time 100 and the others 1, so the profile that gets the application is also the
    // active one.
    QVariantList records{profileRecord(kA, QStringLiteral("New"), 100)};
    for (int i = 0; i < otherTitles.size(); ++i)
        records.append(profileRecord(QString::number(i), otherTitles.at(i), 1));
    m_model->sync(records);
    const QSharedPointer<Profile> a = m_model->profileById(kA);
    QVERIFY(!a->hasApp());

    QStringList order;
    connect(m_model.get(), &ProfileModel::newAppSelected, this, [&order]() { order << "newAppSelected"; });
    connect(m_model.get(), &ProfileModel::dispatch, this, [&order]() { order << "dispatch"; });
    // titleChanged and displayedTitleChanged are watched separately, because the numbered title
    // has to reach the display without counting as a title edit.
    QSignalSpy titleEdits(a.data(), &Profile::titleChanged);
    QSignalSpy displayedTitle(a.data(), &Profile::displayedTitleChanged);
    a->selectApp(QVariant(appId));

    QCOMPARE(a->title(), expected);
    // The numbered title raises no titleChanged. It goes out together with the application in a
    // single action instead of a second one.
    QCOMPARE(titleEdits.count(), 0);
    QVERIFY(displayedTitle.count() > 0);
    QCOMPARE(order, (QStringList{"newAppSelected", "dispatch"}));
    QCOMPARE(actions(*m_dispatched),
             (QList<QVariantMap>{{{"type", "UPDATE_PROFILE"}, {"profileId", kA}, {"app", appId}, {"title", expected}}}));
}

void TestProfileModel::runningApplicationSendsItsIcon()
{
    syncAB();
    const QSharedPointer<App> terminal = AppModel::getInstance()->getSecondaryByExe(QStringLiteral("xterm"));
    QVERIFY(terminal);
    m_model->profileById(kA)->selectApp(terminal->key());
    // Unlike the applications chosen in titleNumbering, this one adds its icon file to the action.
    // No other title starts with "Terminal", hence the number 1. A is not the active profile, and
    // choosing its application is sent all the same.
    QCOMPARE(actions(*m_dispatched), (QList<QVariantMap>{{{"type", "UPDATE_PROFILE"},
                                                         {"profileId", kA},
                                                         {"app", terminal->key()},
                                                         {"title", "Terminal 1"},
                                                         {"icon", App::iconFilePath(*terminal)}}}));
}

void TestProfileModel::moduleEditsOnlyForActiveProfile()
{
    syncAB();
    const QSharedPointer<Profile> a = m_model->profileById(kA);
    LogTail log;
    // The selection and the edits are made on A while B is active, the case in which module
    // changes must not reach the service.
    a->setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    editLabel(a->assignmentForModule(QStringLiteral("Bt4x9Qa1")), QStringLiteral("Inactive"));
    a->clearModule(QStringLiteral("Bt4x9Qa1"));
    a->clearAllModules();
    QCOMPARE(m_dispatched->count(), 0);
    const QString activeNote = QStringLiteral(" inactive profile \"aaaa-1\" (active profile is \"bbbb-2\"). Changes will "
                                              "not be persisted");
    // Three edits give four warnings: one for the label, two for clearing the selected module and
    // one for clearing all modules.
    QCOMPARE(log.lines().filter(QStringLiteral("inactive profile")),
             (QStringList{"Warning: ProfileModel::onModuleAssigned cannot assign" + activeNote,
                          // Clearing the selected module changes its assignment first.
                          "Warning: ProfileModel::onModuleAssigned cannot assign" + activeNote,
                          "Warning: ProfileModel::onModuleCleared cannot clear" + activeNote,
                          "Warning: ProfileModel::onAllModulesCleared cannot clear" + activeNote}));
}

void TestProfileModel::temporaryPresetIsLabelledBeforeSending()
{
    syncAB();
    const QSharedPointer<Profile> b = m_model->profileById(kB);
    b->setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    // Belongs to the selected module of the active profile, so its changes are sent as
    // ASSIGN_MODULE actions.
    Assignment* button = b->selectedModuleAssignment();

    // The label is an edit of its own: the inner report goes out first, the same action twice.
    const QVariantMap undo{{"name", "undo"}, {"label", "Edit.Undo"}};
    // Resetting to a temporary preset fills in the label from the preset, "Edit.Undo" becoming
    // "Undo". That changes the assignment again while the first change is still being reported.
    button->reset(QString(), undo, QVariantMap{{"temporary", true}});
    QCOMPARE(button->label(), QStringLiteral("Undo"));
    // Built after the reset, so it contains the label. Both actions have to equal it: not even the
    // first may go out with the label still missing.
    const QVariantMap sent{{"type", "ASSIGN_MODULE"}, {"uuid", "Bt4x9Qa1"}, {"assignment", button->toVariant()}};
    QCOMPARE(actions(*m_dispatched), (QList<QVariantMap>{sent, sent}));

    // A preset without a label leaves the label empty: one action.
    m_dispatched->clear();
    button->reset(QString(), QVariantMap{{"name", "plain"}}, QVariantMap{{"temporary", true}, {"color", "#ff0000"}});
    QCOMPARE(button->label(), QString());
    // Without a label to fill in there is no inner edit, so the reset is reported once.
    QCOMPARE(m_dispatched->count(), 1);
}

void TestProfileModel::editsOfUnlistedProfileSendNothing()
{
    syncAB();
    // A tab may still hold a profile that has left the list.
    const QSharedPointer<Profile> a = m_model->profileById(kA);
    // A leaves the list here, but the shared pointer above keeps the object alive and its setters
    // usable.
    m_model->sync({profileRecord(kB, QStringLiteral("Beta"), 200)});
    m_dispatched->clear();
    LogTail log;

    a->setTitle(QStringLiteral("Late"), true);
    a->setSaveInfo(QStringLiteral("Late"), QString(), QString());
    a->selectApp(QVariant(QStringLiteral("com.ps")));
    QCOMPARE(m_dispatched->count(), 0);
    // One warning for each of the three edits: title, save data and application.
    QCOMPARE(log.lines().filter(QStringLiteral("which is not open")).size(), 3);

    // A key that names no application: a warning, nothing sent.
    const QSharedPointer<Profile> b = m_model->profileById(kB);
    log.reset();
    // B is listed and active, so the unknown key is the only reason why nothing is sent.
    b->selectApp(QVariant(QStringLiteral("com.unknown")));
    QCOMPARE(m_dispatched->count(), 0);
    QVERIFY(log.lines().contains(QStringLiteral("Warning: ProfileModel::onAppSelected cannot select null app")));
}

void TestProfileModel::defaultIconLoadedOnce()
{
    // Equal cache keys mean that the copies share the same image data. An icon loaded again from
    // its file would get a new key, which is how a second loading would show.
    const QIcon icon = ProfileModel::defaultIcon();
    QCOMPARE(ProfileModel::defaultImage().cacheKey(), icon.cacheKey());
    QCOMPARE(ProfileModel::defaultIcon().cacheKey(), icon.cacheKey());
}

// The .moc file included after this line has to come after the class: a Q_OBJECT class declared in
// a source file needs its generated code compiled in that same file.
FABRANE_TEST_MAIN(TestProfileModel)
#include "tst_profilemodel.moc"
