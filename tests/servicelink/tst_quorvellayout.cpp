#include "LogTail.h"
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"

#include "servicelink/AbstractModuleGeometry.h"
#include "servicelink/ModuleTypeTable.h"
#include "servicelink/OneByOneModuleGeometry.h"
#include "servicelink/OneByTwoModuleGeometry.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/SerialHandler.h"
#include "servicelink/TwoByOneModuleGeometry.h"
#include "servicelink/TwoByTwoModuleGeometry.h"
#include "shell/AnalyticsReporter.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/Logger.h"
#include "shell/SessionBreadcrumbs.h"
#include "shell/SettingsWriter.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 8000;
// Placements are computed in single precision.
constexpr float kTolerance = 0.01f;

QJsonObject record(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The footprint class of a node, by name.
QString footprint(const QuorvelNode* node)
{
    if (dynamic_cast<const OneByOneModuleGeometry*>(node->geometry))
        return QStringLiteral("1x1");
    if (dynamic_cast<const TwoByOneModuleGeometry*>(node->geometry))
        return QStringLiteral("2x1");
    if (dynamic_cast<const OneByTwoModuleGeometry*>(node->geometry))
        return QStringLiteral("1x2");
    if (dynamic_cast<const TwoByTwoModuleGeometry*>(node->geometry))
        return QStringLiteral("2x2");
    return QString();
}

// Counts the emissions of a layout signal; the layout itself, which the signals carry, is no value
// that a QSignalSpy could copy.
class Emissions : public QObject
{
public:
    template<typename Signal>
    Emissions(QuorvelLayout* layout, Signal signal)
    {
        connect(layout, signal, this, [this]() { ++count; });
    }
    int count = 0;
};

// The demonstration kit of the stand-in service: a newer core with seven ports.
const QByteArray kDemoKit = R"({"u": "Cr1aZ7pL", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    {"u": "Dl0cV8rT", "t": 2, "i": 3, "c": [null, null, null]},
    {"u": "Sl5nW3eY", "t": 3, "i": 4, "c": [null, null, null, null, null]},
    null,
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "D3kR8sQw", "t": 9, "i": 6, "c": [null, null, null, null, null]},
    null]})";

// The descriptor of this process's end of its connection to the service; -1 when there is none.
int clientSideOfServiceConnection()
{
    quint64 inode = 0;
    for (const SocketTable::Socket& socket : SocketTable::system()->tcpSockets()) {
        if (socket.state == SocketTable::TCP_ESTABLISHED && socket.remotePort == Brenix::SERVICE_PORT)
            inode = socket.inode;
    }
    if (inode == 0)
        return -1;
    const QByteArray wanted = "socket:[" + QByteArray::number(inode) + "]";
    for (int fd = 0; fd < 4096; ++fd) {
        char target[64] = {};
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, int(length)) == wanted)
            return fd;
    }
    return -1;
}

// Leaves a message on the service link for every breadcrumb and analytics report, so that the
// service's end sees where each one came among the flip commands.
class MarkingReporter : public AnalyticsReporter
{
public:
    static void mark(const QString& what)
    {
        Brenix::getInstance()->write(QJsonDocument(QJsonObject{{"mark", what}}).toJson(QJsonDocument::Compact)
                                     + "\r\n");
    }
    void sendEvent(QuorvelDefinitions::AnalyticsEventType, QString, QString, QString, int,
                   QMap<QuorvelDefinitions::AnalyticsDimensionType, QString>) override
    {
        mark(QStringLiteral("event"));
    }
    void sendEvent(QuorvelDefinitions::AnalyticsEventType, const QVariantMap&, const QVariantMap&) override
    {
        mark(QStringLiteral("event"));
    }
    void sendUserProperties(QuorvelDefinitions::AnalyticsEventType, const QMap<QString, QString>&) override
    {
        mark(QStringLiteral("user properties"));
    }
    void sendModuleUuids(QSet<QString>) override { mark(QStringLiteral("uuids")); }
    void sendDuplicateModuleUuids(QSet<QString>, QString duplicate) override
    {
        mark(QStringLiteral("duplicate ") + duplicate);
    }
};

} // namespace

class TestQuorvelLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void placements_data();
    void placements();
    void footprints_data();
    void footprints();
    void typesTakeTheirOwnFootprint();
    void portBeyondFootprint();
    void identicalRecordIgnoredUntilLinkLost();
    void duplicateUuids();
    void lookups();
    void flipModesWithRotation_data();
    void flipModesWithRotation();
    void flipDocumentsOnRebuildAndRotation();
    void flipsLeaveBeforeTheRebuildIsRecorded();
    void staleLinkEvents();
    void flappingLinkEndsInTheLastState_data();
    void flappingLinkEndsInTheLastState();
    void deviceErrorCountsAsLinkLoss();
    void hostileRecordsStayLinearAndQuiet();
    void layoutLargerThanAKitRefused_data();
    void layoutLargerThanAKitRefused();
    void burstOfLayoutsKeepsTheNewestBreadcrumbAndUuids();
    // These last two leave the test clock at this machine's time.
    void serviceGoneDuringFlipWrites();
    void implausibleLinkTimes();

