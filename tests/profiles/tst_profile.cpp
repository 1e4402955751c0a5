/*
 * Checks a single Profile through records fed to sync or syncRecord, the way the service delivers
 * them, and through changes of the application list and the module layout. The applications and
 * layouts are process-wide singletons, so initTestCase fills them, init restores the plain layout,
 * and a test that alters the application list syncs the standard one again. Tests about later
 * plugged-in modules put a local ProfileModel in place of the instance and then rebuild the
 * layout. The last tests compare profiles that make their Assignment objects late with one that
 * makes them after each record.
 */
#include "AssignmentEdits.h"
#include "LogTail.h"
#include "SignalRecorder.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/LocalIconImageProvider.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/UserPreferences.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString kPhoto = QStringLiteral("com.photo");
const QString kEditor = QStringLiteral("com.editor");

// A newer core with two buttons, three dials, a slider and a triple button module.
const QByteArray kLayout = R"({"u": "Core1", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    {"u": "Dl0cV8rT", "t": 2, "i": 3, "c": [null, null, null]},
    {"u": "Sl5nW3eY", "t": 3, "i": 4, "c": [null, null, null, null, null]},
    null,
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "Tb3kR8sQw", "t": 8, "i": 6, "c": [null, null, null, null, null]},
    null]})";

// The same kit with one more button, in the port that was free.
const QByteArray kLayoutWithNewButton = R"({"u": "Core1", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    {"u": "Dl0cV8rT", "t": 2, "i": 3, "c": [null, null, null]},
    {"u": "Sl5nW3eY", "t": 3, "i": 4, "c": [null, null, null, null, null]},
    {"u": "NewBtn01", "t": 1, "i": 7, "c": [null, null, null]},
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "Tb3kR8sQw", "t": 8, "i": 6, "c": [null, null, null, null, null]},
    null]})";

// The label carries a group before the dot, as in Group.a, while the name is bare.
QVariantMap preset(const QString& name)
{
    return {{"name", name}, {"label", QString(QStringLiteral("Group.") + name)}, {"info", QString()}};
}

// insert() replaces existing keys, so path, id and name win over the same keys in extra.
QVariantMap appRecord(const QString& id, const QString& name, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("path"), QString(QStringLiteral("/apps/") + name));
    extra.insert(QStringLiteral("id"), id);
    extra.insert(QStringLiteral("name"), name);
    return extra;
}

// An invalid app leaves the key out altogether, which is a different case from an empty id. The
// activation time is fixed at 1000; a test that needs a particular active profile overrides it.
QVariantMap profileRecord(const QString& id, const QVariant& app, const QVariantMap& assignments = {})
{
    QVariantMap record{{"id", id}, {"title", "Profile"}, {"lastActivated", 1000.0}, {"assignments", assignments}};
    if (app.isValid())
        record.insert(QStringLiteral("app"), app);
    return record;
}

// The applications every test starts with.
QVariantList standardApps()
{
    // The preset names run on from a to e across the two applications, so a merged list shows both
    // its order and where each entry came from.
    const QVariantMap dialPresets{{"dial", QVariantList{preset("a"), preset("b"), preset("c")}}};
    const QVariantMap photoPresets{{"dial", QVariantList{preset("d"), preset("e")}}};
    return {appRecord(QString(), QStringLiteral("Universal"), {{"presets", dialPresets}}),
         appRecord(kPhoto, QStringLiteral("Photo Edit"),
                   {{"presets", photoPresets},
                    {"inputs", QVariantMap{{"exposure", "exposure"}}},
                    {"profiles", QVariantList{QVariantMap{{"title", "Starter"}, {"location", "/qs/starter.vellacor"}}}}}),
         appRecord(kEditor, QStringLiteral("Editor")), appRecord(QStringLiteral("com.pp"), QStringLiteral("Premiere Pro")),
         appRecord(QStringLiteral("com.au"), QStringLiteral("Audition")),
         appRecord(QStringLiteral("com.adobe.premiererush"), QStringLiteral("Rush"))};
}

// Replaces the layout of the shared singleton, so each profile alive at that moment is affected,
// not just the one under test.
void buildLayout(const QByteArray& json)
{
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(json).object());
}

// The kit without its second dial.
const QByteArray kLayoutWithoutDial = R"({"u": "Core1", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    null,
    {"u": "Sl5nW3eY", "t": 3, "i": 4, "c": [null, null, null, null, null]},
    null,
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "Tb3kR8sQw", "t": 8, "i": 6, "c": [null, null, null, null, null]},
    null]})";

// A profile record as the service client hands it on: the JSON object it arrived as.
QVariant jsonRecord(const QByteArray& json)
{
    // The variant holds a QJsonObject and not a QVariantMap; toMap() on it gives the other form
    // that the tests feed in.
    return QVariant(QJsonDocument::fromJson(json).object());
}

// Everything a caller can read of a profile's assignments: per module its record for the service,
// application, labels, emptiness and hardware check, and the share description.
QStringList assignmentFacts(const Profile& profile)
{
    QStringList facts;
    const QMap<QString, Assignment*> assignments = profile.assignments();
    // QMap iterates in key order, so two profiles with equal assignments give equal lists however
    // their objects came to be made.
    for (auto it = assignments.constBegin(); it != assignments.constEnd(); ++it) {
        Assignment* assignment = it.value();
        facts << it.key() + QStringLiteral(": ")
                     + QString::fromUtf8(QJsonDocument::fromVariant(assignment->toVariant()).toJson(QJsonDocument::Compact))
                     + QStringLiteral(" app=") + assignment->appId() + QStringLiteral(" label=") + assignment->label()
                     + QStringLiteral(" auto=") + assignment->autoLabel()
                     + QStringLiteral(" empty=") + QString::number(assignment->isEmpty())
                     + QStringLiteral(" hardware=") + QString::number(assignment->containsHardwareAction("press"));
    }
    facts << profile.getShareDescription();
    return facts;
}

} // namespace

