#include "TestEnvironment.h"

#include "ServiceScript.h"
#include "ServiceSimulator.h"
#include "ServiceState.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWebSocket>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An upper bound for a wait, not a pause: the waits return as soon as their condition holds. It
// has to stay above the 3000 ms after which the node script in refusesClientOfAnotherUser gives
// up, or that test would stop waiting too early.
constexpr int kWaitMs = 8000;

// The demo kit lists its profiles in this order and starts with the first one active. The data
// rows repeat these ids inside raw JSON, so a changed id has to be changed there as well.
const QString kFirstProfile = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QString kSecondProfile = QStringLiteral("8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02");
const QString kThirdProfile = QStringLiteral("c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03");

// Text that is not valid JSON, or that holds an array, gives an empty object and no error. A
// mistyped literal in a test therefore compares as {} instead of failing here.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps the order of the profiles, which is what the reorder and close rows compare.
QStringList profileIds(const ServiceState& state)
{
    QStringList ids;
    for (const QJsonValue& profile : state.profiles())
        ids << profile.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

// The stand-in service as the application runs it: the executable beside this test.
class ServiceProcess
{
public:
    // Returns before the child is ready. Tests that connect call waitUntilListening() first; tests
    // of bad arguments wait for the process to finish instead.
    explicit ServiceProcess(const QStringList& arguments, const QString& reportFile = QString())
    {
        // The program name contains a space. Program and arguments are passed separately, so no
        // quoting is needed.
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Vellacor Service"));
        m_process.setArguments(arguments);
        if (!reportFile.isEmpty()) {
            // setProcessEnvironment() replaces the child's whole environment, so the variable is
            // added to a copy of the current one; a fresh environment would leave the service
            // without everything else it inherits.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(ServiceSimulator::REPORT_VARIABLE), reportFile);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start();
    }
    // Waiting after the kill makes sure the port is released before the next test starts its own
    // service. For a service that has already ended, neither call has anything left to do.
    ~ServiceProcess()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    // Gives false when the line has not appeared within kWaitMs. The wait keeps the event loop
    // running, through which QProcess delivers the child's output.
    bool waitUntilListening()
    {
        return QTest::qWaitFor(
            [this]() {
                // Reading takes the bytes out of the process, and the line may arrive in pieces,
                // so the pieces are collected and the whole text is searched every time.
                m_output += m_process.readAllStandardOutput();
                return m_output.contains("listening on 127.0.0.1:59177");
            },
            kWaitMs);
    }

    // For state, exit code and standard error. Standard output read through this reference would
    // be missing from m_output, and output() could no longer find it.
    QProcess& process() { return m_process; }
    // Returns everything printed since the start, including what waitUntilListening() has already
    // taken, so a later search cannot miss an early line.
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The application's end of the link: collects every update the service sends.
class Client : public QObject
{
public:
    // A null key and an empty key differ: null leaves the header out altogether, which the "no
    // header" row depends on, while an empty one would still send the header.
    explicit Client(const QByteArray& key)
    {
        // Connected before the socket opens, so that the service's first update cannot be missed.
        // Binary and text messages go into one list in order of arrival, and the tests rely on the
        // positions. A message that is not a JSON object still counts, as an empty object.
        connect(&socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& message) { updates.append(object(message)); });
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& message) { updates.append(object(message.toUtf8())); });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:59177")));
        if (!key.isNull())
            request.setRawHeader("parentkey", key);
        // Only begins the connection. The handshake goes on once the event loop runs, so tests
        // wait for the first update before they send anything.
        socket.open(request);
    }

    // Sends a binary frame ending in CR LF. The text is copied, so a pointer into a temporary is
    // good enough as long as it lives until the call returns.
    void send(const char* json) { socket.sendBinaryMessage(QByteArray(json) + "\r\n"); }

    // The first update holding `key` from `from` on, or an empty object.
    QJsonObject find(const QString& key, int from = 0) const
    {
        // Looks at top-level keys only. An update that matches holds at least that key, so an
        // empty result can only mean that nothing was found.
        for (int i = from; i < updates.size(); ++i) {
            if (updates.at(i).contains(key))
                return updates.at(i);
        }
        return {};
    }

    // Public because tests watch its disconnected signal and read its close code.
    QWebSocket socket;
    QList<QJsonObject> updates;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, so a new test has to be
// declared there to run at all. The tests share no members; each one builds its own state, service
// and client.
class TestServiceSim : public QObject
{
    Q_OBJECT

private slots:
    void demoKitIsComplete();
    void badDataFolderIsReported_data();
    void badDataFolderIsReported();
    void dispatchActions_data();
    void dispatchActions();
    void refusedDispatchChangesNothing_data();
    void refusedDispatchChangesNothing();
    void scriptLines_data();
    void scriptLines();
    void shippedDemoFilesLoad();
    void profileFileActions();
    void onlyProfileFilesOfThisUser_data();
    void onlyProfileFilesOfThisUser();

    void refusesClientWithoutTheKey_data();
    void refusesClientWithoutTheKey();
    void answersTopicsAndDispatches();
    void keyLeavesTheCommandLine();
    void oneClientPerRun();
    void refusesClientOfAnotherUser();
    void subscriptionSendsDeviceData();
    void scriptIsReplayed();
    void scriptWaitsForATopic();
    void lateAnswerKeepsItsBurst();
    void exitCommandEndsService();
    void endsWithTheProcessThatStartedIt();
    void badInputEndsWithMessage_data();
    void badInputEndsWithMessage();
};

void TestServiceSim::demoKitIsComplete()
{
    ServiceState state;
    QString error;
    QVERIFY2(state.loadDemoKit(&error), qPrintable(error));

    // The key at an index belongs to the topic at the same index in ServiceState::TOPICS, so a
    // topic added or moved there needs the same change here. The key is not always the topic's
    // name: the layout is answered under "core" and the running apps under "availableAppsUpdate".
    const QStringList keys = {QStringLiteral("apps"),    QStringLiteral("profiles"),
                              QStringLiteral("core"),    QStringLiteral("availableAppsUpdate"),
                              QStringLiteral("preferences"), QStringLiteral("firmwareInfo")};
    for (int i = 0; i < ServiceState::TOPICS.size(); ++i)
        QVERIFY2(state.answer(ServiceState::TOPICS.at(i)).contains(keys.at(i)), qPrintable(keys.at(i)));
    // An unknown topic gives an empty object, not an object with an empty value under that name.
    QVERIFY(state.answer(QStringLiteral("noSuchTopic")).isEmpty());

    // A newer core with several modules, two or more integrations with profiles.
    QCOMPARE(state.layout().value(QStringLiteral("t")).toInt(), 25);
    QVERIFY(state.apps().size() >= 2);
    QVERIFY(state.profiles().size() >= 2);
    QCOMPARE(state.activeProfile().value(QStringLiteral("id")).toString(), kFirstProfile);

    // The kit's folders and icons exist as files, under absolute paths.
    for (const QJsonValue& app : state.apps()) {
        const QString icon = app.toObject().value(QStringLiteral("icon")).toString();
        // Existence alone is not enough: a relative path would be looked up in the working
        // directory and could be found there by chance.
        QVERIFY2(QFileInfo(icon).isAbsolute() && QFileInfo::exists(icon), qPrintable(icon));
        QVERIFY(QFileInfo(app.toObject().value(QStringLiteral("path")).toString()).isDir());
    }
}

// An empty file name stands for a folder without profiles.json. The message is only a fragment of
// the expected text, so a row can stop before a part that varies, such as the offset of a JSON
// error.
void TestServiceSim::badDataFolderIsReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QString() << QByteArray() << "profiles.json: cannot be read";
    QTest::newRow("not JSON") << "profiles.json" << QByteArray("[{") << "profiles.json: not valid JSON at offset";
    QTest::newRow("object for an array") << "profiles.json" << QByteArray("{}") << "profiles.json: must hold a JSON array";
    QTest::newRow("profile without id") << "profiles.json" << QByteArray("[{\"title\":\"x\"}]")
                                        << "profiles.json: every profile needs a non-empty \"id\"";
    QTest::newRow("apps without list") << "apps.json" << QByteArray("{\"list\":{}}") << "apps.json: \"list\" must be";
}

