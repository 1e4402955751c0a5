#include "QuorvelLumetriFunctions.h"

#include "QuorvelLogger.h"

void QuorvelLumetriFunctions::ProcessEvent(QuorvelControlSurface*, ADOBESDK_StringSuite1*, std::vector<std::string>& fields)
{
    QuorvelLogger::Log("Lumetri: " + (fields.empty() ? std::string() : fields[0]), true);
}
