#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "servicelink/ModuleTypeTable.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "shell/UserPreferences.h"
#include "ui/LayoutViewController.h"
#include "ui/QuorvelWindow.h"
#include "ui/ViewResources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml>

#include <memory>

namespace {

const QString kActive = QStringLiteral("profile-active");
const QString kOther = QStringLiteral("profile-other");
const QString kUnknownTypeDialog = QStringLiteral("qrc:/views/dialogs/CustomDialog.qml");

// The size of a footprint as the layout view draws it, unturned.
QSizeF footprintSize(ModuleFootprint footprint)
{
    switch (footprint) {
    case ModuleFootprint::TwoByOne:
        return {900, 450};
    case ModuleFootprint::OneByTwo:
        return {450, 900};
    case ModuleFootprint::TwoByTwo:
        return {900, 900};
    case ModuleFootprint::OneByOne:
        break;
    }
    return {450, 450};
}

// The stand-in service's demonstration kit: a newer core with a button (and a dial on it), a dial,
// a slider, a second button and a triple dial.
QByteArray demoKit()
{
    QFile file(QStringLiteral(FABRANE_DEMO_LAYOUT));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
const QByteArray kDemoKit = demoKit();

// An older core with a Rotunel, a triple button and a triple slider.
const QByteArray kOlderKit = R"({"u": "Pw000001", "t": 0, "i": 0, "c": [
    {"u": "Qx000002", "t": 24, "i": 1, "c": [null, null, null, null, null, null, null]},
    {"u": "Tb000003", "t": 8, "i": 2, "c": [null, null, null, null, null]},
    {"u": "Ts000004", "t": 10, "i": 3, "c": [null, null, null, null, null, null, null]}]})";

// A development module ("Dv..."), in uuid order between the buttons and the dials.
const QByteArray kKitWithDevModule = R"({"u": "Pw000001", "t": 0, "i": 0, "c": [
    {"u": "Bt000002", "t": 1, "i": 1, "c": [null, null, null]},
    {"u": "Dv000003", "t": 26, "i": 2, "c": [null, null, null]},
    {"u": "Dl000004", "t": 2, "i": 3, "c": [null, null, null]}]})";

QVariantMap profileRecord(const QString& id, qint64 lastActivated)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), id},
            {QStringLiteral("lastActivated"), double(lastActivated)}};
}

QVariantMap record(const QString& uuid, const QString& type, const QVariantMap& info)
{
    return {{QStringLiteral("uuid"), uuid}, {QStringLiteral("moduleType"), type}, {QStringLiteral("info"), info}};
}

// Every QML warning of the module items is a fault in them.
QStringList s_qmlWarnings;
QtMessageHandler s_previousHandler = nullptr;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/views/")))
        s_qmlWarnings.append(message);
    s_previousHandler(type, context, message);
}

// A layout-view item holding one controller, inside a wrapper as the preview has one.
struct LayoutView
{
    std::unique_ptr<QObject> wrapper;
    QQuickItem* view = nullptr;
    LayoutViewController* controller = nullptr;

    QQuickItem* item(const QString& uuid) const
    {
        return qobject_cast<QQuickItem*>(controller->moduleItems().value(uuid));
    }
    QSize size() const { return QSize(int(view->width()), int(view->height())); }
};

// The main window, the profile-file controller and the tabs as the module items call them.
class FakeMainWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int numModulesConnected READ numModulesConnected NOTIFY modulesConnected)

public:
    int numModulesConnected() const { return count; }
    Q_INVOKABLE void setLastState(const QString& state) { states.append(state); }

    int count = 0;
    QStringList states;

signals:
    void modulesConnected(int numModulesConnected);
};

class FakeIconEditor : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void customizeProfileIcon(const QString& tabTitle) { titles.append(tabTitle); }
    Q_INVOKABLE QString getTabTitle() const { return QStringLiteral("Tab title"); }

    QStringList titles;
};

} // namespace

class TestLayoutViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void kitPlacedInsideItsBox_data();
    void kitPlacedInsideItsBox();
    void modulesJoinAtTheirPorts_data();
    void modulesJoinAtTheirPorts();
    void turnedFootprints_data();
    void turnedFootprints();
    void unknownModuleTypeSkipped();
    void nothingPlacedKeepsSize();
    void noLayoutShowsEmpty();
    void itemsReusedPerUuid();
    void onlyActiveProfileRedraws();
    void pageOfAnotherProfileKnowsTheHardwareIsThere();
    void previewSizesWrapper();
    void animationsFollowPreference();
    void animationRouting_data();
    void animationRouting();
    void orientedSlider_data();
    void orientedSlider();
    void orientedRotunel_data();
    void orientedRotunel();
    void itemDrawing();
    void labelsAndSelection();
    void coreScreenStaysUpright();
    void coaching();

