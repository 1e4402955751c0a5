/*
 * Drives PresetController with scripted file dialogs and compares the JSON commands that reach the
 * service end of a connected link. The link, the tabs and the two profiles are set up once in
 * initTestCase and shared, while init gives each test a new controller and dialogs, no remembered
 * folder and a cleared link. A test sets the files the user would choose, calls the controller,
 * then takes the sent messages and looks at what the dialogs were asked. A test that changes the
 * shared profile list has to put it back.
 */
#include "../servicelink/ServiceTestDoubles.h"
#include "LogTail.h"
#include "RecordingNotices.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/PresetController.h"
#include "profiles/ProfileModel.h"
#include "shell/Logger.h"
#include "ui/TabController.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int kWaitMs = 8000;
const QString kFolderKey = QStringLiteral("saveLoadFolder");

// Answers the dialogs in place of the user and records what they were asked.
class ScriptedDialogs : public PresetController::FileDialogs
{
public:
    QString getSaveFileName(QWidget*, const QString& caption, const QString& path, const QString& filter) override
    {
        // The three parts are joined with a separator, so a test can compare the whole question or
        // cut one part out with section().
        asked << caption + " | " + path + " | " + filter;
        // value(0) on an empty list gives an empty string, which is what Qt's own dialog returns
        // on cancel.
        return files.value(0);
    }
    QStringList getOpenFileNames(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        asked << caption + " | " + folder + " | " + filter;
        return files;
    }
    QString getOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        asked << caption + " | " + folder + " | " + filter;
        return files.value(0);
    }

    // What the user chooses; empty: the dialog is cancelled.
    QStringList files;
    QStringList asked;
};

// The time is passed as a double, the form a JSON number takes when it is read.
QVariantMap profileRecord(const QString& id, const QString& title, qint64 lastActivated)
{
    return {{"id", id}, {"title", title}, {"lastActivated", double(lastActivated)}, {"app", "com.demo"}};
}

// Bytes that are not a JSON object give an empty object, so a malformed message fails the
// comparison instead of stopping the run.
QJsonObject command(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// Covers saving, loading, the profile's icon and image, sharing, and a controller that is not
// ready.
class TestPresetController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void saveWithFileName();
    void saveAsksForFile();
    void loadFiles();
    void iconAndImage();
    void shareSavesActiveProfileThenAsks();
    void shareWithoutProfileSendsNothing();
    void notReady();

private:
    std::unique_ptr<ConnectedServiceLink> m_link;
    ScriptedDialogs* m_dialogs = nullptr;
    std::unique_ptr<PresetController> m_controller;
    std::unique_ptr<TabController> m_tabs;
};

void TestPresetController::initTestCase()
{
    Logger::initPLogger();
    AppModel::getInstance()->sync({QVariantMap{{"path", "/apps/demo"}, {"id", "com.demo"}, {"name", "Demo"}}}, {});
    m_link = std::make_unique<ConnectedServiceLink>();
    QVERIFY(m_link->connect(kWaitMs));
    // The profile tabs, as the application view connects them and hands them in; no window.
    m_tabs = std::make_unique<TabController>();
    // Connected before the profiles are synced below, so that the tabs hear of them.
    connect(ProfileModel::getInstance(), &ProfileModel::dataChanged, m_tabs.get(), &TabController::sync);
    PresetController::setWindowParts([this] { return m_tabs.get(); }, [] { return nullptr; });
    // The second profile is the active one, and so the current tab.
    ProfileModel::getInstance()->sync({profileRecord("first-1", "First", 10), profileRecord("second-2", "Mix: A/B", 20)});
}

void TestPresetController::init()
{
    // A folder remembered by an earlier test would change the path the next dialog opens with,
    // which several tests compare in full.
    QSettings().remove(kFolderKey);
    // The pointer is kept beside the controller's so that tests can script the answers and read
    // the questions.
    m_dialogs = new ScriptedDialogs();
    m_controller = std::make_unique<PresetController>(nullptr, m_dialogs);
    QVERIFY(m_link->clear());
}

