/*
 * Stores a command's name, index and section, and hands that section to the host, leaving the out
 * argument unread.
 */
#include "LumetriCommand.h"

LumetriCommand::LumetriCommand(std::string name, int index, unsigned section)
    : name(std::move(name))
    , index(index)
    , section(section)
{
}

void LumetriCommand::SelectSection(ADOBESDK_ControlSurfaceHostLumetri* lumetri,
                                   ADOBESDK_ControlSurfaceHostLumetriSuite1* suite) const
{
    int32_t ignored = 0;
    suite->SetSection(lumetri, section, &ignored);
}