private:
    QDateTime nextTime()
    {
        m_clock = m_clock.addSecs(1);
        return m_clock;
    }
    void linkEvent(const char* state, const QDateTime& time)
    {
        SerialHandler::getInstance()->readData({{"state", state}}, time);
    }
    // Builds a record as the service's layout, replacing whatever was built before.
    void build(const QJsonObject& json)
    {
        linkEvent("closed", nextTime());
        QuorvelLayout::getInstance()->buildFromJSON(json);
    }

    std::unique_ptr<ConnectedServiceLink> m_link;
    // Behind this machine's clock, so that no test time counts as implausibly far ahead.
    QDateTime m_clock = QDateTime::currentDateTime().addDays(-1);
};

void TestQuorvelLayout::initTestCase()
{
    Logger::initPLogger();
    // Uuids seen in earlier runs, read when the layout is created (below, with the service link).
    QSettings settings;
    settings.setValue("allUuids", QStringList{"earlierRun"});
    settings.setValue("duplicateUuids", QStringList{"earlierTwin"});
    settings.sync();
    m_link = std::make_unique<ConnectedServiceLink>();
    QVERIFY(m_link->connect(kWaitMs));
}

void TestQuorvelLayout::cleanupTestCase()
{
    m_link.reset();
}

void TestQuorvelLayout::init()
{
    QuorvelLayout::getInstance()->updateCoreRotation(0);
    linkEvent("closed", nextTime());
    QVERIFY(m_link->clear());
}

void TestQuorvelLayout::placements_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QVector2D>("position");

    const QByteArray oneByOne = R"({"u": "root", "t": 1, "c": [{"u": "p0", "t": 1, "c": [null, null, null]},
                                   {"u": "p1", "t": 1, "c": [null, null, null]}, {"u": "p2", "t": 1, "c": [null, null, null]}]})";
    QTest::newRow("1x1 root at the origin") << oneByOne << "root" << 0.0 << QVector2D(225, 225);
    QTest::newRow("1x1 port 0") << oneByOne << "p0" << -90.0 << QVector2D(675, 225);
    QTest::newRow("1x1 port 1") << oneByOne << "p1" << 0.0 << QVector2D(225, 675);
    QTest::newRow("1x1 port 2") << oneByOne << "p2" << 90.0 << QVector2D(-225, 225);
    QTest::newRow("2x1 root") << QByteArray(R"({"u": "slider", "t": 3})") << "slider" << 0.0 << QVector2D(450, 225);
    QTest::newRow("core") << kDemoKit << "Cr1aZ7pL" << 0.0 << QVector2D(450, 450);
    QTest::newRow("core port 0") << kDemoKit << "Bt4x9Qa1" << -90.0 << QVector2D(1125, 225);
    QTest::newRow("turned parent's port 1") << kDemoKit << "Dl7mPz2K" << -90.0 << QVector2D(1575, 225);
    QTest::newRow("core port 1") << kDemoKit << "Dl0cV8rT" << -90.0 << QVector2D(1125, 675);
    QTest::newRow("slider in core port 2") << kDemoKit << "Sl5nW3eY" << 0.0 << QVector2D(900, 1125);
    QTest::newRow("core port 4") << kDemoKit << "Bt2hJ6uX" << 90.0 << QVector2D(-225, 675);
    QTest::newRow("1x2 in core port 5") << kDemoKit << "D3kR8sQw" << 90.0 << QVector2D(-450, 225);
    QTest::newRow("1x1 in a 1x2's port 2") << QByteArray(R"({"u": "tall", "t": 9, "c": [null, null, {"u": "below", "t": 1, "c": [null, null, null]}, null, null]})")
                                            << "below" << 0.0 << QVector2D(225, 1125);
    // Opposite directions measure -180 degrees, so the module turns by +180.
    QTest::newRow("upside down in a 2x2's port 6") << QByteArray(R"({"u": "core", "t": 25, "c": [null, null, null, null, null, null, {"u": "up", "t": 1, "c": [null, null, null]}]})")
                                                    << "up" << 180.0 << QVector2D(225, -225);
}

void TestQuorvelLayout::placements()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, uuid);
    QFETCH(double, rotation);
    QFETCH(QVector2D, position);

    build(record(json));
    const QuorvelNode* node = QuorvelLayout::getInstance()->getModule(uuid);
    QVERIFY(node);
    QVERIFY2(qAbs(node->geometry->getWorldRotation() - rotation) < kTolerance,
             qPrintable(QString::number(node->geometry->getWorldRotation())));
    const QVector2D actual = node->geometry->getWorldPosition();
    QVERIFY2((actual - position).length() < kTolerance,
             qPrintable(QStringLiteral("(%1, %2)").arg(actual.x()).arg(actual.y())));
}

