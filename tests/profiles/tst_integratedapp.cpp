/*
 * Exercises IntegratedApp by feeding it records, mostly a demo record loaded from a JSON fixture,
 * and checking both the resulting state and the signals that announce it. The usual path is to
 * load the record, build an application on its path, call sync(), then compare getters and
 * recorded signal names. Data-driven cases call the static helpers inputEntries() and
 * quickStartEntry() directly, without an application. Settings and the preferences object are
 * shared by the whole process, so init() resets them before each case. Recorders and log readers
 * are attached just before the sync() under test, otherwise earlier signals or lines would be
 * counted too.
 */
#include "LogTail.h"
#include "SignalRecorder.h"
#include "TestEnvironment.h"

#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "profiles/IntegratedApp.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Names = QList<QByteArray>;
using NameSet = QSet<QByteArray>;

// Must equal the id in the demo record: it is compared with id() and key(), and it names the
// application whose tag filter is set in the restart test.
const QString kDemoId = QStringLiteral("com.vellacor.demo.photoedit");

// Texts beginning with "./" are paths relative to the fixture folder, as in the stand-in service's
// demo kit; they become absolute, as the service sends them.
QVariant resolvePaths(const QVariant& value, const QDir& folder)
{
    // Recurses through lists and maps, so a path is resolved however deep it lies in the record.
    // Map keys are left alone; only values are rewritten.
    switch (value.userType()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // With the folder /t/data, "./photoedit/icon.png" becomes "/t/data/photoedit/icon.png";
        // cleanPath() removes the "./" left in the middle, so that the result equals a path built
        // by dataPath().
        return text.startsWith(QLatin1String("./")) ? QVariant(QDir::cleanPath(folder.absoluteFilePath(text))) : value;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(resolvePaths(element, folder));
        return list;
    }
    case QMetaType::QVariantMap: {
        // toMap() gives a copy, and writing through the iterator detaches it, so the caller's
        // value stays as it was.
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = resolvePaths(it.value(), folder);
        return map;
    }
    default:
        return value;
    }
}

// Gives an empty map when the fixture cannot be opened or does not hold a JSON object.
// syncDemoRecord() checks for that first; the other cases take a loaded record for granted.
QVariantMap demoRecord()
{
    const QString path = QFINDTESTDATA("data/demo_photoedit.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QVariantMap record = QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
    return resolvePaths(record, QFileInfo(path).dir()).toMap();
}

// Finds the folder through the same JSON file as demoRecord(), so expected paths and the resolved
// paths of the record share one base. The target itself is not checked for existence.
QString dataPath(const QString& relative)
{
    return QFileInfo(QFINDTESTDATA("data/demo_photoedit.json")).dir().filePath(relative);
}

// An entry without a label adds an empty string instead of being skipped, so positions in the
// result match positions in the inputs.
QStringList labels(const QVariantList& inputs)
{
    QStringList result;
    for (const QVariant& entry : inputs)
        result.append(entry.toMap().value(QStringLiteral("label")).toString());
    return result;
}

// Keeps the order of the profiles, so comparing the titles also checks the sequence.
QStringList titles(const QVariantList& profiles)
{
    QStringList result;
    for (const QVariant& entry : profiles)
        result.append(entry.toMap().value(QStringLiteral("title")).toString());
    return result;
}

} // namespace

// Qt Test runs each private slot as a case, with init() before every one. A slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestIntegratedApp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction_data();
    void construction();
    void syncDemoRecord();
    void sameRecordTwiceChangesNothing();
    void changeOfOneKey_data();
    void changeOfOneKey();
    void inputEntries_data();
    void inputEntries();
    void quickStartEntry_data();
    void quickStartEntry();
    void recordWithoutIconDropsTheDefaultIcon();
    void iconsOnlyFromRegularFiles();
    void iconReadAgainOnlyWhenTheFileChanges();
    void emptyEnglishTranslationsKeepThePreviousOnes();
    void emptyProfilesListClearsStoredProfiles();
    void filterStateSurvivesARestart();
    void unsafeHelpAddressIsLoggedAndReplaced();
};