private:
    LayoutView createView(const QString& profileId, bool preview = false);
    void build(const QByteArray& json, int coreRotation = 0);
    void clearLayout();

    QQmlApplicationEngine* m_engine = nullptr;
    QDateTime m_clock = QDateTime::currentDateTime();
    // Ahead of the clock, which the profile list stamps an activation with.
    FakeMainWindow m_window;
    FakeIconEditor m_iconEditor;
    qint64 m_activation = QDateTime::currentMSecsSinceEpoch() + 1000000000;
};

void TestLayoutViewController::initTestCase()
{
    Logger::initPLogger();
    s_previousHandler = qInstallMessageHandler(collectQmlWarnings);
    ViewResources::registerResources();
    qmlRegisterType<LayoutViewController>("QuorvelDefinitions", 1, 0, "LayoutViewController");
    qmlRegisterType<Assignment>("QuorvelDefinitions", 1, 0, "Assignment");
    qmlRegisterType<Profile>("QuorvelDefinitions", 1, 0, "Profile");
    m_engine = new QQmlApplicationEngine(this);
    QMLAdder::setGlobalQMLEngine(m_engine);
    m_engine->rootContext()->setContextProperty("_mainWindow", &m_window);
    m_engine->rootContext()->setContextProperty("_presetController", &m_iconEditor);
    m_engine->rootContext()->setContextProperty("tabController", &m_iconEditor);
    UserPreferences::getInstance()->setAnimations(true);
    // No dialog is shown here: queued dialogs stay in the main window's queue, where the tests read them.
    QuorvelWindow::isClosing = true;
}

void TestLayoutViewController::init()
{
    // Activation times only grow: the profile list keeps the later of its own and the service's.
    m_activation += 10;
    ProfileModel::getInstance()->sync({profileRecord(kActive, m_activation), profileRecord(kOther, m_activation - 5)});
    QCOMPARE(ProfileModel::getInstance()->activeProfileId(), kActive);
    QuorvelWindow::dialogUrls.clear();
    QuorvelWindow::dialogProperties.clear();
    clearLayout();
}

void TestLayoutViewController::cleanupTestCase()
{
    qInstallMessageHandler(s_previousHandler);
    QVERIFY2(s_qmlWarnings.isEmpty(), qPrintable(s_qmlWarnings.join(QLatin1Char('\n'))));
}

LayoutView TestLayoutViewController::createView(const QString& profileId, bool preview)
{
    QQmlComponent component(m_engine);
    component.setData(QStringLiteral("import QtQuick 2.15\n"
                                      "import QuorvelDefinitions 1.0\n"
                                      "Item {\n"
                                      "  Item {\n"
                                      "    objectName: 'view'\n"
                                      "    property bool isEmpty: true\n"
                                      "    property int rotationAngle: 0\n"
                                      "    LayoutViewController { objectName: 'controller'; profileId: '%1'; isPreview: %2 }\n"
                                      "  }\n"
                                      "}\n")
                          .arg(profileId, preview ? QStringLiteral("true") : QStringLiteral("false"))
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tests/LayoutView.qml")));
    LayoutView result;
    result.wrapper.reset(component.create());
    if (!result.wrapper) {
        qWarning() << component.errors();
        return result;
    }
    result.view = result.wrapper->findChild<QQuickItem*>(QStringLiteral("view"));
    result.controller = result.wrapper->findChild<LayoutViewController*>(QStringLiteral("controller"));
    return result;
}

void TestLayoutViewController::build(const QByteArray& json, int coreRotation)
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    layout->updateCoreRotation(coreRotation);
    m_clock = m_clock.addSecs(1);
    SerialHandler::getInstance()->readData({{"state", "closed"}}, m_clock);
    layout->buildFromJSON(QJsonDocument::fromJson(json).object());
    QVERIFY(layout->getLayoutTree());
}

void TestLayoutViewController::clearLayout()
{
    m_clock = m_clock.addSecs(1);
    SerialHandler::getInstance()->readData({{"state", "closed"}}, m_clock);
    QuorvelLayout::getInstance()->updateCoreRotation(0);
}

void TestLayoutViewController::kitPlacedInsideItsBox_data()
{
    QTest::addColumn<QByteArray>("kit");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QStringList>("files");

    // In tree order, breadth first.
    const QStringList demo{"Talvek",       "ButtonModule", "DialModule", "SliderModule",
                           "ButtonModule", "Dial3xModule", "DialModule"};
    QTest::newRow("demo kit") << kDemoKit << 0 << demo;
    QTest::newRow("demo kit, screen turned 90") << kDemoKit << 90 << demo;
    QTest::newRow("demo kit, screen turned 270") << kDemoKit << 270 << demo;
    QTest::newRow("older kit") << kOlderKit << 0
                               << QStringList{"PowerModule", "QuixModule", "Button3xModule", "Slider3xModule"};
}

