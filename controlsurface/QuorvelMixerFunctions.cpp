#include "QuorvelMixerFunctions.h"

#include "QuorvelLogger.h"

void QuorvelMixerFunctions::ProcessEvent(QuorvelControlSurface*, ADOBESDK_StringSuite1*, std::vector<std::string>& fields)
{
    QuorvelLogger::Log("Mixer: " + (fields.empty() ? std::string() : fields[0]), true);
}