// One profile: its fields and application, how it reads the service's record, its module
// assignments and the selection, and the description it is shared with.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void applicationOfFreshAndReadProfile();
    void titlesFromApplication_data();
    void titlesFromApplication();
    void applicationIsChosenOnce();
    void replacedApplicationIsFollowed();
    void tagsAndTitle();
    void iconAndImageUrls();
    void picturesOnlyFromRegularFiles();
    void activationTimes_data();
    void activationTimes();
    void adobeExtensionApps();
    void quickStartPanel();
    void recordOfAnotherProfile();
    void recordWithoutAssignments();
    void moduleConnectedLaterIsLoadedByRefresh();
    void refreshReplacesSelectedEmptyAssignment();
    void linkFlapsReapplyCachedAssignments();
    void selection();
    void isCoreButton_data();
    void isCoreButton();
    void presetsForModuleType();
    void clearAllModules();
    void shareDescription();
    void assignmentsMadeWhenFirstAskedFor_data();
    void assignmentsMadeWhenFirstAskedFor();
    void listSyncMakesNoAssignments();
};

void TestProfile::initTestCase()
{
    Logger::initPLogger();
    AppModel::getInstance()->sync(standardApps(), {});
    buildLayout(kLayout);
}

void TestProfile::cleanupTestCase()
{
    Brenix::stop();
}

void TestProfile::init()
{
    // Some tests plug modules in or out, and the next one must find the plain kit again.
    buildLayout(kLayout);
}

void TestProfile::applicationOfFreshAndReadProfile()
{
    Profile profile(QStringLiteral("p"));
    QVERIFY(profile.hasApp());
    // A profile built from an id alone starts with the shared default application.
    QCOMPARE(profile.app(), AppModel::getInstance()->getSharedDefault());
    QVERIFY(profile.isDefault());
    QCOMPARE(profile.property("defaultApp").value<App*>(), AppModel::getInstance()->getSharedDefault().data());

    QSignalSpy selected(&profile, &Profile::appSelected);
    // The record has no app key, and that takes the default away: afterwards the profile has no
    // application at all, and isValid() is false for its key.
    profile.sync({{"id", "p"}, {"title", "Read"}});
    QVERIFY(!profile.hasApp());
    QVERIFY(!profile.app());
    QVERIFY(!profile.appKey().isValid());
    QCOMPARE(profile.appId(), QString());
    QCOMPARE(selected.count(), 1);
    // The signal is sent for the loss too, with a null application as second argument, so a
    // listener has to expect null.
    QVERIFY(!selected.first().at(1).value<QSharedPointer<App>>());
    QCOMPARE(profile.title(), QStringLiteral("Read"));
    // A record without lastActivated gives 0.
    QCOMPARE(profile.lastActivated(), qint64(0));

    LogTail log;
    QVERIFY(profile.inputs().isEmpty());
    QVERIFY(profile.presetsForModuleType(QStringLiteral("dial")).isEmpty());
    // Both getters answer with an empty result and a warning. The texts name other functions than
    // the ones called here, so a search of the log must go by these strings.
    QCOMPARE(log.lines(),
             (QStringList{"Warning: Profile::inputsForModuleType cannot get for profile without app, returning empty",
                          "Warning: Profile::assignmentsForModuleType cannot get for profile without app, returning "
                          "empty"}));
}

void TestProfile::titlesFromApplication_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("defaultTitle");
    QTest::addColumn<QString>("chosenTitle");
    // Premiere Pro is cut to its first word, both for the title set on choosing and for the
    // default title.
    QTest::newRow("two words") << "com.pp" << "Premiere" << "Premiere";
    // A one-word name such as Audition becomes the title on choosing, yet the default title stays
    // New Profile.
    QTest::newRow("one word") << "com.au" << "New Profile" << "Audition";
}

void TestProfile::titlesFromApplication()
{
    QFETCH(QString, appId);
    QFETCH(QString, defaultTitle);
    QFETCH(QString, chosenTitle);

    Profile profile(QStringLiteral("p"));
    // A fresh profile already has the default application, and a second choice is ignored. Reading
    // a record without one first makes room for selectApp.
    profile.sync({{"id", "p"}});
    QCOMPARE(profile.getDefaultTitle(), QStringLiteral("New Profile"));
    QSignalSpy titleEdits(&profile, &Profile::titleChanged);
    profile.selectApp(QVariant(appId));
    QCOMPARE(profile.title(), chosenTitle);
    QCOMPARE(profile.getDefaultTitle(), defaultTitle);
    QCOMPARE(profile.appId(), appId);
    // The title that comes with the application is not reported as an edit of the user's.
    QCOMPARE(titleEdits.count(), 0);
}

void TestProfile::applicationIsChosenOnce()
{
    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"}, {"app", kPhoto}, {"title", "Mine"}});
    QCOMPARE(profile.appId(), kPhoto);
    QVERIFY(profile.hasIntegratedApp());
    QVERIFY(!profile.hasSecondaryApp());

    SignalRecorder recorder(&profile, QObject::staticMetaObject);
    // Both overloads, by key and by object, must leave the existing application and stay silent.
    profile.selectApp(QVariant(QStringLiteral("com.au")));
    profile.selectApp(AppModel::getInstance()->getById(QStringLiteral("com.au")));
    QVERIFY(recorder.names().isEmpty());
    QCOMPARE(profile.appId(), kPhoto);

    // A key that names no application: the title empties silently and no application is chosen.
    Profile unknown(QStringLiteral("u"));
    unknown.sync({{"id", "u"}, {"title", "Before"}});
    QSignalSpy titleEdits(&unknown, &Profile::titleChanged);
    QSignalSpy selected(&unknown, &Profile::appSelected);
    unknown.selectApp(QVariant(QStringLiteral("com.missing")));
    QCOMPARE(unknown.title(), QString());
    QCOMPARE(titleEdits.count(), 0);
    // The selection is still announced once, with the profile's id and a null application.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().at(0).toString(), QStringLiteral("u"));
    QVERIFY(!selected.first().at(1).value<QSharedPointer<App>>());
}