void TestQuorvelLayout::footprints_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("footprint");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("warning");

    QTest::newRow("three ports") << QByteArray(R"({"u": "f", "t": 2, "i": 3, "c": [null, null, null]})") << "1x1" << 2 << 0 << "";
    QTest::newRow("three ports win over the slider") << QByteArray(R"({"u": "f", "t": 35, "c": [null, null, null]})") << "1x1" << 3 << 0x20 << "";
    QTest::newRow("slider with finish bits") << QByteArray(R"({"u": "f", "t": 35})") << "2x1" << 3 << 0x20 << "";
    QTest::newRow("seven ports") << QByteArray(R"({"u": "f", "t": 25, "c": [null, null, null, null, null, null, null]})") << "2x2" << 25 << 0 << "";
    QTest::newRow("five ports") << QByteArray(R"({"u": "f", "t": 233, "c": [null, null, null, null, null]})") << "1x2" << 9 << 0xE0 << "";
    QTest::newRow("four ports") << QByteArray(R"({"u": "f", "t": 33, "c": [null, null, null, null]})") << "1x1" << 1 << 0x20
                                << "Warning: QuorvelLayout::createNode unhandled module type 33";
    QTest::newRow("empty record") << QByteArray("{}") << "1x1" << 0 << 0 << "Warning: QuorvelLayout::createNode unhandled module type 0";
}

void TestQuorvelLayout::footprints()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, footprint);
    QFETCH(int, type);
    QFETCH(int, modifier);
    QFETCH(QString, warning);

    // After another layout, so that even the empty record differs from the last one.
    build(record(R"({"u": "before"})"));
    LogTail log;
    QuorvelLayout::getInstance()->buildFromJSON(record(json));
    const QuorvelNode* node = QuorvelLayout::getInstance()->getLayoutTree();
    QVERIFY(node);
    QCOMPARE(::footprint(node), footprint);
    QCOMPARE(int(node->type), type);
    QCOMPARE(int(node->modifier), modifier);
    QCOMPARE(node->portCount, record(json).value("c").toArray().size());
    QCOMPARE(node->index, record(json).value("i").toInt());
    QCOMPARE(node->uuid, record(json).value("u").toString());
    if (!warning.isEmpty())
        QVERIFY(log.lines().contains(warning));
    QVERIFY(QuorvelLayout::getInstance()->exists());
}

// A record that lists the ports of its type's footprint gets that footprint: what the module type
// table says of a type and what the layout builds from the type's records agree.
void TestQuorvelLayout::typesTakeTheirOwnFootprint()
{
    const QMap<ModuleFootprint, QPair<QString, int>> footprints = {
        {ModuleFootprint::OneByOne, {QStringLiteral("1x1"), 3}},
        {ModuleFootprint::TwoByOne, {QStringLiteral("2x1"), 5}},
        {ModuleFootprint::OneByTwo, {QStringLiteral("1x2"), 5}},
        {ModuleFootprint::TwoByTwo, {QStringLiteral("2x2"), 7}},
    };
    for (const ModuleTypeEntry& entry : ModuleTypeTable::entries()) {
        const QPair<QString, int> expected = footprints.value(entry.footprint);
        QJsonArray ports;
        for (int port = 0; port < expected.second; ++port)
            ports.append(QJsonValue());
        build(QJsonObject{{"u", QStringLiteral("own")}, {"t", int(entry.type)}, {"c", ports}});
        const QuorvelNode* node = QuorvelLayout::getInstance()->getLayoutTree();
        QVERIFY(node);
        QCOMPARE(node->portCount, expected.second);
        QCOMPARE(node->geometry->getPortCount(), expected.second);
        QVERIFY2(::footprint(node) == expected.first, qPrintable(QString::number(int(entry.type))));
    }
}

void TestQuorvelLayout::portBeyondFootprint()
{
    // A record with more ports than any footprint has must still give a tree, not a crash.
    LogTail log;
    build(record(R"({"u": "four", "t": 1, "c": [null, null, null, {"u": "extra", "t": 1, "c": [null, null, null]}]})"));
    const QuorvelNode* extra = QuorvelLayout::getInstance()->getModule(QStringLiteral("extra"));
    QVERIFY(extra);
    QCOMPARE(extra->geometry->getWorldPosition(), QVector2D(225, 225));
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelLayout::buildTree port 3 of module four has no place on its footprint")));
}

void TestQuorvelLayout::identicalRecordIgnoredUntilLinkLost()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    Emissions updated(layout, &QuorvelLayout::layoutModelUpdated);
    const QJsonObject json = record(R"({"u": "same", "t": 1, "c": [null, null, null]})");

    build(json);
    QCOMPARE(updated.count, 2); // the loss, then the build
    layout->buildFromJSON(json);
    QCOMPARE(updated.count, 2);

    linkEvent("closed", nextTime());
    QCOMPARE(updated.count, 3);
    QVERIFY(!layout->exists());
    QCOMPARE(layout->getLayoutTree(), nullptr);
    QVERIFY(layout->getModulesByTreePosition().isEmpty());
    // Nor is the empty record new right after a loss.
    layout->buildFromJSON(QJsonObject());
    QCOMPARE(updated.count, 3);
    layout->buildFromJSON(json);
    QCOMPARE(updated.count, 4);
    QVERIFY(layout->exists());
}

