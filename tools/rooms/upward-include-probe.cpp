// Compiled as a room would be; it must fail at the second include: the room's own header is in
// reach, the header of the room above it is not.
#include FABRANE_PROBE_OWN_HEADER
#include FABRANE_PROBE_ABOVE_HEADER
