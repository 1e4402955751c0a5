#include "ModuleSettingsWindowTypes.h"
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

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// The active profile of the stand-in service's demonstration kit and one of its dials.
const QString kPhotoEditing = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-2f7c9d1e0a01");
const QString kDial = QStringLiteral("Dl0cV8rT");
// Its button, assigned the photo editor's "Undo", and its slider, which has nothing.
const QString kUndoButton = QStringLiteral("Bt4x9Qa1");
const QString kSlider = QStringLiteral("Sl5nW3eY");

QVariantMap storedAssignment(const QSignalSpy& updates, const QString& profileId, const QString& uuid)
{
    for (const QVariant& record : updates.last().at(0).toList()) {
        const QVariantMap profile = record.toMap();
        if (profile.value(QStringLiteral("id")).toString() == profileId)
            return profile.value(QStringLiteral("assignments")).toMap().value(uuid).toMap();
    }
    return {};
}

// The one action stored on an input of an assignment record; a macro's first step.
QVariantMap storedAction(const QVariantMap& assignment, const QString& input)
{
    const QVariant value = assignment.value(QStringLiteral("settings")).toMap().value(input);
    return value.type() == QVariant::List ? value.toList().value(0).toMap() : value.toMap();
}

QObject* field(QObject* window, const char* name)
{
    QObject* found = window->findChild<QObject*>(QLatin1String(name));
    if (!found)
        qFatal("The module settings window has no %s", name);
    return found;
}

} // namespace

// A user's assignment in the module settings window goes to the stand-in service as ASSIGN_MODULE
// and comes back in its next profiles update, into the same assignment.
class TestModuleSettingsService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void assignmentMadeInTheWindowComesBackFromTheService();
    void windowOpensOnEachModulesOwnAction();

private:
    QObject* openWindow(const QString& moduleType, const QString& uuid);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QSignalSpy> m_updates;
    std::unique_ptr<QSignalSpy> m_dispatched;
    QSharedPointer<Profile> m_profile;
};

void TestModuleSettingsService::initTestCase()
{
    registerModuleSettingsWindowTypes();

    ProfileModel* model = ProfileModel::getInstance();
    Brenix* client = Brenix::getInstance();
    m_updates = std::make_unique<QSignalSpy>(client, &Brenix::profilesData);
    m_dispatched = std::make_unique<QSignalSpy>(model, &ProfileModel::dispatch);
    client->start();

    QTRY_COMPARE_WITH_TIMEOUT(model->activeProfileId(), kPhotoEditing, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QuorvelLayout::getInstance()->exists(), kWaitMs);
    m_profile = model->profileById(kPhotoEditing);
    QTRY_COMPARE_WITH_TIMEOUT(m_profile->assignmentForModule(kDial)->label(), QStringLiteral("Exposure"), kWaitMs);

    m_engine = std::make_unique<QQmlEngine>();
    LocalOnlyNetworkAccess::install(m_engine.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("tabProfile"), m_profile.data());
    m_engine->rootContext()->setContextProperty(QStringLiteral("LedColors"), Assignment::ledColorModel());
}

void TestModuleSettingsService::cleanupTestCase()
{
    m_engine.reset();
    m_profile.reset();
    Brenix::stop();
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

// The window as the layout view shows it for the selected module.
QObject* TestModuleSettingsService::openWindow(const QString& moduleType, const QString& uuid)
{
    m_profile->setSelectedModuleUuid(uuid);
    Assignment* assignment = m_profile->selectedModuleAssignment();
    if (!assignment)
        return nullptr;
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/views/module_settings/ModuleSettingsDialogWindow.qml")));
    QObject* window = component.createWithInitialProperties(
        {{"moduleType", moduleType}, {"uuid", uuid}, {"assignment", QVariant::fromValue(assignment)}});
    if (!window)
        qWarning("%s", qPrintable(component.errorString()));
    return window;
}

void TestModuleSettingsService::assignmentMadeInTheWindowComesBackFromTheService()
{
    QScopedPointer<QObject> window(openWindow(QStringLiteral("dial"), kDial));
    QVERIFY(window);
    Assignment* assignment = m_profile->selectedModuleAssignment();
    // The dial's first input is its turn, which holds the application's exposure.
    QCOMPARE(window->property("currentInput").toString(), QStringLiteral("turn"));

    // Control change 74 on channel 2 in its place, as the user picks it.
    QVariant kindIndex;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "kindIndexOf", Q_RETURN_ARG(QVariant, kindIndex),
                                      Q_ARG(QVariant, int(Setting::MIDI_CC))));
    field(window.data(), "kindBox")->setProperty("currentIndex", kindIndex);
    field(window.data(), "numberBox")->setProperty("value", 74);
    field(window.data(), "channelBox")->setProperty("value", 2);
    m_dispatched->clear();
    const int seen = m_updates->count();
    QVariant assigned;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "assign", Q_RETURN_ARG(QVariant, assigned)));
    QVERIFY(assigned.toBool());

    QTRY_VERIFY_WITH_TIMEOUT(!m_dispatched->isEmpty(), kWaitMs);
    const QVariantMap sent = m_dispatched->last().at(0).toMap();
    QCOMPARE(sent.value(QStringLiteral("type")).toString(), QStringLiteral("ASSIGN_MODULE"));
    QCOMPARE(sent.value(QStringLiteral("uuid")).toString(), kDial);

    QTRY_VERIFY_WITH_TIMEOUT(m_updates->count() > seen, kWaitMs);
    const QVariantMap action = storedAction(storedAssignment(*m_updates, kPhotoEditing, kDial), QStringLiteral("turn"));
    QCOMPARE(action.value(QStringLiteral("midi")).toString(), QStringLiteral("cc"));
    QCOMPARE(action.value(QStringLiteral("cc")).toInt(), 74);
    QCOMPARE(action.value(QStringLiteral("channel")).toInt(), 2);

    // The update lands in the same assignment, which the window shows.
    QCOMPARE(m_profile->assignmentForModule(kDial), assignment);
    Setting* back = nullptr;
    QVERIFY(QMetaObject::invokeMethod(assignment, "getSettingForQML", Q_RETURN_ARG(Setting*, back),
                                      Q_ARG(QString, QStringLiteral("turn")), Q_ARG(int, 0)));
    QScopedPointer<Setting> owned(back);
    QCOMPARE(back->type(), Setting::MIDI_CC);
    QTRY_VERIFY_WITH_TIMEOUT(field(window.data(), "currentLabel")->property("text").toString().contains(QStringLiteral("CC 74")),
                             kWaitMs);
}