void TestQuorvelLayout::duplicateUuids()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    build(record(R"({"u": "dupRoot", "t": 1, "i": 1, "c": [{"u": "twin", "t": 1, "i": 2, "c": [null, null, null]}, null,
                     {"u": "twin", "t": 1, "i": 3, "c": [null, null, null]}]})"));

    // Both twins are in the tree; the lookups see the one built last.
    QCOMPARE(layout->getModulesByTreePosition().size(), 3);
    QCOMPARE(layout->getModules().size(), 2);
    QCOMPARE(layout->getModule(QStringLiteral("twin"))->index, 3);
    QCOMPARE(layout->getModule(2)->uuid, QStringLiteral("twin"));

    QVERIFY(QuorvelLayout::_duplicatedUuids.contains(QStringLiteral("twin")));
    SettingsWriter::getInstance()->flush();
    QSettings settings;
    QCOMPARE(settings.value("duplicateUuids").toStringList().count(QStringLiteral("twin")), 1);
    const QStringList all = settings.value("allUuids").toStringList();
    QVERIFY(all.contains(QStringLiteral("dupRoot")) && all.contains(QStringLiteral("twin")));
    // What earlier runs saw is kept beside the new uuids.
    QVERIFY(all.contains(QStringLiteral("earlierRun")));
    QVERIFY(settings.value("duplicateUuids").toStringList().contains(QStringLiteral("earlierTwin")));
    QVERIFY(!settings.value("duplicateUuids").toStringList().contains(QStringLiteral("dupRoot")));
}

void TestQuorvelLayout::lookups()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    build(record(kDemoKit));

    QCOMPARE(layout->getModuleUuids(), (QStringList{"Bt2hJ6uX", "Bt4x9Qa1", "Cr1aZ7pL", "D3kR8sQw", "Dl0cV8rT",
                                                     "Dl7mPz2K", "Sl5nW3eY"}));
    QStringList byTreePosition;
    for (const QuorvelNode* node : layout->getModulesByTreePosition())
        byTreePosition.append(node->uuid);
    QCOMPARE(byTreePosition, (QStringList{"Cr1aZ7pL", "Bt4x9Qa1", "Dl0cV8rT", "Sl5nW3eY", "Bt2hJ6uX", "D3kR8sQw",
                                          "Dl7mPz2K"}));
    QVERIFY(layout->hasTalvek());
    QCOMPARE(layout->getModule(4)->uuid, QStringLiteral("Sl5nW3eY"));
    QCOMPARE(layout->getModule(9), nullptr);

    const QList<QPair<QString, QPair<QString, QString>>> names = {
        {"Cr1aZ7pL", {"core", "Power"}},         {"Bt4x9Qa1", {"button", "Button"}}, {"Dl0cV8rT", {"dial", "Dial"}},
        {"Sl5nW3eY", {"slider", "Slider"}},      {"D3kR8sQw", {"dial3x", "NDial"}},  {"D3kR8sQw::2", {"dial", ""}},
        {"Cr1aZ7pL::1", {"button", ""}},         {"Bt4x9Qa1::1", {"", ""}},          {"missing::1", {"", ""}},
        {"missing", {"", ""}},                   {"D3kR8sQw::", {"dial", ""}}};
    for (const auto& name : names) {
        QCOMPARE(layout->getTypeName(name.first), name.second.first);
        QCOMPARE(layout->getModuleName(name.first), name.second.second);
    }
    QCOMPARE(layout->getModuleType(QStringLiteral("missing")), QuorvelDefinitions::INVALID);
    // Only modules whose orientation matters have a flip.
    QCOMPARE(layout->getModuleOrientation(QStringLiteral("Bt4x9Qa1")), -1);
    QCOMPARE(layout->getModuleOrientation(QStringLiteral("Sl5nW3eY")), 0);
}

void TestQuorvelLayout::flipModesWithRotation_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("coreRotation");
    QTest::addColumn<int>("flipMode");
    QTest::addColumn<int>("storedRotation");

    // A slider in each port of a 1x1 root is turned by -90, 0 and 90 degrees.
    QTest::newRow("port 0") << 0 << 0 << 3 << 0;
    QTest::newRow("port 1") << 1 << 0 << 0 << 0;
    QTest::newRow("port 2") << 2 << 0 << 1 << 0;
    QTest::newRow("port 1, screen -90") << 1 << -90 << 3 << -90;
    QTest::newRow("port 1, screen 450") << 1 << 450 << 1 << 90;
    QTest::newRow("port 1, screen 180") << 1 << 180 << 2 << 180;
    QTest::newRow("port 2, screen 90") << 2 << 90 << 2 << 90;
    QTest::newRow("port 2, screen -90") << 2 << -90 << 0 << -90;
    QTest::newRow("port 0, screen -180") << 0 << -180 << 1 << -180;
    QTest::newRow("port 1, screen 45") << 1 << 45 << 0 << 45;
}

