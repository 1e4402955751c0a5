#pragma once

#include "servicelink/AbstractModuleGeometry.h"

// The 900 × 450 footprint of the slider.
class TwoByOneModuleGeometry : public AbstractModuleGeometry
{
public:
    TwoByOneModuleGeometry();
};
