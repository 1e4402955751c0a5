#include "QuorvelMarkerFunctions.h"

#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"

void QuorvelMarkerFunctions::ProcessEvent(QuorvelControlSurface* surface, std::vector<std::string>& fields)
{
    QuorvelLogger::Log("Marker: " + (fields.empty() ? std::string() : fields[0]), true);
    if (!surface)
        return;
    // The host's marker functions are held for this family, but no marker message calls one yet.
    (void)surface->GetHostMarkerRef();
    (void)surface->GetHostMarkerSuite();
}