void TestQuorvelLayout::flipModesWithRotation()
{
    QFETCH(int, port);
    QFETCH(int, coreRotation);
    QFETCH(int, flipMode);
    QFETCH(int, storedRotation);

    QJsonArray ports{QJsonValue(), QJsonValue(), QJsonValue()};
    ports[port] = QJsonObject{{"u", "flipSlider"}, {"t", 3}, {"i", 1}};
    build(QJsonObject{{"u", "flipRoot"}, {"t", 1}, {"c", ports}});

    QuorvelLayout* layout = QuorvelLayout::getInstance();
    Emissions rotated(layout, &QuorvelLayout::rotationUpdated);
    layout->updateCoreRotation(coreRotation);
    QCOMPARE(rotated.count, 1);
    QCOMPARE(layout->getRotation(), storedRotation);
    QCOMPARE(layout->getModuleOrientation(QStringLiteral("flipSlider")), flipMode);
    QCOMPARE(layout->getFlippedUuids().contains(QStringLiteral("flipSlider")), flipMode == 1 || flipMode == 2);
}

void TestQuorvelLayout::flipDocumentsOnRebuildAndRotation()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    const QDateTime opened = nextTime();
    linkEvent("open", opened);
    // The layout asks for a record once the link is open.
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), QList<QByteArray>{R"({"get":["layout"]})"}, kWaitMs);
    QVERIFY(m_link->clear());

    // One document per flip-managed module, in uuid order: the core, the triple dial, the slider;
    // they have gone out before anyone hears of the new tree.
    QList<QByteArray> sentBeforeSignal;
    connect(layout, &QuorvelLayout::layoutModelUpdated, this, [&]() { m_link->take(&sentBeforeSignal); });
    layout->buildFromJSON(record(kDemoKit));
    disconnect(layout, &QuorvelLayout::layoutModelUpdated, this, nullptr);
    QCOMPARE(sentBeforeSignal, (QList<QByteArray>{R"({"core":{"flip":[{"i":0,"m":0}]}})",
                                                  R"({"core":{"flip":[{"i":6,"m":1}]}})",
                                                  R"({"core":{"flip":[{"i":4,"m":0}]}})"}));

    // Every rotation update resends them all, also an unchanged one.
    QVERIFY(m_link->clear());
    layout->updateCoreRotation(90);
    layout->updateCoreRotation(90);
    const QList<QByteArray> turned = {R"({"core":{"flip":[{"i":0,"m":1}]}})", R"({"core":{"flip":[{"i":6,"m":2}]}})",
                                      R"({"core":{"flip":[{"i":4,"m":1}]}})"};
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), turned + turned, kWaitMs);
    QCOMPARE(layout->getFlippedUuids(), (QStringList{"Cr1aZ7pL", "D3kR8sQw", "Sl5nW3eY"}));

    // Modules that left keep their last flip.
    build(record(R"({"u": "alone", "t": 1, "c": [null, null, null]})"));
    QVERIFY(layout->getFlippedUuids().contains(QStringLiteral("D3kR8sQw")));
    QCOMPARE(layout->getModuleOrientation(QStringLiteral("D3kR8sQw")), 2);

    // A flip goes out with the index the module has when it is sent.
    linkEvent("open", nextTime());
    QVERIFY(m_link->clear());
    layout->updateCoreRotation(0);
    layout->buildFromJSON(record(R"({"u": "Sl5nW3eY", "t": 3, "i": 7})"));
    layout->buildFromJSON(record(R"({"u": "Sl5nW3eY", "t": 3, "i": 8})"));
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(false), (QList<QByteArray>{R"({"core":{"flip":[{"i":7,"m":0}]}})",
                                                                      R"({"core":{"flip":[{"i":8,"m":0}]}})"}),
                              kWaitMs);
}

void TestQuorvelLayout::flipsLeaveBeforeTheRebuildIsRecorded()
{
    // The core needs the flips of a new layout at once; the crash breadcrumbs, the reports and the
    // warnings about the record follow them, in their own order, before anyone hears of the tree.
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    QVERIFY(m_link->clear());
    MarkingReporter reporter;
    AnalyticsReporter::setInstance(&reporter);
    SessionBreadcrumbs::setObserver([](const QString& state) { MarkingReporter::mark(state); });
    QList<QByteArray> sentBeforeSignal;
    connect(layout, &QuorvelLayout::layoutModelUpdated, this, [&]() { m_link->take(&sentBeforeSignal); });
    LogTail log;

    // The demonstration kit with a module of no known footprint and a second module of one uuid.
    QJsonObject kit = record(kDemoKit);
    QJsonArray ports = kit.value("c").toArray();
    ports[3] = QJsonObject{{"u", "shapeless"}, {"t", 1}, {"i", 8}, {"c", QJsonArray{QJsonValue(), QJsonValue()}}};
    ports[6] = QJsonObject{{"u", "Bt2hJ6uX"}, {"t", 1}, {"i", 9}, {"c", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}};
    kit.insert("c", ports);
    layout->buildFromJSON(kit);

    disconnect(layout, &QuorvelLayout::layoutModelUpdated, this, nullptr);
    SessionBreadcrumbs::setObserver(nullptr);
    AnalyticsReporter::setInstance(nullptr);
    QCOMPARE(sentBeforeSignal, (QList<QByteArray>{R"({"core":{"flip":[{"i":0,"m":0}]}})",
                                                  R"({"core":{"flip":[{"i":6,"m":1}]}})",
                                                  R"({"core":{"flip":[{"i":4,"m":0}]}})",
                                                  R"({"mark":"clearing layout - json"})",
                                                  R"({"mark":"creating layout - json"})",
                                                  R"({"mark":"duplicate Bt2hJ6uX"})",
                                                  R"({"mark":"uuids"})",
                                                  R"({"mark":"event"})"}));
    // The warning about the record is still logged, once.
    QCOMPARE(log.lines().filter(QStringLiteral("QuorvelLayout::createNode unhandled module type 1")).size(), 1);
    QCOMPARE(CrashBreadcrumb::read().state, QStringLiteral("creating layout - json"));
}