// Every module gets the item of its type, of its type's footprint, and after the pass the turned
// footprints of all of them lie inside the layout view, touching each of its four edges.
void TestLayoutViewController::kitPlacedInsideItsBox()
{
    QFETCH(QByteArray, kit);
    QFETCH(int, rotation);
    QFETCH(QStringList, files);

    LayoutView layoutView = createView(kActive);
    QVERIFY(layoutView.controller);
    build(kit, rotation);

    const QList<QuorvelNode*> modules = QuorvelLayout::getInstance()->getModulesByTreePosition();
    QCOMPARE(layoutView.controller->moduleItems().size(), files.size());
    QCOMPARE(layoutView.view->property("isEmpty").toBool(), false);
    QRectF box;
    for (int i = 0; i < modules.size(); ++i) {
        QQuickItem* item = layoutView.item(modules.at(i)->uuid);
        QVERIFY(item);
        QVERIFY2(QString::fromLatin1(item->metaObject()->className()).startsWith(files.at(i) + "_QMLTYPE"),
                 item->metaObject()->className());
        QVERIFY(item->isVisible());
        QCOMPARE(item->property("uuid").toString(), modules.at(i)->uuid);
        QCOMPARE(item->parentItem(), layoutView.view);
        // The item file draws the footprint that the module type table gives the type.
        QCOMPARE(item->size(), footprintSize(ModuleTypeTable::find(modules.at(i)->type)->footprint));
        box |= item->mapRectToItem(layoutView.view, QRectF(0, 0, item->width(), item->height()));
    }
    // The box is made of centres cut to whole units, the places of rounded ones: they may differ by one.
    const QRectF expected(QPointF(0, 0), layoutView.size());
    for (const qreal difference : {box.left() - expected.left(), box.top() - expected.top(),
                                   box.right() - expected.right(), box.bottom() - expected.bottom()})
        QVERIFY2(qAbs(difference) <= 1.0, qPrintable(QString::number(difference)));
}

void TestLayoutViewController::modulesJoinAtTheirPorts_data()
{
    kitPlacedInsideItsBox_data();
}

// Every module's picture lies flush against the picture of the module it is plugged into: the two
// share an edge, with neither a gap nor an overlap between them, and no two pictures overlap.
void TestLayoutViewController::modulesJoinAtTheirPorts()
{
    QFETCH(QByteArray, kit);
    QFETCH(int, rotation);

    LayoutView layoutView = createView(kActive);
    build(kit, rotation);

    const auto placeOf = [&layoutView](const QuorvelNode* node) {
        QQuickItem* item = layoutView.item(node->uuid);
        const QRectF turned = item->mapRectToItem(layoutView.view, QRectF(0, 0, item->width(), item->height()));
        return QRect(qRound(turned.left()), qRound(turned.top()), qRound(turned.width()), qRound(turned.height()));
    };
    const QList<QuorvelNode*> modules = QuorvelLayout::getInstance()->getModulesByTreePosition();
    for (const QuorvelNode* parent : modules) {
        for (int port = 0; port < parent->portCount; ++port) {
            const QuorvelNode* child = parent->children[port];
            if (!child)
                continue;
            const QRect a = placeOf(parent);
            const QRect b = placeOf(child);
            // Overlap along each axis: zero along the joined edge, a positive length along the other.
            const int acrossX = qMin(a.x() + a.width(), b.x() + b.width()) - qMax(a.x(), b.x());
            const int acrossY = qMin(a.y() + a.height(), b.y() + b.height()) - qMax(a.y(), b.y());
            const QString where = QStringLiteral("%1 on port %2 of %3: x %4, y %5")
                                      .arg(child->uuid).arg(port).arg(parent->uuid).arg(acrossX).arg(acrossY);
            QVERIFY2((qAbs(acrossX) <= 1 && acrossY > 0) || (qAbs(acrossY) <= 1 && acrossX > 0), qPrintable(where));
        }
    }
    for (int i = 0; i < modules.size(); ++i) {
        for (int j = i + 1; j < modules.size(); ++j) {
            const QRect overlap = placeOf(modules.at(i)).intersected(placeOf(modules.at(j)));
            QVERIFY2(overlap.width() <= 1 || overlap.height() <= 1,
                     qPrintable(modules.at(i)->uuid + QLatin1Char(' ') + modules.at(j)->uuid));
        }
    }
}

