/*
 * Holds one borrowed lookup: installing replaces the earlier one, and uninstalling a lookup
 * already replaced leaves its successor.
 */
#include "assignments/ApplicationLookup.h"

namespace {

ApplicationLookup* s_lookup = nullptr;

} // namespace

void ApplicationLookup::install(ApplicationLookup* lookup)
{
    s_lookup = lookup;
}

void ApplicationLookup::uninstall(ApplicationLookup* lookup)
{
    if (s_lookup == lookup)
        s_lookup = nullptr;
}

ApplicationLookup* ApplicationLookup::installed()
{
    return s_lookup;
}
