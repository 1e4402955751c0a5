#include "QuorvelTransportFunctions.h"

#include "QuorvelLogger.h"

void QuorvelTransportFunctions::ProcessEvent(QuorvelControlSurface*, ADOBESDK_StringSuite1*, std::vector<std::string>& fields)
{
    QuorvelLogger::Log("Transport: " + (fields.empty() ? std::string() : fields[0]), true);
}
