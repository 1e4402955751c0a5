#pragma once

#include <string>

namespace olvanet {

// One line to the system log of the process that loaded the add-on (standard error here).
void systemLog(const std::string& line);

// Where the lines go instead, for tests; null restores the system log.
using SystemLogSink = void (*)(const std::string& line);
void setSystemLogSink(SystemLogSink sink);

} // namespace olvanet