void TestLayoutViewController::turnedFootprints_data()
{
    QTest::addColumn<QByteArray>("kit");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("size");

    const QByteArray talvek = R"({"u": "Cr1aZ7pL", "t": 25, "i": 0, "c": [null, null, null, null, null]})";
    const QByteArray power = R"({"u": "Pw000001", "t": 0, "i": 0, "c": [null, null, null]})";
    QTest::newRow("newer core") << talvek << 0 << QSize(450, 900);
    QTest::newRow("newer core, quarter turn") << talvek << 90 << QSize(900, 450);
    QTest::newRow("newer core, half turn") << talvek << 180 << QSize(450, 900);
    QTest::newRow("newer core, quarter turn back") << talvek << -90 << QSize(900, 450);
    QTest::newRow("older core") << power << 90 << QSize(450, 450);
}

void TestLayoutViewController::turnedFootprints()
{
    QFETCH(QByteArray, kit);
    QFETCH(int, rotation);
    QFETCH(QSize, size);

    LayoutView layoutView = createView(kActive);
    build(kit, rotation);
    QCOMPARE(layoutView.size(), size);
    QQuickItem* core = layoutView.controller->moduleItems().cbegin().value()->property("visible").toBool()
                           ? qobject_cast<QQuickItem*>(layoutView.controller->moduleItems().cbegin().value())
                           : nullptr;
    QVERIFY(core);
    QCOMPARE(core->rotation(), qreal(rotation));
}

// A module of a type without an item file is skipped; the rest of the kit is still placed, and the
// message is queued once.
void TestLayoutViewController::unknownModuleTypeSkipped()
{
    LayoutView layoutView = createView(kActive);
    build(kKitWithDevModule);

    const QMap<QString, QObject*> items = layoutView.controller->moduleItems();
    QCOMPARE(items.keys(), (QStringList{"Bt000002", "Dl000004", "Pw000001"}));
    for (QObject* item : items)
        QVERIFY(item->property("visible").toBool());
    QCOMPARE(layoutView.size().width(), 1350);
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kUnknownTypeDialog});
    QCOMPARE(QuorvelWindow::dialogProperties.first().value("titleMessage").toString(),
             QStringLiteral("Unknown Module Type"));
    QVERIFY(QuorvelWindow::dialogProperties.first().value("messageText").toString().contains("/support"));

    // It does not hold up the window or the tray menu while it is open.
    QCOMPARE(QuorvelWindow::dialogProperties.first().value("modality").toInt(), int(Qt::NonModal));

    // The next pass meets the module again; the queue still holds the message once.
    QuorvelLayout::getInstance()->updateCoreRotation(90);
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kUnknownTypeDialog});
    QCOMPARE(layoutView.size().height(), 1350);

    // Once the message was shown and closed, neither a later pass nor another page brings it back
    // for this type during the run.
    QuorvelWindow::dialogUrls.clear();
    QuorvelWindow::dialogProperties.clear();
    QuorvelLayout::getInstance()->updateCoreRotation(0);
    LayoutView other = createView(kActive);
    QVERIFY(other.controller->moduleItems().contains(QStringLiteral("Bt000002")));
    QVERIFY(QuorvelWindow::dialogUrls.isEmpty());
}

// A pass that places nothing neither moves anything nor sizes the view by an empty box.
void TestLayoutViewController::nothingPlacedKeepsSize()
{
    LayoutView layoutView = createView(kActive);
    layoutView.view->setSize(QSizeF(123, 45));
    // A kind of its own: each unknown kind is told once a run.
    build(R"({"u": "Dv000001", "t": 27, "i": 0, "c": [null, null, null]})");
    QCOMPARE(layoutView.size(), QSize(123, 45));
    QCOMPARE(layoutView.controller->position(), QPointF(0, 0));
    QCOMPARE(QuorvelWindow::dialogUrls, QStringList{kUnknownTypeDialog});
}

void TestLayoutViewController::noLayoutShowsEmpty()
{
    LayoutView layoutView = createView(kActive);
    build(kDemoKit);
    const QSize size = layoutView.size();
    clearLayout();
    QCOMPARE(layoutView.view->property("isEmpty").toBool(), true);
    for (QObject* item : layoutView.controller->moduleItems())
        QVERIFY(!item->property("visible").toBool());
    QCOMPARE(layoutView.size(), size);
}

