/*
 * Feeds JSON messages to a Brenix client and checks what comes out: its signals, its firmware
 * state, the notices it asks for and the lines it logs. A message goes in by one of two ways.
 * handleBinaryMessage applies it, and whatever waits before it, by the time it returns, so results
 * are compared directly; receiveMessage may leave a large one to a parsing thread, so those tests
 * turn the event loop or poll. Recorders are created before the message they observe. Profiles,
 * applications, the serial handler and the layout are process-wide instances, so what one test
 * puts there is still there for the next.
 */
#include "LogTail.h"
#include "RecordingNotices.h"
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/PresetController.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/PreparedUpdate.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// A bound, not a goal: the largest message takes seconds to parse in a sanitizer build on a busy machine.
constexpr int kWaitMs = 60000;

// Every firmware signal, in the order of emission, as "signal(value)".
class FirmwareSignals
{
public:
    // The lambdas capture this and have no context object, so the connections last as long as the
    // client. The recorder must stay at its address and must not be gone while the client can
    // still emit.
    explicit FirmwareSignals(Brenix* client)
    {
        QObject::connect(client, &Brenix::currentFirmwareVersionChanged,
                         [this](const QString& v) { events << "current(" + v + ")"; });
        QObject::connect(client, &Brenix::latestFirmwareVersionChanged,
                         [this](const QString& v) { events << "latest(" + v + ")"; });
        QObject::connect(client, &Brenix::currentHardwareVersionChanged,
                         [this](const QString& v) { events << "hardware(" + v + ")"; });
        // The status is written as its enumerator's number: the start in startWhileConnected reads
        // "status(9)".
        QObject::connect(client, &Brenix::firmwareUpdateStatusChanged,
                         [this](Brenix::FirmwareUpdateStatus s) { events << "status(" + QString::number(s) + ")"; });
        // QString::number drops trailing zeros, so a reset to 0.0 reads "progress(0)" and not
        // "progress(0.0)".
        QObject::connect(client, &Brenix::firmwareUpdateProgressChanged,
                         [this](double p) { events << "progress(" + QString::number(p) + ")"; });
        QObject::connect(client, &Brenix::firmwareUpdateErrorChanged,
                         [this](const QString& e) { events << "error(" + e + ")"; });
    }
    // Empties the record as it hands it out, so each comparison covers just the signals since the
    // previous take().
    QStringList take()
    {
        const QStringList taken = events;
        events.clear();
        return taken;
    }
    QStringList events;
};

// An animation update numbered `n`, padded with texts to about `bytes` bytes (as many tiny records
// would cost too much parsed to be taken).
QByteArray animationMessage(int n, int bytes = 0)
{
    // The text is put together by hand and closed in the return. With the default of 0 bytes the
    // loop adds nothing, and animationMessage(2) gives {"animationUpdate": {"n": 2, "pad": []}}.
    QByteArray message = R"({"animationUpdate": {"n": )" + QByteArray::number(n) + R"(, "pad": [)";
    // Each piece is 50 bytes with its comma and the loop stops at the first size not below
    // `bytes`. After the comma is cut and three brackets are added, the message is at most 51
    // bytes longer than asked for.
    while (message.size() < bytes)
        message += R"("padding of the animation record, at some length",)";
    // JSON allows no comma after the last element. Without padding the text ends in an opening
    // bracket and nothing is cut.
    if (message.endsWith(','))
        message.chop(1);
    return message + "]}}";
}

// A list update of `kind` ("profiles" or "apps") with `count` records and, after them, one element
// that is no record.
QByteArray listMessage(const QByteArray& kind, int count)
{
    QJsonArray list;
    for (int k = 0; k < count; ++k)
        list.append(QJsonObject{{"id", QStringLiteral("r%1").arg(k)},
                                {"path", QStringLiteral("/r/%1").arg(k)},
                                {"name", QStringLiteral("Record %1 of a long list, named at length").arg(k)}});
    // Tests that an element of the wrong type keeps its place: the receivers get count + 1
    // entries, the last one an invalid QVariant.
    list.append(QStringLiteral("no record"));
    // The two kinds differ in shape: "profiles" holds the bare array, while "apps" holds an object
    // with the array under "list" and the errors, keyed by an application's path, beside it. The
    // key "/r/0" matches the path of the first record.
    const QJsonValue value = kind == "apps" ? QJsonValue(QJsonObject{{"list", list}, {"bundleErrors", QJsonObject{{"/r/0", QJsonArray{"broken"}}}}})
                                            : QJsonValue(list);
    return QJsonDocument(QJsonObject{{QString::fromLatin1(kind), value}}).toJson(QJsonDocument::Compact);
}

// `json` must be a complete JSON object, as it is pasted in unescaped: {"status": "start"} becomes
// {"firmwareUpdate": {"status": "start"}}.
QByteArray report(const char* json)
{
    return QByteArray(R"({"firmwareUpdate": )") + json + "}";
}

} // namespace

// Qt Test runs the slots in the order in which they are declared here, whatever the order of the
// definitions below. A slot ending in _data is no test of its own: it fills the table of rows for
// the slot with the same name, which then runs once for each row.
class TestBrenixUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largeMessagesKeepTheirOrder();
    void largeMessageLeavesTheEventLoopFree();
    void noThreadOutlivesTheClient();
    void nothingFromBeforeALossAppliedAfterIt();
    void largeListsReachTheListsAsSmallOnes_data();
    void largeListsReachTheListsAsSmallOnes();
    void animationRecordOfTooManyMembersIgnored();
    void listsCutAtTheirBound();

    void receivers_data();
    void receivers();
    void profilesNotAListIgnored();
    void preview_data();
    void preview();
    void notifications_data();
    void notifications();
    void shareFileName_data();
    void shareFileName();
    void shareRefused_data();
    void shareRefused();
    void firmwareFacts();
    void firmwareToast();
    void firmwareReports_data();
    void firmwareReports();
    void firmwareErrorKeptUntilNextStart();
    void updatingStatuses();
    void startRefusedWithoutService();
    void startWhileConnected();
    void connectionLossFailsRunningUpdate();
    void reportsWaitingAtTheEndDropped_data();
    void reportsWaitingAtTheEndDropped();
};

