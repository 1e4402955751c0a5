#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/PresetController.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

// An upper limit, not a delay: the QTRY macros poll and go on as soon as their condition holds.
constexpr int kWaitMs = 10000;

// What the stand-in service's demonstration kit holds.
const QString kPhotoEditing = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QStringList kIntegrations = {"com.vellacor.demo.photoedit", "com.vellacor.demo.videocut",
                                   "com.vellacor.demo.soundmix"};
// The core and its six modules.
constexpr int kModules = 7;

// Collects the first argument of every recorded emission. A set drops order and repeats, so a
// caller can ask whether certain kinds have arrived without minding extra or repeated updates.
QSet<int> kindsSeen(const QSignalSpy& updates)
{
    QSet<int> kinds;
    for (const QList<QVariant>& arguments : updates)
        kinds.insert(arguments.at(0).toInt());
    return kinds;
}

} // namespace

// The application's service link, application list, profile list, layout and profile file actions
// against the stand-in service that the link starts itself, as in a real run.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs these slots in declaration order, and the later ones need the connection and
    // the renamed profile that the earlier ones leave behind.
    void mirrorsTheService();
    void editRoundTrip();
    void shareRoundTrip();
    void loadRoundTrip();
    void firmwareUpdateRoundTrip();
};

void TestEndToEnd::initTestCase()
{
    Logger::initPLogger();
    // A registered user's window: the application view with its tabs, whose current tab is the
    // profile that the file actions act on.
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    // Comes after the setting is stored, so that the setting is already in place while the window
    // is built.
    QuorvelWindow::initializeWindow(nullptr);
}

void TestEndToEnd::cleanupTestCase()
{
    Brenix::stop();
    // The service ends with its client and gives its port back.
    QTcpServer port;
    // The macro evaluates this expression again and again. While the service still holds the port,
    // listen() fails and is retried; once it has succeeded, isListening() answers, because a
    // second listen() on a listening server would fail.
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

void TestEndToEnd::mirrorsTheService()
{
    Brenix* client = Brenix::getInstance();
    // Attached before start(), so that no update of the connect sequence can be missed.
    QSignalSpy updates(client, &Brenix::update);
    client->start();

    // The six topics of the connect sequence: applications, profiles, layout, running applications,
    // preferences and firmware facts.
    const QSet<int> topics = {Brenix::APPS, Brenix::PROFILES, Brenix::CORE_UPDATE, Brenix::AVAILABLE_APPS_UPDATE,
                              Brenix::PREFERENCES, Brenix::FIRMWARE_INFO};
    // The models below are read without further waiting, so all six topics must have arrived
    // first. Other kinds may be among the updates, since contains() only asks for a superset.
    QTRY_VERIFY_WITH_TIMEOUT(kindsSeen(updates).contains(topics), kWaitMs);

    AppModel* apps = AppModel::getInstance();
    for (const QString& id : kIntegrations)
        QVERIFY2(apps->getById(id), qPrintable(id));
    QVERIFY(apps->getSecondaryByExe("demo-notes"));

    ProfileModel* profiles = ProfileModel::getInstance();
    QCOMPARE(profiles->rowCount(), 3);
    QCOMPARE(profiles->activeProfileId(), kPhotoEditing);
    QCOMPARE(profiles->activeProfile()->app()->id(), QStringLiteral("com.vellacor.demo.photoedit"));

    QuorvelLayout* layout = QuorvelLayout::getInstance();
    QTRY_COMPARE_WITH_TIMEOUT(layout->getModules().size(), kModules, kWaitMs);
    QCOMPARE(layout->getModule(QStringLiteral("Dl0cV8rT"))->type, QuorvelDefinitions::DIAL);
    QCOMPARE(int(SerialHandler::getInstance()->state), int(SerialHandler::OPEN));

    QCOMPARE(client->currentFirmwareVersion(), QStringLiteral("2.4.0"));
    QCOMPARE(client->currentHardwareVersion(), QStringLiteral("B"));
    QCOMPARE(client->firmwareUpdateStatus(), Brenix::FW_NOT_STARTED);
}

void TestEndToEnd::editRoundTrip()
{
    ProfileModel* profiles = ProfileModel::getInstance();
    QSignalSpy updates(Brenix::getInstance(), &Brenix::profilesData);
    const QSharedPointer<Profile> photo = profiles->profileById(kPhotoEditing);
    photo->setTitle(QStringLiteral("Colour grading"), true);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > 0, kWaitMs);
    QCOMPARE(profiles->profileById(kPhotoEditing)->title(), QStringLiteral("Colour grading"));
    // Compares the pointers, not the contents: the service's answer must update the existing
    // Profile object, so that holders of the old pointer see the new title.
    QCOMPARE(profiles->profileById(kPhotoEditing), photo);
}

