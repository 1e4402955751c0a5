#pragma once

// The start-up crash check: what the previous run's flags say about how it ended. Constructed once
// by the entry point, before anything of this run writes the flags; the construction re-arms them,
// so that this run counts as crashed until its clean end clears "crashed" again.
class CrashFinder
{
public:
    CrashFinder();

    // Set by the main window once it has handled the previous crash.
    bool crashHandled = false;
    // "crashed" was still set: the previous run did not end cleanly.
    bool crashedLastSession = false;
    // "appClosingStarted" was set: the previous run had begun to close.
    bool appClosingStartedLastSession = false;
};