// Qt Test calls this once before the first test, so the logger is set up before any test compares
// log lines.
void TestBrenixUpdates::initTestCase()
{
    Logger::initPLogger();
}

// A row holds a message, the signal it must cause and that signal's first argument. The signal is
// kept as its SIGNAL() text, so that one test body can spy on signals of different types.
void TestBrenixUpdates::receivers_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("profiles") << QByteArray(R"({"profiles": [{"id": "a"}, {"id": "b"}]})")
                              << QByteArray(SIGNAL(profilesData(QVariantList)))
                              << QVariant(QVariantList{QVariantMap{{"id", "a"}}, QVariantMap{{"id", "b"}}});
    QTest::newRow("installed") << QByteArray(R"({"appInstalled": "/apps/demo"})")
                               << QByteArray(SIGNAL(appInstalled(QString))) << QVariant("/apps/demo");
    QTest::newRow("not installed") << QByteArray(R"({"appNotInstalled": "/apps/broken"})")
                                   << QByteArray(SIGNAL(appInstallFailed(QString))) << QVariant("/apps/broken");
    // A value of the wrong type does not silence this signal: it is emitted with an empty path.
    QTest::newRow("installed, not a text") << QByteArray(R"({"appInstalled": 5})")
                                           << QByteArray(SIGNAL(appInstalled(QString))) << QVariant(QString());
    QTest::newRow("feedback") << QByteArray(R"({"feedbackSent": {"ok": true}})")
                              << QByteArray(SIGNAL(feedbackSent(QJsonObject)))
                              << QVariant(QJsonObject{{"ok", true}});
    QTest::newRow("animation") << QByteArray(R"({"animationUpdate": {"uuid": "Dl0", "ticks": -2}})")
                               << QByteArray(SIGNAL(animationDataReceived(QVariantMap)))
                               << QVariant(QVariantMap{{"uuid", "Dl0"}, {"ticks", -2}});
    QTest::newRow("driver exit code") << QByteArray(R"({"installWindowsDriversExitCode": 3})")
                                      << QByteArray(SIGNAL(installWindowsDriversExitCode(int))) << QVariant(3);
    // Neither a fraction nor a text is converted to a whole number: 1.5 does not become 1, and the
    // text "0" of the next row does not become exit code 0. Both arrive as -1.
    QTest::newRow("driver exit code, fraction") << QByteArray(R"({"installWindowsDriversExitCode": 1.5})")
                                                << QByteArray(SIGNAL(installWindowsDriversExitCode(int))) << QVariant(-1);
    QTest::newRow("driver exit code, text") << QByteArray(R"({"installWindowsDriversExitCode": "0"})")
                                            << QByteArray(SIGNAL(installWindowsDriversExitCode(int))) << QVariant(-1);
}

// Taken as an empty list, it would close every tab.
void TestBrenixUpdates::profilesNotAListIgnored()
{
    Brenix client;
    QSignalSpy spy(&client, &Brenix::profilesData);
    // An object stands where the array belongs. The client must emit nothing at all here, in
    // contrast to a wrongly typed "appInstalled", which is still announced.
    client.handleBinaryMessage(R"({"profiles": {"id": "a"}})");
    QCOMPARE(spy.count(), 0);
}

void TestBrenixUpdates::receivers()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, value);
    Brenix client;
    // The spy looks the signal up by its text at run time. A signature that does not match leaves
    // the spy invalid with a count of 0, so a typing error in a row shows as a failed count below,
    // not as a build error.
    QSignalSpy spy(&client, signal.constData());
    client.handleBinaryMessage(message);
    QCOMPARE(spy.count(), 1);
    const QVariant received = spy.first().at(0);
    // A JSON object is taken out of its QVariant on both sides first, so that the objects' members
    // are what is compared.
    if (value.userType() == qMetaTypeId<QJsonObject>())
        QCOMPARE(received.toJsonObject(), value.toJsonObject());
    else
        QCOMPARE(received, value);
}

// Only a real JSON true shows the preview. The number 1 and the text "true" are not converted but
// read as false, so a malformed message hides it.
void TestBrenixUpdates::preview_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("shown");
    QTest::newRow("true") << QByteArray(R"({"preview": true})") << true;
    QTest::newRow("false") << QByteArray(R"({"preview": false})") << false;
    QTest::newRow("a number hides") << QByteArray(R"({"preview": 1})") << false;
    QTest::newRow("a text hides") << QByteArray(R"({"preview": "true"})") << false;
}

void TestBrenixUpdates::preview()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, shown);
    RecordingNotices notices;
    Brenix client;
    // The preview is shown or hidden before the update is announced.
    QSignalSpy spy(&client, &Brenix::updatePreview);
    // Runs inside the emission, so it sees the notices as they are at that moment; checking after
    // the call alone could not tell which came first. A failed QCOMPARE returns from the lambda
    // only, but still marks the test as failed.
    connect(&client, &Brenix::updatePreview, this, [&] { QCOMPARE(notices.previews, QList<bool>{shown}); });
    client.handleBinaryMessage(message);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toBool(), shown);
    // Still a single entry: the preview was not shown or hidden a second time after the signal.
    QCOMPARE(notices.previews, QList<bool>{shown});
}