// Runs before every data row as well as before every plain case, so no row sees settings stored by
// the row before it.
void TestIntegratedApp::init()
{
    // Goes first, so that anything queued while the object is destroyed is still flushed and then
    // cleared below.
    delete UserPreferences::_instance;
    // What an earlier case left waiting would otherwise reach the cleared file.
    SettingsWriter::getInstance()->flush();
    TestEnvironment::clearSettings();
}

// The messages column also decides validity: a row without messages expects a valid application.
void TestIntegratedApp::construction_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("existing folder, built in") << dataPath(QStringLiteral("photoedit")) << true << QStringList();
    QTest::newRow("existing folder, custom") << dataPath(QStringLiteral("photoedit")) << false << QStringList();
    // The path is quoted in the message, so an empty one shows up as a pair of quotation marks
    // with nothing between them.
    QTest::newRow("empty path") << QString() << false
                                << QStringList{QStringLiteral("Cannot load custom app from \"\" (empty or does not exist)")};
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/integration") << false
                                    << QStringList{QStringLiteral("Cannot load custom app from \"/nonexistent/integration\" (empty or does not exist)")};
}

void TestIntegratedApp::construction()
{
    QFETCH(QString, path);
    QFETCH(bool, builtIn);
    QFETCH(QStringList, messages);

    // Declared before the application so that it is destroyed after it. In the reverse order the
    // parent would delete a child that lives on the stack.
    QObject parent;
    IntegratedApp app(path, &parent, builtIn);
    QCOMPARE(app.parent(), &parent);
    QCOMPARE(app.path(), path);
    QCOMPARE(app.messages(), messages);
    QCOMPARE(app.valid(), messages.isEmpty());
    QCOMPARE(app.builtIn(), builtIn);
    QCOMPARE(app.customApp(), !builtIn);
    // Reads by name through the meta-object, the way QML does, so a getter missing from the
    // declared properties would be noticed here.
    QCOMPARE(app.property("customApp").toBool(), !builtIn);
    // Stored as disconnected, but without an id there is no connection to speak of yet.
    QCOMPARE(app.status(), App::UNDEFINED_CONNECTION);
    // Setting the id is the only step between the two status checks, so it alone must turn the
    // undefined status into the stored one.
    app.setId(QStringLiteral("x"));
    QCOMPARE(app.status(), App::DISCONNECTED);
    // To QML it is an App.
    QCOMPARE(app.metaObject(), &App::staticMetaObject);
}

