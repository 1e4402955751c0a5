#pragma once

#include "servicelink/AbstractModuleGeometry.h"

// The 900 × 900 footprint of the modules with seven ports (the newer core).
class TwoByTwoModuleGeometry : public AbstractModuleGeometry
{
public:
    TwoByTwoModuleGeometry();
};
