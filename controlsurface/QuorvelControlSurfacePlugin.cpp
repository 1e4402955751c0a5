/*
 * Connects the host's C function tables to the C++ plug-in object. EntryPoint stores the host
 * identifier and the basic suite and copies out a function table; through it the host starts the
 * plug-in, creates instances and fetches the suite list, in which start-up has published the suite
 * that connects an instance. The pointers at file scope are shared by the instances, so the entry
 * point has to run before start-up, and start-up before Connect can pass on a string suite.
 * Shut-down gives everything back in the reverse order of acquisition.
 */
#include "QuorvelControlSurfacePlugin.h"

#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"
#include "QuorvelSocketConnection.h"

#include <new>

namespace {

const char kStringSuiteName[] = "ADOBESDK StringSuite";
// The same name and version must be used for acquiring and for releasing, because the host counts
// references for each such pair.
constexpr int32_t kStringSuiteVersion = 1;
const char kSuitesSuiteName[] = "SP Suites Suite";
constexpr int32_t kSuitesSuiteVersion = 2;
constexpr int32_t kPluginSuiteVersion = 1;

// Written by the entry point, start-up and shut-down only, while no listener thread exists.
uint32_t sHostIdentifier = 0;
// Borrowed from the host. The pointers below are obtained through it, directly or by way of the
// suites suite, so it has to be set first.
SPBasicSuite* sSPBasicSuite = nullptr;
ADOBESDK_StringSuite1* sStringSuite = nullptr;
SPSuitesSuite* sSPSuitesSuite = nullptr;
// Stays null when no list could be made; GetSuiteList then hands out null with a success result.
SPSuiteList* sSuiteList = nullptr;

const char16_t kPluginIDString[] = u"com.trelquista.controlsurfaceplugin";
const char16_t kPluginDisplayString[] = u"Vellacor";

// Undoes the cast made in CreatePluginInstance, so it is valid only for pointers that came from
// there. Null passes through as null.
QuorvelControlSurfacePlugin* instance(ADOBESDK_ControlSurfacePlugin* plugin)
{
    return reinterpret_cast<QuorvelControlSurfacePlugin*>(plugin);
}

// Nothing the host calls may let an exception into the host's frames.
template <typename Body>
ADOBESDK_Result guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        // A failed allocation, in new or while a log text is built, ends here and reaches the host
        // as a plain error result.
        return kADOBESDK_BadParameter;
    }
}

// Answers with an error until start-up has acquired the string suite, so the identifier and
// display name cannot be read before that. The cast relies on char16_t and the host's UTF-16 unit
// having the same 16-bit layout.
ADOBESDK_Result fillHostText(const char16_t* text, ADOBESDK_String* out)
{
    if (!sStringSuite || !sStringSuite->AllocateFromUTF16 || !out)
        return kADOBESDK_BadParameter;
    return sStringSuite->AllocateFromUTF16(reinterpret_cast<const ADOBESDK_UTF16Char*>(text), out);
}

ADOBESDK_Result ControlSurfacePlugin_Connect(ADOBESDK_ControlSurfacePlugin* plugin, ADOBESDK_ControlSurfaceHost* host,
                                             ADOBESDK_ControlSurface** out)
{
    return guarded([&]() -> ADOBESDK_Result {
        // The output is cleared once the pointers are checked, so if connecting throws, the host
        // is left with null and not with an old pointer.
        if (!plugin || !out)
            return kADOBESDK_BadParameter;
        *out = nullptr;
        *out = instance(plugin)->Connect(host);
        return kADOBESDK_NoError;
    });
}

ADOBESDK_Result ControlSurfacePlugin_Disconnect(ADOBESDK_ControlSurfacePlugin* plugin)
{
    return guarded([&]() -> ADOBESDK_Result {
        // A null instance has nothing to disconnect and counts as success.
        if (plugin)
            instance(plugin)->Disconnect();
        return kADOBESDK_NoError;
    });
}

ADOBESDK_Result ControlSurfacePlugin_GetPluginID(ADOBESDK_ControlSurfacePlugin*, ADOBESDK_String* out)
{
    return guarded([&]() -> ADOBESDK_Result { return fillHostText(kPluginIDString, out); });
}

ADOBESDK_Result ControlSurfacePlugin_GetPluginDisplayString(ADOBESDK_ControlSurfacePlugin*, ADOBESDK_String* out)
{
    return guarded([&]() -> ADOBESDK_Result { return fillHostText(kPluginDisplayString, out); });
}

// The plug-in keeps no settings and has no configuration dialog.
ADOBESDK_Result ControlSurfacePlugin_GetPluginSettings(ADOBESDK_ControlSurfacePlugin*, ADOBESDK_String*)
{
    return kADOBESDK_NotImplemented;
}