// The expected values mirror data/demo_photoedit.json; a change to either has to be made in both.
void TestIntegratedApp::syncDemoRecord()
{
    const QVariantMap record = demoRecord();
    QVERIFY(!record.isEmpty());
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    QVERIFY(app.valid());
    SignalRecorder recorder(&app, QObject::staticMetaObject);

    app.sync(record);

    const Names emitted = recorder.names();
    // keyChanged has to come directly after the first idChanged. If both were missing the test
    // would fail too, as -1 + 1 is not -1.
    QVERIFY(emitted.indexOf("idChanged") + 1 == emitted.indexOf("keyChanged"));
    // Compares names as a set, so order and repeats do not matter here. pathChanged is not among
    // them because the application was built with the very path the record carries.
    QCOMPARE(recorder.distinct(),
             (NameSet{"configChanged", "idChanged", "keyChanged", "nameChanged", "iconChanged", "inputsChanged",
                      "modesChanged", "additionalActionsChanged", "presetsChanged", "processIdentifiersChanged",
                      "profilesChanged", "quickstartFiltersChanged"}));
    // Compares the last occurrences, because both signals may be emitted more than once. A
    // listener to quickstartFiltersChanged is thus told after the final profilesChanged.
    QVERIFY(emitted.lastIndexOf("profilesChanged") < emitted.lastIndexOf("quickstartFiltersChanged"));

    QCOMPARE(app.config(), record);
    QVERIFY(app.isSigned());
    QCOMPARE(app.id(), kDemoId);
    QCOMPARE(app.key(), QVariant(kDemoId));
    QCOMPARE(app.name(), QStringLiteral("Demo Photo Editor"));
    QCOMPARE(app.iconUrl(), QUrl::fromLocalFile(dataPath(QStringLiteral("photoedit/icon.png"))));
    QCOMPARE(app.iconData().size(), QSize(16, 16));
    QVERIFY(!app.icon().isNull());
    QCOMPARE(app.modes(), (QStringList{QStringLiteral("Develop"), QStringLiteral("Library"), QStringLiteral("Retouch")}));
    QCOMPARE(app.additionalActions(), QStringList{QStringLiteral("midi")});
    QCOMPARE(app.processIdentifiers(),
             (QStringList{kDemoId, QStringLiteral("com.vellacor.demo.photoedit.helper")}));
    // One preset is expected for "dial"; the two other types give an empty list, not an error.
    QCOMPARE(app.presetsForModuleType(QStringLiteral("dial")).size(), 1);
    QCOMPARE(app.presetsForModuleType(QStringLiteral("dial")).first().toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("exposure"));
    QVERIFY(app.presetsForModuleType(QStringLiteral("slider")).isEmpty());
    QVERIFY(app.presetsForModuleType(QStringLiteral("rotunel")).isEmpty());
    QCOMPARE(app.i18n(QStringLiteral("Brush.Size")), QStringLiteral("Brush size"));
    QCOMPARE(app.i18n(QStringLiteral("Develop")), QStringLiteral("Develop"));
    QCOMPARE(app.category(), QSet<QuorvelDefinitions::ProfileCategory>{QuorvelDefinitions::PHOTO});
    QCOMPARE(app.statusHelpUrl(), QStringLiteral("https://support.vellacor.example/demo-photo-editor"));

    // An input with a reset value or a step yields extra entries ahead of its own: reset, then
    // increment and decrement, then the input itself. The last part of the label is repeated, so
    // "Brush.Size" gives "Brush.Size.Reset Size". Temperature gets only the reset entry, Zoom only
    // the two step entries, and Undo none.
    QCOMPARE(labels(app.inputs()),
             (QStringList{QStringLiteral("Brush.Size.Reset Size"), QStringLiteral("Brush.Size.Increment Size"),
                          QStringLiteral("Brush.Size.Decrement Size"), QStringLiteral("Brush.Size"),
                          QStringLiteral("Develop.Exposure.Reset Exposure"),
                          QStringLiteral("Develop.Exposure.Increment Exposure"),
                          QStringLiteral("Develop.Exposure.Decrement Exposure"), QStringLiteral("Develop.Exposure"),
                          QString(), // "flag": a bare input name
                          QStringLiteral("Develop.White Balance.Temperature.Reset Temperature"),
                          QStringLiteral("Develop.White Balance.Temperature"), QStringLiteral("Edit.Undo"),
                          QStringLiteral("View.Zoom.Increment Zoom"), QStringLiteral("View.Zoom.Decrement Zoom"),
                          QStringLiteral("View.Zoom")}));
    // Index 8 follows the two groups of four for Size and Exposure. A bare input name becomes a
    // map with "name" as its sole key, which is why its label above is empty.
    QCOMPARE(app.inputs().at(8).toMap(), (QVariantMap{{QStringLiteral("name"), QStringLiteral("flagPhoto")}}));

    QCOMPARE(titles(app.profiles()),
             (QStringList{QStringLiteral("Develop Essentials"), QStringLiteral("Retouch"), QStringLiteral("Library Culling")}));
    const QVariantMap first = app.profiles().first().toMap();
    // The location stays a plain file path, while the image below is handed out as the text of a
    // file URL.
    QCOMPARE(first.value(QStringLiteral("location")).toString(),
             dataPath(QStringLiteral("photoedit/quickstart/Develop Essentials.vellacor")));
    QCOMPARE(first.value(QStringLiteral("image")).toString(),
             QUrl::fromLocalFile(dataPath(QStringLiteral("photoedit/quickstart/develop.png"))).toString());
    QCOMPARE(first.value(QStringLiteral("numAssignments")).toMap().value(QStringLiteral("dial")).toInt(), 3);
    // An empty image has to stay empty text; turning it into a URL as well would give the views
    // something to load.
    QCOMPARE(app.profiles().at(1).toMap().value(QStringLiteral("image")).toString(), QString());
    // Nothing stored yet: every quick-start profile passes.
    QCOMPARE(app.filteredProfiles(), app.profiles());
}