// An update of the application list that gives the profile's application a new object (here: the
// integration turned from added to built-in) tells the views, which still hold the old one.
void TestProfile::replacedApplicationIsFollowed()
{
    AppModel* apps = AppModel::getInstance();
    const QVariantList records = standardApps();
    apps->sync(records, {});

    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"}, {"app", kEditor}});
    // The property is read through the meta object because that is the route QML takes; its notify
    // signal is what makes the views read again.
    const QMetaProperty appProperty = profile.metaObject()->property(profile.metaObject()->indexOfProperty("app"));
    App* const before = appProperty.read(&profile).value<App*>();
    QVERIFY(before);
    QSignalSpy changed(&profile, appProperty.notifySignal());

    // Syncing identical records keeps the same App object, so the views have nothing to follow and
    // no signal is due.
    apps->sync(records, {});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(appProperty.read(&profile).value<App*>(), before);

    QVariantList builtIn = records;
    // The position of the editor in standardApps(); the next check stops the test if that list is
    // reordered.
    const int editor = 2;
    QCOMPARE(builtIn.at(editor).toMap().value("id").toString(), kEditor);
    builtIn[editor] = appRecord(kEditor, QStringLiteral("Editor"), {{"builtIn", true}});
    apps->sync(builtIn, {});
    QCOMPARE(changed.count(), 1);
    App* after = appProperty.read(&profile).value<App*>();
    QVERIFY(after && after != before);
    QCOMPARE(after->id(), kEditor);
    QVERIFY(profile.property("hasApp").toBool());

    // Puts the editor back as it was, because later tests read the same application list.
    apps->sync(standardApps(), {});
}

void TestProfile::tagsAndTitle()
{
    Profile profile(QStringLiteral("p"));
    QSignalSpy tags(&profile, &Profile::tagsChanged);
    profile.addTag(QStringLiteral("Develop"));
    profile.addTag(QStringLiteral("Develop"));
    profile.addTag(QStringLiteral("develop"));
    profile.addTag(QStringLiteral("Library"));
    // Four calls, three signals: the second Develop is a duplicate and is ignored, while develop
    // differs in case and counts as a tag of its own.
    QCOMPARE(tags.count(), 3);
    profile.setTags({"Develop", "Library", "Develop"});
    profile.setTags({"Develop", "Library", "Develop"});
    // setTags stores the list as given, duplicates included, and reports once; the equal second
    // list changes nothing.
    QCOMPARE(tags.count(), 4);
    profile.removeTag(QStringLiteral("Develop"));
    // removeTag takes out the first match only, so Develop, Library, Develop becomes Library,
    // Develop.
    QCOMPARE(profile.tags(), (QStringList{"Library", "Develop"}));
    profile.removeTag(QStringLiteral("Absent"));
    // The fifth signal is from removing Develop; removing an absent tag sends none.
    QCOMPARE(tags.count(), 5);
    QVERIFY(profile.isTaggedWith(QStringLiteral("Library")));
    QVERIFY(!profile.isTaggedWith(QStringLiteral("library")));

    QSignalSpy titleEdits(&profile, &Profile::titleChanged);
    QSignalSpy displayed(&profile, &Profile::displayedTitleChanged);
    profile.setTitle(QStringLiteral("One"), true);
    profile.setTitle(QStringLiteral("One"), true);
    // The equal title is dropped before it is reported, even with the edit flag set.
    QCOMPARE(titleEdits.count(), 1);
    QCOMPARE(titleEdits.first(), (QVariantList{"p", "One"}));
    // Stored without an edit report, but bindings on the title still follow.
    profile.setTitle(QStringLiteral("Two"), false);
    QCOMPARE(profile.title(), QStringLiteral("Two"));
    QCOMPARE(titleEdits.count(), 1);
    // One signal for One and one for Two: displayedTitleChanged follows the stored title,
    // titleChanged just the edits.
    QCOMPARE(displayed.count(), 2);
}

void TestProfile::iconAndImageUrls()
{
    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"}, {"app", kPhoto}});
    const QSharedPointer<App> photo = AppModel::getInstance()->getById(kPhoto);
    const QUrl defaultIcon = AppModel::getInstance()->getSharedDefault()->iconUrl();
    // The fallbacks differ: without an icon of its own the profile shows its application's, but
    // without an image it shows the icon of the shared default application.
    QCOMPARE(profile.iconUrl(), photo->iconUrl());
    QCOMPARE(profile.imageUrl(), defaultIcon);

    QSignalSpy icons(&profile, &Profile::iconChanged);
    profile.setIcon(QStringLiteral("/icons/my icon.png"));
    // The C++ getter gives a plain file URL with the space encoded and does not need the file to
    // exist. The property of the same name, read by the views, behaves differently.
    QCOMPARE(profile.iconUrl(), QUrl(QStringLiteral("file:///icons/my%20icon.png")));
    // An empty path takes the profile's own icon away, and the application's shows again.
    profile.setIcon(QString());
    QCOMPARE(profile.iconUrl(), photo->iconUrl());
    QVERIFY(profile.iconPicture().isNull());
    QCOMPARE(icons.count(), 2);

    profile.setImage(QStringLiteral("/images/a.png"));
    QCOMPARE(profile.imageUrl(), QUrl(QStringLiteral("file:///images/a.png")));
}

