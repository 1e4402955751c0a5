#pragma once

#include "servicelink/AbstractModuleGeometry.h"

// The 450 × 450 footprint of every module with three ports, and of a module whose ports fit no footprint.
class OneByOneModuleGeometry : public AbstractModuleGeometry
{
public:
    OneByOneModuleGeometry();
};