// `warning` and `kind` exclude each other: a row that shows something expects no log line, and a
// row with a warning has kind -1.
void TestBrenixUpdates::notifications_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("warning");
    // The heads-up display's kind of event; -1: nothing is shown.
    QTest::addColumn<int>("kind");

    const QList<QPair<const char*, UserNotices::HeadsUpKind>> events = {
        {"ModeSwitched", UserNotices::MODE_SWITCHED},         {"NewProfile", UserNotices::NEW_PROFILE},
        {"ModuleActuation", UserNotices::MODULE_ACTUATION}, {"HUDReset", UserNotices::HUD_RESET},
        {"PluginConnection", UserNotices::PLUGIN_CONNECTION},
    };
    // Each known event gets a complete message with the action "Undo", which notifications()
    // expects to find unchanged in the display's text.
    for (const auto& event : events)
        QTest::newRow(event.first) << QByteArray(R"({"notification": {"event": ")") + event.first
                                          + R"(", "action": "Undo"}})"
                                   << QString() << int(event.second);
    // Event names are matched letter for letter: "HUDReset" is known, "HudReset" is not. The
    // action is present here, so the unknown name is what causes the warning.
    QTest::newRow("letter case") << QByteArray(R"({"notification": {"event": "HudReset", "action": "x"}})")
                                 << "Warning: Brenix::handleUpdate notification type 'HudReset' not valid" << -1;
    // A known event without its action is refused as a whole, with the same warning as a
    // notification that is no object.
    QTest::newRow("no action") << QByteArray(R"({"notification": {"event": "HUDReset"}})")
                               << "Warning: Brenix::handleUpdate invalid notification received" << -1;
    QTest::newRow("not an object") << QByteArray(R"({"notification": "HUDReset"})")
                                   << "Warning: Brenix::handleUpdate invalid notification received" << -1;
}

void TestBrenixUpdates::notifications()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, warning);
    QFETCH(int, kind);
    RecordingNotices notices;
    Brenix client;
    LogTail log;
    client.handleBinaryMessage(message);
    // The whole list of lines is compared, so a valid event must log nothing, and a refused one
    // exactly its warning.
    QCOMPARE(log.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(notices.headsUps.size(), kind < 0 ? 0 : 1);
    if (kind >= 0) {
        QCOMPARE(int(notices.headsUps.first().first), kind);
        QCOMPARE(notices.headsUps.first().second, QStringLiteral("Undo"));
    }
}

// Characters other than letters, digits and underscores become one underscore each, with no runs
// joined: the colon and the blank in "My Mix: A/B" give two. In "../../etc/passwd" the dots go as
// well as the slashes, which makes six underscores before "etc". The extension is added afterwards
// and keeps its dot.
void TestBrenixUpdates::shareFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("blanks, colon, slash") << "My Mix: A/B" << "My_Mix__A_B.vellacor";
    QTest::newRow("letters of any script stay") << QString::fromUtf8("Überblick_日本 2") << QString::fromUtf8("Überblick_日本_2.vellacor");
    QTest::newRow("no way out of the folder") << "../../etc/passwd" << "______etc_passwd.vellacor";
}

void TestBrenixUpdates::shareFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    // The profile names its application by id, "com.demo". Both models must know their part, or
    // the text "Edit for Demo" checked below could not be put together.
    AppModel::getInstance()->sync({QVariantMap{{"path", "/apps/demo"}, {"id", "com.demo"}, {"name", "Demo"}}}, {});
    ProfileModel::getInstance()->sync({QVariantMap{{"id", "share-1"}, {"title", "Edit"}, {"app", "com.demo"},
                                                   {"lastActivated", 5.0}}});
    // The source file is found by the profile's id, share-1, while the title in the message names
    // the copy. The two are kept different here so that a mix-up of them would show.
    const QDir profiles = PresetController::getAutoLoadFileDir();
    QVERIFY(profiles.mkpath("."));
    QFile source(profiles.filePath("share-1.vellacor"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(R"({"id": "share-1"})");
    // Closing writes the buffered bytes to disk. Without it the copy made during the message could
    // come out empty.
    source.close();

    Brenix client;
    QSignalSpy ready(ProfileModel::getInstance(), &ProfileModel::profileShareReady);
    LogTail log;
    client.handleBinaryMessage(QJsonDocument(QJsonObject{{"profileqvp", QJsonObject{{"title", title},
                                                                                     {"id", "share-1"}}}}).toJson());
    QCOMPARE(ready.count(), 1);
    const QString target = profiles.path() + "/temp/" + fileName;
    // The signal carries the path of the copy, a rich text and a plain text. Both texts use the
    // profile's own title, "Edit", and not the title that came in the message.
    QCOMPARE(ready.first().at(0).toString(), target);
    QVERIFY(ready.first().at(1).toString().contains("<b>Edit</b>"));
    QCOMPARE(ready.first().at(2).toString(), QStringLiteral("Edit for Demo"));
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray(R"({"id": "share-1"})"));
    // The log is written in Latin-1.
    QVERIFY(log.lines().contains("Debug: PresetController::sendCurrentProfile : Sending profile: "
                                 + QString::fromLatin1(fileName.toLatin1())));
}

// The first two rows are refused before any file is touched and log the same reason. The third
// passes that check, as its profile is open, and fails later because no file nofile-2.vellacor was
// written; its line names the copy, after the title in the message.
void TestBrenixUpdates::shareRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("unknown id") << "nobody" << "Warning: Brenix::handleUpdate cannot share a profile that is not open: nobody";
    QTest::newRow("a path") << "../share-1" << "Warning: Brenix::handleUpdate cannot share a profile that is not open: ../share-1";
    QTest::newRow("no file") << "nofile-2" << "Debug: PresetController::sendCurrentProfile : Failed to copy profile: Edit.vellacor";
}