void TestIntegratedApp::sameRecordTwiceChangesNothing()
{
    // The service sends the whole list again and again; an unchanged record costs nothing.
    QVariantMap record = demoRecord();
    // The first sync() happens before the recorder exists, so only the repeated one is measured.
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    app.sync(record);
    SignalRecorder recorder(&app, QObject::staticMetaObject);
    app.sync(record);
    QCOMPARE(recorder.names(), Names{});

    // A changed record is applied as a whole again.
    record.remove(QStringLiteral("profiles"));
    app.sync(record);
    QVERIFY(recorder.names().contains("presetsChanged"));
    // A missing "profiles" key removes the profiles taken from the earlier record; they are not
    // carried over.
    QVERIFY(app.profiles().isEmpty());
    // Starts a fresh count, to show that the changed record has become the one later records are
    // compared with.
    recorder.clear();
    app.sync(record);
    QCOMPARE(recorder.names(), Names{});
}

// The expected column lists the signals specific to the key, in order of emission. An empty list
// means the change shows up only as configChanged, once the signals filtered out by the test are
// removed.
void TestIntegratedApp::changeOfOneKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Names>("expected");

    // Besides these, every sync notifies the presets and, with quick-start profiles, the profiles.
    QTest::newRow("isSigned alone") << QStringLiteral("isSigned") << QVariant(false) << Names{};
    // The key follows the id, so both signals are expected for this single change.
    QTest::newRow("id") << QStringLiteral("id") << QVariant(QStringLiteral("com.example.other"))
                        << Names{"idChanged", "keyChanged"};
    QTest::newRow("name") << QStringLiteral("name") << QVariant(QStringLiteral("Other")) << Names{"nameChanged"};
    // Neither this folder nor the icon file in the next row has to exist: the changed value alone
    // is enough for the signal.
    QTest::newRow("path") << QStringLiteral("path") << QVariant(QStringLiteral("/elsewhere")) << Names{"pathChanged"};
    QTest::newRow("icon") << QStringLiteral("icon") << QVariant(QStringLiteral("/elsewhere/icon.png")) << Names{"iconChanged"};
    // The order of modes counts, so the same three names in another sequence are a change.
    QTest::newRow("modes reordered") << QStringLiteral("modes")
                                     << QVariant(QStringList{QStringLiteral("Library"), QStringLiteral("Develop"), QStringLiteral("Retouch")})
                                     << Names{"modesChanged"};
    QTest::newRow("additionalActions") << QStringLiteral("additionalActions")
                                       << QVariant(QStringList{QStringLiteral("midi"), QStringLiteral("joystick")})
                                       << Names{"additionalActionsChanged"};
    // Process identifiers are compared as a set, unlike the modes above. Dropping one of the two,
    // as in the next row, is a change.
    QTest::newRow("processIdentifiers reordered is the same set")
        << QStringLiteral("processIdentifiers")
        << QVariant(QStringList{QStringLiteral("com.vellacor.demo.photoedit.helper"), kDemoId}) << Names{};
    QTest::newRow("processIdentifiers") << QStringLiteral("processIdentifiers") << QVariant(QStringList{kDemoId})
                                        << Names{"processIdentifiersChanged"};
    QTest::newRow("inputs") << QStringLiteral("inputs")
                            << QVariant(QVariantMap{{QStringLiteral("undo"), QStringLiteral("undo")}}) << Names{"inputsChanged"};
    // New translations and, below, a new category are applied without a signal of their own.
    QTest::newRow("translations") << QStringLiteral("translations")
                                  << QVariant(QVariantMap{{QStringLiteral("en"), QVariantMap{{QStringLiteral("A"), QStringLiteral("B")}}}})
                                  << Names{};
    QTest::newRow("category") << QStringLiteral("category") << QVariant(QStringList{QStringLiteral("video")}) << Names{};
}

