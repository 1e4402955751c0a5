/*
 * Runs a menu command in two steps: SelectSection names the command's panel section to the host,
 * then ChangeMenuValue gets its index and the message's fields.
 */
#include "LumetriToggle.h"

#include "QuorvelLumetriFunctions.h"

LumetriToggle::LumetriToggle(std::string name, int index, unsigned section)
    : LumetriCommand(std::move(name), index, section)
{
}

void LumetriToggle::execute(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                            ADOBESDK_StringSuite1* stringSuite, std::vector<std::string> fields) const
{
    SelectSection(lumetri, suite);
    QuorvelLumetriFunctions::ChangeMenuValue(lumetri, suite, stringSuite, index, fields);
}