void TestModuleSettingsService::windowOpensOnEachModulesOwnAction()
{
    // The button that the service holds assigned to the photo editor's "Undo": the window opens on
    // that action, among the application's others, so an Assign (to change nothing, or only the
    // colour) leaves it as it is.
    QScopedPointer<QObject> window(openWindow(QStringLiteral("button"), kUndoButton));
    QVERIFY(window);
    QCOMPARE(window->property("currentInput").toString(), QStringLiteral("press"));
    QVariant appKind;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "kindIndexOf", Q_RETURN_ARG(QVariant, appKind),
                                      Q_ARG(QVariant, int(Setting::APP))));
    QCOMPARE(field(window.data(), "kindBox")->property("currentIndex"), appKind);
    QCOMPARE(field(window.data(), "appActionBox")->property("currentText").toString(), QStringLiteral("Edit.Undo"));

    // Assign without a change sends nothing: the service keeps its record as it is.
    m_dispatched->clear();
    const QVariant recordBefore = m_profile->assignmentForModule(kUndoButton)->toVariant();
    QVariant assigned;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "assign", Q_RETURN_ARG(QVariant, assigned)));
    QVERIFY(assigned.toBool());
    QCOMPARE(m_dispatched->count(), 0);
    QCOMPARE(m_profile->assignmentForModule(kUndoButton)->toVariant(), recordBefore);
    const QVariantMap undo = storedAction(storedAssignment(*m_updates, kPhotoEditing, kUndoButton), QStringLiteral("press"));
    QCOMPARE(undo.value(QStringLiteral("input")).toString(), QStringLiteral("undo"));
    QCOMPARE(undo.value(QStringLiteral("action")).toString(), QStringLiteral("undo"));

    // A keystroke recorded there but not assigned, then the slider, which has nothing: the window
    // starts empty, and Assign has nothing to put on it.
    QVariant keystrokeKind;
    QVERIFY(QMetaObject::invokeMethod(window.data(), "kindIndexOf", Q_RETURN_ARG(QVariant, keystrokeKind),
                                      Q_ARG(QVariant, int(Setting::KEYSTROKE))));
    field(window.data(), "kindBox")->setProperty("currentIndex", keystrokeKind);
    const QStringList command{QStringLiteral("command")};
    QVERIFY(QMetaObject::invokeMethod(field(window.data(), "recorder"), "initialize", Q_ARG(QString, QStringLiteral("z")),
                                      Q_ARG(QString, QStringLiteral("z")), Q_ARG(QStringList, command)));
    field(window.data(), "numberBox")->setProperty("value", 42);
    m_profile->setSelectedModuleUuid(kSlider);
    Assignment* slider = m_profile->selectedModuleAssignment();
    QVERIFY(slider);
    window->setProperty("moduleType", QStringLiteral("slider"));
    window->setProperty("uuid", kSlider);
    window->setProperty("assignment", QVariant::fromValue(slider));
    QCOMPARE(window->property("currentInput").toString(), QStringLiteral("pose"));
    QCOMPARE(field(window.data(), "recorder")->property("key").toString(), QString());
    QCOMPARE(field(window.data(), "recorder")->property("modifiers").toStringList(), QStringList());
    QCOMPARE(field(window.data(), "numberBox")->property("value").toInt(), 1);

    m_dispatched->clear();
    QVERIFY(QMetaObject::invokeMethod(window.data(), "assign", Q_RETURN_ARG(QVariant, assigned)));
    QVERIFY(!assigned.toBool());
    QCOMPARE(m_dispatched->count(), 0);
    Setting* pose = nullptr;
    QVERIFY(QMetaObject::invokeMethod(slider, "getSettingForQML", Q_RETURN_ARG(Setting*, pose),
                                      Q_ARG(QString, QStringLiteral("pose")), Q_ARG(int, 0)));
    QScopedPointer<Setting> ownedPose(pose);
    QCOMPARE(pose->type(), Setting::NOOP);
}

FABRANE_TEST_MAIN(TestModuleSettingsService)

#include "tst_modulesettingsservice.moc"