void TestBrenixUpdates::shareRefused()
{
    QFETCH(QString, id);
    QFETCH(QString, logLine);
    // Even a profile whose id looks like a path is known here: only the id's form refuses it.
    ProfileModel::getInstance()->sync({QVariantMap{{"id", "nofile-2"}, {"title", "Edit"}, {"lastActivated", 5.0}},
                                       QVariantMap{{"id", "../share-1"}, {"title", "Edit"}, {"lastActivated", 1.0}}});
    RecordingNotices notices;
    Brenix client;
    QSignalSpy ready(ProfileModel::getInstance(), &ProfileModel::profileShareReady);
    LogTail log;
    client.handleBinaryMessage(QJsonDocument(QJsonObject{{"profileqvp", QJsonObject{{"title", "Edit"},
                                                                                     {"id", id}}}}).toJson());
    QCOMPARE(ready.count(), 0);
    // The user gets the same single failure toast in all three cases; only the log tells the
    // reasons apart.
    QCOMPARE(notices.added.size(), 1);
    QCOMPARE(notices.added.first().text, QStringLiteral("The profile could not be shared."));
    QCOMPARE(notices.added.first().kind, UserNotices::FAILURE_TOAST);
    QVERIFY2(log.lines().contains(logLine), qPrintable(log.lines().join('\n')));
}

// The facts of a fresh client are empty, so the first message announces all three, in the order
// current, latest, hardware.
void TestBrenixUpdates::firmwareFacts()
{
    Brenix client;
    FirmwareSignals events(&client);
    client.handleBinaryMessage(R"({"firmwareInfo": {"currentVersion": "2.1.0", "latestVersion": "2.2.0",
                                  "hardwareVersion": "B"}})");
    QCOMPARE(events.take(), (QStringList{"current(2.1.0)", "latest(2.2.0)", "hardware(B)"}));
    QCOMPARE(client.currentFirmwareVersion(), QStringLiteral("2.1.0"));
    QCOMPARE(client.latestFirmwareVersion(), QStringLiteral("2.2.0"));
    QCOMPARE(client.currentHardwareVersion(), QStringLiteral("B"));

    // Only what changed is announced; a missing text reads as empty.
    client.handleBinaryMessage(R"({"firmwareInfo": {"currentVersion": "2.1.0", "latestVersion": "2.3.0"}})");
    // The current version stays 2.1.0 and is silent, the latest goes from 2.2.0 to 2.3.0, and the
    // hardware version falls from "B" to empty because the message leaves it out. A partial
    // message therefore clears facts; it does not keep them.
    QCOMPARE(events.take(), (QStringList{"latest(2.3.0)", "hardware()"}));
}

// Follows one toast through its life. The client has to remember the id of the toast it added
// last, as a later message, with or without the prompt, removes the old one by that id.
void TestBrenixUpdates::firmwareToast()
{
    RecordingNotices toasts;
    Brenix client;
    const QByteArray prompt = R"({"firmwareInfo": {"currentVersion": "1", "firmwareUpdatePrompt": true}})";
    const QByteArray noPrompt = R"({"firmwareInfo": {"currentVersion": "1"}})";

    client.handleBinaryMessage(prompt);
    QCOMPARE(toasts.added.size(), 1);
    const QString first = toasts.added.first().id;
    QVERIFY(toasts.added.first().text.contains(R"(<a href="vellacorUpdatesPage">Help &gt; Vellacor Updates</a>)"));
    QCOMPARE(toasts.added.first().kind, UserNotices::INFO_TOAST);

    // A second prompt (with the same facts) replaces the toast by a new one.
    client.handleBinaryMessage(prompt);
    // `added` and `removed` are histories that only grow in this test, while `onShow` holds what
    // is visible now. Two toasts were added, the first was taken away, and just the second is
    // left.
    QCOMPARE(toasts.added.size(), 2);
    QCOMPARE(toasts.removed, QStringList{first});
    const QString second = toasts.added.at(1).id;
    QCOMPARE(toasts.onShow.keys(), QStringList{second});

    // Without the prompt the toast is withdrawn; once the user has closed it, nothing is removed.
    client.handleBinaryMessage(noPrompt);
    QCOMPARE(toasts.removed, (QStringList{first, second}));
    QVERIFY(toasts.onShow.isEmpty());
    client.handleBinaryMessage(prompt);
    // Emptying onShow plays the part of the user closing the third toast. The client is not told,
    // so it has to find out for itself that the toast is gone.
    toasts.onShow.clear();
    client.handleBinaryMessage(noPrompt);
    // The history of removals still ends with the second toast: no removal was asked for the third
    // one.
    QCOMPARE(toasts.removed, (QStringList{first, second}));
    QVERIFY(toasts.onShow.isEmpty());
}

// Progress comes as a fraction from 0 to 1 and is logged as a percentage without rounding to whole
// numbers: 0.42 gives 42 and 0.125 gives 12.5.
void TestBrenixUpdates::firmwareReports_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("flash") << report(R"({"status": "flash", "progress": 0.42})") << int(Brenix::FW_FLASH) << 0.42
                           << "Info: Brenix::handleFirmwareUpdateStatus: flash; progress: 42";
    QTest::newRow("fraction of a percent") << report(R"({"status": "bootloader", "progress": 0.125})")
                                           << int(Brenix::FW_BOOTLOADER) << 0.125
                                           << "Info: Brenix::handleFirmwareUpdateStatus: bootloader; progress: 12.5";
    // A missing progress counts as 0 and does not stop the status from being taken. The same holds
    // for a progress that is no number, as in the checksum row.
    QTest::newRow("no progress") << report(R"({"status": "driverInstall"})") << int(Brenix::FW_DRIVER_INSTALL) << 0.0
                                 << "Info: Brenix::handleFirmwareUpdateStatus: driverInstall; progress: 0";
    QTest::newRow("success") << report(R"({"status": "successReplugNeeded", "progress": 1})")
                             << int(Brenix::FW_SUCCESS_REPLUG_NEEDED) << 1.0
                             << "Info: Brenix::handleFirmwareUpdateStatus: successReplugNeeded; progress: 100";
    QTest::newRow("checksum") << report(R"({"status": "errorChecksum", "progress": "half"})")
                              << int(Brenix::FW_ERROR_CHECKSUM) << 0.0
                              << "Info: Brenix::handleFirmwareUpdateStatus: errorChecksum; progress: 0";
    // An unknown status makes the whole report void: the valid progress of 0.5 beside it is not
    // taken either, and the client stays as it was created.
    QTest::newRow("letter case counts") << report(R"({"status": "Flash", "progress": 0.5})")
                                        << int(Brenix::FW_NOT_STARTED) << 0.0
                                        << "Warning: Brenix::handleFirmwareUpdateStatus unknown status, not handled";
    QTest::newRow("no status") << report(R"({"progress": 0.5})") << int(Brenix::FW_NOT_STARTED) << 0.0
                               << "Warning: Brenix::handleFirmwareUpdateStatus unknown status, not handled";
}

