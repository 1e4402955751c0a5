#include "platform/SystemLog.h"

#include <cstdio>

namespace olvanet {

namespace {
SystemLogSink currentSink = nullptr;
}

void systemLog(const std::string& line)
{
    if (currentSink) {
        currentSink(line);
        return;
    }
    // One write per line, so that lines of concurrent writers in the runtime's process stay whole.
    const std::string text = "Olvanet: " + line + '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void setSystemLogSink(SystemLogSink sink)
{
    currentSink = sink;
}

} // namespace olvanet