void TestLayoutViewController::itemsReusedPerUuid()
{
    LayoutView layoutView = createView(kActive);
    build(kDemoKit);
    const QMap<QString, QObject*> first = layoutView.controller->moduleItems();

    build(R"({"u": "Cr1aZ7pL", "t": 25, "i": 0, "c": [null, null, null, null, null, null, null]})");
    QCOMPARE(layoutView.controller->moduleItems(), first);
    QVERIFY(layoutView.item("Cr1aZ7pL")->isVisible());
    QVERIFY(!layoutView.item("Sl5nW3eY")->isVisible());

    build(kDemoKit);
    QCOMPARE(layoutView.controller->moduleItems(), first);
    QVERIFY(layoutView.item("Sl5nW3eY")->isVisible());

    // Layouts of new modules, one after the other: the items hidden longest are freed, and what is
    // kept is the layout's and a bounded number of hidden ones.
    QPointer<QObject> slider = layoutView.item("Sl5nW3eY");
    for (int k = 0; k < 3 * LayoutViewController::HIDDEN_ITEMS_KEPT; ++k)
        build(QStringLiteral(R"({"u": "burst%1", "t": 25, "i": 0, "c": [null, null, null, null, null, null, null]})")
                  .arg(k)
                  .toUtf8());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(layoutView.controller->moduleItems().size(), 1 + LayoutViewController::HIDDEN_ITEMS_KEPT);
    QVERIFY(layoutView.controller->moduleItems().contains(QStringLiteral("burst191")));
    QVERIFY(!layoutView.controller->moduleItems().contains(QStringLiteral("burst0")));
    QVERIFY(slider.isNull());
    QCOMPARE(layoutView.view->childItems().size(), 1 + 1 + LayoutViewController::HIDDEN_ITEMS_KEPT);
}

// A page opened before the service made its profile the active one draws no kit yet, but it does
// not ask for hardware that is connected; it does once the hardware goes.
void TestLayoutViewController::pageOfAnotherProfileKnowsTheHardwareIsThere()
{
    build(kDemoKit);
    LayoutView other = createView(kOther);
    QCOMPARE(other.view->property("isEmpty").toBool(), false);
    QVERIFY(other.controller->moduleItems().isEmpty());

    clearLayout();
    QCOMPARE(other.view->property("isEmpty").toBool(), true);
    build(kDemoKit);
    QCOMPARE(other.view->property("isEmpty").toBool(), false);
    QVERIFY(other.controller->moduleItems().isEmpty());
}

void TestLayoutViewController::onlyActiveProfileRedraws()
{
    LayoutView active = createView(kActive);
    LayoutView other = createView(kOther);
    build(kDemoKit);
    QCOMPARE(active.controller->moduleItems().size(), 7);
    QVERIFY(other.controller->moduleItems().isEmpty());

    // The other tab is brought forward: its profile becomes active, then the tab.
    ProfileModel::getInstance()->sync({profileRecord(kActive, m_activation), profileRecord(kOther, m_activation + 5)});
    other.controller->setIsActive(true);
    QCOMPARE(other.controller->moduleItems().size(), 7);

    // Leaving a tab closes its module selection.
    Profile* profile = other.controller->profile().data();
    profile->setSelectedModuleUuid(QStringLiteral("Bt4x9Qa1"));
    other.controller->setIsActive(false);
    QCOMPARE(profile->selectedModuleUuid(), QString());

    // A controller bound to no profile never draws.
    LayoutView unbound = createView(QStringLiteral("no-such-profile"));
    QVERIFY(!unbound.controller->profile());
    build(kDemoKit, 90);
    QVERIFY(unbound.controller->moduleItems().isEmpty());
}

void TestLayoutViewController::previewSizesWrapper()
{
    LayoutView preview = createView(kActive, true);
    build(kDemoKit);
    QObject* wrapper = preview.wrapper.get();
    QCOMPARE(QSize(wrapper->property("width").toInt(), wrapper->property("height").toInt()), preview.size());
    for (QObject* item : preview.controller->moduleItems())
        QCOMPARE(item->property("previewModule").toBool(), true);
}

void TestLayoutViewController::animationsFollowPreference()
{
    LayoutView layoutView = createView(kActive);
    build(kDemoKit);
    QQuickItem* dial = layoutView.item("Dl0cV8rT");
    const QVariantMap fiveTicks = record("Dl0cV8rT", "dial", {{"ticks", 5}, {"pressed", false}});

    layoutView.controller->animationsChanged(true);
    layoutView.controller->animationsChanged(true);
    emit Brenix::getInstance()->animationDataReceived(fiveTicks);
    QCOMPARE(dial->property("rotationAngle").toDouble(), 15.0);

    UserPreferences::getInstance()->setAnimations(false);
    emit Brenix::getInstance()->animationDataReceived(fiveTicks);
    QCOMPARE(dial->property("rotationAngle").toDouble(), 15.0);

    UserPreferences::getInstance()->setAnimations(true);
    emit Brenix::getInstance()->animationDataReceived(fiveTicks);
    QCOMPARE(dial->property("rotationAngle").toDouble(), 30.0);
}