// Builds a folder in which everything but the row's file is valid, so a failure can be put down to
// that one file. The row's message checks that the error names it.
void TestServiceSim::badDataFolderIsReported()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    QTemporaryDir folder;
    // profiles.json is missing from this map on purpose, because it has three cases of its own
    // further down.
    const QMap<QString, QByteArray> documents = {
        {QStringLiteral("apps.json"), "{\"list\":[]}"}, {QStringLiteral("layout.json"), "{}"},
        {QStringLiteral("runningApps.json"), "[]"},     {QStringLiteral("preferences.json"), "{}"},
        {QStringLiteral("firmwareInfo.json"), "{}"}};
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        QFile document(folder.filePath(it.key()));
        QVERIFY(document.open(QIODevice::WriteOnly));
        // Swaps in the row's contents for the file it names. The QFile closes at the end of each
        // round, so the data is on disk before the folder is loaded.
        document.write(it.key() == file ? contents : it.value());
    }
    // Three cases: a row about profiles.json gets its own bytes, a row about another file gets a
    // valid empty array, and a row without a file name gets no profiles.json. For "apps without
    // list" the folder thus holds the bad apps.json beside a profiles.json of [], and only the
    // former can be at fault.
    if (file == QLatin1String("profiles.json")) {
        QFile document(folder.filePath(file));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(contents);
    } else if (!file.isEmpty()) {
        QFile document(folder.filePath(QStringLiteral("profiles.json")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("[]");
    }

    ServiceState state;
    QString error;
    QVERIFY(!state.load(folder.path(), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A failed load must not leave profiles behind.
    QVERIFY(state.profiles().isEmpty());
}

// Every row starts from a freshly loaded demo kit, so expected values are relative to its three
// profiles with the first one active. The topics column holds what apply() must return.
void TestServiceSim::dispatchActions_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QStringList>("topics");
    // What must hold afterwards: "active" (id of the active profile), "order" (profile ids),
    // "assignment" ({"uuid": ..., "value": ...} in the active profile), "rotation", "apps" (count),
    // "activeTitle" (the active profile's title), "profiles" (count).
    QTest::addColumn<QByteArray>("expect");

    const QStringList profiles{QStringLiteral("profiles")};
    QTest::newRow("activate") << QByteArray(R"({"type":"ACTIVATE_PROFILE","profileId":"c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03"})")
                              << profiles << QByteArray(R"({"active":"c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03"})");
    // From the first profile the step leads to the second.
    QTest::newRow("next") << QByteArray(R"({"type":"NEXT_PROFILE"})") << profiles
                          << QByteArray(R"({"active":"8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02"})");
    // The first profile is active, so going back one wraps round to the last of the three.
    QTest::newRow("previous wraps") << QByteArray(R"({"type":"PREVIOUS_PROFILE"})") << profiles
                                    << QByteArray(R"({"active":"c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03"})");
    // Only the third profile is named, along with an id that matches nothing. The unknown id is
    // ignored and the unnamed profiles follow in their old order: third, first, second.
    QTest::newRow("reorder keeps unnamed last")
        << QByteArray(R"({"type":"REORDER_PROFILES","order":["c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03","nobody"]})")
        << profiles
        << QByteArray(R"({"order":["c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03","5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01","8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02"]})");
    QTest::newRow("close") << QByteArray(R"({"type":"CLOSE_PROFILE","profileId":"5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01"})")
                           << profiles
                           << QByteArray(R"({"order":["8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02","c41f7b22-9a8e-4d6c-b3f1-5e2a7d9c8b03"]})");
    // The action carries no profile id, so the assignment goes to the active profile.
    QTest::newRow("assign module to the active profile")
        << QByteArray(R"({"type":"ASSIGN_MODULE","uuid":"Sl5nW3eY","assignment":{"settings":{"label":"Fade"}}})")
        << profiles << QByteArray(R"({"assignment":{"uuid":"Sl5nW3eY","value":{"settings":{"label":"Fade"}}}})");
    // The null is this table's sign for "no such key": the test then checks that the module is
    // absent from the assignments.
    QTest::newRow("clear module") << QByteArray(R"({"type":"CLEAR_MODULE","uuid":"Dl0cV8rT"})") << profiles
                                  << QByteArray(R"({"assignment":{"uuid":"Dl0cV8rT","value":null}})");
    QTest::newRow("clear all modules") << QByteArray(R"({"type":"CLEAR_ALL_MODULES"})") << profiles
                                       << QByteArray(R"({"assignment":{"uuid":"Bt4x9Qa1","value":null}})");
    // The action names the first profile, and "title" in the expectation is read from the first
    // profile too.
    QTest::newRow("update profile") << QByteArray(R"({"type":"UPDATE_PROFILE","profileId":"5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01","title":"Mine","tags":["Library"]})")
                                    << profiles << QByteArray(R"({"title":"Mine"})");
    // Three profiles become four, and the new one is active with an empty title.
    QTest::newRow("add profile: untitled and active") << QByteArray(R"({"type":"ADD_PROFILE"})") << profiles
                                                      << QByteArray(R"({"activeTitle":"","profiles":4})");
    QTest::newRow("rotate screen") << QByteArray(R"({"type":"ROTATE_SCREEN"})")
                                   << QStringList{QStringLiteral("preferences")} << QByteArray(R"({"rotation":90})");
    // An empty topic list is also what a refused action returns. The empty error is what tells
    // this accepted action from a refusal.
    QTest::newRow("preference stored, nothing answered")
        << QByteArray(R"({"type":"UPDATE_PREFERENCE","update":{"type":"modeSwitchingEnabled","value":true}})")
        << QStringList() << QByteArray(R"({"rotation":0})");
    // The kit has three integrations, so adding one makes four. In the next row, removing the
    // custom ones leaves two.
    QTest::newRow("add app") << QByteArray(R"({"type":"ADD_APP","path":"/apps/Thing"})")
                             << QStringList{QStringLiteral("apps")} << QByteArray(R"({"apps":4})");
    QTest::newRow("remove all custom apps") << QByteArray(R"({"type":"REMOVE_ALL_CUSTOM_APPS"})")
                                            << QStringList{QStringLiteral("apps")} << QByteArray(R"({"apps":2})");
}

void TestServiceSim::dispatchActions()
{
    QFETCH(QByteArray, action);
    QFETCH(QStringList, topics);
    QFETCH(QByteArray, expect);

    ServiceState state;
    QString error;
    QVERIFY(state.loadDemoKit(&error));
    // Both halves are needed: the returned topics must match, and the error string that the call
    // could have filled must still be empty.
    QCOMPARE(state.apply(object(action), &error), topics);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QJsonObject expected = object(expect);
    // Each key of the expectation switches on one check, and a key that is absent checks nothing.
    // A misspelt key in a row would therefore pass unnoticed.
    if (expected.contains(QStringLiteral("active")))
        QCOMPARE(state.activeProfile().value(QStringLiteral("id")).toString(), expected.value(QStringLiteral("active")).toString());
    if (expected.contains(QStringLiteral("order")))
        QCOMPARE(QJsonArray::fromStringList(profileIds(state)), expected.value(QStringLiteral("order")).toArray());
    // Reads the first profile in the list, not the active one; "activeTitle" is the key for that.
    if (expected.contains(QStringLiteral("title")))
        QCOMPARE(state.profiles().first().toObject().value(QStringLiteral("title")), expected.value(QStringLiteral("title")));
    if (expected.contains(QStringLiteral("assignment"))) {
        const QJsonObject check = expected.value(QStringLiteral("assignment")).toObject();
        const QJsonObject assignments = state.activeProfile().value(QStringLiteral("assignments")).toObject();
        const QJsonValue value = check.value(QStringLiteral("value"));
        const QString uuid = check.value(QStringLiteral("uuid")).toString();
        // For null the key itself must be gone. Comparing values would not do, as a key that is
        // present with a null value would look much the same.
        if (value.isNull())
            QVERIFY(!assignments.contains(uuid));
        else
            QCOMPARE(assignments.value(uuid), value);
    }
    if (expected.contains(QStringLiteral("activeTitle")))
        QCOMPARE(state.activeProfile().value(QStringLiteral("title")), expected.value(QStringLiteral("activeTitle")));
    if (expected.contains(QStringLiteral("profiles")))
        QCOMPARE(state.profiles().size(), expected.value(QStringLiteral("profiles")).toInt());
    if (expected.contains(QStringLiteral("rotation")))
        QCOMPARE(state.preferences().value(QStringLiteral("screenRotation")).toInt(), expected.value(QStringLiteral("rotation")).toInt());
    if (expected.contains(QStringLiteral("apps")))
        QCOMPARE(state.apps().size(), expected.value(QStringLiteral("apps")).toInt());
}

// These messages are compared in full, unlike the fragments in the tables for bad folders and bad
// arguments.
void TestServiceSim::refusedDispatchChangesNothing_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown type") << QByteArray(R"({"type":"FLY"})") << "unknown dispatch type \"FLY\"";
    // A missing type is reported like an unknown one, with an empty name between the quotes.
    QTest::newRow("no type") << QByteArray(R"({})") << "unknown dispatch type \"\"";
    QTest::newRow("unknown profile") << QByteArray(R"({"type":"ACTIVATE_PROFILE","profileId":"x"})")
                                     << "ACTIVATE_PROFILE: no profile x";
    // Each of these two rows leaves out one field and supplies the other, so the message has to
    // name the one that is missing.
    QTest::newRow("missing uuid") << QByteArray(R"({"type":"ASSIGN_MODULE","assignment":{}})")
                                  << "ASSIGN_MODULE lacks \"uuid\"";
    QTest::newRow("missing assignment") << QByteArray(R"({"type":"ASSIGN_MODULE","uuid":"u"})")
                                        << "ASSIGN_MODULE lacks \"assignment\"";
    QTest::newRow("remove unknown app") << QByteArray(R"({"type":"REMOVE_APP","path":"/none"})")
                                        << "REMOVE_APP: no integration at /none";
}

void TestServiceSim::refusedDispatchChangesNothing()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, message);

    ServiceState state;
    QString error;
    QVERIFY(state.loadDemoKit(&error));
    // Qt's JSON arrays are values that share data until one side changes, so these copies keep the
    // old contents even if the call alters the state.
    const QJsonArray profiles = state.profiles();
    const QJsonArray apps = state.apps();
    // No topics and a filled error together mark a refusal.
    QVERIFY(state.apply(object(action), &error).isEmpty());
    QCOMPARE(error, message);
    QCOMPARE(state.profiles(), profiles);
    QCOMPARE(state.apps(), apps);
}

