#pragma once

#include "LumetriCommand.h"

// A colour-panel parameter that a dial turns, a dial press resets and a slider sets.
class LumetriParam : public LumetriCommand
{
public:
    LumetriParam(std::string name, int index, unsigned section, const LumetriScale& scale);

    void execute(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                 ADOBESDK_StringSuite1* stringSuite, std::vector<std::string> fields) const override;

    LumetriScale scale;
};