void TestProfile::picturesOnlyFromRegularFiles()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("icon.png"));
    // Opening a FIFO for reading waits for a writer, so a profile that tried to read this icon
    // would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString picture = folder.filePath(QStringLiteral("image.png"));
    QImage(4, 4, QImage::Format_RGB32).save(picture);

    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"}, {"icon", pipe}, {"image", picture}});
    // The path is kept as the record gave it; just the picture made from it stays null.
    QCOMPARE(profile.icon(), pipe);
    QVERIFY(profile.iconPicture().isNull());
    QVERIFY(!profile.imagePicture().isNull());

    // The views get the picture, but for the FIFO the application's icon; a missing file is no
    // address for them either.
    // (local files through the provider that reads them from a checked descriptor)
    QCOMPARE(profile.property("imageUrl").toUrl(), LocalIconImageProvider::urlOf(picture));
    const QUrl fallback = profile.property("iconUrl").toUrl();
    QVERIFY(fallback != QUrl::fromLocalFile(pipe) && fallback != LocalIconImageProvider::urlOf(pipe));
    // The application's icon may be absent, embedded in the program or served by an image
    // provider, so each of these forms is accepted.
    QVERIFY(fallback.isEmpty() || fallback.scheme() == QLatin1String("qrc") || fallback.scheme() == QLatin1String("image"));
    const QString missing = folder.filePath(QStringLiteral("missing.png"));
    profile.setImage(missing);
    const QUrl missingUrl = profile.property("imageUrl").toUrl();
    QVERIFY(missingUrl != QUrl::fromLocalFile(missing) && missingUrl != LocalIconImageProvider::urlOf(missing));
}

void TestProfile::activationTimes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");
    // Milliseconds need 64 bits: 1700000000000 is far above the 32-bit limit of 2147483647.
    QTest::newRow("number") << QVariant(1700000000000.0) << qint64(1700000000000);
    QTest::newRow("text") << QVariant("1234") << qint64(1234);
    // The key is in the record but holds an invalid variant.
    QTest::newRow("absent") << QVariant() << qint64(0);
    QTest::newRow("no number") << QVariant("soon") << qint64(0);
    // 1e300 lies beyond the largest qint64, about 9.2e18. Converting such a double directly is
    // undefined in C++, so the expected answer is 0, as for text that is no number.
    QTest::newRow("beyond 64 bits") << QVariant(1e300) << qint64(0);
}

void TestProfile::activationTimes()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, expected);
    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"}, {"lastActivated", value}});
    QCOMPARE(profile.lastActivated(), expected);
}

void TestProfile::adobeExtensionApps()
{
    Profile rush(QStringLiteral("r"));
    // The id alone decides here; the record in standardApps() carries nothing beyond name, path
    // and id.
    rush.sync({{"id", "r"}, {"app", "com.adobe.premiererush"}});
    QVERIFY(rush.hasAdobeExtensionApp());
    Profile universal(QStringLiteral("u"));
    QVERIFY(!universal.hasAdobeExtensionApp());
}

void TestProfile::quickStartPanel()
{
    UserPreferences* preferences = UserPreferences::getInstance();
    // The preference is stored under the profile's id, so it can be set before the profile exists.
    preferences->setShowQuickMap(QStringLiteral("q"), true);
    Profile profile(QStringLiteral("q"));
    QVERIFY(profile.showQuickStart());

    QSignalSpy changed(&profile, &Profile::showQuickStartChanged);
    // setProperty returns true for a declared, writable property. Hiding the panel this way sends
    // no showQuickStartChanged, so a view does not learn of it from that signal.
    QVERIFY(profile.setProperty("showQuickStart", false));
    QVERIFY(!profile.showQuickStart());
    QCOMPARE(changed.count(), 0);

    preferences->setShowQuickMap(QStringLiteral("q"), true);
    // The profile reflects the preference as it stands now and does not keep the earlier false.
    QVERIFY(profile.showQuickStart());
}

void TestProfile::recordOfAnotherProfile()
{
    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"},
                  {"app", kPhoto},
                  {"title", "Title"},
                  {"tags", QStringList{"Develop"}},
                  {"icon", "/icons/p.png"},
                  {"filename", "p.vellacor"},
                  {"assignments", QVariantMap{{"Bt4x9Qa1", labelled("Undo")}}}});
    // Held across the next sync to show that the object is emptied in place and not replaced.
    Assignment* button = profile.assignmentForModule(QStringLiteral("Bt4x9Qa1"));
    QCOMPARE(button->label(), QStringLiteral("Undo"));

    QSignalSpy titleEdits(&profile, &Profile::titleChanged);
    QSignalSpy filenames(&profile, &Profile::filenameChanged);
    LogTail log;
    profile.sync({{"id", "other"}, {"title", "Other"}});
    QCOMPARE(log.lines(), QStringList{"Warning: Profile::updateFromBrenix profile IDs don't match, clearing profile"});
    // Nothing is taken from the foreign record: the title becomes empty, not Other.
    QCOMPARE(profile.title(), QString());
    QCOMPARE(profile.filename(), QString());
    QCOMPARE(titleEdits.count(), 1);
    QCOMPARE(filenames.count(), 1);
    QVERIFY(button->isEmpty());
    // The clearing stops at title, file name and assignments; tags, icon and application survive
    // it.
    QCOMPARE(profile.tags(), QStringList{"Develop"});
    QCOMPARE(profile.icon(), QStringLiteral("/icons/p.png"));
    QCOMPARE(profile.appId(), kPhoto);
}

void TestProfile::recordWithoutAssignments()
{
    Profile profile(QStringLiteral("p"));
    profile.sync(profileRecord("p", kPhoto, {{"Bt4x9Qa1", labelled("Undo")}, {"Dl0cV8rT", labelled("Zoom")}}));
    Assignment* button = profile.assignmentForModule(QStringLiteral("Bt4x9Qa1"));
    QSignalSpy buttonChanged(button, &Assignment::dataChanged);
    QSignalSpy buttonCleared(button, &Assignment::settingsCleared);
    QSignalSpy assignmentsChanged(&profile, &Profile::assignmentsChanged);

    QVariantMap record = profileRecord("p", kPhoto);
    // profileRecord() puts in an empty map by default, so the key is removed to test its absence.
    record.remove(QStringLiteral("assignments"));
    profile.sync(record);
    QCOMPARE(profile.assignments().size(), 2);
    // The objects outlive the record that drops them, so a view holding a pointer keeps a valid,
    // now empty assignment.
    QCOMPARE(profile.assignmentForModule(QStringLiteral("Bt4x9Qa1")), button);
    QVERIFY(button->isEmpty());
    QCOMPARE(buttonChanged.count(), 1);
    // Emptied by a record, the assignment reports changed data but not settingsCleared.
    QCOMPARE(buttonCleared.count(), 0);
    QCOMPARE(assignmentsChanged.count(), 1);
    QVERIFY(profile.cachedAssignmentData().isEmpty());
}

