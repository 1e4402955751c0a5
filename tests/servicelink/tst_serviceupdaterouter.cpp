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
    void endDoesNotWaitForAParse();
    void readingPausedInsteadOfWaiting_data();
    void readingPausedInsteadOfWaiting();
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

// The values of a large message are freed on threads of their own once applied: a router ended right
// after applying one waits for them.
void TestServiceUpdateRouter::noThreadOutlivesTheRouter()
{
    const int threads = threadCount();
    auto router = makeRouter();
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 1})"));
    QTRY_COMPARE_WITH_TIMEOUT(m_applied, QStringList{"animationUpdate:1"}, 60000);
    router.reset();
    QCOMPARE(threadCount(), threads);
}

// The quit never waits for a parse: a router ended, or told to forget what waits, while the largest
// message is parsed returns with the parse still running. The parse's thread then ends by itself and
// touches nothing of the router (the sanitizer builds see to that), and nothing of it is applied.
void TestServiceUpdateRouter::endDoesNotWaitForAParse()
{
    const int threads = threadCount();
    const QByteArray largest = largeMessage(R"("animationUpdate": {"n": 1})", int(ServiceWire::MAX_INCOMING_MESSAGE_SIZE) - 64);
    auto router = makeRouter();
    router->receiveMessage(largest);
    router.reset();
    QVERIFY(threadCount() > threads);
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threads, 60000);

    // Forgotten at a connection loss, the parse holds neither the router's end nor what comes next.
    router = makeRouter();
    router->receiveMessage(largest);
    router->discardAll();
    router->receiveMessage(R"({"notification": {"n": 2}})");
    QCOMPARE(m_applied, QStringList{"notification:2"});
    router.reset();
    QVERIFY(threadCount() > threads);
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threads, 60000);
    QCoreApplication::processEvents();
    QCOMPARE(m_applied, QStringList{"notification:2"});
}

void TestServiceUpdateRouter::readingPausedInsteadOfWaiting_data()
{
    QTest::addColumn<bool>("datagrams");
    QTest::newRow("messages") << false;
    QTest::newRow("device data") << true;
}

// What comes while a message is parsed waits behind it; beyond the bound the router asks for the
// socket not to be read, and never waits for the parse on the GUI thread. Once the parse has ended
// and what waited has gone on, reading resumes, and everything is applied in its order.
void TestServiceUpdateRouter::readingPausedInsteadOfWaiting()
{
    QFETCH(bool, datagrams);
    auto router = makeRouter();
    QList<bool> pauses;
    connect(router.get(), &ServiceUpdateRouter::readingPaused, this, [&pauses](bool paused) { pauses << paused; });
    router->receiveMessage(largeMessage(R"("animationUpdate": {"n": 0})"));
    int sent = 0;
    const auto sendOne = [&]() {
        ++sent;
        if (datagrams)
            router->deliverCoreData(QJsonObject{{"n", sent}}, QDateTime::currentDateTimeUtc());
        else
            router->receiveMessage(largeMessage(R"("notification": {"n": )" + QByteArray::number(sent) + "}"));
    };
    while (!router->isReadingPaused() && sent < ServiceUpdateRouter::HELD_BACK_DATAGRAMS + 16)
        sendOne();
    QCOMPARE(pauses, QList<bool>{true});
    // Not waited for: nothing has been applied, the parse's result is taken on a later turn.
    QVERIFY(m_applied.isEmpty());
    // What still comes is taken in behind it.
    sendOne();
    QCOMPARE(pauses, QList<bool>{true});

    QTRY_COMPARE_WITH_TIMEOUT(m_applied.size(), sent + 1, 120000);
    QCOMPARE(pauses, (QList<bool>{true, false}));
    QStringList expected{"animationUpdate:0"};
    for (int n = 1; n <= sent; ++n)
        expected << (datagrams ? QStringLiteral("core:%1").arg(n) : QStringLiteral("notification:%1").arg(n));
    QCOMPARE(m_applied, expected);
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
