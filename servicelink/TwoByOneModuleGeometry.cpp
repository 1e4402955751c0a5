/*
 * Gives the base class edge points around a central origin, with inward directions in matching
 * order.
 */
#include "servicelink/TwoByOneModuleGeometry.h"

TwoByOneModuleGeometry::TwoByOneModuleGeometry()
    : AbstractModuleGeometry({{225, -225}, {450, 0}, {225, 225}, {-225, 225}, {-450, 0}}, {-225, -225},
                             {{0, 1}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}}, {900, 450})
{
}