// The error column is the beginning of the message, starting with the line number counted from 1;
// empty means that the script is valid. The steps column is the number of steps held afterwards.
void TestServiceSim::scriptLines_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("steps");

    // Six lines, one of them blank, give five steps: update, actuate, device, exit and crash. The
    // line ends are mixed deliberately: plain newlines, one CR LF, and no line end after the last
    // step.
    QTest::newRow("every kind, blank lines skipped")
        << QByteArray("{\"update\":{\"preview\":true}}\n\n{\"delay\":20,\"actuate\":{\"uuid\":\"u\"}}\n"
                      "{\"device\":{\"state\":\"open\"}}\r\n{\"exit\":3}\n{\"crash\":true}")
        << QString() << 5;
    // A file without steps is a valid script, not an error.
    QTest::newRow("empty file") << QByteArray("") << QString() << 0;
    QTest::newRow("not JSON") << QByteArray("{\"exit\":0}\n{\"exit\"") << "2: not valid JSON at column" << 0;
    QTest::newRow("array line") << QByteArray("[]") << "1: must be a JSON object" << 0;
    // A line holds exactly one action. The next row shows that a delay does not count as one,
    // since it only says when the action happens.
    QTest::newRow("two actions") << QByteArray("{\"exit\":0,\"crash\":true}") << "1: each line needs exactly one" << 0;
    QTest::newRow("no action") << QByteArray("{\"delay\":5}") << "1: each line needs exactly one" << 0;
    QTest::newRow("negative delay") << QByteArray("{\"delay\":-1,\"exit\":0}") << "1: \"delay\" must be" << 0;
    QTest::newRow("fractional exit") << QByteArray("{\"exit\":1.5}") << "1: \"exit\" must be a whole number" << 0;
    QTest::newRow("update not an object") << QByteArray("{\"update\":\"x\"}") << "1: \"update\" must be a JSON object"
                                          << 0;
    // A burst carries either one update object or an array of actuations, and both forms are
    // valid. Three lines make three steps: a burst counts as one step whatever its count is.
    QTest::newRow("bursts of updates and of actuations, a probe")
        << QByteArray("{\"burst\":{\"count\":2,\"update\":{}}}\n{\"burst\":{\"count\":2,\"actuate\":[{\"uuid\":\"u\"}]}}\n"
                      "{\"probe\":{\"count\":1,\"interval\":50,\"device\":[{\"l\":{}}]}}")
        << QString() << 3;
    // An empty array is refused like a missing one, and so is an array whose entry is not an
    // object, as the next row shows.
    QTest::newRow("burst of nothing") << QByteArray("{\"burst\":{\"count\":2,\"actuate\":[]}}")
                                      << "1: \"burst\" needs an \"update\" object or an \"actuate\" array" << 0;
    QTest::newRow("actuation not a record") << QByteArray("{\"burst\":{\"count\":2,\"actuate\":[1]}}")
                                            << "1: \"burst\" needs an \"update\" object or an \"actuate\" array" << 0;
    QTest::newRow("probe without datagrams") << QByteArray("{\"probe\":{\"count\":3}}")
                                             << "1: \"probe\" needs a \"device\" array" << 0;
    // The device array is valid here, so the count of 0 is the only ground for refusal.
    QTest::newRow("probe of none") << QByteArray("{\"probe\":{\"count\":0,\"device\":[{}]}}")
                                   << "1: \"probe\" needs a \"count\" of 1 or more" << 0;
    QTest::newRow("await a topic") << QByteArray("{\"await\":\"profiles\"}") << QString() << 1;
    QTest::newRow("await no topic") << QByteArray("{\"await\":\"\"}") << "1: \"await\" must name a topic" << 0;
}