void TestLayoutViewController::animationRouting_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("button pressed") << record("Bt4x9Qa1", "button", {{"pressed", true}}) << "Bt4x9Qa1" << ""
                                    << "pressed" << QVariant(true);
    QTest::newRow("dial turned back and pressed")
        << record("Dl0cV8rT", "dial", {{"ticks", -4}, {"pressed", true}}) << "Dl0cV8rT" << "" << "pressed"
        << QVariant(true);
    QTest::newRow("second dial of a triple")
        << record("D3kR8sQw::dial2", "dial", {{"ticks", 2}}) << "D3kR8sQw" << "D3kR8sQw::dial2" << "rotationAngle"
        << QVariant(6.0);
    QTest::newRow("triple's other inputs untouched")
        << record("D3kR8sQw::dial2", "dial", {{"ticks", 2}}) << "D3kR8sQw" << "D3kR8sQw::dial1" << "rotationAngle"
        << QVariant(0.0);
    QTest::newRow("input a triple does not have")
        << record("D3kR8sQw::dial4", "dial", {{"ticks", 2}}) << "D3kR8sQw" << "D3kR8sQw::dial1" << "rotationAngle"
        << QVariant(0.0);
    QTest::newRow("upper button of the core")
        << record("Cr1aZ7pL::button1", "button", {{"pressed", true}}) << "Cr1aZ7pL" << "upper" << "pressed"
        << QVariant(true);
    QTest::newRow("lower button of the core leaves the upper one")
        << record("Cr1aZ7pL::button2", "button", {{"pressed", true}}) << "Cr1aZ7pL" << "upper" << "pressed"
        << QVariant(false);
    QTest::newRow("kind compared exactly") << record("Bt4x9Qa1", "Button", {{"pressed", true}}) << "Bt4x9Qa1" << ""
                                           << "pressed" << QVariant(false);
    QTest::newRow("unknown kind") << record("Bt4x9Qa1", "pedal", {{"pressed", true}}) << "Bt4x9Qa1" << ""
                                  << "pressed" << QVariant(false);
    QTest::newRow("no uuid") << record("", "button", {{"pressed", true}}) << "Bt4x9Qa1" << "" << "pressed"
                             << QVariant(false);
    QTest::newRow("text where a number belongs")
        << record("Sl5nW3eY", "slider", {{"position", "loud"}}) << "Sl5nW3eY" << "" << "sliderPercentage"
        << QVariant(0.0);
}

void TestLayoutViewController::animationRouting()
{
    QFETCH(QVariantMap, data);
    QFETCH(QString, target);
    QFETCH(QString, child);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    LayoutView layoutView = createView(kActive);
    build(kDemoKit);
    layoutView.controller->animationDataReceived(data);

    QObject* item = layoutView.item(target);
    QVERIFY(item);
    if (child == QLatin1String("upper")) {
        // The core's button drawings are found by their place: the first one is the upper button.
        const QList<QQuickItem*> drawings = item->findChildren<QQuickItem*>();
        QObject* upper = nullptr;
        for (QQuickItem* candidate : drawings) {
            if (QString::fromLatin1(candidate->metaObject()->className()).startsWith("TalvekButtonModule")) {
                upper = candidate;
                break;
            }
        }
        item = upper;
    } else if (!child.isEmpty()) {
        const QList<QQuickItem*> inputs = item->findChildren<QQuickItem*>();
        item = nullptr;
        for (QQuickItem* input : inputs) {
            if (input->property("uuid").toString() == child)
                item = input;
        }
    }
    QVERIFY(item);
    QCOMPARE(item->property(qPrintable(property)), expected);
}

void TestLayoutViewController::orientedSlider_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("percentage");

    QTest::newRow("upright, 64") << 0 << 0 << 64 << 64 / 255.0;
    QTest::newRow("quarter turn, 0") << 90 << 1 << 0 << 1.0;
    QTest::newRow("half turn, 255") << 180 << 2 << 255 << 0.0;
    QTest::newRow("three quarters, 255") << 270 << 3 << 255 << 1.0;
    // Beyond the travel: passed on as 2.0, drawn at the end of the slot.
    QTest::newRow("upright, 510") << 0 << 0 << 510 << 1.0;
}

