/*
 * Combines footprint data fixed at construction with a position and a rotation that may change at
 * any time. Locations of ports and input are returned as stored, in body coordinates, while
 * directions are turned by the current rotation at each call, so a change needs no recalculation.
 */
#include "servicelink/AbstractModuleGeometry.h"

#include "servicelink/MathUtilities.h"

AbstractModuleGeometry::AbstractModuleGeometry(const QVector<QVector2D>& bodyPortLocations,
                                               QVector2D bodyInputLocation, const QVector<QVector2D>& portDirections,
                                               QVector2D size)
    : bodyPortLocations(bodyPortLocations)
    , bodyInputLocation(bodyInputLocation)
    , portDirections(portDirections)
    , outOfInputDirection(0.0f, -1.0f)
    , qtOffset(-size / 2.0f)
{
}

AbstractModuleGeometry::~AbstractModuleGeometry() = default;

void AbstractModuleGeometry::setWorldPosition(QVector2D position)
{
    worldPosition = position;
}

QVector2D AbstractModuleGeometry::getWorldPosition() const
{
    return worldPosition;
}

QVector2D AbstractModuleGeometry::getQtWorldPosition() const
{
    // The offset is minus half the size: a 450 by 450 footprint centred at (1000, 1000) gives
    // (775, 775), whatever its rotation.
    return worldPosition + qtOffset;
}

void AbstractModuleGeometry::setWorldRotation(double degrees)
{
    worldRotation = degrees;
}

double AbstractModuleGeometry::getWorldRotation() const
{
    return worldRotation;
}

int AbstractModuleGeometry::getPortCount() const
{
    return bodyPortLocations.size();
}

QVector2D AbstractModuleGeometry::getBodyPortLocation(int port) const
{
    // value() returns a default vector for a port out of range, where at() would assert.
    return bodyPortLocations.value(port);
}

QVector2D AbstractModuleGeometry::getBodyInputLocation() const
{
    return bodyInputLocation;
}

QVector2D AbstractModuleGeometry::getDirectionVectorFacingPort(int port) const
{
    return MathUtilities::rotate(portDirections.value(port), worldRotation);
}

QVector2D AbstractModuleGeometry::getDirectionVectorOutOfInput() const
{
    return MathUtilities::rotate(outOfInputDirection, worldRotation);
}
