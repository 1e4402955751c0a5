#pragma once

#include <string>

// The plug-in's one report sink. Inside a host nothing is written anywhere: the host has no console
// for us, and the service gets no answers. Tests of this library (linked in, not loaded) may watch the
// reports through an observer.
class QuorvelLogger
{
public:
    typedef void (*Observer)(const std::string& text, bool flag);

    static void Log(std::string text, bool flag);

    // Not part of the plug-in's interface to the host: the observer is hidden in the loaded library.
    static void SetObserver(Observer observer);
};