void TestIntegratedApp::changeOfOneKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(Names, expected);

    QVariantMap record = demoRecord();
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    app.sync(record);
    SignalRecorder recorder(&app, QObject::staticMetaObject);

    // Replaces the value under an existing key, so the record differs from the first one in this
    // key alone.
    record.insert(key, value);
    app.sync(record);

    // A changed record is always a changed configuration, announced first.
    Names changes{"configChanged"};
    // For the "id" row the full expectation becomes configChanged, idChanged, keyChanged. Lists
    // are compared, so a wrong order or a repeated signal fails as well.
    changes += expected;
    Names emitted = recorder.names();
    // These three accompany any changed record that still carries presets and profiles, whichever
    // key was altered, so they would hide the signals of the key under test.
    emitted.removeAll("presetsChanged");
    emitted.removeAll("profilesChanged");
    emitted.removeAll("quickstartFiltersChanged");
    QCOMPARE(emitted, changes);
    QCOMPARE(app.config().value(key), value);
}

// Each row maps input names to their definitions and lists the entries expected from them, in
// order.
void TestIntegratedApp::inputEntries_data()
{
    QTest::addColumn<QVariantMap>("inputs");
    QTest::addColumn<QVariantList>("expected");

    // Spells out the pair type so that rows can be written as nested braces and still arrive as a
    // QVariantMap.
    const auto map = [](std::initializer_list<std::pair<QString, QVariant>> pairs) { return QVariantMap(pairs); };
    const QString label = QStringLiteral("label");
    const QString action = QStringLiteral("action");

    // The text becomes the name of the entry; the key "Brush" does not appear in the result.
    QTest::newRow("text input") << map({{QStringLiteral("Brush"), QStringLiteral("brushSize")}})
                                << QVariantList{map({{QStringLiteral("name"), QStringLiteral("brushSize")}})};

    // With reset 100 and step 5 this one input gives four entries. Each derived entry is a full
    // copy, range included, in which only the label is replaced and an action added; the original
    // comes last and unchanged.
    const QVariantMap opacity = map({{label, QStringLiteral("Layer.Opacity")}, {QStringLiteral("reset"), 100},
                                     {QStringLiteral("step"), 5}, {QStringLiteral("range"), QVariantList{0, 100}}});
    QVariantMap reset = opacity, increment = opacity, decrement = opacity;
    reset.insert(label, QStringLiteral("Layer.Opacity.Reset Opacity"));
    reset.insert(action, QStringLiteral("reset"));
    increment.insert(label, QStringLiteral("Layer.Opacity.Increment Opacity"));
    increment.insert(action, QStringLiteral("increment"));
    decrement.insert(label, QStringLiteral("Layer.Opacity.Decrement Opacity"));
    decrement.insert(action, QStringLiteral("decrement"));
    QTest::newRow("reset and step, other keys kept")
        << map({{QStringLiteral("opacity"), opacity}}) << QVariantList{reset, increment, decrement, opacity};

    // The presence of "reset" counts, not its value, so false still gives a reset entry. A label
    // without a dot is its own last part: "Zoom" becomes "Zoom.Reset Zoom".
    const QVariantMap resetFalse = map({{label, QStringLiteral("Zoom")}, {QStringLiteral("reset"), false}});
    QVariantMap zoomReset = resetFalse;
    zoomReset.insert(label, QStringLiteral("Zoom.Reset Zoom"));
    zoomReset.insert(action, QStringLiteral("reset"));
    QTest::newRow("reset false, label without dot")
        << map({{QStringLiteral("zoom"), resetFalse}}) << QVariantList{zoomReset, resetFalse};

    // A step of 0 likewise still produces both step entries. With no label, the derived ones are
    // built from empty text, giving ".Increment " with its trailing space, while the input itself
    // gains no label.
    const QVariantMap stepZero = map({{QStringLiteral("step"), 0}});
    const QVariantList unlabelled{
        map({{QStringLiteral("step"), 0}, {label, QStringLiteral(".Increment ")}, {action, QStringLiteral("increment")}}),
        map({{QStringLiteral("step"), 0}, {label, QStringLiteral(".Decrement ")}, {action, QStringLiteral("decrement")}}),
        stepZero};
    QTest::newRow("step 0, no label") << map({{QStringLiteral("s"), stepZero}}) << unlabelled;

    const QVariantMap a = map({{label, QStringLiteral("A")}});
    const QVariantMap b = map({{label, QStringLiteral("B")}});
    // "zz" is written first, but a QVariantMap iterates in key order, so the entry of "aa" leads.
    QTest::newRow("ordered by input name") << map({{QStringLiteral("zz"), a}, {QStringLiteral("aa"), b}})
                                           << QVariantList{b, a};
    // The number is not dropped: it leaves an empty map in its place, so the result still has one
    // entry.
    QTest::newRow("value neither text nor map") << map({{QStringLiteral("n"), 5}}) << QVariantList{QVariantMap()};
    // The part after the final dot of "Tools." is empty. Appending ".Reset " and that empty part
    // gives "Tools..Reset ", so the double dot is expected.
    QTest::newRow("empty parts kept in the last part")
        << map({{QStringLiteral("t"), map({{label, QStringLiteral("Tools.")}, {QStringLiteral("reset"), 1}})}})
        << QVariantList{map({{label, QStringLiteral("Tools..Reset ")}, {QStringLiteral("reset"), 1}, {action, QStringLiteral("reset")}}),
                        map({{label, QStringLiteral("Tools.")}, {QStringLiteral("reset"), 1}})};
}

