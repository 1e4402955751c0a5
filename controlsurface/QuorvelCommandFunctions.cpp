#include "QuorvelCommandFunctions.h"

#include "QuorvelLogger.h"

void QuorvelCommandFunctions::ProcessEvent(QuorvelControlSurface*, ADOBESDK_StringSuite1*, const std::vector<std::string>& fields)
{
    QuorvelLogger::Log("Command: " + (fields.empty() ? std::string() : fields[0]), true);
}
