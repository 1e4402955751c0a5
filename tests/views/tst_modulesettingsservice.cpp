#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "assignments/KeyboardModeHandler.h"
#include "assignments/Setting.h"
#include "assignments/SettingQmlTypes.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/Logger.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtQml>

namespace {

constexpr int kWaitMs = 10000;

// The active profile of the stand-in service's demonstration kit and one of its dials.
const QString kPhotoEditing = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QString kDial = QStringLiteral("Dl0cV8rT");

QVariantMap storedAssignment(const QSignalSpy& updates, const QString& profileId, const QString& uuid)
{
    for (const QVariant& record : updates.last().at(0).toList()) {
        const QVariantMap profile = record.toMap();
        if (profile.value(QStringLiteral("id")).toString() == profileId)
            return profile.value(QStringLiteral("assignments")).toMap().value(uuid).toMap();
    }
    return {};
}

} // namespace

// A user's assignment in the module settings window goes to the stand-in service as ASSIGN_MODULE
// and comes back in its next profiles update, into the same assignment.
class TestModuleSettingsService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void assignmentMadeInTheWindowComesBackFromTheService();
};

void TestModuleSettingsService::initTestCase()
{
    Logger::initPLogger();
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    static const char* const uri = "QuorvelDefinitions";
    qmlRegisterType<QuorvelDefinitions>(uri, 1, 0, "Definitions");
    qmlRegisterType<KeyboardModeHandler>(uri, 1, 0, "KeyboardModeHandler");
    qmlRegisterType<Assignment>(uri, 1, 0, "Assignment");
    SettingQmlTypes::registerQmlTypes();
}

void TestModuleSettingsService::assignmentMadeInTheWindowComesBackFromTheService()
{
    ProfileModel* model = ProfileModel::getInstance();
    Brenix* client = Brenix::getInstance();
    QSignalSpy updates(client, &Brenix::profilesData);
    QSignalSpy dispatched(model, &ProfileModel::dispatch);
    client->start();

    QTRY_COMPARE_WITH_TIMEOUT(model->activeProfileId(), kPhotoEditing, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QuorvelLayout::getInstance()->exists(), kWaitMs);
    const QSharedPointer<Profile> profile = model->profileById(kPhotoEditing);
    QTRY_COMPARE_WITH_TIMEOUT(profile->assignmentForModule(kDial)->label(), QStringLiteral("Exposure"), kWaitMs);
    profile->setSelectedModuleUuid(kDial);
    Assignment* assignment = profile->selectedModuleAssignment();
    QVERIFY(assignment);

    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("tabProfile"), profile.data());
    engine.rootContext()->setContextProperty(QStringLiteral("LedColors"), Assignment::ledColorModel());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/views/module_settings/ModuleSettingsDialogWindow.qml")));
    QScopedPointer<QObject> window(component.createWithInitialProperties(
        {{"moduleType", QStringLiteral("dial")}, {"uuid", kDial}, {"assignment", QVariant::fromValue(assignment)}}));
    QVERIFY2(window, qPrintable(component.errorString()));
    QCOMPARE(window->property("currentInput").toString(), QStringLiteral("leftTurn"));

    // Control change 74 on channel 2, as the user picks it.
    QVariant kindIndex;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "kindIndexOf", Q_RETURN_ARG(QVariant, kindIndex),
                                      Q_ARG(QVariant, int(Setting::MIDI_CC))));
    auto field = [&window](const char* name) {
        QObject* found = window->findChild<QObject*>(QLatin1String(name));
        if (!found)
            qFatal("The module settings window has no %s", name);
        return found;
    };
    field("kindBox")->setProperty("currentIndex", kindIndex);
    field("numberBox")->setProperty("value", 74);
    field("channelBox")->setProperty("value", 2);
    const int seen = updates.count();
    QVariant assigned;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "assign", Q_RETURN_ARG(QVariant, assigned)));
    QVERIFY(assigned.toBool());

    QTRY_VERIFY_WITH_TIMEOUT(!dispatched.isEmpty(), kWaitMs);
    const QVariantMap sent = dispatched.last().at(0).toMap();
    QCOMPARE(sent.value(QStringLiteral("type")).toString(), QStringLiteral("ASSIGN_MODULE"));
    QCOMPARE(sent.value(QStringLiteral("uuid")).toString(), kDial);

    QTRY_VERIFY_WITH_TIMEOUT(updates.count() > seen, kWaitMs);
    const QVariantMap stored = storedAssignment(updates, kPhotoEditing, kDial);
    const QVariant leftTurn = stored.value(QStringLiteral("settings")).toMap().value(QStringLiteral("leftTurn"));
    const QVariantMap action = leftTurn.type() == QVariant::List ? leftTurn.toList().value(0).toMap() : leftTurn.toMap();
    QCOMPARE(action.value(QStringLiteral("midi")).toString(), QStringLiteral("cc"));
    QCOMPARE(action.value(QStringLiteral("cc")).toInt(), 74);
    QCOMPARE(action.value(QStringLiteral("channel")).toInt(), 2);

    // The update lands in the same assignment, which the window shows.
    QCOMPARE(profile->assignmentForModule(kDial), assignment);
    Setting* back = nullptr;
    QVERIFY(QMetaObject::invokeMethod(assignment, "getSettingForQML", Q_RETURN_ARG(Setting*, back),
                                      Q_ARG(QString, QStringLiteral("leftTurn")), Q_ARG(int, 0)));
    QScopedPointer<Setting> owned(back);
    QCOMPARE(back->type(), Setting::MIDI_CC);
    QTRY_VERIFY_WITH_TIMEOUT(field("currentLabel")->property("text").toString().contains(QStringLiteral("CC 74")),
                             kWaitMs);

    window.reset();
    Brenix::stop();
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

FABRANE_TEST_MAIN(TestModuleSettingsService)

#include "tst_modulesettingsservice.moc"