void TestIntegratedApp::inputEntries()
{
    QFETCH(QVariantMap, inputs);
    QTEST(IntegratedApp::inputEntries(inputs), "expected");
}

// A location is accepted when it contains ".vellacor" in lower case, at any position. That is why
// "a.vellacor.bak" passes while "a.VELLACOR" does not.
void TestIntegratedApp::quickStartEntry_data()
{
    QTest::addColumn<QVariantMap>("element");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << QVariantMap{{QStringLiteral("location"), QStringLiteral("/q/a.vellacor")}} << true;
    QTest::newRow("marker inside the name") << QVariantMap{{QStringLiteral("location"), QStringLiteral("a.vellacor.bak")}} << true;
    QTest::newRow("upper case") << QVariantMap{{QStringLiteral("location"), QStringLiteral("a.VELLACOR")}} << false;
    QTest::newRow("legacy profile file") << QVariantMap{{QStringLiteral("location"), QStringLiteral("a.qvp")}} << false;
    QTest::newRow("no location") << QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}} << false;
}

void TestIntegratedApp::quickStartEntry()
{
    QFETCH(QVariantMap, element);
    QFETCH(bool, accepted);
    // Added to every row, to show that keys outside the known set do not reach the result.
    element.insert(QStringLiteral("extra"), QStringLiteral("dropped"));
    const QVariantMap entry = IntegratedApp::quickStartEntry(element);
    // Refusal is reported as an empty map, so callers can test isEmpty() instead of a separate
    // flag.
    QCOMPARE(!entry.isEmpty(), accepted);
    if (accepted) {
        // All six keys are present even when the element gave only a location. QVariantMap returns
        // its keys sorted, hence the alphabetical order.
        QCOMPARE(entry.keys(), (QStringList{QStringLiteral("image"), QStringLiteral("location"), QStringLiteral("notes"),
                                            QStringLiteral("numAssignments"), QStringLiteral("tags"), QStringLiteral("title")}));
    }
}