void TestBrenixUpdates::firmwareReports()
{
    QFETCH(QByteArray, message);
    QFETCH(int, status);
    QFETCH(double, progress);
    QFETCH(QString, logLine);
    Brenix client;
    QSignalSpy statusSpy(&client, &Brenix::firmwareUpdateStatusChanged);
    LogTail log;
    client.handleBinaryMessage(message);
    QCOMPARE(int(client.firmwareUpdateStatus()), status);
    QCOMPARE(client.firmwareUpdateProgress(), progress);
    QCOMPARE(log.lines(), QStringList{logLine});
    // For refused reports the expected status is the one a fresh client has, so the getter alone
    // could not show that nothing happened; the count of signals does.
    QCOMPARE(statusSpy.count(), status == Brenix::FW_NOT_STARTED ? 0 : 1);

    // The same status again is announced again.
    client.handleBinaryMessage(message);
    // In contrast to the firmware facts, a status is not compared with the previous one before it
    // is announced: two equal reports give two signals.
    QCOMPARE(statusSpy.count(), status == Brenix::FW_NOT_STARTED ? 0 : 2);
}

// Reports without an "error" member leave the last error text in place, even a report of success.
// What clears it is startFirmwareUpdate(), which startWhileConnected sees as "error()".
void TestBrenixUpdates::firmwareErrorKeptUntilNextStart()
{
    Brenix client;
    client.handleBinaryMessage(report(R"({"status": "error", "error": "USB reset failed"})"));
    QCOMPARE(client.firmwareUpdateError(), QStringLiteral("USB reset failed"));
    client.handleBinaryMessage(report(R"({"status": "bootloader"})"));
    client.handleBinaryMessage(report(R"({"status": "successNoReplugNeeded"})"));
    QCOMPARE(client.firmwareUpdateError(), QStringLiteral("USB reset failed"));
    client.resetFirmwareUpdateProgress();
    QCOMPARE(client.firmwareUpdateProgress(), 0.0);
    // Resetting the progress leaves the status alone, so the page can still tell that the last
    // update succeeded.
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_SUCCESS_NO_REPLUG_NEEDED);
}

void TestBrenixUpdates::updatingStatuses()
{
    Brenix client;
    QVERIFY(!client.firmwareIsUpdating());
    // Goes through every status text the client knows and ties the order of the enumerators to
    // their meaning: values from FW_START upwards count as running, those below it do not. A new
    // status must be placed on the right side of FW_START.
    for (auto it = Brenix::FIRMWARE_STATUS_TEXT.cbegin(); it != Brenix::FIRMWARE_STATUS_TEXT.cend(); ++it) {
        // The handler takes the inner object, without the "firmwareUpdate" member around it that a
        // message has.
        client.handleFirmwareUpdateStatus({{"status", it.key()}});
        QCOMPARE(client.firmwareIsUpdating(), it.value() >= Brenix::FW_START);
        // Reads the value by its property name too, so a property that is missing or bound to
        // another getter fails here.
        QCOMPARE(client.property("firmwareIsUpdating").toBool(), client.firmwareIsUpdating());
    }
}

// A start without a connection does not wait for one. It ends at once in an error status with a
// text, and the client is not left looking as if an update were running.
void TestBrenixUpdates::startRefusedWithoutService()
{
    Brenix client;
    FirmwareSignals events(&client);
    client.startFirmwareUpdate();
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_ERROR_NOT_SPECIFIED);
    QVERIFY(!client.firmwareUpdateError().isEmpty());
    QVERIFY(!client.firmwareIsUpdating());
    QVERIFY(LogTail::allText().contains("Brenix::startFirmwareUpdate cannot start while the service is not connected"));
}

void TestBrenixUpdates::startWhileConnected()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(kWaitMs));
    Brenix* client = link.client();
    FirmwareSignals events(client);
    // Leaves an error text and a progress of 0.3 behind, so that the start has something to clear
    // and both changes are announced.
    client->handleFirmwareUpdateStatus({{"status", "error"}, {"error", "earlier"}, {"progress", 0.3}});
    events.take();

    client->startFirmwareUpdate();
    // The new status is announced first, then the cleared progress and error. Whoever reacts to
    // "status(9)" must not rely on the other two signals having come already.
    QCOMPARE(events.take(), (QStringList{"status(9)", "progress(0)", "error()"}));
    QList<QByteArray> sent;
    QVERIFY(link.take(&sent));
    // Compared byte for byte: the request is compact JSON with an empty text as its value, and it
    // is sent once.
    QCOMPARE(sent, QList<QByteArray>{R"({"firmwareUpdate":""})"});

    // A second start while the core is in its boot loader is refused.
    client->handleFirmwareUpdateStatus({{"status", "bootloader"}});
    // Opened after the boot loader report, which logs an Info line of its own. Opened earlier, the
    // tail would hold two lines and the comparison would fail.
    LogTail log;
    client->startFirmwareUpdate();
    QCOMPARE(log.lines(), QStringList{"Warning: Brenix::startFirmwareUpdate cannot start while update already in progress"});
    QVERIFY(link.take(&sent));
    // The refusal must stop the request as well as log it, since a second request would reach a
    // service that is already updating the core.
    QVERIFY(sent.isEmpty());

    // After a success it starts again.
    client->handleFirmwareUpdateStatus({{"status", "successReplugNeeded"}});
    client->startFirmwareUpdate();
    QCOMPARE(client->firmwareUpdateStatus(), Brenix::FW_START);
    QVERIFY(link.take(&sent));
    QCOMPARE(sent.size(), 1);
}