ADOBESDK_Result ControlSurfacePlugin_SetPluginSettings(ADOBESDK_ControlSurfacePlugin*, const ADOBESDK_String*)
{
    return kADOBESDK_NotImplemented;
}

ADOBESDK_Result ControlSurfacePlugin_HasConfigurationDialog(ADOBESDK_ControlSurfacePlugin*, unsigned char* out)
{
    // The flag is written although the call reports itself as not implemented, so a host that
    // looks only at the flag sees that there is no dialog.
    if (out)
        *out = 0;
    return kADOBESDK_NotImplemented;
}

ADOBESDK_Result ControlSurfacePlugin_RunConfigurationDialog(ADOBESDK_ControlSurfacePlugin*, void*, unsigned char*)
{
    return kADOBESDK_NotImplemented;
}

// The listener keeps running while the host has the plug-in suspended.
ADOBESDK_Result ControlSurfacePlugin_Suspend(ADOBESDK_ControlSurfacePlugin*) { return kADOBESDK_NoError; }
ADOBESDK_Result ControlSurfacePlugin_Resume(ADOBESDK_ControlSurfacePlugin*) { return kADOBESDK_NoError; }

// The host calls through this table by position, so the entries must keep the order of the suite's
// declaration. The suite list receives its address, which is why it has static storage.
const ADOBESDK_ControlSurfacePluginSuite1 sPluginSuite = {
    ControlSurfacePlugin_Connect,
    ControlSurfacePlugin_Disconnect,
    ControlSurfacePlugin_GetPluginID,
    ControlSurfacePlugin_GetPluginDisplayString,
    ControlSurfacePlugin_GetPluginSettings,
    ControlSurfacePlugin_SetPluginSettings,
    ControlSurfacePlugin_HasConfigurationDialog,
    ControlSurfacePlugin_RunConfigurationDialog,
    ControlSurfacePlugin_Suspend,
    ControlSurfacePlugin_Resume,
};

ADOBESDK_Result ControlSurfacePlugin_Startup()
{
    return guarded([]() -> ADOBESDK_Result {
        QuorvelLogger::Log("Startup", false);
        if (!sSPBasicSuite)
            return kADOBESDK_BadParameter;

        const void* suite = nullptr;
        ADOBESDK_Result result = sSPBasicSuite->AcquireSuite(kStringSuiteName, kStringSuiteVersion, &suite);
        if (result != kADOBESDK_NoError)
            return result;
        sStringSuite = static_cast<ADOBESDK_StringSuite1*>(const_cast<void*>(suite));

        // Cleared so that the string suite's pointer cannot be taken for the suites suite if the
        // host reports success without writing a pointer.
        suite = nullptr;
        result = sSPBasicSuite->AcquireSuite(kSuitesSuiteName, kSuitesSuiteVersion, &suite);
        if (result != kADOBESDK_NoError)
            return result;
        sSPSuitesSuite = static_cast<SPSuitesSuite*>(const_cast<void*>(suite));
        // Success without a pointer does not fail start-up: the plug-in goes on with no suite
        // published and a null list.
        if (!sSPSuitesSuite)
            return kADOBESDK_NoError;

        SPSuiteList* list = nullptr;
        if (sSPSuitesSuite->NewSuiteList(nullptr, nullptr, &list) == kADOBESDK_NoError && list) {
            sSuiteList = list;
            SPSuiteRef token = nullptr;
            sSPSuitesSuite->AddSuite(sSuiteList, nullptr, kADOBESDK_ControlSurfacePluginSuite, kPluginSuiteVersion,
                                     kPluginSuiteVersion, &sPluginSuite, &token);
            // Without a list the control-surface suites have nowhere to go; they are left out.
            QuorvelControlSurface::RegisterSuites(sSPSuitesSuite, sSuiteList);
        }
        return kADOBESDK_NoError;
    });
}

// Releases only what start-up really acquired, so that a start-up that stopped half-way is undone exactly.
ADOBESDK_Result ControlSurfacePlugin_Shutdown()
{
    return guarded([]() -> ADOBESDK_Result {
        QuorvelLogger::Log("Shutdown", true);
        // The list goes first, because freeing it needs the suites suite that is released next.
        if (sSuiteList && sSPSuitesSuite)
            sSPSuitesSuite->FreeSuiteList(sSuiteList);
        sSuiteList = nullptr;
        if (sSPSuitesSuite && sSPBasicSuite)
            sSPBasicSuite->ReleaseSuite(kSuitesSuiteName, kSuitesSuiteVersion);
        sSPSuitesSuite = nullptr;
        if (sStringSuite && sSPBasicSuite)
            sSPBasicSuite->ReleaseSuite(kStringSuiteName, kStringSuiteVersion);
        // With the pointers cleared, a second shut-down finds nothing to release, and a new
        // start-up begins from the same state as the first.
        sStringSuite = nullptr;
        return kADOBESDK_NoError;
    });
}