void TestEndToEnd::shareRoundTrip()
{
    // The service saves the active profile into the profiles folder; its share answer turns that
    // file into the upload.
    PresetController presets;
    QSignalSpy ready(ProfileModel::getInstance(), &ProfileModel::profileShareReady);
    presets.sendCurrentProfile(QStringLiteral("Colour grading"));
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWaitMs);
    const QString shared = ready.first().at(0).toString();
    // The file name comes from the title passed in, with the space turned into an underscore.
    QCOMPARE(shared, PresetController::getAutoLoadFileDir().path() + "/temp/Colour_grading.vellacor");
    QCOMPARE(ready.first().at(2).toString(), QStringLiteral("Colour grading for Demo Photo Editor"));
    QFile file(shared);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is named after the title, so the id inside it is what ties the upload to the photo
    // editing profile.
    QVERIFY(file.readAll().contains(kPhotoEditing.toUtf8()));
}

void TestEndToEnd::loadRoundTrip()
{
    ProfileModel* profiles = ProfileModel::getInstance();
    const int before = profiles->rowCount();
    PresetController presets;
    // Loads the file named by the profile's id from the profiles folder, not the titled copy under
    // temp that the share produced.
    presets.load(PresetController::getAutoLoadFileDir().filePath(kPhotoEditing + ".vellacor"));
    QTRY_COMPARE_WITH_TIMEOUT(profiles->rowCount(), before + 1, kWaitMs);
    const QSharedPointer<Profile> loaded = profiles->activeProfile();
    // Loading adds a copy under a new id and makes it the active profile; the original is neither
    // replaced nor duplicated under its own id.
    QVERIFY(loaded->id() != kPhotoEditing);
    QCOMPARE(loaded->title(), QStringLiteral("Colour grading"));
}

void TestEndToEnd::firmwareUpdateRoundTrip()
{
    Brenix* client = Brenix::getInstance();
    QSignalSpy statuses(client, &Brenix::firmwareUpdateStatusChanged);
    client->startFirmwareUpdate();
    // Checked before the event loop runs again, so the client must count as updating from the call
    // itself, not from the service's first answer.
    QVERIFY(client->firmwareIsUpdating());
    QTRY_COMPARE_WITH_TIMEOUT(client->firmwareUpdateStatus(), Brenix::FW_SUCCESS_NO_REPLUG_NEEDED, kWaitMs);
    QCOMPARE(client->firmwareUpdateProgress(), 1.0);
    QList<int> seen;
    for (const QList<QVariant>& arguments : qAsConst(statuses))
        seen << arguments.at(0).toInt();
    // The whole sequence is pinned, repeats included: FW_START and FW_FLASH are each expected
    // twice in a row, so the signal also reports a status equal to the previous one. Dropping
    // repeated emissions would break this comparison.
    QCOMPARE(seen, (QList<int>{Brenix::FW_START, Brenix::FW_START, Brenix::FW_BOOTLOADER, Brenix::FW_FLASH,
                               Brenix::FW_FLASH, Brenix::FW_SUCCESS_NO_REPLUG_NEEDED}));
}

FABRANE_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