void TestBrenixUpdates::connectionLossFailsRunningUpdate()
{
    ConnectedServiceLink link;
    QVERIFY(link.connect(kWaitMs));
    Brenix* client = link.client();
    client->startFirmwareUpdate();
    client->handleFirmwareUpdateStatus({{"status", "flash"}, {"progress", 0.5}});
    // Drops the request sent by the start, so that nothing from before is left in the link when it
    // closes.
    QVERIFY(link.clear());

    link.serviceSide()->close();
    // The client learns of the closed socket through the event loop, so the status is polled and
    // not compared straight away.
    QTRY_COMPARE_WITH_TIMEOUT(client->firmwareUpdateStatus(), Brenix::FW_ERROR_NOT_SPECIFIED, kWaitMs);
    QVERIFY(!client->firmwareUpdateError().isEmpty());
    // The loss changes the status and sets an error but leaves the progress where the update
    // stopped.
    QCOMPARE(client->firmwareUpdateProgress(), 0.5);
    QVERIFY(!client->firmwareIsUpdating());
}

void TestBrenixUpdates::largeMessagesKeepTheirOrder()
{
    // Large enough for a parse in the background. A smaller value could be applied within
    // receiveMessage() and make the empty checks below fail.
    constexpr int kLarge = 2 * 1024 * 1024;
    Brenix client;
    QList<int> applied;
    connect(&client, &Brenix::animationDataReceived, this,
            [&applied](const QVariantMap& data) { applied.append(data.value("n").toInt()); });

    // A large message is parsed on a thread of its own; whatever comes after it waits behind it,
    // large or small.
    client.receiveMessage(animationMessage(1, kLarge));
    // The event loop has not turned since the message came. The test relies on nothing being
    // applied before it does, however fast the parse is.
    QVERIFY(applied.isEmpty());
    client.receiveMessage(animationMessage(2));
    client.receiveMessage(animationMessage(3, kLarge));
    client.receiveMessage(animationMessage(4));
    // Messages 2 and 4 are tiny and could have been applied at once. That they were not shows that
    // they wait behind 1 and 3.
    QVERIFY(applied.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(applied, (QList<int>{1, 2, 3, 4}), kWaitMs);

    // A message handled at once still comes after the ones before it, a parse under way included.
    client.receiveMessage(animationMessage(5, kLarge));
    client.receiveMessage(animationMessage(6));
    // Does not return until 5 is parsed and 5, 6 and 7 are applied in that order. Hence the plain
    // comparison that follows, with no turn of the event loop in between.
    client.handleBinaryMessage(animationMessage(7));
    QCOMPARE(applied, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

void TestBrenixUpdates::largeMessageLeavesTheEventLoopFree()
{
    // animationMessage() may exceed the size asked for by up to 51 bytes. The 64 bytes taken off
    // keep the message at least 13 bytes below the limit on incoming messages.
    constexpr int kLargest = int(Brenix::MAX_INCOMING_MESSAGE_SIZE) - 64;
    // Counted before the client exists, so the last check covers its threads along with those of
    // the parse.
    const int threads = threadCount();
    auto client = std::make_unique<Brenix>();
    QList<int> applied;
    connect(client.get(), &Brenix::animationDataReceived, this,
            [&applied](const QVariantMap& data) { applied.append(data.value("n").toInt()); });

    // The event loop turns while the largest message is parsed.
    client->receiveMessage(animationMessage(1, kLargest));
    bool turnedBeforeApplied = false;
    // The timer can fire only when the event loop turns, and it notes whether the message was
    // still unapplied then. Had the parse blocked the loop, the timer would find the message
    // applied or come too late.
    QTimer::singleShot(0, this, [&]() { turnedBeforeApplied = applied.isEmpty(); });
    QTRY_COMPARE_WITH_TIMEOUT(applied, QList<int>{1}, kWaitMs);
    QVERIFY(turnedBeforeApplied);

    // Ended while another one is parsed, the client does not wait for it, and nothing of it or of
    // what came behind it is applied; the parse's thread ends by itself.
    client->receiveMessage(animationMessage(2, kLargest));
    client->receiveMessage(animationMessage(3));
    client.reset();
    // Gives a result posted by the abandoned parse the chance to be delivered; without this turn
    // the next check would prove little.
    QCoreApplication::processEvents();
    QCOMPARE(applied, QList<int>{1});
    // Polled, because the thread goes on parsing after the client is gone and the count drops when
    // it is done.
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threads, kWaitMs);
}

void TestBrenixUpdates::largeListsReachTheListsAsSmallOnes_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("profiles") << QByteArray("profiles");
    QTest::newRow("applications") << QByteArray("apps");
}

void TestBrenixUpdates::largeListsReachTheListsAsSmallOnes()
{
    QFETCH(QByteArray, kind);
    // Well past the size that is parsed, and its records made, on a thread of its own.
    const QByteArray large = listMessage(kind, 12000);
    // Guards the test itself: if the threshold were raised above this size, the list would take
    // the short way and the comparison of the two ways would be empty.
    QVERIFY(large.size() >= Brenix::BACKGROUND_PARSE_SIZE);

    // Filled by both clients: index 0 of `lists` and `errors` comes from the parsing thread's way,
    // index 1 from the direct one. They are declared before the clients, so they outlive the
    // lambdas that refer to them.
    QStringList order;
    QList<QVariantList> lists;
    QList<QVariantMap> errors;
    const auto follow = [&](Brenix& client) {
        connect(&client, &Brenix::profilesData, this, [&](const QVariantList& list) {
            order << "list";
            lists << list;
        });
        connect(&client, &Brenix::appsData, this, [&](const QVariantList& list, const QVariantMap& bundleErrors) {
            order << "list";
            lists << list;
            errors << bundleErrors;
        });
        connect(&client, &Brenix::appInstalled, this, [&](const QString& path) { order << path; });
    };

    Brenix client;
    follow(client);
    // Posted first, so run at the first turn of the event loop after the messages came.
    bool turnedBeforeApplied = false;
    QTimer::singleShot(0, this, [&]() { turnedBeforeApplied = order.isEmpty(); });
    client.receiveMessage(large);
    client.receiveMessage(R"({"appInstalled": "after"})");
    QVERIFY(order.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"list", "after"}), kWaitMs);
    QVERIFY(turnedBeforeApplied);

    // The same message handled at once, its records made on the GUI thread, gives the same lists.
    Brenix direct;
    follow(direct);
    direct.handleBinaryMessage(large);
    QCOMPARE(lists.size(), 2);
    // 12000 records and the one element that is no record, which is kept so that positions do not
    // shift.
    QCOMPARE(lists.at(0).size(), 12001);
    QCOMPARE(lists.at(0), lists.at(1));
    // The elements stay JSON objects inside their QVariant and become maps when a receiver asks
    // for one, as the next line does.
    QCOMPARE(lists.at(0).first().userType(), int(QMetaType::QJsonObject));
    QCOMPARE(lists.at(0).first().toMap().value("id").toString(), QStringLiteral("r0"));
    QVERIFY(!lists.at(0).last().isValid());
    // Only the applications' signal carries errors, one map for each client; for profiles the list
    // stays empty.
    QCOMPARE(errors.size(), kind == "apps" ? 2 : 0);
    if (!errors.isEmpty()) {
        QCOMPARE(errors.at(0), errors.at(1));
        QCOMPARE(errors.at(0).value("/r/0").toStringList(), QStringList{"broken"});
    }
}