void TestLayoutViewController::orientedSlider()
{
    QFETCH(int, rotation);
    QFETCH(int, orientation);
    QFETCH(int, position);
    QFETCH(double, percentage);

    const QByteArray kit = R"({"u": "Pw000001", "t": 0, "i": 0, "c": [null,
        {"u": "Sl000002", "t": 3, "i": 1, "c": [null, null, null, null, null]}, null]})";
    LayoutView layoutView = createView(kActive);
    build(kit, rotation);
    // The slider of this kit lies on its side; the core's turn adds to it.
    const int ownTurn = QuorvelLayout::getInstance()->getModuleOrientation("Sl000002");
    QCOMPARE(ownTurn, orientation);
    layoutView.controller->animationDataReceived(record("Sl000002", "slider", {{"position", position}}));
    QCOMPARE(layoutView.item("Sl000002")->property("sliderPercentage").toDouble(), percentage);
}

void TestLayoutViewController::orientedRotunel_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QPointF>("axes");

    // The Rotunel of this kit lies turned by three quarters; the core's turn adds to it.
    QTest::newRow("upright") << 90 << 0 << QPointF(0.2, 0.1);
    QTest::newRow("quarter turn") << 180 << 1 << QPointF(0.1, 0.8);
    QTest::newRow("half turn") << 270 << 2 << QPointF(0.8, 0.9);
    QTest::newRow("three quarters") << 0 << 3 << QPointF(0.9, 0.2);
}

// The pad touched at x 0.2, y 0.9 (and the wheel turned by 10 ticks) as each turned Rotunel shows it.
void TestLayoutViewController::orientedRotunel()
{
    QFETCH(int, rotation);
    QFETCH(int, orientation);
    QFETCH(QPointF, axes);

    LayoutView layoutView = createView(kActive);
    build(kOlderKit, rotation);
    QCOMPARE(QuorvelLayout::getInstance()->getModuleOrientation("Qx000002"), orientation);
    layoutView.controller->animationDataReceived(
        record("Qx000002", "rotunel", {{"ticks", 10}, {"xPercentage", 0.2}, {"yPercentage", 0.9}}));
    QQuickItem* rotunel = layoutView.item("Qx000002");
    QVERIFY(qFuzzyCompare(rotunel->property("xAxis").toDouble(), axes.x()));
    QVERIFY(qFuzzyCompare(rotunel->property("yAxis").toDouble(), axes.y()));
    // The pointer stands at twice the wheel's turn.
    QQuickItem* ring = rotunel->findChild<QQuickItem*>("innerRing");
    QQuickItem* frame = rotunel->findChild<QQuickItem*>("pointerFrame");
    QCOMPARE(ring->rotation() + frame->rotation(), 20.0);
}

void TestLayoutViewController::itemDrawing()
{
    LayoutView layoutView = createView(kActive);
    build(kDemoKit);

    QQuickItem* slider = layoutView.item("Sl5nW3eY");
    QQuickItem* cap = slider->findChild<QQuickItem*>("cap");
    QMetaObject::invokeMethod(slider, "setAnimation", Q_ARG(QVariant, "Sl5nW3eY"), Q_ARG(QVariant, 1.4));
    QCOMPARE(cap->x(), 720.0);
    QMetaObject::invokeMethod(slider, "setAnimation", Q_ARG(QVariant, "Sl5nW3eY"), Q_ARG(QVariant, -0.2));
    QCOMPARE(cap->x(), 80.0);
    QMetaObject::invokeMethod(slider, "setAnimation", Q_ARG(QVariant, "other"), Q_ARG(QVariant, 0.5));
    QCOMPARE(cap->x(), 80.0);

    QQuickItem* dial = layoutView.item("Dl0cV8rT");
    QQuickItem* pointer = dial->findChild<QQuickItem*>("dialPointer");
    QMetaObject::invokeMethod(dial, "setAnimation", Q_ARG(QVariant, "Dl0cV8rT"), Q_ARG(QVariant, 5),
                              Q_ARG(QVariant, true));
    QCOMPARE(pointer->rotation(), 15.0);
    QCOMPARE(dial->findChild<QQuickItem*>("pressedOverlay")->opacity(), 0.5);
    QMetaObject::invokeMethod(dial, "setAnimation", Q_ARG(QVariant, "Dl0cV8rT"), Q_ARG(QVariant, -5),
                              Q_ARG(QVariant, false));
    QCOMPARE(pointer->rotation(), 0.0);
    QCOMPARE(dial->findChild<QQuickItem*>("pressedOverlay")->opacity(), 0.0);

    // Nothing is assigned: every input module is washed out, the core's screen is not.
    QCOMPARE(dial->property("washedOut").toBool(), true);
}

