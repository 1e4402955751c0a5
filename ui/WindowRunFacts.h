#pragma once

#include "diagnostics/AnalyticsRunFacts.h"

// The window's facts of the run as analytics reads them: the crash check's finding and the
// disconnection counters that the window keeps, and the skip mode of its profile tabs.
class WindowRunFacts : public AnalyticsRunFacts
{
public:
    // Hands the one instance to analytics; calling it again changes nothing.
    static void install();

    bool appClosingStartedPrevSession() const override;
    QVariantMap moduleDisconnectionsLifetime() const override;
    QVariantMap moduleDisconnectionsLastSession() const override;
    bool profileSkipMode() const override;
};