void TestPresetController::cleanupTestCase()
{
    m_controller.reset();
    // The function set in initTestCase reads m_tabs through this object, so it is taken out before
    // the tabs are destroyed.
    PresetController::setWindowParts(nullptr, nullptr);
    m_tabs.reset();
    m_link.reset();
}

void TestPresetController::saveWithFileName()
{
    // Index 0 names the first tab although the second is current, so the command must carry
    // first-1. A given file name also leaves the remembered folder alone.
    QVERIFY(m_controller->save("/data/mine.vellacor", 0));
    QVERIFY(m_dialogs->asked.isEmpty());
    QVERIFY(!QSettings().contains(kFolderKey));
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(command(sent.first()),
             (QJsonObject{{"saveProfile", QJsonObject{{"fileName", "/data/mine.vellacor"}, {"tabId", "first-1"},
                                                       {"flipData", QJsonArray()}}}}));
}

void TestPresetController::saveAsksForFile()
{
    // Cancelled: nothing goes out.
    QVERIFY(!m_controller->save());
    // No folder is remembered yet, so the suggestion starts in the home folder, followed by the
    // current profile's title.
    QCOMPARE(m_dialogs->asked, QStringList{"Save Vellacor Profile | " + QDir::homePath()
                                           + "/Mix: A/B.vellacor | Vellacor Profile (*.vellacor *.qvp)"});
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QVERIFY(sent.isEmpty());

    // Confirmed: the folder is remembered and the current tab's profile saved.
    m_dialogs->files = QStringList{"/data/profiles/chosen.vellacor"};
    QVERIFY(m_controller->save());
    QCOMPARE(QSettings().value(kFolderKey).toString(), QStringLiteral("/data/profiles"));
    QVERIFY(m_link->take(&sent));
    QCOMPARE(command(sent.value(0)).value("saveProfile").toObject().value("tabId").toString(), QStringLiteral("second-2"));

    // The next dialog opens there.
    m_dialogs->asked.clear();
    m_dialogs->files.clear();
    // The dialog is cancelled again, and just the path it was opened with matters: the remembered
    // folder plus the title of tab 0.
    m_controller->save(QString(), 0);
    QCOMPARE(m_dialogs->asked.value(0).section(" | ", 1, 1), QStringLiteral("/data/profiles/First.vellacor"));
}

void TestPresetController::loadFiles()
{
    m_dialogs->files = QStringList{"/one/a.vellacor", "/two/b.qvp", "/one/c.vellacor"};
    // The result is false even though three commands go out, so it cannot be read as a failure to
    // send.
    QVERIFY(!m_controller->load(QString(), true, true, true));
    // The files come from two folders; the one of the first file is remembered.
    QCOMPARE(QSettings().value(kFolderKey).toString(), QStringLiteral("/one"));
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QCOMPARE(sent.size(), 3);
    QStringList files;
    for (const QByteArray& message : qAsConst(sent)) {
        const QJsonObject load = command(message).value("loadProfile").toObject();
        // keys() is sorted, so this compares the exact set of keys and shows that the three flags
        // add none to the command.
        QCOMPARE(load.keys(), (QStringList{"fileName", "flipData"}));
        files << load.value("fileName").toString();
    }
    QCOMPARE(files, m_dialogs->files);
    QCOMPARE(m_dialogs->asked.value(0).section(" | ", 0, 0), QStringLiteral("Open Profile"));

    // With a file name: one command, no dialog, whatever the flags.
    m_dialogs->asked.clear();
    QVERIFY(!m_controller->loadInCurrentTab("/three/d.vellacor", true));
    QVERIFY(!m_controller->loadFromAppData("/three/e.vellacor"));
    QVERIFY(m_dialogs->asked.isEmpty());
    QVERIFY(m_link->take(&sent));
    // take() replaces what the list held: it had three messages before and has two now.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(command(sent.at(0)), (QJsonObject{{"loadProfile", QJsonObject{{"fileName", "/three/d.vellacor"},
                                                                           {"flipData", QJsonArray()}}}}));
}