void TestBrenixUpdates::animationRecordOfTooManyMembersIgnored()
{
    LogTail log;
    Brenix client;
    QList<QVariantMap> records;
    connect(&client, &Brenix::animationDataReceived, this, [&records](const QVariantMap& data) { records << data; });
    // Builds a record with exactly `members` members: three fixed ones and then extra3, extra4 and
    // so on. Counting starts from the record's size, so the total stays right if a fixed member is
    // added.
    const auto recordOf = [](int members) {
        QJsonObject record{{"uuid", "Bu000001"}, {"moduleType", "button"}, {"info", QJsonObject{{"pressed", true}}}};
        for (int k = record.size(); k < members; ++k)
            record.insert(QStringLiteral("extra%1").arg(k), k);
        return QJsonDocument(QJsonObject{{"animationUpdate", record}}).toJson(QJsonDocument::Compact);
    };

    client.handleBinaryMessage(recordOf(PreparedUpdate::MAX_ANIMATION_MEMBERS + 1));
    client.handleBinaryMessage(recordOf(PreparedUpdate::MAX_ANIMATION_MEMBERS + 1));
    QVERIFY(records.isEmpty());
    // The bound itself is still allowed; one member more makes the client drop the record whole,
    // not shorten it.
    client.handleBinaryMessage(recordOf(PreparedUpdate::MAX_ANIMATION_MEMBERS));
    QCOMPARE(records.size(), 1);
    // One level is converted; what lies deeper converts when read.
    QCOMPARE(records.first().value("uuid").toString(), QStringLiteral("Bu000001"));
    QCOMPARE(records.first().value("info").toMap().value("pressed").toBool(), true);
    // The two dropped records share one log line, so a stream of such records does not flood the
    // log.
    QCOMPARE(log.lines().filter("ignored an animation record").size(), 1);
}

void TestBrenixUpdates::listsCutAtTheirBound()
{
    LogTail log;
    Brenix client;
    QList<int> sizes;
    connect(&client, &Brenix::profilesData, this, [&sizes](const QVariantList& list) { sizes << list.size(); });
    connect(&client, &Brenix::appsData, this, [&sizes](const QVariantList& list) { sizes << list.size(); });
    // Millions of tiny elements fit in a message; the receivers see the first ones only.
    QByteArray elements = "0";
    // The text starts with one element and the loop adds MAX_LIST_ELEMENTS + 4 more, which makes 5
    // too many. The elements are plain zeros, so ones that are no records count towards the bound
    // too.
    for (int k = 1; k < PreparedUpdate::MAX_LIST_ELEMENTS + 5; ++k)
        elements += ",0";
    client.handleBinaryMessage(R"({"profiles": [)" + elements + "]}");
    client.handleBinaryMessage(R"({"apps": {"list": [)" + elements + "]}}");
    // Cuts five times ",0", two bytes each, which leaves exactly MAX_LIST_ELEMENTS. This third
    // list must pass whole and cause no line.
    elements.chop(10);
    client.handleBinaryMessage(R"({"profiles": [)" + elements + "]}");
    QCOMPARE(sizes, (QList<int>{PreparedUpdate::MAX_LIST_ELEMENTS, PreparedUpdate::MAX_LIST_ELEMENTS,
                                PreparedUpdate::MAX_LIST_ELEMENTS}));
    // One line a second for all of them.
    const QStringList cuts = log.lines().filter("elements of a list and left out");
    QCOMPARE(cuts.size(), 1);
    // The line gives the number left out by one list. The 5 of the second list are not added to
    // it.
    QVERIFY(cuts.first().endsWith(QStringLiteral("left out 5")));
}

