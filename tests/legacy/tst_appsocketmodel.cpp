/*
 * Drives AppSocketModel through a small subclass and checks what comes out: signals caught by
 * spies, values kept in QSettings, and log lines caught by LogTail. Data-driven tests pair a table
 * of rows with one test body that builds a fresh model for each row. Some state outlives a model:
 * the settings, the QuorvelLayout singleton and SettingsWriter. Settings are therefore cleared
 * before each run, and tests that need a layout or a last state set it first. Where a reply is
 * expected to name a module, executeFunction must run before readData, because the result signal
 * carries the uuid recorded by that call.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "legacy/AppSocketModel.h"
#include "servicelink/QuorvelData.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/SettingsWriter.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

using AppFunction = AppSocketModel::AppFunction;
using ModuleTypes = QList<QuorvelDefinitions::ModuleType>;

namespace {

// Also forms the settings key for context switching. The expected log lines spell "Editor" out, so
// a change here needs the same change there.
const QString kAppName = QStringLiteral("Editor");

// A host-extension model as a subclass would make it: a name, an id, functions and, when asked for,
// support for automatic context switching.
class TestModel : public AppSocketModel
{
public:
    explicit TestModel(bool followsContexts = false)
        : m_followsContexts(followsContexts)
    {
        // connectionEvents and replies expect this value back in the signals' profile type
        // argument.
        m_profileType = QuorvelDefinitions::CAPTUREONE;
        m_appName = kAppName;
        m_appId = QStringLiteral("com.example.editor");
    }

    // Decides whether a stored "on" counts: without support the model reads the setting as false,
    // whatever was stored.
    bool supportsAutoContextSwitching() const override { return m_followsContexts; }
    QString profileNameForContext(const QString& context) const override
    {
        // The added words let a test see that the name in contextChanged came through this method:
        // "Develop" becomes "profile of Develop".
        return context.isEmpty() ? QString() : QStringLiteral("profile of ") + context;
    }
    // Functions are looked up in the order they are added here, which matters when two share a
    // key.
    void add(const AppFunction& function) { m_functions.append(function); }

private:
    bool m_followsContexts;
};

// Takes the key first, while the AppFunction constructor takes the kinds first.
AppFunction function(const QString& key, const ModuleTypes& types, const QString& label = QString())
{
    return AppFunction(types, key, label);
}

// "key:kinds" of each record, e.g. "pan:1,2".
QStringList describe(const QList<AppFunction>& functions)
{
    // The label follows a second colon even when it is empty, so pan without a label gives
    // "pan:1,2:" and a default record gives "::".
    QStringList result;
    for (const AppFunction& f : functions) {
        QStringList kinds;
        // Kinds are written as enum numbers in stored order, and repeats are kept: a function that
        // names DIAL twice shows "2,2".
        for (QuorvelDefinitions::ModuleType type : f.moduleTypes)
            kinds.append(QString::number(type));
        result.append(f.key + QLatin1Char(':') + kinds.join(QLatin1Char(',')) + QLatin1Char(':') + f.label);
    }
    return result;
}

// The signals a reply raised, one text each: "result <uuid> <text>", "history <json list>",
// "context <type> <context> <profile>".
QStringList emitted(QSignalSpy& results, QSignalSpy& histories, QSignalSpy& contexts)
{
    // Texts are grouped by signal, results first, then histories, then contexts. The order in
    // which different signals were raised is not visible in the list.
    QStringList out;
    for (const QList<QVariant>& args : results)
        out.append(QStringLiteral("result ") + args.at(0).toString() + QLatin1Char(' ') + args.at(1).toString());
    // Compact JSON keeps empty strings visible, so a list holding one empty state, [""], differs
    // from an empty list, [].
    for (const QList<QVariant>& args : histories)
        out.append(QStringLiteral("history ")
                   + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(args.at(0).toStringList())).toJson(
                       QJsonDocument::Compact)));
    for (const QList<QVariant>& args : contexts)
        out.append(QStringLiteral("context %1 %2 %3")
                       .arg(args.at(0).value<QuorvelDefinitions::ProfileType>())
                       .arg(args.at(1).toString(), args.at(2).toString()));
    return out;
}

// An invalid QVariant removes the key, which lets a test row tell "never stored" from "stored as
// false".
void storeAutoContextSwitching(const QVariant& value)
{
    QSettings settings;
    if (value.isValid())
        settings.setValue(QStringLiteral("autoContextSwitching/") + kAppName, value);
    else
        settings.remove(QStringLiteral("autoContextSwitching/") + kAppName);
}

// All the bytes of a literal, NUL bytes included.
template<int N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops just that one. "evalScript result:
    // ab\0cd" has N = 25 and gives 24 bytes; building from the pointer alone would stop after
    // "ab".
    return QByteArray(text, N - 1);
}

// Returns an invalid QVariant when the key is absent, so callers can test isValid() before looking
// at the value.
QVariant storedAutoContextSwitching()
{
    return QSettings().value(QStringLiteral("autoContextSwitching/") + kAppName);
}

} // namespace

// Qt Test finds the private slots by name. A slot ending in _data fills the table for the slot
// with the same name before it, and that slot then runs once per row, with init() ahead of each
// run.
class TestAppSocketModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void functionRecord();
    void lookups_data();
    void lookups();
    void replies_data();
    void replies();
    void contextStoredWhileSwitchingIsOffIsSentWhenSwitchedOn();
    void autoContextSwitchingSetting_data();
    void autoContextSwitchingSetting();
    void connectionEvents_data();
    void connectionEvents();
    void connectingRequestsTheServiceAndLogs();
    void executeFunctionRecordsTheModule();
    void rangePresets_data();
    void rangePresets();
    void rangePresetsShapeAndOrder();
};

void TestAppSocketModel::initTestCase()
{
    // Runs once before the first test, ahead of any test that compares log lines.
    Logger::initPLogger();
}

void TestAppSocketModel::init()
{
    // Keeps a switch stored by one row from reaching the next. Tests that store nothing rely on
    // this too, since an absent key reads as switched off.
    TestEnvironment::clearSettings();
}

void TestAppSocketModel::functionRecord()
{
    const AppFunction empty;
    QVERIFY(empty.moduleTypes.isEmpty());
    QVERIFY(empty.key.isEmpty() && empty.label.isEmpty() && empty.shortLabel.isEmpty() && empty.presetLabel.isEmpty());
    QVERIFY(empty.info.isEmpty() && empty.rangeMap.isEmpty() && empty.extraJson.isEmpty());
    // Nine is the default sensitivity. lookups() uses it to recognise the record returned when
    // nothing is found.
    QCOMPARE(empty.sensitivity, 9);
    QCOMPARE(empty.extraNumber, 0);

    // A copy is a value of its own: changing its range leaves the original's keys and order alone.
    const QMap<QString, QString> range{{"min", "0"}, {"max", "10"}, {"range", "true"}};
    // A sensitivity of 4 differs from the default 9, so the last check shows that the
    // constructor's argument was kept.
    const AppFunction original({QuorvelDefinitions::SLIDER}, "k", "A.B", "B", "k", range, "help", 4);
    AppFunction copy = original;
    // QMap orders by key, not by insertion: "min" was listed first but "max" comes out first.
    QCOMPARE(copy.rangeMap.keys(), (QStringList{"max", "min", "range"}));
    // The key exists already, so insert replaces its value. Qt containers share data until one is
    // written to; this write must separate the copy from the original.
    copy.rangeMap.insert("min", "5");
    copy.moduleTypes.append(QuorvelDefinitions::DIAL);
    QCOMPARE(original.rangeMap.value("min"), QStringLiteral("0"));
    QCOMPARE(original.moduleTypes, ModuleTypes{QuorvelDefinitions::SLIDER});
    QCOMPARE(original.sensitivity, 4);
}

void TestAppSocketModel::lookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    // Expected from getFunctionModelOfType, in the order the functions were added. It depends on
    // the type alone, not on the row's key.
    QTest::addColumn<QStringList>("ofType");
    QTest::addColumn<QString>("found"); // describe() of findFunction's result

    // Model: pan (button, dial), zoom (dial twice), mode (dial) labelled "first", mode (button)
    // labelled "second", none (no kinds).
    QTest::newRow("button") << "pan" << int(QuorvelDefinitions::BUTTON)
                            << QStringList{"pan:1,2:", "mode:1:second"} << "pan:1,2:";
    // The list repeats zoom once per matching kind, while findFunction still returns a single
    // record.
    QTest::newRow("a kind named twice gives the function twice")
        << "zoom" << int(QuorvelDefinitions::DIAL) << QStringList{"pan:1,2:", "zoom:2,2:", "zoom:2,2:", "mode:2:first"}
        << "zoom:2,2:";
    // The first "mode" is for dials only, so a button lookup must go past it to the one labelled
    // "second". Stopping at the first equal key would find nothing.
    QTest::newRow("key of another kind is skipped, the walk goes on")
        << "mode" << int(QuorvelDefinitions::BUTTON) << QStringList{"pan:1,2:", "mode:1:second"} << "mode:1:second";
    QTest::newRow("key only on another kind gives the default record")
        << "zoom" << int(QuorvelDefinitions::SLIDER) << QStringList() << "::";
    // Only the key lookup fails here; the list by type ignores the key and still holds both button
    // functions.
    QTest::newRow("keys are compared exactly") << "Pan" << int(QuorvelDefinitions::BUTTON)
                                               << QStringList{"pan:1,2:", "mode:1:second"} << "::";
    QTest::newRow("a function without kinds matches none")
        << "none" << int(QuorvelDefinitions::POWER) << QStringList() << "::";
}

void TestAppSocketModel::lookups()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QStringList, ofType);
    QFETCH(QString, found);

    TestModel model;
    model.add(function("pan", {QuorvelDefinitions::BUTTON, QuorvelDefinitions::DIAL}));
    model.add(function("zoom", {QuorvelDefinitions::DIAL, QuorvelDefinitions::DIAL}));
    model.add(function("mode", {QuorvelDefinitions::DIAL}, "first"));
    model.add(function("mode", {QuorvelDefinitions::BUTTON}, "second"));
    model.add(function("none", {}));

    // The enum travels through the test table as an int and is turned back here.
    const auto moduleType = static_cast<QuorvelDefinitions::ModuleType>(type);
    QCOMPARE(describe(model.getFunctionModelOfType(moduleType)), ofType);
    const AppFunction result = model.findFunction(key, moduleType);
    QCOMPARE(describe({result}).value(0), found);
    // describe() does not show the sensitivity, so the default record is confirmed by it
    // separately.
    if (found == QLatin1String("::"))
        QCOMPARE(result.sensitivity, 9);

    // Lookups hand out copies.
    AppFunction changed = model.findFunction("pan", QuorvelDefinitions::BUTTON);
    // Had the lookup handed out shared data, the next search for "pan" would miss.
    changed.key = "changed";
    QCOMPARE(model.findFunction("pan", QuorvelDefinitions::BUTTON).key, QStringLiteral("pan"));
}

void TestAppSocketModel::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("followsContexts");
    // The switch as stored in the settings. It has an effect only when the model also supports
    // context switching.
    QTest::addColumn<bool>("switchingOn");
    QTest::addColumn<QStringList>("expectedSignals");
    // What context() must return afterwards, which can be set even when no signal is expected.
    QTest::addColumn<QString>("context");

    const QStringList none;
    // Held as an int so that it prints as a number in the expected text, as emitted() prints it.
    const int type = QuorvelDefinitions::CAPTUREONE;
    QTest::newRow("result") << QByteArray("evalScript result: 42") << false << false
                            << QStringList{"result uuid-1 42"} << "";
    QTest::newRow("result keeps its line feed") << QByteArray("evalScript result: 42\n") << false << false
                                                << QStringList{"result uuid-1 42\n"} << "";
    QTest::newRow("undefined result") << QByteArray("evalScript result: undefined") << false << false << none << "";
    QTest::newRow("empty result") << QByteArray("evalScript result: ") << false << false << none << "";
    // Only an exact "undefined" is dropped; one trailing blank is enough to make it an ordinary
    // result, and the blank is kept.
    QTest::newRow("undefined and a blank is a result") << QByteArray("evalScript result: undefined ") << false << false
                                                       << QStringList{"result uuid-1 undefined "} << "";
    // Each occurrence of the prefix goes, not just the leading one: "a evalScript result: b" is
    // left as "a b".
    QTest::newRow("prefix inside the result is removed too")
        << QByteArray("evalScript result: a evalScript result: b") << false << false << QStringList{"result uuid-1 a b"}
        << "";
    // The text ends at the NUL, so "cd" is not reported.
    QTest::newRow("result up to a NUL byte") << bytes("evalScript result: ab\0cd") << false << false
                                             << QStringList{"result uuid-1 ab"} << "";
    // Cut at the NUL, this would read "ab" and be reported. The bytes after it still count when
    // the reply is tested for "undefined", so no result is sent.
    QTest::newRow("a NUL byte does not hide the ending from the prefix test")
        << bytes("evalScript result: ab\0undefined") << false << false << none << "";
    QTest::newRow("result in UTF-8") << QByteArray("evalScript result: Gr\xc3\xbc\xc3\x9f") << false << false
                                     << QStringList{QString::fromUtf8("result uuid-1 Gr\xc3\xbc\xc3\x9f")} << "";
    // Nothing after the prefix gives one empty state, not an empty list.
    QTest::newRow("empty history") << QByteArray("historyevents:\n") << false << false
                                   << QStringList{R"(history [""])"} << "";
    // The last line feed closes the list and adds no state, while the blank line in the middle
    // stays as an empty one.
    QTest::newRow("history keeps empty states") << QByteArray("historyevents:\nA\n\nB\n") << false << false
                                                << QStringList{R"(history ["A","","B"])"} << "";
    // The line feed is part of the prefix; without it the reply is not taken as a history.
    QTest::newRow("history without its line feed") << QByteArray("historyevents:A") << false << false << none << "";
    // Without support the context is not even remembered, although the stored switch is on.
    QTest::newRow("context without support") << QByteArray("Context: Develop") << false << true << none << "";
    // The context is remembered but not announced, so that it can be sent once switching is turned
    // on.
    QTest::newRow("context with switching off") << QByteArray("Context: Develop") << true << false << none
                                                << "Develop";
    // The blank and line feed around the name are trimmed before it is stored and passed to
    // profileNameForContext.
    QTest::newRow("context with switching on")
        << QByteArray("Context: Develop \n") << true << true
        << QStringList{QStringLiteral("context %1 Develop profile of Develop").arg(type)} << "Develop";
    QTest::newRow("unknown reply") << QByteArray("something else") << true << true << none << "";
    QTest::newRow("empty reply") << QByteArray() << true << true << none << "";
}

void TestAppSocketModel::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, followsContexts);
    QFETCH(bool, switchingOn);
    QFETCH(QStringList, expectedSignals);
    QFETCH(QString, context);

    storeAutoContextSwitching(switchingOn);
    TestModel model(followsContexts);
    // The entry whose "i" is 1 carries "uuid-1", so the call below, made with the same number,
    // must record that uuid and not "uuid-0".
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(R"({"u": "uuid-0", "t": 25, "i": 0,
        "c": [{"u": "uuid-1", "t": 1, "i": 1, "c": [null, null, null]}, null, null, null, null, null, null]})").object());
    model.executeFunction(QuorvelData(QJsonObject{{"i", 1}}), AppFunction(), 0);
    QCOMPARE(model.lastExecutedUuid(), QStringLiteral("uuid-1"));

    // The spies and the log tail start after executeFunction, so they see just what readData
    // causes.
    QSignalSpy results(&model, &AppSocketModel::resultReceived);
    QSignalSpy histories(&model, &AppSocketModel::historyReceived);
    QSignalSpy contexts(&model, &AppSocketModel::contextChanged);
    QSignalSpy forwarded(&model, &AppSocketModel::readDataReceived);
    LogTail log;

    model.readData(reply);

    // Each reply is passed on once, including those that are unknown, empty or dropped as
    // undefined.
    QCOMPARE(forwarded.count(), 1);
    QCOMPARE(emitted(results, histories, contexts), expectedSignals);
    QCOMPARE(model.context(), context);
    // No reply in the table, recognised or not, may write to the log.
    QCOMPARE(log.lines(), QStringList());
}

void TestAppSocketModel::contextStoredWhileSwitchingIsOffIsSentWhenSwitchedOn()
{
    // Nothing is stored at this point, so the supporting model starts with switching off.
    TestModel model(true);
    QSignalSpy contexts(&model, &AppSocketModel::contextChanged);
    QSignalSpy switching(&model, &AppSocketModel::autoContextSwitchingEnabledChanged);

    model.readData("Context: Library");
    QCOMPARE(contexts.count(), 0);

    // Turning the switch on must send the context remembered from the earlier reply, without a new
    // reply arriving.
    model.setAutoContextSwitchingEnabled(true);
    QCOMPARE(switching.count(), 1);
    QCOMPARE(contexts.count(), 1);
    QCOMPARE(contexts.at(0).at(1).toString(), QStringLiteral("Library"));
    QCOMPARE(contexts.at(0).at(2).toString(), QStringLiteral("profile of Library"));

    // Switching off, or on again with the same value, signals every time; off sends no context.
    model.setAutoContextSwitchingEnabled(false);
    // The value does not change here but the signal is still expected: one for switching on and
    // two for switching off make three.
    model.setAutoContextSwitchingEnabled(false);
    QCOMPARE(switching.count(), 3);
    QCOMPARE(contexts.count(), 1);
    QCOMPARE(model.property("autoContextSwitchingEnabled").toBool(), false);
}

void TestAppSocketModel::autoContextSwitchingSetting_data()
{
    QTest::addColumn<bool>("followsContexts");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QVariant>("storedAfterRead");

    QTest::newRow("absent reads false") << true << QVariant() << false << QVariant();
    QTest::newRow("stored true") << true << QVariant(true) << true << QVariant(true);
    // Reading has a side effect here: the stored true is overwritten with false.
    QTest::newRow("without support, true is reset to false") << false << QVariant(true) << false << QVariant(false);
    // With no key there is nothing to reset, and the read must not create one.
    QTest::newRow("without support, absent stays absent") << false << QVariant() << false << QVariant();
}

void TestAppSocketModel::autoContextSwitchingSetting()
{
    QFETCH(bool, followsContexts);
    QFETCH(QVariant, stored);
    QFETCH(bool, reads);
    QFETCH(QVariant, storedAfterRead);

    storeAutoContextSwitching(stored);
    TestModel model(followsContexts);
    // This read must come before the storage checks, since it is what resets a value the model
    // does not support.
    QCOMPARE(model.autoContextSwitchingEnabled(), reads);
    // Presence is compared first, because an absent key and a stored false both convert to false.
    QCOMPARE(storedAutoContextSwitching().isValid(), storedAfterRead.isValid());
    if (storedAfterRead.isValid())
        QCOMPARE(storedAutoContextSwitching().toBool(), storedAfterRead.toBool());

    // The setter stores whatever the model supports, and the read applies the rule again.
    model.setAutoContextSwitchingEnabled(true);
    // For the model without support, true was stored and yet reads as false again.
    QCOMPARE(model.autoContextSwitchingEnabled(), followsContexts);
}

void TestAppSocketModel::connectionEvents_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("expectedSignals"); // "true"/"false" per connectedChanged
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("nativeConnected");
    QTest::addColumn<QString>("lastState");

    // A connected extension implies a native connection, so both flags become true from one event.
    QTest::newRow("extension connects") << QStringList{"connected"} << QStringList{"true"} << true << true
                                        << "extension connected";
    // The native side alone raises no signal and leaves the last state untouched.
    QTest::newRow("native connects without the extension") << QStringList{"native"} << QStringList() << false << true
                                                           << "";
    // The second signal repeats the extension's state, which is still connected.
    QTest::newRow("native connects with the extension")
        << QStringList{"connected", "native"} << QStringList{"true", "true"} << true << true << "extension connected";
    // No connection came before this, yet "false" is signalled.
    QTest::newRow("native disconnect always signals") << QStringList{"nativeGone"} << QStringList{"false"} << false
                                                      << false << "";
    QTest::newRow("extension disconnect keeps the native state")
        << QStringList{"connected", "disconnected"} << QStringList{"true", "false"} << false << true
        << "extension disconnected";
    QTest::newRow("repeated events signal again") << QStringList{"connected", "connected"}
                                                  << QStringList{"true", "true"} << true << true << "extension connected";
}

void TestAppSocketModel::connectionEvents()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, expectedSignals);
    QFETCH(bool, connected);
    QFETCH(bool, nativeConnected);
    QFETCH(QString, lastState);

    // Emptied first so that rows with native events only can show that they write no last state.
    SettingsWriter::getInstance()->setValue(QStringLiteral("lastState"), QString());
    TestModel model;
    QSignalSpy changes(&model, &AppSocketModel::connectedChanged);
    LogTail log;
    QStringList expectedLog;
    for (const QString& event : events) {
        if (event == QLatin1String("connected")) {
            model.handleConnected();
            expectedLog << "Info: AppSocketModel::handleConnected : appName = Editor";
        } else if (event == QLatin1String("disconnected")) {
            model.handleDisconnected();
            expectedLog << "Info: AppSocketModel::handleDisconnected - Editor";
        } else if (event == QLatin1String("native")) {
            model.handleNativeConnected();
            // The handler is called directly, with no real connection behind it, so the expected
            // line shows no peer address.
            expectedLog << "Info: AppSocketModel::handleNativeConnected : peerAddress = appName = Editor";
        } else {
            // Takes any other event text; the table uses "nativeGone".
            model.handleNativeDisconnected();
            // Logged at Debug level, unlike the other three handlers, which log at Info.
            expectedLog << "Debug: AppSocketModel::handleNativeDisconnected - Editor";
        }
    }

    QStringList seen;
    for (const QList<QVariant>& args : changes) {
        seen << (args.at(0).toBool() ? "true" : "false");
        QCOMPARE(args.at(1).value<QuorvelDefinitions::ProfileType>(), QuorvelDefinitions::CAPTUREONE);
    }
    QCOMPARE(seen, expectedSignals);
    QCOMPARE(model.isConnected(), connected);
    QCOMPARE(model.isNativeConnected(), nativeConnected);
    // Lines must match in number and order as well as text: one per event.
    QCOMPARE(log.lines(), expectedLog);
    QCOMPARE(SettingsWriter::getInstance()->value(QStringLiteral("lastState")).toString(), lastState);
}

void TestAppSocketModel::connectingRequestsTheServiceAndLogs()
{
    TestModel model;
    QSignalSpy started(&model, &AppSocketModel::startedConnecting);
    QSignalSpy stopped(&model, &AppSocketModel::stoppedConnecting);
    LogTail log;

    model.startConnecting();
    model.stopConnecting();
    // Expected to log its own line, yet the two stop calls together raise a single
    // stoppedConnecting.
    model.stopTryingToConnect();

    QCOMPARE(started.count(), 1);
    QCOMPARE(stopped.count(), 1);
    QStringList lines = log.lines();
    // Dropped wherever it occurs, so the result does not depend on whether Brenix is set up during
    // this test or earlier.
    lines.removeAll(QStringLiteral("Info: Brenix::Brenix init"));
    // The service request is logged with the app id, while the model's own lines use the app name.
    QCOMPARE(lines, (QStringList{"Info: AppSocketModel::startConnecting: Started trying to connect to Editor",
                                 "Info: Brenix::startConnecting user requested com.example.editor",
                                 "Info: AppSocketModel::stopConnecting: Disconnected from Editor",
                                 "Info: AppSocketModel::stopTryingToConnect: Stopped trying to connect to Editor"}));
}

void TestAppSocketModel::executeFunctionRecordsTheModule()
{
    // Replaces whatever layout an earlier test left in the singleton.
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(R"({"u": "core", "t": 25, "i": 0,
        "c": [{"u": "dial-7", "t": 2, "i": 3, "c": [null, null, null]}, null, null, null, null, null, null]})").object());
    TestModel model;
    QVERIFY(model.executeFunction(QuorvelData(QJsonObject{{"i", 3}}), AppFunction(), 5));
    QCOMPARE(model.lastExecutedUuid(), QStringLiteral("dial-7"));

    QSignalSpy results(&model, &AppSocketModel::resultReceived);
    // The reply itself names no module; the uuid in the signal comes from the last executeFunction
    // call.
    model.readData("evalScript result: done");
    QCOMPARE(results.value(0).value(0).toString(), QStringLiteral("dial-7"));

    // An address the layout does not hold names no module.
    QVERIFY(model.executeFunction(QuorvelData(QJsonObject{{"i", 9}}), AppFunction(), 5));
    // The former "dial-7" must be cleared, not kept, even though the call still returns true.
    QCOMPARE(model.lastExecutedUuid(), QString());
}

void TestAppSocketModel::rangePresets_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("bounds"); // max min defaultMax defaultMin trueMax trueMin, "-" for absent

    // Presets are numbered from 1 in the table, while the model's list counts from 0.
    const auto preset = [](int number, const char* bounds) {
        QTest::addRow("preset %d", number) << number << QString::fromLatin1(bounds);
    };
    preset(1, "- - - - - -");
    preset(2, "100 -100 100 -100 100 -100");
    preset(3, "100 -100 100 -100 150 -150");
    preset(4, "100 -100 100 -100 300 -300");
    preset(5, "1 0 1 0 1 0");
    preset(6, "5000 1 5000 1 5000 1");
    preset(7, "100 0 100 0 100 0");
    // Same bounds as preset 7 but without the default and true keys, which makes it a different
    // map.
    preset(8, "100 0 - - - -");
    preset(9, "100 0 100 0 1000 0");
    preset(10, "255 0 255 0 255 0");
    preset(11, "255 0 - - - -");
    preset(12, "360 0 360 0 360 0");
    preset(13, "360 -360 360 -360 360 -360");
    preset(14, "5 0 5 0 5 0");
    preset(15, "5 -5 5 -5 7 -7");
    preset(16, "200 0 200 0 200 0");
    preset(17, "200 0 200 0 300 0");
    preset(18, "200 0 200 0 10000 0");
    preset(19, "3 -3 3 -3 5 -5");
    preset(20, "200 0 200 0 800 0");
    preset(21, "1000 100 1000 100 1000 100");
    preset(22, "10000 100 10000 100 10000 100");
    preset(23, "20 -20 20 -20 20 -20");
    preset(24, "10 0.1 10 0.1 10 0.1");
    preset(25, "180 -180 180 -180 180 -180");
    preset(26, "89 -89 89 -89 89 -89");
    preset(27, "1000 1 1000 1 1000 1");
    preset(28, "1296 0.01 1296 0.01 1296 0.01");
    preset(29, "1296 1 1296 1 1296 1");
    // The one preset whose default range, 5 to 800, is narrower than its range of 0.06 to 3200.
    preset(30, "3200 0.06 800 5 3200 0.06");
    preset(31, "30000 1 30000 1 30000 1");
    preset(32, "10800 5 10800 5 10800 0");
    preset(33, "12 -12 12 -12 24 -192");
    // Large bounds are spelled out in full digits; a form such as 1e+07 would fail here and in the
    // shape test.
    preset(34, "100000 -100000 100000 -100000 10000000 -10000000");
    preset(35, "1600 1.5 1600 1.5 6400 1.5");
    preset(36, "1000 3.13 1000 3.13 64000 3.13");
    preset(37, "30 0 30 0 1000 0");
    preset(38, "500 25 500 25 500 25");
    preset(39, "100 -50 100 -50 100 -50");
    preset(40, "5 -5 5 -5 20 -20");
    preset(41, "100 1 100 1 100 1");
    preset(42, "200 1 200 1 200 1");
    preset(43, "100 0 100 0 150 0");
}

void TestAppSocketModel::rangePresets()
{
    QFETCH(int, number);
    QFETCH(QString, bounds);

    // Must follow the column order of the bounds text, since values are matched to keys by
    // position.
    const QStringList keys{"max", "min", "defaultMax", "defaultMin", "trueMax", "trueMin"};
    const QStringList values = bounds.split(QLatin1Char(' '));
    // Preset 1 has this entry alone, as its six bounds are all absent.
    QMap<QString, QString> expected{{"legacy", "true"}};
    for (int i = 0; i < keys.size(); ++i) {
        // A "-" leaves the key out. Whole maps are compared, so a key present with an empty value
        // would fail.
        if (values.at(i) != QLatin1String("-"))
            expected.insert(keys.at(i), values.at(i));
    }
    TestModel model;
    QCOMPARE(model.rangePresets().at(number - 1), expected);
}

void TestAppSocketModel::rangePresetsShapeAndOrder()
{
    TestModel model;
    const QVector<QMap<QString, QString>> presets = model.rangePresets();
    QCOMPARE(presets.size(), 43);
    int entries = 0;
    int narrowerDefault = 0;
    for (int i = 0; i < presets.size(); ++i) {
        const QMap<QString, QString>& preset = presets.at(i);
        entries += preset.size();
        QCOMPARE(preset.value("legacy"), QStringLiteral("true"));
        // An "e" would point to exponent notation. The text "true" contains one as well and is let
        // through.
        for (const QString& value : preset)
            QVERIFY2(!value.contains(QLatin1Char('e')) || value == QLatin1String("true"), qPrintable(value));
        // indexOf returns the first equal map, so an equal preset earlier in the list would give a
        // smaller index and fail.
        QCOMPARE(presets.indexOf(preset), i);
        // Skips presets 1, 8 and 11, which lack some of the bounds compared below.
        if (preset.size() != 7)
            continue;
        QCOMPARE(preset.keys(), (QStringList{"defaultMax", "defaultMin", "legacy", "max", "min", "trueMax", "trueMin"}));
        const auto number = [&preset](const char* key) { return preset.value(QLatin1String(key)).toDouble(); };
        // Together the three checks demand trueMin <= min <= defaultMin < defaultMax <= max <=
        // trueMax. Preset 30 gives 0.06 <= 0.06 <= 5 < 800 <= 3200 <= 3200.
        QVERIFY(number("trueMin") <= number("min") && number("min") <= number("defaultMin"));
        QVERIFY(number("defaultMin") < number("defaultMax") && number("defaultMax") <= number("max"));
        QVERIFY(number("max") <= number("trueMax"));
        if (number("defaultMin") != number("min") || number("defaultMax") != number("max"))
            ++narrowerDefault;
    }
    // Forty full presets of 7 entries make 280, presets 8 and 11 add 3 each, and preset 1 adds 1.
    QCOMPARE(entries, 287);
    QCOMPARE(narrowerDefault, 1);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below, after
// the class.
FABRANE_TEST_MAIN(TestAppSocketModel)
#include "tst_appsocketmodel.moc"