void TestProfile::moduleConnectedLaterIsLoadedByRefresh()
{
    ProfileModel model;
    // Puts the local model in the place of the shared instance, so that a layout change is handled
    // with the profiles of this test.
    ProfileModel::_instance = &model;
    const QVariantMap assignments{{"NewBtn01", labelled("Later")}, {"Bt4x9Qa1", labelled("Kept")}};
    QVariantMap active = profileRecord("active", kPhoto, assignments);
    // 2000 against the default 1000 makes this the active profile.
    active.insert(QStringLiteral("lastActivated"), 2000.0);
    model.sync({active, profileRecord("inactive", kPhoto, assignments)});
    QCOMPARE(model.activeProfileId(), QStringLiteral("active"));
    const QSharedPointer<Profile> activeProfile = model.profileById(QStringLiteral("active"));
    const QSharedPointer<Profile> inactiveProfile = model.profileById(QStringLiteral("inactive"));
    // No assignment is made for a module missing from the layout, but its record stays in the
    // cached data, from which the refresh can load it later.
    QVERIFY(!activeProfile->assignments().contains(QStringLiteral("NewBtn01")));
    QCOMPARE(activeProfile->cachedAssignmentData(), assignments);

    // The user edits the kept module before the new one is plugged in: the edit stays.
    Assignment* kept = activeProfile->assignmentForModule(QStringLiteral("Bt4x9Qa1"));
    editLabel(kept, QStringLiteral("Edited"));

    LogTail log;
    buildLayout(kLayoutWithNewButton);
    // Other lines may be logged while the layout is rebuilt, so the filter keeps those about
    // cached data. One line, for the active profile, means the inactive one was not refreshed.
    QCOMPARE(log.lines().filter(QStringLiteral("cached data")),
             QStringList{"Warning: Profiles updating with cached data for profile: active"});
    QCOMPARE(activeProfile->assignmentForModule(QStringLiteral("NewBtn01"))->label(), QStringLiteral("Later"));
    QCOMPARE(activeProfile->assignmentForModule(QStringLiteral("Bt4x9Qa1")), kept);
    // The cache still holds Kept for this module. Reapplying it to a module that already has an
    // action would undo the user's edit.
    QCOMPARE(kept->label(), QStringLiteral("Edited"));
    QVERIFY(!inactiveProfile->assignments().contains(QStringLiteral("NewBtn01")));
}

void TestProfile::refreshReplacesSelectedEmptyAssignment()
{
    ProfileModel model;
    ProfileModel::_instance = &model;
    model.sync({profileRecord("p", kPhoto, {{"NewBtn01", labelled("Later")}})});
    const QSharedPointer<Profile> profile = model.profileById(QStringLiteral("p"));

    // The settings view is open on the module while it is not connected yet.
    profile->setSelectedModuleUuid(QStringLiteral("NewBtn01"));
    Assignment* empty = profile->selectedModuleAssignment();
    QVERIFY(empty->isEmpty());
    QSignalSpy selectionChanged(profile.data(), &Profile::selectedModuleChanged);
    buildLayout(kLayoutWithNewButton);

    Assignment* loaded = profile->selectedModuleAssignment();
    // The empty assignment is replaced by a new object, so a view must read the selected one again
    // when selectedModuleChanged arrives; the old pointer shows no data.
    QVERIFY(loaded != empty);
    QCOMPARE(loaded->label(), QStringLiteral("Later"));
    QCOMPARE(selectionChanged.count(), 1);

    // Edits of the assignment the view now shows reach the service.
    QSignalSpy dispatched(&model, &ProfileModel::dispatch);
    editLabel(loaded, QStringLiteral("Edited"));
    QCOMPARE(dispatched.count(), 1);
    // The dispatched map carries the module's uuid, so the edit is credited to the right module.
    QCOMPARE(dispatched.first().at(0).toMap().value("uuid").toString(), QStringLiteral("NewBtn01"));
    editLabel(empty, QStringLiteral("Orphan"));
    // The replaced object is no longer wired to the profile, so editing it adds no second
    // dispatch.
    QCOMPARE(dispatched.count(), 1);
}

