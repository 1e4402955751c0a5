#pragma once

#include "ControlSurfaceHostInterface.h"

class QuorvelControlSurface;
class QuorvelSocketConnection;

// One plug-in instance as the host holds it. While connected it owns the control surface, which holds
// the host's suites, and the listener, whose thread feeds the service's messages to the handlers.
class QuorvelControlSurfacePlugin
{
public:
    QuorvelControlSurfacePlugin() = default;
    ~QuorvelControlSurfacePlugin();
    QuorvelControlSurfacePlugin(const QuorvelControlSurfacePlugin&) = delete;
    QuorvelControlSurfacePlugin& operator=(const QuorvelControlSurfacePlugin&) = delete;

    ADOBESDK_ControlSurface* Connect(ADOBESDK_ControlSurfaceHost* host);
    void Disconnect();

private:
    QuorvelControlSurface* mControlSurface = nullptr;
    QuorvelSocketConnection* mSocketConnection = nullptr;
};

// The library's one export.
extern "C" __attribute__((visibility("default"))) ADOBESDK_Result
EntryPoint(SPBasicSuite* basicSuite, void* hostReserved, void* hostPlugin, uint32_t hostIdentifier,
           ADOBESDK_ControlSurfacePluginFuncs* pluginFuncs);