// Covers valid and invalid scripts with the same checks: parse() must return true exactly when the
// row expects no error.
void TestServiceSim::scriptLines()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    QFETCH(int, steps);

    ServiceScript script;
    QString message;
    QCOMPARE(script.parse(contents, &message), error.isEmpty());
    // Every string starts with an empty one, so for valid scripts this line checks nothing and the
    // return value decides.
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(script.steps().size(), steps);
    // The count of five picks out the first row. Another row with five steps would be drawn into
    // these checks as well. Counting from 0, step 1 is the actuation with a delay of 20 and step 3
    // is the exit with code 3.
    if (steps == 5) {
        QCOMPARE(script.steps().at(1).delayMs, 20);
        QCOMPARE(script.steps().at(1).kind, ServiceScript::ACTUATE);
        QCOMPARE(script.steps().at(3).exitCode, 3);
    }
}

void TestServiceSim::profileFileActions()
{
    ServiceState state;
    QString error;
    QVERIFY2(state.loadDemoKit(&error), qPrintable(error));
    // A copy from before the changes, to compare with the loaded profile once another one has
    // become active.
    const QJsonObject active = state.activeProfile();
    const QString id = active.value("id").toString();
    QCOMPARE(state.answer("profileqvp"),
             (QJsonObject{{"profileqvp", QJsonObject{{"title", active.value("title")}, {"id", id}}}}));

    // Saved and loaded again: a new profile with the same content, now the active one.
    QTemporaryDir folder;
    // The folder "sub" does not exist yet, so saving has to create it.
    const QString file = folder.filePath("sub/saved.vellacor");
    // A successful save returns no topics, because no data of the state has changed. Only the
    // error string tells success from refusal, and it is checked next.
    QVERIFY(state.saveProfile({{"fileName", file}, {"tabId", id}}, &error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int count = state.profiles().size();
    QCOMPARE(state.loadProfile({{"fileName", file}}, &error), QStringList{"profiles"});
    QCOMPARE(state.profiles().size(), count + 1);
    // The file is saved from a profile that is still in the list, so the loaded copy needs an id
    // of its own; otherwise two profiles would share one.
    QVERIFY(state.activeProfile().value("id").toString() != id);
    QCOMPARE(state.activeProfile().value("assignments"), active.value("assignments"));

    QCOMPARE(state.setProfileIcon({{"iconPath", "/icons/x.png"}, {"profileId", id}}, &error), QStringList{"profiles"});
    // Emptied before each refused call, so that the text found afterwards must come from that
    // call.
    error.clear();
    QVERIFY(state.saveProfile({{"fileName", file}, {"tabId", "nobody"}}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    error.clear();
    // The path names a folder, not a file.
    QVERIFY(state.loadProfile({{"fileName", folder.path()}}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // Still one more than before the first load: the refused one added nothing.
    QCOMPARE(state.profiles().size(), count + 1);
}

void TestServiceSim::onlyProfileFilesOfThisUser_data()
{
    // How the file is made, then what is asked for; the service acts with all the user's rights.
    QTest::addColumn<QString>("setup");
    // The name decides whether the suffix is accepted: .vellacor and .qvp are, when they come last
    // and in lower case. The rows below "relative path" all use a valid name, so they are refused
    // for the place or the kind of file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("profile file") << "profile" << "a.vellacor" << true << true;
    QTest::newRow("shared profile file") << "profile" << "a.qvp" << true << true;
    QTest::newRow("a shell's start file") << "profile" << ".bashrc" << false << false;
    QTest::newRow("another suffix") << "profile" << "a.vellacor.txt" << false << false;
    QTest::newRow("suffix in another case") << "profile" << "a.VELLACOR" << false << false;
    QTest::newRow("relative path") << "relative" << "a.vellacor" << false << false;
    QTest::newRow("link to a private file") << "link" << "a.vellacor" << false << false;
    QTest::newRow("FIFO") << "fifo" << "a.vellacor" << false << false;
    QTest::newRow("folder writable by everyone") << "open folder" << "a.vellacor" << false << false;
    QTest::newRow("folder of another user") << "foreign folder" << "a.vellacor" << false << false;
}

// Sets up one kind of path, tries to save to it and then to load from it. A refusal must show in
// the error, in the number of profiles and in the files left on disk.
void TestServiceSim::onlyProfileFilesOfThisUser()
{
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(bool, saved);
    QFETCH(bool, loaded);
    // Handing a folder to another user is reserved to root, so for other users this row is
    // skipped, not failed.
    if (setup == QLatin1String("foreign folder") && ::getuid() != 0)
        QSKIP("a folder of another user needs root to make");
    ServiceState state;
    QString error;
    QVERIFY2(state.loadDemoKit(&error), qPrintable(error));
    const QString id = state.activeProfile().value("id").toString();

    QTemporaryDir root;
    // The temporary folder itself is accessible to its owner only, so rows without a folder of
    // their own start from a private place. Rows about folder rights get a subfolder, and the
    // temporary folder stays as it is.
    QDir folder(root.path());
    // A file of the user's that no profile action may read or replace.
    const QString secret = root.filePath(QStringLiteral("secret"));
    QFile secretFile(secret);
    QVERIFY(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("{\"title\": \"private\"}");
    secretFile.close();
    QVERIFY(secretFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (setup == QLatin1String("open folder") || setup == QLatin1String("foreign folder")) {
        QVERIFY(folder.mkdir(QStringLiteral("sub")));
        folder.cd(QStringLiteral("sub"));
        // The mode is set by a separate chmod, because the mode given when a folder is made is
        // reduced by the umask, and the folder might then not be writable by everyone.
        if (setup == QLatin1String("open folder"))
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0777) == 0);
        else
            QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534) == 0);
    }
    // The relative name is resolved in the working directory, outside the temporary folder, which
    // is why the end of the test removes it separately.
    const QString path = setup == QLatin1String("relative") ? name : folder.filePath(name);
    // The link has an accepted suffix and points to a file of the same user, so being a link is
    // all that sets it apart from a plain profile file.
    if (setup == QLatin1String("link"))
        QVERIFY(QFile::link(secret, path));
    // Nothing ever opens the other end of this FIFO. A plain blocking open would hang and the test
    // would never finish.
    if (setup == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    error.clear();
    state.saveProfile({{"fileName", path}, {"tabId", id}}, &error);
    QCOMPARE(error.isEmpty(), saved);
    // After a refused save there must be no file at the path. The link and the FIFO are left out
    // because the test itself has put something there.
    if (!saved && setup != QLatin1String("relative") && setup != QLatin1String("link") && setup != QLatin1String("fifo"))
        QVERIFY(!QFileInfo::exists(path));
    // What the link pointed at is untouched.
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    // A save that followed the link would have replaced these bytes.
    QCOMPARE(secretFile.readAll(), QByteArray("{\"title\": \"private\"}"));
    secretFile.close();

    // Concerns the rows refused for their name. The refused save left no file, so loading would
    // fail just because nothing is there. With a readable JSON file of that name in place, the
    // name is the only ground left.
    if (!saved && setup == QLatin1String("profile")) {
        // A file of that name that exists still may not be read.
        QVERIFY(QFile::copy(secret, path));
    }
    error.clear();
    const int count = state.profiles().size();
    // A FIFO is not waited on.
    state.loadProfile({{"fileName", path}}, &error);
    QCOMPARE(error.isEmpty(), loaded);
    // One more profile after an accepted load, and the same number after a refused one.
    QCOMPARE(state.profiles().size(), count + (loaded ? 1 : 0));
    if (setup == QLatin1String("relative"))
        QFile::remove(path);
}

void TestServiceSim::shippedDemoFilesLoad()
{
    // The kit's source folder is itself a data folder, and the demonstration script is valid.
    ServiceState state;
    QString error;
    // The macro has to be a string literal: the script's path below is formed by joining it with
    // the literal that follows.
    QVERIFY2(state.load(QStringLiteral(SERVICE_SIM_DEMO_DIR), &error), qPrintable(error));
    ServiceScript script;
    QVERIFY2(script.load(QStringLiteral(SERVICE_SIM_DEMO_DIR "/demo-script.jsonl"), &error), qPrintable(error));
    QVERIFY(!script.steps().isEmpty());
}

void TestServiceSim::refusesClientWithoutTheKey_data()
{
    // A null key makes Client leave the header out, so the second row covers a client that sends
    // no key at all.
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("wrong key") << QByteArray("{wrong}");
    QTest::newRow("no header") << QByteArray();
    // A comparison that stopped at the end of the shorter text would accept this key, since it is
    // a true prefix of the right one.
    QTest::newRow("key one character short") << QByteArray("{secret");
}

void TestServiceSim::refusesClientWithoutTheKey()
{
    QFETCH(QByteArray, key);
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("{secret}")});
    QVERIFY(service.waitUntilListening());

    Client client(key);
    // Attached after the connection was begun, yet nothing is missed: the socket reports its
    // signals from the event loop, which first runs in the wait below.
    QSignalSpy disconnected(&client.socket, &QWebSocket::disconnected);
    QVERIFY(disconnected.wait(kWaitMs));
    // The close code shows that the service itself turned the client away, as opposed to a
    // connection that failed. The empty list shows that it got no update, not even the opening
    // one.
    QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QVERIFY(client.updates.isEmpty());
}

void TestServiceSim::answersTopicsAndDispatches()
{
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("{secret}"), QStringLiteral("--buildType"),
                            QStringLiteral("external")});
    QVERIFY(service.waitUntilListening());
    Client client("{secret}");
    // The service sends one update unasked as soon as a client is accepted. It is counted here,
    // and the totals below build on it: 1, then 6 topics make 7, one more topic 8, one edit 9.
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
    QCOMPARE(client.updates.first(), object(R"({"core":{"state":"open"}})"));

    client.send(R"({"get":["apps","profiles","layout","runningApps","preferences","firmwareInfo"]})");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 7, kWaitMs);
    const QStringList keys = {QStringLiteral("apps"),    QStringLiteral("profiles"),
                              QStringLiteral("core"),    QStringLiteral("availableAppsUpdate"),
                              QStringLiteral("preferences"), QStringLiteral("firmwareInfo")};
    // The answers come one per topic in the order asked. The shift by one skips the opening
    // update.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(client.updates.at(i + 1).contains(keys.at(i)), qPrintable(keys.at(i)));
    // Position 3 is the answer to the third topic, the layout. It shares the key "core" with the
    // opening update, so "l" is what shows that it really is a layout.
    QVERIFY(client.updates.at(3).value(QStringLiteral("core")).toObject().contains(QStringLiteral("l")));
    QVERIFY(!QDateTime::fromString(client.updates.at(3).value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs)
                 .isNull());

    // A single topic as text, as the application asks after adding an integration.
    client.send(R"({"get":"apps"})");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 8, kWaitMs);
    QVERIFY(client.updates.last().contains(QStringLiteral("apps")));

    // An edit comes back as the service's next profiles update.
    client.send(R"({"dispatch":{"profileId":"8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02","type":"ACTIVATE_PROFILE"}})");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 9, kWaitMs);
    // The active profile is the one activated last, so it is found as the largest "lastActivated".
    // Starting from 0 passes over profiles without such a time, as a missing value reads as 0.
    double latest = 0;
    QString active;
    for (const QJsonValue& profile : client.updates.last().value(QStringLiteral("profiles")).toArray()) {
        const double time = profile.toObject().value(QStringLiteral("lastActivated")).toDouble();
        if (time > latest) {
            latest = time;
            active = profile.toObject().value(QStringLiteral("id")).toString();
        }
    }
    QCOMPARE(active, kSecondProfile);
}

