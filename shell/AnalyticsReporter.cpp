#include "shell/AnalyticsReporter.h"

namespace {
AnalyticsReporter* s_reporter = nullptr;
} // namespace

AnalyticsReporter::~AnalyticsReporter()
{
    // A reporter that goes away takes itself out, so that no caller reaches a destroyed object.
    if (s_reporter == this)
        s_reporter = nullptr;
}

AnalyticsReporter* AnalyticsReporter::reporter()
{
    return s_reporter;
}

void AnalyticsReporter::setInstance(AnalyticsReporter* reporter)
{
    s_reporter = reporter;
}
