#include "AssignmentEdits.h"
#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

constexpr int kWaitMs = 10000;

// Profiles of the stand-in service's demonstration kit.
const QString kPhotoEditing = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QString kCutting = QStringLiteral("8e2d4a90-6b3c-4f1e-a7d5-0c9b8e7f6a02");

// The record of one profile in the service's latest profiles update.
QVariantMap latestRecord(const QSignalSpy& updates, const QString& id)
{
    for (const QVariant& record : updates.last().at(0).toList()) {
        if (record.toMap().value(QStringLiteral("id")).toString() == id)
            return record.toMap();
    }
    return {};
}

int countOf(const QSignalSpy& dispatched, const QString& type)
{
    int count = 0;
    for (const QList<QVariant>& arguments : dispatched)
        count += arguments.at(0).toMap().value(QStringLiteral("type")).toString() == type ? 1 : 0;
    return count;
}

} // namespace

// The profile list against the stand-in service: each edit leaves as a dispatch action, and the
// service's next profiles update brings the result back into the profiles and their assignments.
class TestProfilesFromService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editsComeBackAsProfilesUpdates();
    void burstKeepsEveryProfilesChange();
};

void TestProfilesFromService::initTestCase()
{
    Logger::initPLogger();
}

void TestProfilesFromService::editsComeBackAsProfilesUpdates()
{
    ProfileModel* model = ProfileModel::getInstance();
    Brenix* client = Brenix::getInstance();
    QSignalSpy updates(client, &Brenix::profilesData);
    QSignalSpy dispatched(model, &ProfileModel::dispatch);

    // Profiles that are no list are no update of the list.
    client->handleUpdate(Brenix::PROFILES, QJsonObject{{"id", kPhotoEditing}}, QDateTime::currentDateTime());
    QCOMPARE(updates.count(), 0);

    client->start();

    // The kit's three profiles; the one activated last is active.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, kWaitMs);
    QCOMPARE(model->activeProfileId(), kPhotoEditing);
    QTRY_VERIFY_WITH_TIMEOUT(QuorvelLayout::getInstance()->exists(), kWaitMs);
    // Its modules load once the layout is known, whichever of the two arrived first.
    const QSharedPointer<Profile> photo = model->profileById(kPhotoEditing);
    QTRY_COMPARE_WITH_TIMEOUT(photo->assignmentForModule(QStringLiteral("Dl0cV8rT"))->label(),
                              QStringLiteral("Exposure"), kWaitMs);
    QCOMPARE(dispatched.count(), 0);

    // A tab click: the service activates the profile, and its update re-reads it, modules included.
    const QSharedPointer<Profile> cutting = model->profileById(kCutting);
    int seen = updates.count();
    model->setActiveProfileId(kCutting);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > seen, kWaitMs);
    QCOMPARE(model->activeProfileId(), kCutting);
    QCOMPARE(cutting->assignmentForModule(QStringLiteral("Bt2hJ6uX"))->label(), QStringLiteral("Play"));
    QCOMPARE(countOf(dispatched, QStringLiteral("ACTIVATE_PROFILE")), 1);

    // An edit of the selected module goes out and comes back into the same assignment.
    cutting->setSelectedModuleUuid(QStringLiteral("Dl7mPz2K"));
    Assignment* jog = cutting->selectedModuleAssignment();
    seen = updates.count();
    editLabel(jog, QStringLiteral("Scrub"), QStringLiteral("dial"));
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > seen, kWaitMs);
    const QVariantMap stored = latestRecord(updates, kCutting).value(QStringLiteral("assignments")).toMap();
    QCOMPARE(stored.value(QStringLiteral("Dl7mPz2K")).toMap().value(QStringLiteral("settings")).toMap().value("label"),
             QVariant(QStringLiteral("Scrub")));
    QCOMPARE(cutting->assignmentForModule(QStringLiteral("Dl7mPz2K")), jog);
    QCOMPARE(jog->label(), QStringLiteral("Scrub"));
    QCOMPARE(countOf(dispatched, QStringLiteral("ASSIGN_MODULE")), 1);

    // A rename.
    seen = updates.count();
    cutting->setTitle(QStringLiteral("Rough cut"), true);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > seen, kWaitMs);
    QCOMPARE(latestRecord(updates, kCutting).value(QStringLiteral("title")).toString(), QStringLiteral("Rough cut"));
    QCOMPARE(cutting->title(), QStringLiteral("Rough cut"));

    // A new tab arrives in a later update, is read from its record and is the active profile.
    seen = updates.count();
    QVERIFY(model->addTab());
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > seen, kWaitMs);
    QCOMPARE(model->rowCount(), 4);
    const QSharedPointer<Profile> added = model->profileAtIndex(3);
    QCOMPARE(model->activeProfileId(), added->id());
    QCOMPARE(added->title(), latestRecord(updates, added->id()).value(QStringLiteral("title")).toString());
    QCOMPARE(added->filename(), latestRecord(updates, added->id()).value(QStringLiteral("filename")).toString());

    // Nothing the updates changed was sent back.
    QCOMPARE(dispatched.count(), 4);

    Brenix::stop();
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

// Three profiles updates back to back, as the service sends them when X is renamed while it is active
// and Y is activated right after: the second one waits for its turn and the third takes its place, yet
// X shows its new record.
void TestProfilesFromService::burstKeepsEveryProfilesChange()
{
    ProfileModel* model = ProfileModel::getInstance();
    Brenix* client = Brenix::getInstance();
    QSignalSpy lists(model, &ProfileModel::dataChanged);
    // The service's activation times, ahead of the time this side stamps on the profile it activates.
    const qint64 base = QDateTime::currentMSecsSinceEpoch() + 60000;
    const auto message = [base](const QString& xTitle, const QString& xFile, int xActivated, int yActivated) {
        return QStringLiteral(R"({"profiles": [)"
                              R"({"id": "burst-x", "title": "%1", "filename": "%2", "lastActivated": %3},)"
                              R"({"id": "burst-y", "title": "Y", "filename": "y.vellacor", "lastActivated": %4}]})")
            .arg(xTitle, xFile)
            .arg(base + xActivated)
            .arg(base + yActivated)
            .toUtf8();
    };
    client->receiveMessage(message("X", "x.vellacor", 200, 100));
    client->receiveMessage(message("X renamed", "renamed.vellacor", 200, 100));
    client->receiveMessage(message("X renamed", "renamed.vellacor", 200, 300));

    QTRY_COMPARE_WITH_TIMEOUT(model->activeProfileId(), QStringLiteral("burst-y"), kWaitMs);
    QCOMPARE(model->profileIds(), (QStringList{"burst-x", "burst-y"}));
    const QSharedPointer<Profile> x = model->profileById(QStringLiteral("burst-x"));
    QCOMPARE(x->title(), QStringLiteral("X renamed"));
    QCOMPARE(x->filename(), QStringLiteral("renamed.vellacor"));
    // The middle update was never applied on its own.
    QCOMPARE(lists.count(), 2);
    Brenix::stop();
}

FABRANE_TEST_MAIN(TestProfilesFromService)
#include "tst_profilesfromservice.moc"