void TestProfile::linkFlapsReapplyCachedAssignments()
{
    ProfileModel model;
    ProfileModel::_instance = &model;
    // A module plugged in later, one with an action, one connected whose record holds nothing.
    const QVariantMap assignments{
        {"NewBtn01", labelled("Later")}, {"Bt4x9Qa1", labelled("Kept")}, {"Dl0cV8rT", QVariantMap()}};
    model.sync({profileRecord("p", kPhoto, assignments)});
    const QSharedPointer<Profile> profile = model.profileById(QStringLiteral("p"));
    profile->setSelectedModuleUuid(QStringLiteral("NewBtn01"));
    Assignment* kept = profile->assignmentForModule(QStringLiteral("Bt4x9Qa1"));

    // What the page's views do on every update: read each module's assignment and the selected one.
    int reads = 0;
    // Reading the labels touches each object the profile hands out, so a pointer left over from a
    // deleted assignment would show up here. The same function is connected to both signals to
    // read in the middle of an update too.
    const auto readAll = [&]() {
        for (Assignment* assignment : profile->assignments())
            reads += assignment->label().size();
        if (Assignment* selected = profile->selectedModuleAssignment())
            reads += selected->label().size();
    };
    connect(profile.data(), &Profile::assignmentsChanged, this, readAll);
    connect(profile.data(), &Profile::selectedModuleChanged, this, readAll);

    // The link goes and comes back again and again, the new module plugged in every other time; the
    // event loop turns in between, so what the profile lets go is really gone.
    QDateTime time = QDateTime::currentDateTime().addSecs(-100);
    SerialHandler* link = SerialHandler::getInstance();
    QList<int> held;
    for (int round = 0; round < 4; ++round) {
        link->readData({{"state", "closed"}}, time = time.addMSecs(10));
        // Objects given to deleteLater() go when their deferred event is handled. No event loop
        // runs here, so the events are delivered by hand; otherwise replaced assignments would
        // stay children and be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        link->readData({{"state", "open"}}, time = time.addMSecs(10));
        // Rounds 0 and 2 have the new button plugged in, rounds 1 and 3 do not.
        buildLayout(round % 2 ? kLayout : kLayoutWithNewButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        readAll();
        held << profile->findChildren<Assignment*>().size();
    }
    QVERIFY(reads > 0);
    // No pile of replaced assignments grows with each loss and update.
    QCOMPARE(held.last(), held.at(1));
    QCOMPARE(profile->assignmentForModule(QStringLiteral("Bt4x9Qa1")), kept);
    QCOMPARE(kept->label(), QStringLiteral("Kept"));
    // The loop ends with the button unplugged, and the selected assignment still holds what was
    // loaded for it.
    QCOMPARE(profile->selectedModuleAssignment()->label(), QStringLiteral("Later"));

    // Edits of the selected module still reach the service.
    QSignalSpy dispatched(&model, &ProfileModel::dispatch);
    editLabel(profile->selectedModuleAssignment(), QStringLiteral("Edited"));
    QCOMPARE(dispatched.count(), 1);
}

void TestProfile::selection()
{
    Profile profile(QStringLiteral("p"));
    profile.sync(profileRecord("p", kPhoto, {{"Bt4x9Qa1", labelled("Undo")}, {"Dl0cV8rT", labelled("Zoom")}}));
    QSignalSpy selected(&profile, &Profile::selectedModuleChanged);
    profile.setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    // Selecting the same module again is no change and sends no second signal.
    profile.setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(profile.selectedModuleType(), QStringLiteral("button"));
    QCOMPARE(profile.selectedModuleAssignment(), profile.assignmentForModule(QStringLiteral("Bt4x9Qa1")));

    QStringList order;
    connect(&profile, &Profile::assignmentsChanged, this, [&order]() { order << "assignmentsChanged"; });
    connect(&profile, &Profile::moduleAssigned, this,
            [&order](const QString&, const QString& uuid, Assignment*) { order << "moduleAssigned " + uuid; });
    editLabel(profile.assignmentForModule(QStringLiteral("Bt4x9Qa1")), QStringLiteral("Redo"));
    editLabel(profile.assignmentForModule(QStringLiteral("Dl0cV8rT")), QStringLiteral("Pan"));
    // The edit of the selected button gives both signals in this order. The dial's edit gives
    // neither, since it is not selected.
    QCOMPARE(order, (QStringList{"assignmentsChanged", "moduleAssigned Bt4x9Qa1"}));

    // Deselecting leaves an empty assignment under the empty uuid.
    profile.setSelectedModuleUuid(QString());
    QVERIFY(profile.assignments().contains(QString()));
    QCOMPARE(profile.selectedModuleAssignment(), profile.assignments().value(QString()));
    order.clear();
    editLabel(profile.assignmentForModule(QStringLiteral("Bt4x9Qa1")), QStringLiteral("Again"));
    // With the button deselected, the same kind of edit that gave two signals above gives none.
    QVERIFY(order.isEmpty());
}

void TestProfile::isCoreButton_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("expected");
    // A button built into a larger module is addressed as the module's uuid, two colons and the
    // button's name, so the part before the colons decides whether it belongs to the core.
    QTest::newRow("newer core's button") << "Core1::button2" << true;
    QTest::newRow("triple button's button") << "Tb3kR8sQw::button2" << false;
    QTest::newRow("core itself") << "Core1" << false;
}

void TestProfile::isCoreButton()
{
    QFETCH(QString, uuid);
    QFETCH(bool, expected);
    Profile profile(QStringLiteral("p"));
    profile.setSelectedModuleUuid(uuid);
    QCOMPARE(profile.isCoreButton(), expected);
    // The same value in all three rows: it depends on the layout and not on the selected module.
    QCOMPARE(profile.coreType(), 2);
}

void TestProfile::presetsForModuleType()
{
    Profile photo(QStringLiteral("p"));
    photo.sync(profileRecord("p", kPhoto));
    const QVariantList presets = photo.presetsForModuleType(QStringLiteral("dial"));
    QStringList names;
    QStringList appIds;
    for (const QVariant& entry : presets) {
        names << entry.toMap().value("preset").toMap().value("name").toString();
        appIds << entry.toMap().value("appId").toString();
    }
    // The shared presets come first and the application's own follow, each group in its original
    // order.
    QCOMPARE(names, (QStringList{"a", "b", "c", "d", "e"}));
    // Shared presets carry an empty appId, which tells them from the application's own ones in the
    // merged list.
    QCOMPARE(appIds, (QStringList{"", "", "", kPhoto, kPhoto}));

    Profile universal(QStringLiteral("u"));
    // A profile on the shared default gets its three presets once, not a second time as those of
    // its application.
    QCOMPARE(universal.presetsForModuleType(QStringLiteral("dial")).size(), 3);
    QCOMPARE(photo.inputs(), AppModel::getInstance()->getById(kPhoto)->inputs());
    QVERIFY(photo.shouldShowIntro());
    QVERIFY(!universal.shouldShowIntro());
}

