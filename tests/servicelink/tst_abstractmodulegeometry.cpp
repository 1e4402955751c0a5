/*
 * Checks the geometry of four module footprints and the vector helpers that go with them. Each
 * footprint is built afresh from a factory in a data row and measured against its expected size
 * and port count; rotation and signed angles have their own tables. Coordinates follow the screen,
 * with y growing downwards, so positive degrees turn clockwise. Body locations are relative to the
 * module's centre.
 */
#include "TestEnvironment.h"

#include "servicelink/MathUtilities.h"
#include "servicelink/OneByOneModuleGeometry.h"
#include "servicelink/OneByTwoModuleGeometry.h"
#include "servicelink/TwoByOneModuleGeometry.h"
#include "servicelink/TwoByTwoModuleGeometry.h"

#include <QApplication>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using GeometryMaker = std::function<AbstractModuleGeometry*()>;

// The single-precision error of the arc cosine, a few millionths of a degree, and of sin/cos.
constexpr double kAngleTolerance = 1e-4;
constexpr float kVectorTolerance = 1e-4f;

// QCOMPARE on two QVector2D compares the components exactly. Results that went through sin and cos
// keep a tiny remainder where a 0 is expected, so they are compared by distance instead.
bool near(QVector2D a, QVector2D b)
{
    return (a - b).length() < kVectorTolerance;
}

} // namespace

// QtTest keeps column values by meta type, so the factory type must be declared before it is used
// in addColumn and QFETCH. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(GeometryMaker)

class TestAbstractModuleGeometry : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data first, then runs the slot of the same name once for each
    // row it added.
    void footprints_data();
    void footprints();
    void rotate_data();
    void rotate();
    void signedAngle_data();
    void signedAngle();
    void turnedGeometry();
    void roundVector();
};

void TestAbstractModuleGeometry::footprints_data()
{
    QTest::addColumn<GeometryMaker>("make");
    QTest::addColumn<QVector2D>("size");
    QTest::addColumn<int>("ports");
    // The port counts follow from the outline: its length in steps of 450, less one for the input.
    // For 900 x 450 that is 2700 / 450 - 1 = 5.
    QTest::newRow("1x1") << GeometryMaker([] { return new OneByOneModuleGeometry(); }) << QVector2D(450, 450) << 3;
    QTest::newRow("2x1") << GeometryMaker([] { return new TwoByOneModuleGeometry(); }) << QVector2D(900, 450) << 5;
    QTest::newRow("1x2") << GeometryMaker([] { return new OneByTwoModuleGeometry(); }) << QVector2D(450, 900) << 5;
    QTest::newRow("2x2") << GeometryMaker([] { return new TwoByTwoModuleGeometry(); }) << QVector2D(900, 900) << 7;
}

// Every footprint's ports lie on its edge, clockwise after the input on the top edge, and each
// port's direction is the unit vector that points from that edge into the footprint.
void TestAbstractModuleGeometry::footprints()
{
    QFETCH(GeometryMaker, make);
    QFETCH(QVector2D, size);
    QFETCH(int, ports);
    const std::unique_ptr<AbstractModuleGeometry> g(make());
    const QVector2D half = size / 2;

    QCOMPARE(g->getWorldPosition(), QVector2D());
    QCOMPARE(g->getWorldRotation(), 0.0);
    // The world position is the centre, the Qt position the top left corner. A 900 x 450 module
    // centred at (0, 0) starts at (-450, -225); moved to (450, 225) it starts at (0, 0).
    QCOMPARE(g->getQtWorldPosition(), -half);
    g->setWorldPosition(half);
    QCOMPARE(g->getQtWorldPosition(), QVector2D());
    QCOMPARE(g->getPortCount(), ports);
    QCOMPARE(g->getBodyInputLocation().y(), -half.y());
    QCOMPARE(g->getDirectionVectorOutOfInput(), QVector2D(0, -1));

    // Swapping the arguments of atan2 and negating y puts 0 at the top: (0, -225) gives 0, (225,
    // 0) gives 90, (0, 225) gives 180. The left side comes out as -90, which adding 360 and fmod
    // turn into 270.
    const auto clockwiseAngle = [](QVector2D p) {
        // Measured clockwise on screen from straight up.
        return std::fmod(std::atan2(p.x(), -p.y()) * 180 / M_PI + 360, 360);
    };
    double previous = clockwiseAngle(g->getBodyInputLocation());
    for (int port = 0; port < ports; ++port) {
        const QVector2D p = g->getBodyPortLocation(port);
        const QVector2D d = g->getDirectionVectorFacingPort(port);
        QVERIFY2(qAbs(qAbs(p.x()) - half.x()) < 1e-3f || qAbs(qAbs(p.y()) - half.y()) < 1e-3f, QTest::toString(port));
        QCOMPARE(d.length(), 1.0f);
        // Finds the edge by the coordinate that lies at half the size. For the 1x1 port at (0,
        // 225) that is y, so outward is (0, 1) and the port's direction must be (0, -1). The x
        // test comes first, so a corner would count as a side edge.
        const QVector2D outward(qAbs(qAbs(p.x()) - half.x()) < 1e-3f ? (p.x() > 0 ? 1 : -1) : 0,
                                qAbs(qAbs(p.x()) - half.x()) < 1e-3f ? 0 : (p.y() > 0 ? 1 : -1));
        QCOMPARE(d, -outward);
        const double angle = clockwiseAngle(p);
        // Folding the difference keeps a step across the top positive: from 315 to 45 it is 90. A
        // port at the same angle as the one before gives 0 and fails.
        const double step = std::fmod(angle - previous + 360, 360);
        QVERIFY2(step > 0 && step < 360, QTest::toString(port));
        previous = angle;
    }
    // A port outside the footprint is no crash.
    QCOMPARE(g->getBodyPortLocation(ports), QVector2D());
    // Indexes are checked past both ends: `ports` is one beyond the last port, -1 one before the
    // first. Each gives the zero vector.
    QCOMPARE(g->getDirectionVectorFacingPort(-1), QVector2D());
}

