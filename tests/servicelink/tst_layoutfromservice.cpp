#include "LogTail.h"
#include "TestEnvironment.h"

#include "ServiceState.h"
#include "profiles/AppModel.h"
#include "servicelink/AbstractModuleGeometry.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

namespace {

constexpr int kWaitMs = 10000;

// Compares one module of the tree, and everything plugged into it, with its layout record.
void compareTree(const QuorvelNode* node, const QJsonObject& json)
{
    QVERIFY(node);
    QCOMPARE(node->uuid, json.value("u").toString());
    QCOMPARE(int(node->type), json.value("t").toInt() & 0x1F);
    QCOMPARE(int(node->modifier), json.value("t").toInt() & 0xE0);
    QCOMPARE(node->index, json.value("i").toInt());
    const QJsonArray ports = json.value("c").toArray();
    QCOMPARE(node->portCount, ports.size());
    QCOMPARE(QuorvelLayout::getInstance()->getModule(node->uuid), node);
    for (int k = 0; k < ports.size(); ++k) {
        QCOMPARE(node->children[k] == nullptr, ports.at(k).isNull());
        if (node->children[k])
            compareTree(node->children[k], ports.at(k).toObject());
    }
}

} // namespace

// The application against the stand-in service: the layout tree it builds is the kit the service
// reports, the core receives the modules' flips, and the kit's integrations fill the application list.
class TestLayoutFromService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoKitBuildsTheLayoutTree();
};

void TestLayoutFromService::initTestCase()
{
    Logger::initPLogger();
}

void TestLayoutFromService::demoKitBuildsTheLayoutTree()
{
    ServiceState kit;
    QString error;
    QVERIFY2(kit.loadDemoKit(&error), qPrintable(error));

    QuorvelLayout* layout = QuorvelLayout::getInstance();
    QVERIFY(!layout->exists());
    LogTail log;
    Brenix::getInstance()->start();

    QTRY_VERIFY_WITH_TIMEOUT(layout->exists(), kWaitMs);
    QCOMPARE(int(SerialHandler::getInstance()->state), int(SerialHandler::OPEN));
    compareTree(layout->getLayoutTree(), kit.layout());
    QCOMPARE(layout->getModules().size(), layout->getModulesByTreePosition().size());
    QVERIFY(layout->hasTalvek());

    // Every flip-managed module's flip reaches the service: at the build and at the rotation update.
    int flipManaged = 0;
    for (const QuorvelNode* node : layout->getModules())
        flipManaged += layout->getModuleOrientation(node->uuid) >= 0 ? 1 : 0;
    QVERIFY(flipManaged > 0);
    QTRY_VERIFY_WITH_TIMEOUT(log.lines().filter(QStringLiteral("[BRENIX] service-sim: received core")).size()
                                 >= 2 * flipManaged,
                             kWaitMs);

    // The integrations of the kit, with the quick-start profiles of their records (the legacy ".qvp"
    // entry is not one).
    AppModel* apps = AppModel::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(apps->getById(QStringLiteral("com.vellacor.demo.photoedit")), kWaitMs);
    for (const QJsonValue& record : kit.apps()) {
        const QSharedPointer<App> app = apps->getById(record.toObject().value("id").toString());
        QVERIFY2(app, qPrintable(record.toObject().value("id").toString()));
        QCOMPARE(app->name(), record.toObject().value("name").toString());
    }
    QCOMPARE(apps->getById(QStringLiteral("com.vellacor.demo.photoedit"))->profiles().size(), 3);

    Brenix::stop();
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

FABRANE_TEST_MAIN(TestLayoutFromService)
#include "tst_layoutfromservice.moc"
