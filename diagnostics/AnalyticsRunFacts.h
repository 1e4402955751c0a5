#pragma once

#include <QVariantMap>

// The facts of this run that analytics events carry and that the window keeps: how the previous run
// ended, the module disconnection counters and the profile tabs' skip mode. The window hands its
// facts in with setInstance() when it starts; until it has, and in a run without a window, the facts
// are those of a window that has not started (the defaults below). Callers never own the facts.
class AnalyticsRunFacts
{
public:
    virtual ~AnalyticsRunFacts();

    // Whether the previous run had begun a real close (the start-up crash check's finding); false.
    virtual bool appClosingStartedPrevSession() const;
    // Module disconnections per uuid, each a map of the module's type to its count: over the
    // installation's life, and in the previous run; empty.
    virtual QVariantMap moduleDisconnectionsLifetime() const;
    virtual QVariantMap moduleDisconnectionsLastSession() const;
    // Whether switching skips the profiles of other applications; true, the tabs' initial value.
    virtual bool profileSkipMode() const;

    // The facts handed in, else the defaults.
    static const AnalyticsRunFacts& current();
    static void setInstance(const AnalyticsRunFacts* facts);
};