void TestPresetController::iconAndImage()
{
    QVERIFY(!m_controller->customizeProfileIcon());
    QVERIFY(!m_controller->loadProfileImage());
    m_dialogs->files = QStringList{"/pictures/icon.png"};
    QVERIFY(m_controller->customizeProfileIcon());
    // Entry 0 is the question of the cancelled call at the top; the list has not been cleared
    // since.
    QCOMPARE(m_dialogs->asked.value(0), "Customize Profile Icon | " + QDir::homePath() + " | Image Files (*.jpg *.png)");
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    // One message in total, so neither cancelled dialog sent anything.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(command(sent.first()), (QJsonObject{{"setProfileIcon", QJsonObject{{"iconPath", "/pictures/icon.png"},
                                                                                {"profileId", "second-2"}}}}));

    // The image stays with the profile here; nothing goes out.
    QSignalSpy imageChanged(ProfileModel::getInstance()->activeProfile().data(), &Profile::imageChanged);
    QVERIFY(m_controller->loadProfileImage());
    QCOMPARE(ProfileModel::getInstance()->activeProfile()->image(), QStringLiteral("/pictures/icon.png"));
    QCOMPARE(imageChanged.count(), 1);
    QVERIFY(m_link->take(&sent));
    QVERIFY(sent.isEmpty());
    // Choosing a picture does not move the folder that the profile dialogs open in.
    QVERIFY(!QSettings().contains(kFolderKey));
}

void TestPresetController::shareSavesActiveProfileThenAsks()
{
    // The argument has no influence on the expected messages, which name the active profile.
    m_controller->sendCurrentProfile("ignored");
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QCOMPARE(sent.size(), 2);
    const QString file = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                         + "/profiles/second-2.vellacor";
    QCOMPARE(command(sent.at(0)), (QJsonObject{{"saveProfile", QJsonObject{{"fileName", file}, {"tabId", "second-2"},
                                                                           {"flipData", QJsonArray()}}}}));
    // The order matters: the save comes first, so the file request follows a command that writes
    // the current state.
    QCOMPARE(sent.at(1), QByteArray(R"({"get":["profileqvp"]})"));
    QVERIFY(m_dialogs->asked.isEmpty());

    m_controller->autoSave("second-2");
    m_controller->autoLoad();
    QVERIFY(m_link->take(&sent));
    QVERIFY(sent.isEmpty());
}

void TestPresetController::shareWithoutProfileSendsNothing()
{
    ProfileModel* profiles = ProfileModel::getInstance();
    // The id becomes part of a file name when sharing, and this one would lead out of the profiles
    // folder. The expected outcome is one failure notice and no command.
    profiles->sync({profileRecord("../escape", "Odd", 30)});
    RecordingNotices toasts;
    m_controller->sendCurrentProfile();
    QCOMPARE(toasts.added.size(), 1);
    QCOMPARE(toasts.added.first().text, QStringLiteral("The profile could not be shared."));
    QCOMPARE(toasts.added.first().kind, UserNotices::FAILURE_TOAST);
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QVERIFY(sent.isEmpty());
    // The model is shared by the whole run, and the other tests count on these two profiles with
    // the second one active.
    profiles->sync({profileRecord("first-1", "First", 10), profileRecord("second-2", "Mix: A/B", 20)});
}

void TestPresetController::notReady()
{
    // Without ready, save is refused and sharing skips its save command, but the request for the
    // file still goes out.
    m_controller->ready = false;
    QVERIFY(!m_controller->save("/data/x.vellacor"));
    m_controller->sendCurrentProfile();
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent));
    QCOMPARE(sent, QList<QByteArray>{R"({"get":["profileqvp"]})"});
}

FABRANE_TEST_MAIN(TestPresetController)
#include "tst_presetcontroller.moc"