void TestLayoutViewController::labelsAndSelection()
{
    LayoutView layoutView = createView(kActive);
    build(kDemoKit);
    Profile* profile = layoutView.controller->profile().data();

    // An icon followed by text: two entries, the icon first.
    QQuickItem* button = layoutView.item("Bt4x9Qa1");
    QObject* label = nullptr;
    for (QQuickItem* child : button->findChildren<QQuickItem*>()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith("FunctionLabel"))
            label = child;
    }
    QVERIFY(label);
    QVariant entries;
    QMetaObject::invokeMethod(label, "splitLabel", Q_RETURN_ARG(QVariant, entries),
                              Q_ARG(QVariant, QString(QChar(0xf04b)).append(QStringLiteral("  Play all "))));
    const QVariantList list = entries.toList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toMap().value("icon").toBool(), true);
    QCOMPARE(list.at(1).toMap().value("text").toString(), QStringLiteral("Play all"));

    // Turned by 90 degrees, the label's frame stands upright in the turned width.
    QQuickItem* frame = button->findChild<QQuickItem*>("labelFrame");
    QCOMPARE(button->property("mainRotation").toInt() % 180, 90);
    QCOMPARE(frame->rotation(), -button->property("mainRotation").toDouble());

    // The user's label is shown, and the selection passes through "" on a click of the selected module.
    profile->assignmentForModule("Bt4x9Qa1")->setLabel(QStringLiteral("Mute"));
    QCOMPARE(label->property("label").toString(), QStringLiteral("Mute"));
    QCOMPARE(layoutView.controller->getLabelForModule("Bt4x9Qa1"), QStringLiteral("Mute"));
    QCOMPARE(layoutView.controller->getLabelForModule("unknown"), QString());
    QSignalSpy selections(profile, &Profile::selectedModuleChanged);
    QMetaObject::invokeMethod(button, "select");
    QMetaObject::invokeMethod(button, "select");
    QCOMPARE(profile->selectedModuleUuid(), QStringLiteral("Bt4x9Qa1"));
    QCOMPARE(selections.count(), 3);
    QCOMPARE(button->property("selected").toBool(), true);
    QCOMPARE(m_window.states.last(), QStringLiteral("opening module settings"));

    // The newer core's buttons are inputs of their own.
    QQuickItem* core = layoutView.item("Cr1aZ7pL");
    for (QQuickItem* child : core->findChildren<QQuickItem*>()) {
        if (child->property("uuid").toString() == QLatin1String("Cr1aZ7pL::button2"))
            QMetaObject::invokeMethod(child, "select");
    }
    QCOMPARE(profile->selectedModuleUuid(), QStringLiteral("Cr1aZ7pL::button2"));
}

void TestLayoutViewController::coreScreenStaysUpright()
{
    LayoutView layoutView = createView(kActive);
    layoutView.view->setProperty("rotationAngle", 90);
    build(kDemoKit, 90);
    QQuickItem* core = layoutView.item("Cr1aZ7pL");
    QCOMPARE(core->rotation(), 90.0);
    QQuickItem* title = core->findChild<QQuickItem*>("profileTitle");
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), kActive);
    QQuickItem* panel = core->findChild<QQuickItem*>("screenPanel");
    QCOMPARE(panel->rotation(), -90.0);

    // A click on the screen opens the icon editor for the tab's title.
    QMetaObject::invokeMethod(panel, "editProfileIcon");
    QCOMPARE(m_iconEditor.titles, QStringList{"Tab title"});
}

// The older core alone shows where modules attach; a second module ends that at once. It shows it only
// where it can be seen: a hidden window (a tab in the background, the window closed to the tray)
// runs no animation.
void TestLayoutViewController::coaching()
{
    m_window.count = 1;
    LayoutView layoutView = createView(kActive);
    QQuickWindow window;
    qobject_cast<QQuickItem*>(layoutView.wrapper.get())->setParentItem(window.contentItem());
    build(R"({"u": "Pw000001", "t": 0, "i": 0, "c": [null, null, null]})");
    QQuickItem* ghost = layoutView.item("Pw000001")->findChild<QQuickItem*>("ghost");
    QVERIFY(!ghost->isVisible());
    window.show();
    QVERIFY(ghost->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ghost->property("source").toUrl(), QUrl("qrc:/img/button_unmapped.svg"), 3000);
    QCOMPARE(ghost->property("status").toInt(), 1); // Image.Ready: the drawing is embedded

    m_window.count = 2;
    emit m_window.modulesConnected(2);
    QVERIFY(!ghost->isVisible());
    QCOMPARE(ghost->property("source").toUrl(), QUrl());

    emit m_window.modulesConnected(1);
    QVERIFY(ghost->isVisible());
    window.hide();
    QVERIFY(!ghost->isVisible());
    window.show();
    QVERIFY(ghost->isVisible());
    qobject_cast<QQuickItem*>(layoutView.wrapper.get())->setParentItem(nullptr);
    m_window.count = 0;
}

FABRANE_TEST_MAIN(TestLayoutViewController)

#include "tst_layoutviewcontroller.moc"
