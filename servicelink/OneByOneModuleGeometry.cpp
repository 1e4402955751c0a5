/*
 * Ports lie right, below and left of the centre, the input above.
 */
#include "servicelink/OneByOneModuleGeometry.h"

OneByOneModuleGeometry::OneByOneModuleGeometry()
    : AbstractModuleGeometry({{225, 0}, {0, 225}, {-225, 0}}, {0, -225}, {{-1, 0}, {0, -1}, {1, 0}}, {450, 450})
{
}