void TestProfile::clearAllModules()
{
    Profile profile(QStringLiteral("p"));
    profile.sync(profileRecord("p", kPhoto, {{"Bt4x9Qa1", labelled("Undo")}}));
    profile.setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    Assignment* button = profile.selectedModuleAssignment();

    // Created after the selection, so that the signals of selecting are not among the recorded
    // ones.
    SignalRecorder recorder(&profile, QObject::staticMetaObject);
    profile.clearAllModules();
    // The order is part of the contract: listeners of allModulesCleared hear it after the
    // selection and the assignments have been announced.
    QCOMPARE(recorder.names(),
             (QList<QByteArray>{"selectedModuleChanged", "assignmentsChanged", "allModulesCleared"}));
    // Clearing empties the existing object, so pointers held by the views stay valid.
    QCOMPARE(profile.assignmentForModule(QStringLiteral("Bt4x9Qa1")), button);
    QVERIFY(button->isEmpty());
}

void TestProfile::shareDescription()
{
    Profile profile(QStringLiteral("p"));
    profile.sync({{"id", "p"},
                  {"app", kEditor},
                  {"title", "Edit"},
                  {"assignments", QVariantMap{{"Dl7mPz2K", labelled("Pan")},
                                              {"Dl0cV8rT", labelled("Zoom")},
                                              {"Bt4x9Qa1", labelled("Undo")},
                                              {"Tb3kR8sQw::button1", labelled("Cut")},
                                              {"Core1::button1", labelled("Core key")},
                                              {"Bt2hJ6uX", QVariantMap()}}}});
    // A module without a label of the user's is described by what it does.
    profile.assignmentForModule(QStringLiteral("Bt2hJ6uX"))
        ->reset(QString(), QVariantMap{{"name", "redo"}, {"label", "Edit.Redo"}}, QVariantMap());
    // An assignment of a module that is not plugged in is not described.
    editLabel(profile.assignmentForModule(QStringLiteral("Gone1234")), QStringLiteral("Gone"));

    // Modules are listed by uuid within their kind: Dl0cV8rT before Dl7mPz2K, and Bt2hJ6uX,
    // Bt4x9Qa1, then the triple button's part. The core's own button is left out, so Keys counts 3
    // and not 4.
    QCOMPARE(profile.getShareDescription(),
             QStringLiteral("Here's my <b>Edit</b> profile for <b>Editor</b>"
                            "<br><br><b>Dials</b>: 2<br> - Zoom<br> - Pan"
                            "<br><br><b>Keys</b>: 3<br> - Redo<br> - Undo<br> - Cut"));

    // Titles and labels are text, not markup; a title holding a place marker keeps it.
    Profile marked(QStringLiteral("m"));
    // Filling the places one after the other would find the %2 inside the title and put the
    // application's name there, giving 50Editor.
    marked.sync({{"id", "m"},
                 {"app", kEditor},
                 {"title", "50%2 <script>"},
                 {"assignments", QVariantMap{{"Sl5nW3eY", labelled("Fade & <b>cut</b>\nslowly")}}}});
    // Escaping covers the markup characters; the line break in the label stays as it is.
    QCOMPARE(marked.getShareDescription(),
             QStringLiteral("Here's my <b>50%2 &lt;script&gt;</b> profile for <b>Editor</b>"
                            "<br><br><b>Sliders</b>: 1<br> - Fade &amp; &lt;b&gt;cut&lt;/b&gt;\nslowly"));

    // Without labels, the head alone.
    Profile bare(QStringLiteral("b"));
    bare.sync({{"id", "b"}, {"app", kEditor}, {"title", "Bare"}});
    QCOMPARE(bare.getShareDescription(), QStringLiteral("Here's my <b>Bare</b> profile for <b>Editor</b>"));
}

// A profile makes its Assignment objects when they are first asked for; whenever that is, it answers as
// one that made them with each record. Each row applies records one after the other (JSON objects as
// the service client hands them on, or maps), with an optional layout change before the first look.
void TestProfile::assignmentsMadeWhenFirstAskedFor_data()
{
    QTest::addColumn<QVariantList>("records");
    QTest::addColumn<QByteArray>("layoutBeforeLook");
    // Whether the loads log what they log with objects made at every record: a record that takes the
    // application away deletes objects that were never asked for, unloaded.
    QTest::addColumn<bool>("sameLog");

    // Mixes usual records with odd shapes, an array and a number where an object is expected, a
    // part of a triple button, and a module missing from the layout.
    const QByteArray full = R"({"id": "p", "app": "com.photo", "title": "T", "assignments": {
        "Bt4x9Qa1": {"settings": {"label": "Undo", "press": {"midi": "note"}}},
        "Dl0cV8rT": {"preset": "d", "settings": {"color": "#00ff00"}},
        "Dl7mPz2K": ["e"],
        "Sl5nW3eY": 42,
        "Tb3kR8sQw::button2": {"settings": {"press": {"key": "a", "virtual": true}}},
        "NewBtn01": {"settings": {"label": "Not plugged in"}}}})";
    // Leaves out four of the modules and gives the slider a string, so objects made from the first
    // record have to be emptied or reloaded.
    const QByteArray fewer = R"({"id": "p", "app": "com.photo", "assignments": {
        "Bt4x9Qa1": {"settings": {"label": "Redo", "press": {"input": "redo"}}}, "Sl5nW3eY": "gone"}})";

    QTest::newRow("one JSON record") << QVariantList{jsonRecord(full)} << QByteArray() << true;
    // The same record once converted to a map, to show that both forms lead to the same
    // assignments.
    QTest::newRow("one map record") << QVariantList{jsonRecord(full).toMap()} << QByteArray() << true;
    QTest::newRow("a second record with fewer modules")
        << QVariantList{jsonRecord(full), jsonRecord(fewer)} << QByteArray() << true;
    // The dial is in the layout while the record arrives but gone at the first look, so the late
    // objects must still be made for the modules known at loading time.
    QTest::newRow("a module unplugged before the look") << QVariantList{jsonRecord(full)} << kLayoutWithoutDial << true;
    QTest::newRow("a module plugged in before the look") << QVariantList{jsonRecord(full)} << kLayoutWithNewButton
                                                         << true;
    QTest::newRow("a record of another id")
        << QVariantList{jsonRecord(full), jsonRecord(R"({"id": "q"})")} << QByteArray() << true;
    // The second record names an unknown application. The eager profile has loaded its objects by
    // then and logged it, while the late ones have not, so the logs may differ here.
    QTest::newRow("a record without application")
        << QVariantList{jsonRecord(full), jsonRecord(R"({"id": "p", "app": "com.unknown"})")} << QByteArray()
        << false;
}

