#pragma once

#include "platform/PrivateFiles.h"

// Why the logger refused its log folder when it set up the log file; no cause when it did not (or
// has not set it up yet).
PrivateFiles::Refusal logFolderRefusal();
