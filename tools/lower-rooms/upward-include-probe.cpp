// Compiled as a lower room would be; it must fail, because the window's header is out of reach.
#include "shell/Logger.h"
#include "ui/QuorvelWindow.h"
