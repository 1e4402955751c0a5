#include "servicelink/MathUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

QVector2D MathUtilities::rotate(QVector2D v, double degrees)
{
    const double theta = degrees * kRadiansPerDegree;
    const double x = v.x();
    const double y = v.y();
    return QVector2D(static_cast<float>(x * std::cos(theta) - y * std::sin(theta)),
                     static_cast<float>(x * std::sin(theta) + y * std::cos(theta)));
}

double MathUtilities::signedAngle(QVector2D a, QVector2D b)
{
    float cosine = QVector2D::dotProduct(a, b) / (a.length() * b.length());
    // Rounding can carry the cosine of (anti)parallel vectors just past 1 in single precision, where
    // the arc cosine has no value and a NaN would spread through the whole layout.
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    const float cross = a.x() * b.y() - a.y() * b.x();
    const float sign = cross > 0.0f ? 1.0f : -1.0f;
    return static_cast<double>(std::acos(cosine) * sign) * kDegreesPerRadian;
}

QVector2D MathUtilities::roundVector(QVector2D v)
{
    return QVector2D(static_cast<float>(std::floor(static_cast<double>(v.x()) + 0.5)),
                     static_cast<float>(std::floor(static_cast<double>(v.y()) + 0.5)));
}
