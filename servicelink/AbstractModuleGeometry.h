#pragma once

#include <QVector2D>
#include <QVector>

// A module's rectangular footprint with its ports and its input, in body coordinates (origin at the
// footprint's centre; x right, y down; one module unit is 450), together with where the module lies
// and how it is turned in layout coordinates. The subclasses only fill in the data of their footprint.
// Ports are numbered clockwise on screen, starting after the input, which always lies on the top edge.
class AbstractModuleGeometry
{
public:
    virtual ~AbstractModuleGeometry();

    void setWorldPosition(QVector2D position);
    QVector2D getWorldPosition() const;
    // The footprint's top-left corner as it would lie unrotated; views place the module's item there
    // and turn it about its centre.
    QVector2D getQtWorldPosition() const;
    void setWorldRotation(double degrees);
    double getWorldRotation() const;

    int getPortCount() const;
    // Port operations answer (0, 0) for a port the footprint does not have.
    QVector2D getBodyPortLocation(int port) const;
    QVector2D getBodyInputLocation() const;
    // The direction from the port into the footprint, turned with the module.
    QVector2D getDirectionVectorFacingPort(int port) const;
    // The direction out of the footprint at its input, turned with the module.
    QVector2D getDirectionVectorOutOfInput() const;

protected:
    AbstractModuleGeometry(const QVector<QVector2D>& bodyPortLocations, QVector2D bodyInputLocation,
                           const QVector<QVector2D>& portDirections, QVector2D size);

    QVector<QVector2D> bodyPortLocations;
    QVector2D bodyInputLocation;
    QVector<QVector2D> portDirections;
    QVector2D outOfInputDirection;
    QVector2D qtOffset;
    QVector2D worldPosition;
    double worldRotation = 0.0;
};
