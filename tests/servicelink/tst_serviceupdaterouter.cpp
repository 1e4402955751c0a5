#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"

#include "servicelink/ServiceUpdateRouter.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestServiceUpdateRouter : public QObject
{
    Q_OBJECT

private slots:
    void noThreadOutlivesTheRouter();
    void droppedKindLeftOutWhereverItWaits();

private:
    // Every update the router applies, as "kind" or "kind:n" for a value with a member "n".
    QStringList m_applied;
    std::unique_ptr<ServiceUpdateRouter> makeRouter()
    {
        m_applied.clear();
        return std::make_unique<ServiceUpdateRouter>(
            [this](ServiceWire::Update kind, const QJsonValue& value, const QDateTime&, const PreparedUpdate*) {
                const QString name = ServiceWire::UPDATE_KEY.key(kind);
                const QJsonObject object = value.toObject();
                m_applied << (object.contains("n") ? QString(name + ":" + QString::number(object["n"].toInt())) : name);
            });
    }
};

// A parse reads the program's static tables: a router ended during one, or right after applying a
// large message whose values are still being freed, waits for those threads.
void TestServiceUpdateRouter::noThreadOutlivesTheRouter()
{
    const int threads = threadCount();
    auto router = makeRouter();
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 1})"));
    QTRY_COMPARE_WITH_TIMEOUT(m_applied, QStringList{"animationUpdate:1"}, 60000);
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 2})"));
    router.reset();
    QCOMPARE(threadCount(), threads);

    router = makeRouter();
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 3})"));
    router->discardAll();
    router.reset();
    QCOMPARE(threadCount(), threads);
    QCoreApplication::processEvents();
    QVERIFY(m_applied.isEmpty());
}

// A kind dropped while its updates wait (firmware reports when the service ends) is left out of the
// queue, of the message being parsed and of the messages and device data held behind it; what comes
// after the drop is applied as always.
void TestServiceUpdateRouter::droppedKindLeftOutWhereverItWaits()
{
    auto router = makeRouter();
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 1}, "firmwareUpdate": {"n": 1})"));
    router->receiveMessage(R"({"firmwareUpdate": {"n": 2}, "notification": {"n": 2}})");
    router->receiveMessage(largeMessage(R"("firmwareUpdate": {"n": 3})"));
    router->deliverCoreData(QJsonObject{{"n", 4}}, QDateTime::currentDateTimeUtc());
    router->drop(ServiceWire::FIRMWARE_UPDATE_STATUS);
    router->deliverCoreData(QJsonObject{{"n", 5}}, QDateTime::currentDateTimeUtc());

    router->handleMessageNow(R"({"firmwareUpdate": {"n": 6}})");
    QCOMPARE(m_applied, (QStringList{"animationUpdate:1", "notification:2", "core:4", "core:5", "firmwareUpdate:6"}));

    router->drop(ServiceWire::CORE_UPDATE);
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 7})"));
    router->deliverCoreData(QJsonObject{{"n", 8}}, QDateTime::currentDateTimeUtc());
    router->drop(ServiceWire::CORE_UPDATE);
    router->handleMessageNow(R"({"core": {"n": 9}})");
    QCOMPARE(m_applied.mid(5), (QStringList{"animationUpdate:7", "core:9"}));
}

FABRANE_TEST_MAIN(TestServiceUpdateRouter)
#include "tst_serviceupdaterouter.moc"