void TestServiceSim::keyLeavesTheCommandLine()
{
    // The kernel shows every process's arguments to every user: the key must not stay there.
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("{the-secret-key}"), QStringLiteral("--buildType"),
                            QStringLiteral("external")});
    QVERIFY(service.waitUntilListening());
    // Read only after the service listens, so that its start-up has had the chance to remove the
    // key.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(service.process().processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray shown = commandLine.readAll();
    // The other arguments must still be there. This also proves that the right process was read,
    // as an empty result would pass the next check for no good reason.
    QVERIFY2(shown.contains("--useAuth") && shown.contains("external"), shown.constData());
    // Searches for a part of the key, so a key that was overwritten only in part fails too.
    QVERIFY2(!shown.contains("secret"), shown.constData());

    // The key still lets the application in.
    Client client("{the-secret-key}");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
}

void TestServiceSim::oneClientPerRun()
{
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k")});
    QVERIFY(service.waitUntilListening());
    // Held by pointer so that the first client can be ended in the middle of the test, between the
    // two rounds.
    auto first = std::make_unique<Client>("k");
    QTRY_COMPARE_WITH_TIMEOUT(first->updates.size(), 1, kWaitMs);

    // A second one with the key, while the first is connected and after it has gone.
    for (int round = 0; round < 2; ++round) {
        Client second("k");
        QSignalSpy disconnected(&second.socket, &QWebSocket::disconnected);
        QVERIFY(disconnected.wait(kWaitMs));
        QCOMPARE(second.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QVERIFY(second.updates.isEmpty());
        // After the first round the first client goes away, and the test waits until the service
        // has noticed. Without that wait the second round might still run against a connected
        // first client and repeat the same case.
        if (round == 0) {
            first.reset();
            QVERIFY(QTest::qWaitFor([&service]() { return service.output().contains("application disconnected"); },
                                    kWaitMs));
        }
    }
}

void TestServiceSim::refusesClientOfAnotherUser()
{
    // Changing to another user needs root, and the client is a node script; without either the
    // test is skipped.
    if (::getuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/node")))
        QSKIP("connecting as another user needs root and node");
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k")});
    QVERIFY(service.waitUntilListening());

    // Another user who has read the key connects with it: a plain WebSocket handshake over TCP.
    QProcess other;
    // Node runs under other user and group ids and writes the handshake by hand, with the right
    // key, so only the user can be the reason for a refusal. It prints whatever comes back and
    // ends when the connection closes, or after 3000 ms.
    other.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QStringLiteral("/usr/bin/node"), QStringLiteral("-e"),
                 QStringLiteral("const c = require('net').connect(59177, '127.0.0.1', () => c.write("
                                "'GET / HTTP/1.1\\r\\nHost: 127.0.0.1:59177\\r\\nUpgrade: websocket\\r\\n"
                                "Connection: Upgrade\\r\\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\\r\\n"
                                "Sec-WebSocket-Version: 13\\r\\nparentkey: k\\r\\n\\r\\n'));"
                                "c.on('data', (d) => process.stdout.write(d.toString('latin1')));"
                                "c.on('close', () => process.exit(0)); setTimeout(() => process.exit(0), 3000);")});
    QVERIFY(other.waitForFinished(kWaitMs));
    const QByteArray seen = other.readAllStandardOutput();
    // The opening update would contain both words. A WebSocket server sends its frames unmasked,
    // so the text would be readable in the raw bytes.
    QVERIFY2(!seen.contains("core") && !seen.contains("state"), seen.constData());
    QVERIFY(QTest::qWaitFor([&service]() { return service.output().contains("refused a client of another user"); },
                            kWaitMs));

    // The refused client did not use up the run's one client.
    Client client("k");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
}