void TestIntegratedApp::recordWithoutIconDropsTheDefaultIcon()
{
    QVariantMap record = demoRecord();
    record.remove(QStringLiteral("icon"));
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    // Before the first sync() the application shows the default icon, so losing it afterwards is a
    // real change with a signal.
    QCOMPARE(app.iconUrl(), App::DEFAULT_ICON_URL);
    SignalRecorder recorder(&app, QObject::staticMetaObject);

    app.sync(record);
    QVERIFY(recorder.names().contains("iconChanged"));
    QVERIFY(app.iconUrl().isEmpty());
    QVERIFY(app.icon().isNull());
    // Address, icon and image data have to be emptied together, or a view could go on showing the
    // old picture.
    QVERIFY(app.iconData().isNull());

    recorder.clear();
    app.sync(record);
    QVERIFY(!recorder.names().contains("iconChanged"));
}

void TestIntegratedApp::iconsOnlyFromRegularFiles()
{
    // A FIFO (or a device) named as the icon would block a reader for ever: it is never opened.
    QTemporaryDir folder;
    // Named like an ordinary picture, so the suffix gives no hint and only the type of the file
    // can rule it out.
    const QString fifo = folder.filePath(QStringLiteral("icon.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO, an endless character device and a directory all exist, so a mere existence check
    // would let them through. If one were read after all, the test could hang rather than fail.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), folder.path()}) {
        QVariantMap record = demoRecord();
        record.insert(QStringLiteral("icon"), path);
        IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
        app.sync(record);
        QCOMPARE(app.iconUrl(), QUrl::fromLocalFile(path));
        // ... and the views do not get it as an address.
        QVERIFY(app.property("iconUrl").toUrl().isEmpty());
        QVERIFY(app.icon().isNull());
        QVERIFY(app.iconData().isNull());

        // An application built straight from a JSON object, without sync(), has to follow the same
        // rule.
        App running(QJsonObject{{QStringLiteral("title"), QStringLiteral("X")}, {QStringLiteral("icon"), path}});
        QVERIFY(running.icon().isNull());
    }
}

void TestIntegratedApp::iconReadAgainOnlyWhenTheFileChanges()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    // Overwrites the same path each time. The side length tells the versions apart, as the size of
    // the decoded image shows which file was read.
    const auto writeIcon = [&path](int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image.save(path);
    };
    QVERIFY(writeIcon(8));
    QVariantMap record = demoRecord();
    record.insert(QStringLiteral("icon"), path);
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    app.sync(record);
    QCOMPARE(app.iconData().size(), QSize(8, 8));

    // A replaced file is read again.
    QVERIFY(writeIcon(16));
    QCOMPARE(app.iconData().size(), QSize(16, 16));
}

void TestIntegratedApp::emptyEnglishTranslationsKeepThePreviousOnes()
{
    QVariantMap record = demoRecord();
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    app.sync(record);

    // The English table is present but empty. The record counts as changed and is applied, yet the
    // texts from the first sync() stay in use.
    record.insert(QStringLiteral("translations"), QVariantMap{{QStringLiteral("en"), QVariantMap()}});
    app.sync(record);
    QCOMPARE(app.i18n(QStringLiteral("Edit.Undo")), QStringLiteral("Undo last step"));

    // Here the English table is missing altogether; a German one neither replaces nor clears the
    // English texts.
    record.insert(QStringLiteral("translations"), QVariantMap{{QStringLiteral("de"), QVariantMap{{QStringLiteral("Edit"), QStringLiteral("x")}}}});
    app.sync(record);
    QCOMPARE(app.i18n(QStringLiteral("Edit.Undo")), QStringLiteral("Undo last step"));
}