void TestQuorvelLayout::staleLinkEvents()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    LogTail log;
    const QDateTime opened = nextTime();
    linkEvent("open", opened);
    layout->buildFromJSON(record(R"({"u": "stale", "t": 1, "c": [null, null, null]})"));

    // A loss older than the accepted open is ignored: the tree stays.
    linkEvent("closed", opened.addMSecs(-1));
    QVERIFY(layout->exists());
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelLayout SerialHandler lambda : Missed connection closed message")));

    const QDateTime lost = nextTime();
    linkEvent("closed", lost);
    QVERIFY(!layout->exists());
    // An open older than the accepted loss is stale and asks for nothing.
    linkEvent("open", lost.addMSecs(-1));
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelLayout SerialHandler lambda : Missed connection open message")));
    // One of the same millisecond was read after the loss: it counts.
    log.reset();
    linkEvent("open", lost);
    QVERIFY(log.lines().filter(QStringLiteral("Missed connection")).isEmpty());
    // Once open, further opens ask for nothing, whatever their time.
    linkEvent("open", nextTime());
    linkEvent("open", lost.addMSecs(-1));
    QVERIFY(log.lines().filter(QStringLiteral("Missed connection")).isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), (QList<QByteArray>{R"({"get":["layout"]})", R"({"get":["layout"]})"}),
                              kWaitMs);
}

void TestQuorvelLayout::flappingLinkEndsInTheLastState_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("sameMillisecond");
    // Alternating closed and open, starting with closed: an even count ends open.
    QTest::newRow("1000 in one millisecond, ending open") << 1000 << true;
    QTest::newRow("1001 in one millisecond, ending closed") << 1001 << true;
    QTest::newRow("10000 a few per millisecond, ending open") << 10000 << false;
    QTest::newRow("10001 a few per millisecond, ending closed") << 10001 << false;
}

void TestQuorvelLayout::flappingLinkEndsInTheLastState()
{
    QFETCH(int, events);
    QFETCH(bool, sameMillisecond);
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    layout->buildFromJSON(record(R"({"u": "flapSlider", "t": 3, "i": 2})"));
    QVERIFY(m_link->clear());

    LogTail log;
    const QDateTime burst = nextTime();
    for (int k = 0; k < events; ++k)
        linkEvent(k % 2 == 0 ? "closed" : "open", sameMillisecond ? burst : burst.addMSecs(k / 7));
    const bool endsOpen = events % 2 == 0;
    QVERIFY(log.lines().filter(QStringLiteral("Missed connection")).isEmpty());
    QCOMPARE(SerialHandler::getInstance()->state.load(), endsOpen ? 1 : 0);
    QCOMPARE(layout->exists(), false);

    // Every open asked for the layout, the last one included; the record it brings is built and
    // its flip goes out.
    QList<QByteArray> sent;
    QVERIFY(m_link->take(&sent, 60000));
    QCOMPARE(sent.count(R"({"get":["layout"]})"), events / 2);
    QCOMPARE(sent.size(), events / 2);
    layout->buildFromJSON(record(R"({"u": "flapSlider", "t": 3, "i": 2})"));
    QVERIFY(layout->exists());
    QVERIFY(m_link->take(&sent));
    QCOMPARE(sent, endsOpen ? QList<QByteArray>{R"({"core":{"flip":[{"i":2,"m":0}]}})"} : QList<QByteArray>{});
    // The next event is later than any of the burst's.
    m_clock = burst.addMSecs(events);
}