void TestServiceSim::subscriptionSendsDeviceData()
{
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k")});
    QVERIFY(service.waitUntilListening());
    QUdpSocket receiver;
    // Port 0 lets the system pick a free one, which is then passed on in the subscription.
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    Client client("k");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);

    client.send(QStringLiteral("{\"actuationSubscribe\":{\"port\":%1}}").arg(receiver.localPort()).toLatin1().constData());
    QList<QNetworkDatagram> datagrams;
    // The macro evaluates the expression anew on every attempt. The lambda is called on the spot
    // and adds to the same list, so datagrams that arrive between attempts add up.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&]() {
            while (receiver.hasPendingDatagrams())
                datagrams << receiver.receiveDatagram();
            return datagrams.size() >= 2;
        }(),
        kWaitMs);
    for (const QNetworkDatagram& datagram : datagrams)
        QCOMPARE(datagram.senderPort(), int(ServiceSimulator::DEVICE_DATA_PORT));
    // The order matters: first the state of the link, then the layout.
    QCOMPARE(object(datagrams.at(0).data()), object(R"({"state":"open"})"));
    QCOMPARE(object(datagrams.at(1).data()).value(QStringLiteral("l")).toObject().value(QStringLiteral("u")),
             QJsonValue(QStringLiteral("Cr1aZ7pL")));
}