void TestAbstractModuleGeometry::rotate_data()
{
    QTest::addColumn<QVector2D>("v");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QVector2D>("expected");
    // The top goes to the left at -90, and in the next row the right goes to the bottom at 90. The
    // degrees are written as doubles because QtTest requires the type of the column.
    QTest::newRow("input turned -90") << QVector2D(0, -225) << -90.0 << QVector2D(-225, 0);
    QTest::newRow("port turned 90") << QVector2D(225, 0) << 90.0 << QVector2D(0, 225);
    QTest::newRow("half turn") << QVector2D(1, 2) << 180.0 << QVector2D(-1, -2);
    QTest::newRow("no turn") << QVector2D(3, 4) << 0.0 << QVector2D(3, 4);
}

void TestAbstractModuleGeometry::rotate()
{
    QFETCH(QVector2D, v);
    QFETCH(double, degrees);
    QFETCH(QVector2D, expected);
    QVERIFY(near(MathUtilities::rotate(v, degrees), expected));
}

void TestAbstractModuleGeometry::signedAngle_data()
{
    QTest::addColumn<QVector2D>("a");
    QTest::addColumn<QVector2D>("b");
    QTest::addColumn<double>("expected");
    // The angle is the turn from a to b: from left to up is clockwise and positive, from right to
    // up is negative.
    QTest::newRow("quarter clockwise") << QVector2D(-1, 0) << QVector2D(0, -1) << 90.0;
    QTest::newRow("quarter anticlockwise") << QVector2D(1, 0) << QVector2D(0, -1) << -90.0;
    QTest::newRow("parallel") << QVector2D(0, -1) << QVector2D(0, -1) << -0.0;
    // The cross product is 0 here, as in the parallel row, so it gives no direction. The negative
    // sign is expected in both cases: -180 and -0.
    QTest::newRow("opposite") << QVector2D(1, 0) << QVector2D(-1, 0) << -180.0;
    QTest::newRow("lengths do not count") << QVector2D(2, 0) << QVector2D(3, 3) << 45.0;
    // Turned unit vectors whose cosine rounds past 1 still give a number.
    QTest::newRow("nearly parallel") << MathUtilities::rotate(QVector2D(0, -1), 90) << QVector2D(1, 0) << 0.0;
}

void TestAbstractModuleGeometry::signedAngle()
{
    QFETCH(QVector2D, a);
    QFETCH(QVector2D, b);
    QFETCH(double, expected);
    const double angle = MathUtilities::signedAngle(a, b);
    // A NaN fails as well, since every comparison with it is false. The difference cannot tell -0
    // from +0, hence the separate look at the sign bit.
    QVERIFY2(qAbs(angle - expected) < kAngleTolerance, QTest::toString(angle));
    // Parallel vectors give -0, not +0.
    if (std::signbit(expected))
        QVERIFY(std::signbit(angle));
}

void TestAbstractModuleGeometry::turnedGeometry()
{
    OneByOneModuleGeometry g;
    g.setWorldRotation(90);
    QCOMPARE(g.getWorldRotation(), 90.0);
    // Port 1 of a 1x1 module is at the bottom, opposite the input, so its direction into the
    // module equals the direction out of the input. Both are (0, -1) unturned and (1, 0) after 90
    // degrees.
    QVERIFY(near(g.getDirectionVectorFacingPort(1), QVector2D(1, 0)));
    QVERIFY(near(g.getDirectionVectorOutOfInput(), QVector2D(1, 0)));
    // Body locations do not turn with the module.
    QCOMPARE(g.getBodyPortLocation(1), QVector2D(0, 225));
}

void TestAbstractModuleGeometry::roundVector()
{
    // Halves round upwards, not away from zero: -1.5 becomes -1, where std::round would give -2.
    QCOMPARE(MathUtilities::roundVector(QVector2D(1.5f, -1.5f)), QVector2D(2, -1));
    QCOMPARE(MathUtilities::roundVector(QVector2D(224.99f, -0.4f)), QVector2D(225, 0));
}

FABRANE_TEST_MAIN(TestAbstractModuleGeometry)
#include "tst_abstractmodulegeometry.moc"