void TestQuorvelLayout::serviceGoneDuringFlipWrites()
{
    // The service's end of the connection is reset before a layout of many flip-managed modules is
    // built: the first flip written finds the connection dead. The loss of the service, and with it
    // of the device link, must not clear the tree while its flips are still being written.
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    QVERIFY(m_link->clear());
    QJsonArray ports;
    for (int k = 0; k < 7; ++k)
        ports.append(QJsonObject{{"u", QStringLiteral("gone%1").arg(k)}, {"t", 9}, {"i", k + 1},
                                 {"c", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}}});
    const QJsonObject kit{{"u", "goneCore"}, {"t", 25}, {"i", 0}, {"c", ports}};

    // The client's end of the connection can send no more: its next write fails at once, as one
    // to a service that has just died does.
    const int clientSide = clientSideOfServiceConnection();
    QVERIFY(clientSide >= 0);
    QCOMPARE(::shutdown(clientSide, SHUT_WR), 0);

    Emissions updated(layout, &QuorvelLayout::layoutModelUpdated);
    layout->buildFromJSON(kit);
    QCOMPARE(layout->getModulesByTreePosition().size(), 8);
    QCOMPARE(layout->getModules().size(), 8);
    for (int k = 0; k < 7; ++k)
        QVERIFY(layout->getModuleOrientation(QStringLiteral("gone%1").arg(k)) >= 0);
    QCOMPARE(updated.count, 1);
    QVERIFY(layout->exists());

    // The loss is handled once the build is done: the tree goes and the link counts as closed.
    QTRY_VERIFY_WITH_TIMEOUT(!layout->exists(), kWaitMs);
    QCOMPARE(updated.count, 2);
    QCOMPARE(SerialHandler::getInstance()->state.load(), 0);
    // The client connects again while the service runs; the other tests go on with that connection.
    QVERIFY(m_link->clear(20000));
    // The loss carries this machine's time.
    m_clock = QDateTime::currentDateTime();
}

void TestQuorvelLayout::deviceErrorCountsAsLinkLoss()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    const QJsonObject json = record(R"({"u": "errSlider", "t": 3, "i": 2})");
    layout->buildFromJSON(json);

    Emissions updated(layout, &QuorvelLayout::layoutModelUpdated);
    linkEvent("error", nextTime());
    QCOMPARE(updated.count, 1);
    QVERIFY(!layout->exists());

    // The next open asks for the layout again, and the same record rebuilds the tree and resends the flip.
    QVERIFY(m_link->clear());
    linkEvent("open", nextTime());
    layout->buildFromJSON(json);
    QVERIFY(layout->exists());
    QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), (QList<QByteArray>{R"({"get":["layout"]})",
                                                                 R"({"core":{"flip":[{"i":2,"m":0}]}})"}),
                              kWaitMs);
}

void TestQuorvelLayout::implausibleLinkTimes()
{
    // A loss stamped far ahead (or not at all) is taken as happening now: it still clears the tree,
    // but later events, stamped with this machine's time, are not stale and ask for the layout again.
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime& time : {now.addYears(10), now.addDays(1), QDateTime()}) {
        // This machine's clock passes the events it stamped before.
        QTest::qWait(10);
        layout->buildFromJSON(record(R"({"u": "future", "t": 1, "c": [null, null, null]})"));
        QVERIFY(m_link->clear());
        LogTail log;

        linkEvent("closed", time);
        QVERIFY2(!layout->exists(), qPrintable(time.toString(Qt::ISODate)));
        QVERIFY(!log.lines().filter(QStringLiteral("is not plausible; taken as now")).isEmpty());
        // The test clock is a day behind; the next open carries this machine's time.
        m_clock = QDateTime::currentDateTime().addMSecs(1);
        linkEvent("open", m_clock);
        QVERIFY(log.lines().filter(QStringLiteral("Missed connection")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_link->sent(), (QList<QByteArray>{R"({"get":["layout"]})"}), kWaitMs);
    }
}

void TestQuorvelLayout::hostileRecordsStayLinearAndQuiet()
{
    // A record of dozens of modules that all share one uuid and all lack a footprint: duplicates
    // are stored once, and the warnings stop after a few with a count of the rest.
    QJsonObject leaf{{"u", "same"}, {"t", 1}, {"c", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}}};
    QJsonObject level = leaf;
    for (int depth = 0; depth < 3; ++depth)
        level = QJsonObject{{"u", "same"}, {"t", 1}, {"c", QJsonArray{level, level, level, level}}};
    LogTail log;
    build(level);

    QCOMPARE(QuorvelLayout::getInstance()->getModulesByTreePosition().size(), 1 + 4 + 16 + 64);
    QVERIFY(QuorvelLayout::_duplicatedUuids.contains(QStringLiteral("same")));
    const QStringList warnings = log.lines().filter(QStringLiteral("Warning: QuorvelLayout::"));
    QCOMPARE(warnings.size(), 21);
    QVERIFY(warnings.last().contains(QStringLiteral(" more warnings about this layout not logged")));
    SettingsWriter::getInstance()->flush();
    QCOMPARE(QSettings().value("duplicateUuids").toStringList().count(QStringLiteral("same")), 1);
}

