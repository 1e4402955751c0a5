#pragma once

#include "LumetriCommand.h"

// A colour-panel menu (a switch or a list) that each message steps to its next value.
class LumetriToggle : public LumetriCommand
{
public:
    LumetriToggle(std::string name, int index, unsigned section);

    void execute(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                 ADOBESDK_StringSuite1* stringSuite, std::vector<std::string> fields) const override;
};
