#pragma once

#include <QVector2D>

// 2-D vector helpers for the module layout. Layout coordinates have y pointing down, so a positive
// angle turns clockwise on screen, the same sense as a QML item's rotation.
class MathUtilities
{
public:
    // `v` turned by `degrees`.
    static QVector2D rotate(QVector2D v, double degrees);
    // The signed angle from `a` to `b` in degrees, from -180 up to but not including 180; positive
    // when b lies clockwise of a on screen. Parallel vectors give -0, opposite ones -180.
    static double signedAngle(QVector2D a, QVector2D b);
    // Each component to the nearest whole number, halves upward.
    static QVector2D roundVector(QVector2D v);
};