// A kit of `modules` modules: the newer core, and buttons filling the ports depth first.
QJsonObject kitOf(int modules)
{
    int made = 0;
    const std::function<QJsonObject(int)> module = [&made, modules, &module](int depth) {
        const bool core = made == 0;
        QJsonObject record{{"u", QStringLiteral("Kit%1").arg(made)}, {"t", core ? 25 : 1}, {"i", made}};
        ++made;
        QJsonArray ports;
        for (int port = 0; port < (core ? 7 : 3); ++port)
            ports.append(made < modules && depth < 5 ? QJsonValue(module(depth + 1)) : QJsonValue());
        record.insert("c", ports);
        return record;
    };
    return module(0);
}

void TestQuorvelLayout::layoutLargerThanAKitRefused_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("modules");

    QTest::newRow("the most modules a kit holds") << kitOf(QuorvelLayout::MAX_KIT_MODULES) << QuorvelLayout::MAX_KIT_MODULES;
    QTest::newRow("one more") << kitOf(QuorvelLayout::MAX_KIT_MODULES + 1) << 0;
    // A thousand buttons in the core's ports, far more than it has.
    QJsonArray ports;
    for (int k = 1; k <= 1000; ++k)
        ports.append(QJsonObject{{"u", QStringLiteral("Flat%1").arg(k)}, {"t", 1}, {"i", k},
                                 {"c", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}});
    QTest::newRow("flat") << QJsonObject{{"u", "FlatCore"}, {"t", 25}, {"i", 0}, {"c", ports}} << 0;
}

// A record of more modules than a kit holds is refused whole, each time it comes and with a line in
// the log: the tree and the views stay as they were, and nothing is asked for again.
void TestQuorvelLayout::layoutLargerThanAKitRefused()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, modules);
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    build(record(kDemoKit));
    QVERIFY(m_link->clear());
    Emissions updates(layout, &QuorvelLayout::layoutModelUpdated);
    LogTail log;

    layout->buildFromJSON(json);
    layout->buildFromJSON(json);

    const QStringList refusals = log.lines().filter(
        QStringLiteral("Warning: QuorvelLayout::buildFromJSON refused a layout record of more than %1 modules")
            .arg(QuorvelLayout::MAX_KIT_MODULES));
    if (modules > 0) {
        QCOMPARE(layout->getModules().size(), modules);
        QCOMPARE(updates.count, 1);
        QVERIFY(refusals.isEmpty());
        return;
    }
    QCOMPARE(refusals.size(), 2);
    QCOMPARE(updates.count, 0);
    QVERIFY(layout->getModule(QStringLiteral("Cr1aZ7pL")));
    QCOMPARE(layout->getModules().size(), 7);
    QTest::qWait(200);
    QVERIFY(m_link->sent().isEmpty());
}

void TestQuorvelLayout::burstOfLayoutsKeepsTheNewestBreadcrumbAndUuids()
{
    QuorvelLayout* layout = QuorvelLayout::getInstance();
    linkEvent("open", nextTime());
    const QString settingsFile = QSettings().fileName();
    const auto fileText = [&settingsFile]() {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // Every record is new (the uuids change), so each one writes breadcrumbs and adds a uuid seen;
    // each holds a slider, whose flip is computed.
    const QJsonArray noChildren{QJsonValue(), QJsonValue(), QJsonValue()};
    for (int k = 0; k < 2000; ++k)
        layout->buildFromJSON(QJsonObject{
            {"u", QStringLiteral("burst%1").arg(k)}, {"t", 1}, {"i", 1},
            {"c", QJsonArray{QJsonObject{{"u", QStringLiteral("slide%1").arg(k)}, {"t", 3}, {"i", 2}, {"c", noChildren}},
                             QJsonValue(), QJsonValue()}}});
    QVERIFY(layout->getModule(QStringLiteral("burst1999")));
    QCOMPARE(layout->getModules().size(), 2);
    // The crash breadcrumb is stored as it is written, with nothing waiting: a crash now would leave it.
    QCOMPARE(CrashBreadcrumb::read().state, QStringLiteral("creating layout - json"));
    // The settings gather the burst's writes; a moment later the last state and every uuid are there.
    QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(QStringLiteral("burst1999")), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(QStringLiteral("lastState=creating layout - json")), kWaitMs);

    // What is remembered of modules that left is bounded: the newest uuids seen and flips computed
    // stay, the oldest went.
    const QStringList seen = QSettings().value(QStringLiteral("allUuids")).toStringList();
    QCOMPARE(seen.size(), QuorvelLayout::MAX_REMEMBERED_MODULES);
    QCOMPARE(seen.mid(seen.size() - 2), (QStringList{"burst1999", "slide1999"}));
    QVERIFY(!seen.contains(QStringLiteral("burst0")) && !seen.contains(QStringLiteral("earlierRun")));
    QVERIFY(layout->getModuleOrientation(QStringLiteral("slide1999")) >= 0);
    QVERIFY(layout->getModuleOrientation(QStringLiteral("slide1900")) >= 0);
    QCOMPARE(layout->getModuleOrientation(QStringLiteral("slide0")), -1);
}

FABRANE_TEST_MAIN(TestQuorvelLayout)
#include "tst_quorvellayout.moc"