// Ownership passes to the host, which gives the instance back through DeletePluginInstance.
ADOBESDK_Result ControlSurfacePlugin_CreatePluginInstance(ADOBESDK_ControlSurfacePlugin** out)
{
    return guarded([&]() -> ADOBESDK_Result {
        if (!out)
            return kADOBESDK_BadParameter;
        *out = reinterpret_cast<ADOBESDK_ControlSurfacePlugin*>(new QuorvelControlSurfacePlugin());
        return kADOBESDK_NoError;
    });
}

ADOBESDK_Result ControlSurfacePlugin_DeletePluginInstance(ADOBESDK_ControlSurfacePlugin* plugin)
{
    return guarded([&]() -> ADOBESDK_Result {
        // The destructor disconnects, so an instance that is still connected takes its listener
        // and control surface down with it. Deleting null does nothing.
        delete instance(plugin);
        return kADOBESDK_NoError;
    });
}

// The list is lent, not given: it stays owned here and is freed at shut-down.
ADOBESDK_Result ControlSurfacePlugin_GetSuiteList(SPSuiteList** out)
{
    if (!out)
        return kADOBESDK_BadParameter;
    *out = sSuiteList;
    return kADOBESDK_NoError;
}

// The order must match the host's structure; EntryPoint copies the whole table into the memory the
// host supplies.
const ADOBESDK_ControlSurfacePluginFuncs sControlSurfacePluginFuncs = {
    ControlSurfacePlugin_Startup,
    ControlSurfacePlugin_Shutdown,
    ControlSurfacePlugin_CreatePluginInstance,
    ControlSurfacePlugin_DeletePluginInstance,
    ControlSurfacePlugin_GetSuiteList,
};

// Serves only the log line in Connect; a host that is not listed can connect all the same.
const char* hostName(uint32_t hostIdentifier)
{
    switch (hostIdentifier) {
    case kADOBESDK_HostAudition:
        return "Audition";
    case kADOBESDK_HostPremierePro:
        return "Premiere Pro";
    default:
        return "Unknown Host";
    }
}

} // namespace

QuorvelControlSurfacePlugin::~QuorvelControlSurfacePlugin()
{
    // Covers an instance deleted without a Disconnect. After an earlier Disconnect both pointers
    // are null and nothing is deleted twice.
    Disconnect();
}

ADOBESDK_ControlSurface* QuorvelControlSurfacePlugin::Connect(ADOBESDK_ControlSurfaceHost* host)
{
    // The host pairs every Connect with a Disconnect; a second Connect first ends the first connection,
    // so that no listener is left holding the port.
    if (mControlSurface || mSocketConnection)
        Disconnect();
    QuorvelLogger::Log(std::string("Connecting to ") + hostName(sHostIdentifier), true);
    // Stored in the member at once, so if a later step throws, the surface still has an owner and
    // goes with the next Disconnect or the destructor.
    mControlSurface = new QuorvelControlSurface(sHostIdentifier, sSPBasicSuite, sStringSuite);
    mControlSurface->SetControlSurfaceHost(host);
    // The host's suites are in place before the listener can take the first message.
    mSocketConnection = new QuorvelSocketConnection(mControlSurface, sStringSuite);
    return mControlSurface->GetControlSurfaceRef();
}

// Undoes Connect in reverse order. Both pointers are nulled after deletion, so it can be called at
// any time, connected or not.
void QuorvelControlSurfacePlugin::Disconnect()
{
    QuorvelLogger::Log("Disconnecting", true);
    // The listener ends before any host suite is released, so no handler can use a released suite.
    if (mSocketConnection) {
        delete mSocketConnection;
        mSocketConnection = nullptr;
    }
    if (mControlSurface) {
        mControlSurface->SetControlSurfaceHost(nullptr);
        delete mControlSurface;
        mControlSurface = nullptr;
    }
}

extern "C" ADOBESDK_Result EntryPoint(SPBasicSuite* basicSuite, void*, void*, uint32_t hostIdentifier,
                                      ADOBESDK_ControlSurfacePluginFuncs* pluginFuncs)
{
    // Both values are stored before the arguments are checked. If the basic suite is null,
    // start-up finds it null as well and also refuses.
    sHostIdentifier = hostIdentifier;
    sSPBasicSuite = basicSuite;
    if (!basicSuite || !pluginFuncs)
        return kADOBESDK_BadParameter;
    *pluginFuncs = sControlSurfacePluginFuncs;
    return kADOBESDK_NoError;
}