// Whenever a profile makes its Assignment objects, it answers as one that made them with each record.
void TestProfile::assignmentsMadeWhenFirstAskedFor()
{
    QFETCH(QVariantList, records);
    QFETCH(QByteArray, layoutBeforeLook);
    QFETCH(bool, sameLog);

    // `made` makes its objects with every record, as its module items would.
    Profile made(QStringLiteral("p"));
    QStringList madeLog;
    {
        LogTail log;
        for (const QVariant& record : qAsConst(records)) {
            made.syncRecord(record);
            // The result is unused; asking is what forces the objects to be made before the next
            // record arrives.
            made.assignments();
        }
        // Taken inside the block, so this LogTail is gone before the one for the late profiles
        // starts.
        madeLog = log.lines().filter(QStringLiteral("Assignment::"));
    }
    // With nothing logged, the later comparison would compare two empty lists and prove nothing.
    QVERIFY(!madeLog.isEmpty());

    // The others are first asked after the last record (and the layout change): for all of them,
    // for one module, and for the share description.
    LogTail log;
    Profile lazy(QStringLiteral("p"));
    Profile byModule(QStringLiteral("p"));
    Profile byShare(QStringLiteral("p"));
    for (const QVariant& record : qAsConst(records)) {
        lazy.syncRecord(record);
        byModule.syncRecord(record);
        byShare.syncRecord(record);
    }
    // After a single record nothing has needed an object yet. With several, making some between
    // the records is allowed, so it is not checked.
    if (records.size() == 1) {
        QVERIFY(!lazy.hasMadeAssignments());
        QVERIFY(lazy.findChildren<Assignment*>().isEmpty());
    }
    QCOMPARE(lazy.cachedAssignmentData(), made.cachedAssignmentData());
    // The eager profile is alive as well and goes through the same layout change, so the
    // comparison stays fair.
    if (!layoutBeforeLook.isEmpty())
        buildLayout(layoutBeforeLook);

    QCOMPARE(assignmentFacts(lazy), assignmentFacts(made));
    QVERIFY(lazy.hasMadeAssignments());
    // The late loading has to log the same lines in the same order first; lines that follow them
    // are cut off and not compared.
    if (sameLog)
        QCOMPARE(log.lines().filter(QStringLiteral("Assignment::")).mid(0, madeLog.size()), madeLog);

    // Asking for one module has to give the right record by itself, before the full list has been
    // requested.
    QCOMPARE(byModule.assignmentForModule(QStringLiteral("Bt4x9Qa1"))->toVariant(),
             made.assignmentForModule(QStringLiteral("Bt4x9Qa1"))->toVariant());
    QCOMPARE(assignmentFacts(byModule), assignmentFacts(made));
    QCOMPARE(byShare.getShareDescription(), made.getShareDescription());
}

// The list's sync makes no Assignment object; a listener of assignmentsChanged is told of made ones,
// and a module a view selects is made with the rest.
void TestProfile::listSyncMakesNoAssignments()
{
    ProfileModel model;
    ProfileModel::_instance = &model;
    const QByteArray first = R"({"id": "a", "app": "com.photo", "lastActivated": 10,
        "assignments": {"Bt4x9Qa1": {"settings": {"label": "A"}}, "Dl0cV8rT": {"settings": {"label": "B"}}}})";
    const QByteArray second = R"({"id": "b", "app": "com.photo", "lastActivated": 20,
        "assignments": {"Bt4x9Qa1": {"settings": {"label": "C"}}}})";
    // The higher activation time, 20 against 10, makes b the active profile.
    model.sync({jsonRecord(first), jsonRecord(second)});
    const QSharedPointer<Profile> a = model.profileById(QStringLiteral("a"));
    const QSharedPointer<Profile> b = model.profileById(QStringLiteral("b"));
    // The search goes down through all children of the model, so an assignment held by a profile
    // under it would be found.
    QVERIFY(model.findChildren<Assignment*>().isEmpty());

    // The active profile is re-read with a listener in place.
    QStringList told;
    connect(b.data(), &Profile::assignmentsChanged, &model,
            [&told](const QString& id, const QMap<QString, Assignment*>& assignments) {
                for (auto it = assignments.constBegin(); it != assignments.constEnd(); ++it)
                    told << id + QLatin1Char(' ') + it.key() + QLatin1Char(' ') + it.value()->label();
            });
    QByteArray edited = second;
    // Changes the label and raises the activation time from 20 to 30 in the raw text; each pattern
    // occurs once there.
    edited.replace("\"C\"", "\"D\"").replace("20,", "30,");
    model.sync({jsonRecord(first), jsonRecord(edited)});
    // A listener receives finished objects, so the label read inside the slot is already the new
    // one. The unchanged profile a is not part of this.
    QCOMPARE(told, QStringList{"b Bt4x9Qa1 D"});
    QVERIFY(!a->hasMadeAssignments());

    a->setSelectedModuleUuid(QStringLiteral("Dl0cV8rT"));
    QCOMPARE(a->selectedModuleAssignment()->label(), QStringLiteral("B"));
    // Selecting the dial made the button's assignment too: the objects are made together, not one
    // at a time.
    QCOMPARE(a->assignments().keys(), (QStringList{"Bt4x9Qa1", "Dl0cV8rT"}));
}

FABRANE_TEST_MAIN(TestProfile)
#include "tst_profile.moc"
