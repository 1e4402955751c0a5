/*
 * Gives the base class the square footprint's edge points around a central origin.
 */
#include "servicelink/TwoByTwoModuleGeometry.h"

// Points and directions correspond by index: {450, -225} on the right edge has {-1, 0}, pointing
// inward.
TwoByTwoModuleGeometry::TwoByTwoModuleGeometry()
    : AbstractModuleGeometry({{450, -225}, {450, 225}, {225, 450}, {-225, 450}, {-450, 225}, {-450, -225}, {-225, -450}},
                             {225, -450}, {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}}, {900, 900})
{
}