void TestServiceSim::scriptIsReplayed()
{
    QTemporaryDir folder;
    QFile scriptFile(folder.filePath(QStringLiteral("script.jsonl")));
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    // The delay of the first step leaves the client time to connect and subscribe. The device step
    // comes later, and its datagram can reach this test only on the port named in the
    // subscription.
    scriptFile.write("{\"delay\":800,\"update\":{\"preview\":true}}\n"
                     "{\"actuate\":{\"uuid\":\"Dl0cV8rT\",\"moduleType\":\"dial\",\"info\":{\"ticks\":2}}}\n"
                     "{\"device\":{\"state\":\"closed\"}}\n"
                     "{\"delay\":200,\"exit\":7}\n");
    scriptFile.close();

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k"), QStringLiteral("--script"),
                            scriptFile.fileName()});
    QVERIFY(service.waitUntilListening());
    Client client("k");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
    client.send(QStringLiteral("{\"actuationSubscribe\":{\"port\":%1}}").arg(receiver.localPort()).toLatin1().constData());

    // The event loop keeps running meanwhile: the client must be able to connect and send.
    QTRY_COMPARE_WITH_TIMEOUT(service.process().state(), QProcess::NotRunning, kWaitMs);
    // Checked before the code, because an exit code means something only after a normal exit.
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 7);
    // The process has ended, but its last messages may still be on their way through the client's
    // socket, so this waits for them.
    QTRY_VERIFY_WITH_TIMEOUT(!client.find(QStringLiteral("notification")).isEmpty(), kWaitMs);
    QCOMPARE(client.find(QStringLiteral("preview")), object(R"({"preview":true})"));
    QCOMPARE(client.find(QStringLiteral("animationUpdate")).value(QStringLiteral("animationUpdate")).toObject().value(QStringLiteral("uuid")),
             QJsonValue(QStringLiteral("Dl0cV8rT")));
    // The heads-up line names the module's assignment in the active profile.
    QCOMPARE(client.find(QStringLiteral("notification")),
             object(R"({"notification":{"action":"Exposure","event":"ModuleActuation"}})"));

    // Takes all that has arrived and looks for the closed state anywhere in it, because the
    // subscription itself brings datagrams before that one.
    QList<QByteArray> datagrams;
    while (receiver.hasPendingDatagrams())
        datagrams << receiver.receiveDatagram().data();
    QVERIFY(datagrams.contains(QByteArray(R"({"state":"closed"})")));
}

