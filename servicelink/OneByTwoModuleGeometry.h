#pragma once

#include "servicelink/AbstractModuleGeometry.h"

// The 450 × 900 footprint of the modules with five ports other than the slider.
class OneByTwoModuleGeometry : public AbstractModuleGeometry
{
public:
    OneByTwoModuleGeometry();
};
