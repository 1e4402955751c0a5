/*
 * Ports run clockwise from upper right to upper left; the input is on top.
 */
#include "servicelink/OneByTwoModuleGeometry.h"

OneByTwoModuleGeometry::OneByTwoModuleGeometry()
    : AbstractModuleGeometry({{225, -225}, {225, 225}, {0, 450}, {-225, 225}, {-225, -225}}, {0, -450},
                             {{-1, 0}, {-1, 0}, {0, -1}, {1, 0}, {1, 0}}, {450, 900})
{
}
