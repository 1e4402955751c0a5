#pragma once

#include "ControlSurfaceHostInterface.h"

#include <limits>
#include <string>
#include <vector>

// How a colour-panel parameter moves: one dial step, and the range a dial or slider keeps it in.
struct LumetriScale {
    float step;
    float reserved; // carried with every row; nothing reads it
    float minimum;
    float maximum;
};

// The two ranges with a meaning of their own, both compared exactly.
constexpr float kHostRangeMinimum = std::numeric_limits<float>::min();     // with kHostRangeMaximum: the host's range
constexpr float kHostRangeMaximum = std::numeric_limits<float>::max();
inline bool IsHostRange(float minimum, float maximum)
{
    return minimum == kHostRangeMinimum && maximum == kHostRangeMaximum;
}
inline bool IsMessageRange(float minimum, float maximum) // both 0: the message supplies the range
{
    return minimum == 0.0f && maximum == 0.0f;
}

// One name of the colour panel's vocabulary: a parameter or a menu toggle.
class LumetriCommand
{
public:
    LumetriCommand(std::string name, int index, unsigned section);
    virtual ~LumetriCommand() = default;

    virtual void execute(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                         ADOBESDK_StringSuite1* stringSuite, std::vector<std::string> fields) const = 0;

    std::string name;
    int index;
    unsigned section;

protected:
    // Tells the host which panel section the command's action belongs to.
    void SelectSection(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite) const;
};