void TestServiceSim::scriptWaitsForATopic()
{
    QTemporaryDir folder;
    QFile scriptFile(folder.filePath(QStringLiteral("script.jsonl")));
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write("{\"await\":\"profiles\"}\n{\"update\":{\"preview\":true}}\n");
    scriptFile.close();

    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k"), QStringLiteral("--script"),
                            scriptFile.fileName()});
    QVERIFY(service.waitUntilListening());
    Client client("k");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
    client.send("{\"get\":[\"apps\"]}");
    // The answer to another topic proves that the service has dealt with the request, so the
    // missing preview below means that the script is still waiting, not that the test looked too
    // soon.
    QTRY_VERIFY_WITH_TIMEOUT(!client.find(QStringLiteral("apps")).isEmpty(), kWaitMs);
    QVERIFY(client.find(QStringLiteral("preview")).isEmpty());
    // The step after the wait follows the answer to the topic.
    client.send("{\"get\":[\"profiles\"]}");
    QTRY_VERIFY_WITH_TIMEOUT(!client.find(QStringLiteral("preview")).isEmpty(), kWaitMs);
    QVERIFY(!client.find(QStringLiteral("profiles")).isEmpty());
}

void TestServiceSim::lateAnswerKeepsItsBurst()
{
    // The second burst leaves before the application has answered the first one's link loss and
    // return: each of its two layout requests answers a burst of its own.
    QTemporaryDir folder;
    QFile scriptFile(folder.filePath(QStringLiteral("script.jsonl")));
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write("{\"burst\":{\"count\":1,\"update\":{\"preview\":1},\"answer\":true}}\n"
                     "{\"burst\":{\"count\":1,\"update\":{\"preview\":2},\"answer\":true}}\n");
    scriptFile.close();
    const QString report = folder.filePath(QStringLiteral("report"));
    // Counts the lines of the report that mark an answered burst. A report that cannot be opened,
    // for instance because it does not exist yet, gives -1, which differs from a report without
    // such lines.
    const auto answers = [&report]() {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        int count = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            count += line.startsWith("burst-answered ") ? 1 : 0;
        return count;
    };

    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k"), QStringLiteral("--script"),
                            scriptFile.fileName()},
                           report);
    QVERIFY(service.waitUntilListening());
    Client client("k");
    // Both bursts: their updates and each one's link loss and return.
    QTRY_VERIFY_WITH_TIMEOUT(client.updates.size() >= 7, kWaitMs);
    // The last update must be the return of the link. Seven updates are the opening one plus, for
    // each of the two bursts, its update, the loss and the return: 1 + 2 * 3.
    QCOMPARE(client.updates.last().value(QStringLiteral("core")).toObject().value(QStringLiteral("state")),
             QJsonValue(QStringLiteral("open")));

    client.send("{\"get\":[\"layout\"]}");
    client.send("{\"get\":[\"layout\"]}");
    QTRY_COMPARE_WITH_TIMEOUT(answers(), 2, kWaitMs);
    // A layout request with no burst waiting for it answers nothing.
    client.send("{\"get\":[\"layout\"]}");
    // Seven updates and three layout answers make ten. Waiting for the tenth shows that the third
    // request has been handled, so the count compared next can no longer be about to change.
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 10, kWaitMs);
    QCOMPARE(answers(), 2);
}

void TestServiceSim::exitCommandEndsService()
{
    ServiceProcess service({QStringLiteral("--useAuth"), QStringLiteral("k")});
    QVERIFY(service.waitUntilListening());
    Client client("k");
    QTRY_COMPARE_WITH_TIMEOUT(client.updates.size(), 1, kWaitMs);
    // The number sent with the command is not the exit code: the process ends with 0.
    client.send(R"({"exit":1700000000000})");
    // The event loop keeps running meanwhile: the client must be able to connect and send.
    QTRY_COMPARE_WITH_TIMEOUT(service.process().state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
}

void TestServiceSim::endsWithTheProcessThatStartedIt()
{
    // A shell plays the application: it starts the service and is then killed without a word.
    QProcess starter;
    starter.setProgram(QStringLiteral("/bin/sh"));
    // The shell takes the first argument after the command as $0, here the service's path, quoted
    // because of its space. Running it in the background and waiting keeps the shell alive as the
    // parent. A shell given a single command may replace itself with it, and the kill would then
    // hit the service directly.
    starter.setArguments({QStringLiteral("-c"), QStringLiteral("\"$0\" --useAuth k & wait"),
                          QCoreApplication::applicationDirPath() + QStringLiteral("/Vellacor Service")});
    starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    starter.start();
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&]() {
            output += starter.readAllStandardOutput();
            return output.contains("listening on 127.0.0.1:59177");
        },
        kWaitMs));
    // Tries to listen on the service's port. The probe is closed when the lambda returns, so
    // testing the port does not keep it occupied.
    const auto portIsFree = []() {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, ServiceSimulator::SERVICE_PORT);
    };
    // Proves that the probe does notice a running service; otherwise finding the port free at the
    // end would say nothing.
    QVERIFY(!portIsFree());

    // The shell cannot catch this kill, so it has no chance to pass anything on to the service.
    starter.kill();
    QVERIFY(starter.waitForFinished(kWaitMs));
    // The orphaned service ends and frees the service's port.
    QTRY_VERIFY_WITH_TIMEOUT(portIsFree(), kWaitMs);
}

void TestServiceSim::badInputEndsWithMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no key") << QStringList() << "--useAuth <key> is required";
    QTest::newRow("missing data folder") << QStringList{QStringLiteral("--useAuth"), QStringLiteral("k"),
                                                        QStringLiteral("--data"), QStringLiteral("/nonexistent")}
                                         << "/nonexistent: no such data folder";
    QTest::newRow("missing script") << QStringList{QStringLiteral("--useAuth"), QStringLiteral("k"),
                                                   QStringLiteral("--script"), QStringLiteral("/nonexistent.jsonl")}
                                    << "/nonexistent.jsonl: cannot be read";
}

// No client is involved: the service must end by itself, with code 2 and the reason on standard
// error.
void TestServiceSim::badInputEndsWithMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    ServiceProcess service(arguments);
    QVERIFY(service.process().waitForFinished(kWaitMs));
    QCOMPARE(service.process().exitCode(), 2);
    const QString error = QString::fromUtf8(service.process().readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
FABRANE_TEST_MAIN(TestServiceSim)
#include "tst_servicesim.moc"