// The values of a large message are freed on threads of their own once applied: the client's end
// waits for those. A parse under way is not waited for: its thread ends by itself, applying nothing.
void TestBrenixUpdates::noThreadOutlivesTheClient()
{
    constexpr int kLarge = 2 * 1024 * 1024;
    auto client = std::make_unique<Brenix>();
    int applied = 0;
    connect(client.get(), &Brenix::animationDataReceived, this, [&applied]() { ++applied; });
    // Taken before the first large message, so that neither a parse nor the freeing of values is
    // part of the count.
    const int threads = threadCount();

    // Ended right after a large message was applied, while its values may still be freed.
    client->receiveMessage(animationMessage(1, kLarge));
    QTRY_COMPARE_WITH_TIMEOUT(applied, 1, kWaitMs);
    client.reset();
    // Compared at once and not polled: the client's end must have waited for the threads that free
    // values. Polling would hide a thread that outlives it.
    QCOMPARE(threadCount(), threads);

    // Ended while a message is parsed, or after the connection went during a parse.
    for (const bool connectionLost : {false, true}) {
        client = std::make_unique<Brenix>();
        connect(client.get(), &Brenix::animationDataReceived, this, [&applied]() { ++applied; });
        client->receiveMessage(animationMessage(2, kLarge));
        // Reports the loss directly to the client, which has no real socket here. The parse is
        // then already abandoned when the client ends.
        if (connectionLost)
            client->handleSocketStateChanged(QAbstractSocket::UnconnectedState);
        client.reset();
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threads, kWaitMs);
        QCoreApplication::processEvents();
        // Still the 1 from the first part: neither way of ending let message 2 through.
        QCOMPARE(applied, 1);
    }
}

// A layout that came before the connection ended, inside a message still being parsed or held
// behind it, is never built after the loss as if the core were still connected.
void TestBrenixUpdates::nothingFromBeforeALossAppliedAfterIt()
{
    Brenix client;
    // Makes this local client the shared instance, so that code asking for the instance gets the
    // one under test.
    Brenix::_instance = &client;
    // A failed QCOMPARE or QVERIFY leaves the function early, so the pointer is reset by a guard.
    // The guard is declared after the client and therefore runs before it is destroyed, leaving no
    // pointer to a dead object.
    const auto forget = qScopeGuard([]() { Brenix::_instance = nullptr; });
    SerialHandler* handler = SerialHandler::getInstance();
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    client.handleBinaryMessage(R"({"core": {"state": "open"}})");
    QCOMPARE(int(handler->state), int(SerialHandler::OPEN));
    QSignalSpy lost(handler, &SerialHandler::dataResourceLost);

    // The first layout sits inside the message being parsed, the second is complete but held
    // behind it. The loss must void both, each at a different stage.
    client.receiveMessage(largeMessage(R"("core": {"l": {"u": "Pw1", "t": 0, "i": 0, "c": [null, null, null]}})"));
    client.receiveMessage(R"({"core": {"l": {"u": "Pw2", "t": 0, "i": 0, "c": [null, null, null]}}})");
    client.handleSocketStateChanged(QAbstractSocket::UnconnectedState);
    // The loss of the core reaches the handler only once, even though two messages were still
    // under way when it happened.
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
    QVERIFY(!layout->exists());

    // A message handled at once comes after everything still waiting before it.
    QSignalSpy rebuilt(layout, &QuorvelLayout::layoutModelUpdated);
    // Drives everything still waiting through the client before the checks, so a layout held back
    // until later cannot escape them.
    client.handleBinaryMessage(animationMessage(9));
    QCoreApplication::processEvents();
    QCOMPARE(rebuilt.count(), 0);
    QVERIFY(!layout->exists());
    // Neither late message opens the core again: the handler went from OPEN to CLOSED and stays
    // there.
    QCOMPARE(int(handler->state), int(SerialHandler::CLOSED));
}

void TestBrenixUpdates::reportsWaitingAtTheEndDropped_data()
{
    QTest::addColumn<bool>("connectionEnds");
    QTest::newRow("the connection ends") << true;
    QTest::newRow("the service ends") << false;
}

// Reports that came before the end, inside a message still being parsed or held behind it, would
// bring the failed update back as running with nobody to follow it.
void TestBrenixUpdates::reportsWaitingAtTheEndDropped()
{
    QFETCH(bool, connectionEnds);
    Brenix client;
    // Puts an update under way at 0.5. The two waiting reports carry 0.6 and 0.7, so the progress
    // at the end tells which of them, if any, got through.
    client.handleFirmwareUpdateStatus({{"status", "flash"}, {"progress", 0.5}});
    client.receiveMessage(largeMessage(R"("firmwareUpdate": {"status": "flash", "progress": 0.6})"));
    client.receiveMessage(report(R"({"status": "flash", "progress": 0.7})"));
    if (connectionEnds)
        client.handleSocketStateChanged(QAbstractSocket::UnconnectedState);
    else
        client.handleFinished(0, QProcess::NormalExit);
    // Holds right after the call, with no turn of the event loop: the update is failed at once,
    // not after the waiting messages.
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_ERROR_NOT_SPECIFIED);

    QList<int> applied;
    connect(&client, &Brenix::animationDataReceived, this,
            [&applied](const QVariantMap& data) { applied.append(data.value("n").toInt()); });
    // Forces the queue through. That 9 arrives shows that the client still takes messages after
    // the end and has not just stopped listening.
    client.handleBinaryMessage(animationMessage(9));
    QCoreApplication::processEvents();
    QCOMPARE(applied, QList<int>{9});
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_ERROR_NOT_SPECIFIED);
    // Neither 0.6 nor 0.7: the reports were dropped whole, their progress included.
    QCOMPARE(client.firmwareUpdateProgress(), 0.5);

    // A report that comes after the end is applied as always.
    client.handleBinaryMessage(report(R"({"status": "start"})"));
    QCOMPARE(client.firmwareUpdateStatus(), Brenix::FW_START);
}

// The class with Q_OBJECT is declared in this source and not in a header, so its moc code has to
// be included after it; without that the signals and slots code would be missing when linking.
FABRANE_TEST_MAIN(TestBrenixUpdates)
#include "tst_brenixupdates.moc"