void TestIntegratedApp::emptyProfilesListClearsStoredProfiles()
{
    QVariantMap record = demoRecord();
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    app.sync(record);
    QCOMPARE(app.filteredProfiles().size(), 3);

    // The key stays in the record with an empty list as its value, unlike the cases that remove
    // it. Both the profiles and the filters have to be announced.
    record.insert(QStringLiteral("profiles"), QVariantList());
    SignalRecorder recorder(&app, QObject::staticMetaObject);
    app.sync(record);
    QVERIFY(recorder.names().contains("profilesChanged"));
    QVERIFY(recorder.names().contains("quickstartFiltersChanged"));
    QVERIFY(app.profiles().isEmpty());
    QVERIFY(app.filteredProfiles().isEmpty());

    // A list of elements none of which is a quick-start profile gives an empty list as well.
    IntegratedApp other(record.value(QStringLiteral("path")).toString(), nullptr, true);
    // The first element is refused for its file ending, as in quickStartEntry(), and the number is
    // no map at all. This application never had profiles, yet profilesChanged is expected although
    // the list is empty before and after.
    record.insert(QStringLiteral("profiles"), QVariantList{QVariantMap{{QStringLiteral("location"), QStringLiteral("a.qvp")}}, 3});
    SignalRecorder otherRecorder(&other, QObject::staticMetaObject);
    other.sync(record);
    QVERIFY(other.profiles().isEmpty());
    QVERIFY(otherRecorder.names().contains("profilesChanged"));
}

void TestIntegratedApp::filterStateSurvivesARestart()
{
    const QVariantMap record = demoRecord();
    {
        IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
        app.sync(record);
        QuickStartFilters* filters = app.getQuickStartFilters();
        // The tag and the dial value are chosen to fit the fixture: "Develop Essentials" has 3
        // dial assignments. Together they leave one of the three profiles.
        filters->setTagActivity(kDemoId, true, QStringLiteral("Develop"));
        filters->setValidModuleNums({{QStringLiteral("dial"), QVariantList{3}}});
        QCOMPARE(titles(app.filteredProfiles()), QStringList{QStringLiteral("Develop Essentials")});
    }

    // The next run, after the last write of this one: a fresh preferences object reads the settings,
    // a fresh application restores them when its quick-start profiles arrive.
    SettingsWriter::getInstance()->flush();
    delete UserPreferences::_instance;
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    // The constructor receives only the path, not the id or the profiles, so nothing can be
    // restored until sync() brings them.
    QVERIFY(app.getQuickStartFilters()->activeTags().isEmpty());
    app.sync(record);
    QCOMPARE(app.getQuickStartFilters()->activeTags(), QVariantList{QStringLiteral("Develop")});
    QCOMPARE(app.getQuickStartFilters()->dials(), QVariantList{3});
    QCOMPARE(titles(app.filteredProfiles()), QStringList{QStringLiteral("Develop Essentials")});

    // An application without quick-start profiles keeps the initial filter state.
    QVariantMap bare = record;
    bare.remove(QStringLiteral("profiles"));
    // Its id has a filter stored by the first run, so the empty state checked below shows that
    // nothing is restored without profiles.
    IntegratedApp without(record.value(QStringLiteral("path")).toString(), nullptr, true);
    without.sync(bare);
    QVERIFY(without.getQuickStartFilters()->activeTags().isEmpty());
    QCOMPARE(without.getQuickStartFilters()->getValidNums(), QuickStartFilters::emptyValidNums());
}

void TestIntegratedApp::unsafeHelpAddressIsLoggedAndReplaced()
{
    QVariantMap record = demoRecord();
    // A file address would open something on the local machine instead of a help page, so the
    // general support address is expected in its place.
    record.insert(QStringLiteral("help"), QVariantMap{{QStringLiteral("url"), QStringLiteral("file:///Applications/Terminal.app")}});
    IntegratedApp app(record.value(QStringLiteral("path")).toString(), nullptr, true);
    // Created after the application, so the single line expected below can come only from sync().
    LogTail log;
    app.sync(record);
    QCOMPARE(app.statusHelpUrl(), QStringLiteral("https://vellacor.example/support"));
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 1);
    // The id in the message tells which record caused it when several applications are synced.
    QVERIFY(lines.first().startsWith(QStringLiteral("Warning: IntegratedApp::sync help address of ") + kDemoId));

    // Logged once per change of the record, not on every update.
    log.reset();
    app.sync(record);
    QVERIFY(log.lines().isEmpty());
}

// The include below brings in the meta-object code for the class. As the class is defined in a
// source file and not in a header, that code has to be compiled here, after the definition.
FABRANE_TEST_MAIN(TestIntegratedApp)
#include "tst_integratedapp.moc"
