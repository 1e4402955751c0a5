/*
 * Connects this plug-in's surface object with the host in both directions. SetControlSurfaceHost
 * first returns the suites held so far, then acquires the host suite, preferring version 2, and
 * uses its getters to fill a suite and reference pair for each service. In the other direction the
 * Get...Ref methods hand the host pointers to this object's base parts, through which it reports
 * changes. The version number kept from one call to the next selects the table of suite versions,
 * so that a suite is released under the version it was acquired with.
 */
#include "QuorvelControlSurface.h"

#include "FieldNumbers.h"
#include "HostText.h"
#include "QuorvelLogger.h"

// Host suite, transport, command, mixer, marker, colour panel. The colour panel only comes with the
// second version of the host suite.
namespace {

// The host holds each of our suites' references as this object seen as that suite's base.
template <typename Base, typename Ref>
ADOBESDK_Result handOut(Base* self, Ref** out)
{
    // A missing output pointer is an error here, unlike in GetControlSurfaceFlags and
    // GetMaxChannelStripCount, which skip the write and report success.
    if (!out)
        return kADOBESDK_BadParameter;
    *out = reinterpret_cast<Ref*>(self);
    // The reference is a plain pointer into this object, with no count behind it, and is good only
    // while the object lives.
    return kADOBESDK_NoError;
}

} // namespace

// Indexed by SuiteSlot. The 0 for the colour panel never reaches the host: that suite is not
// acquired under version 1, and ReleaseHostSuite skips a null suite.
const int32_t QuorvelControlSurface::mSuiteVersions1[kSlotCount] = {1, 1, 1, 1, 1, 0};
const int32_t QuorvelControlSurface::mSuiteVersions2[kSlotCount] = {2, 1, 1, 1, 1, 1};

QuorvelControlSurface::QuorvelControlSurface(unsigned int hostIdentifier, SPBasicSuite* basicSuite,
                                             ADOBESDK_StringSuite1* stringSuite)
    : mHostIdentifier(hostIdentifier)
    , mBasicSuite(basicSuite)
    , mStringSuite(stringSuite)
{
}

// Returns no suites to the host; SetControlSurfaceHost with null does that and has to come before
// destruction.
QuorvelControlSurface::~QuorvelControlSurface() = default;

ADOBESDK_ControlSurface* QuorvelControlSurface::GetControlSurfaceRef()
{
    // The static_cast moves the pointer to the ControlSurfaceBase part before the type is
    // reinterpreted. With several bases the parts lie at different addresses, so reinterpreting
    // `this` directly could give the wrong one.
    return reinterpret_cast<ADOBESDK_ControlSurface*>(static_cast<adobesdk::ControlSurfaceBase*>(this));
}

// Does nothing for a suite that is not held, so it can run for every slot after a partial
// acquisition. The name and version have to be those given to AcquireSuite.
template <typename Suite, typename Ref>
void QuorvelControlSurface::ReleaseHostSuite(const char* name, int32_t version, Suite*& suite, Ref*& ref)
{
    if (!suite)
        return;
    // Cleared before the suite goes back, as a reference is of use only together with its suite.
    ref = nullptr;
    if (mBasicSuite)
        mBasicSuite->ReleaseSuite(name, version);
    suite = nullptr;
}

// Leaves the pair null when any step fails, provided it was null before, which the release in
// SetControlSurfaceHost ensures. That call has also tested mBasicSuite, which is used here without
// a test.
template <typename Suite, typename Ref, typename Getter>
void QuorvelControlSurface::AcquireHostSuite(const char* name, int32_t version, Suite*& suite, Ref*& ref,
                                             Getter getRef, ADOBESDK_ControlSurfaceHost* host)
{
    const void* acquired = nullptr;
    if (mBasicSuite->AcquireSuite(name, version, &acquired) != kADOBESDK_NoError || !acquired)
        return;
    suite = static_cast<Suite*>(const_cast<void*>(acquired));
    Ref* filled = nullptr;
    // A suite without its reference is useless to the message handlers, so the acquisition is
    // undone at once; otherwise it would stay counted with nobody left to release it.
    if (!getRef || getRef(host, &filled) != kADOBESDK_NoError) {
        mBasicSuite->ReleaseSuite(name, version);
        suite = nullptr;
        return;
    }
    // The getter may report success and still give null, so users of a pair test the reference as
    // well as the suite.
    ref = filled;
}

// The services go first and the host suite last, because their references came from its getters.
void QuorvelControlSurface::ReleaseHostSuites(const int32_t* versions)
{
    ReleaseHostSuite(kADOBESDK_ControlSurfaceHostTransportSuite, versions[kTransportSlot], mHostTransportSuite,
                     mHostTransportRef);
    ReleaseHostSuite(kADOBESDK_ControlSurfaceHostCommandSuite, versions[kCommandSlot], mHostCommandSuite,
                     mHostCommandRef);
    ReleaseHostSuite(kADOBESDK_ControlSurfaceHostMixerSuite, versions[kMixerSlot], mHostMixerSuite, mHostMixerRef);
    ReleaseHostSuite(kADOBESDK_ControlSurfaceHostMarkerSuite, versions[kMarkerSlot], mHostMarkerSuite,
                     mHostMarkerRef);
    ReleaseHostSuite(kADOBESDK_ControlSurfaceHostLumetriSuite, versions[kLumetriSlot], mHostLumetriSuite,
                     mHostLumetriRef);
    if (mHostSuite) {
        if (mBasicSuite)
            mBasicSuite->ReleaseSuite(kADOBESDK_ControlSurfaceHostSuite, versions[kHostSlot]);
        mHostSuite = nullptr;
    }
    mHost = nullptr;
}

void QuorvelControlSurface::SetControlSurfaceHost(ADOBESDK_ControlSurfaceHost* host)
{
    // Chosen from the version of the previous acquisition, since the release below needs it. On
    // the first call the version is 1 and nothing is held, so the release changes nothing.
    const int32_t* versions = nullptr;
    if (mHostSuiteVersion == 1)
        versions = mSuiteVersions1;
    else if (mHostSuiteVersion == 2)
        versions = mSuiteVersions2;
    if (!versions) {
        QuorvelLogger::Log("Version error while setting control surface host", true);
        return;
    }

    // Runs before the test for a null host, which is how a null host comes to mean release only.
    ReleaseHostSuites(versions);
    if (!host || !mBasicSuite)
        return;

    const void* acquired = nullptr;
    // Version 2 is tried first, as it alone brings the colour panel. The version member and the
    // table change together, and only on success; if both attempts fail, the old version stays and
    // mHostSuite is null.
    if (mBasicSuite->AcquireSuite(kADOBESDK_ControlSurfaceHostSuite, 2, &acquired) == kADOBESDK_NoError && acquired) {
        mHostSuite = static_cast<ADOBESDK_ControlSurfaceHostSuite2*>(const_cast<void*>(acquired));
        mHostSuiteVersion = 2;
        versions = mSuiteVersions2;
    } else if (mBasicSuite->AcquireSuite(kADOBESDK_ControlSurfaceHostSuite, 1, &acquired) == kADOBESDK_NoError
               && acquired) {
        // Version 1 is the prefix of version 2 without its last function, which is never called then.
        mHostSuite = static_cast<ADOBESDK_ControlSurfaceHostSuite2*>(const_cast<void*>(acquired));
        mHostSuiteVersion = 1;
        versions = mSuiteVersions1;
    }
    QuorvelLogger::Log("Using version " + FieldNumbers::Text(mHostSuiteVersion), true);
    if (!mHostSuite)
        return;

    // Each service is acquired independently: one that fails leaves its own pair null and the
    // others usable.
    AcquireHostSuite(kADOBESDK_ControlSurfaceHostTransportSuite, versions[kTransportSlot], mHostTransportSuite,
                     mHostTransportRef, mHostSuite->GetTransportRef, host);
    AcquireHostSuite(kADOBESDK_ControlSurfaceHostCommandSuite, versions[kCommandSlot], mHostCommandSuite,
                     mHostCommandRef, mHostSuite->GetCommandRef, host);
    AcquireHostSuite(kADOBESDK_ControlSurfaceHostMixerSuite, versions[kMixerSlot], mHostMixerSuite, mHostMixerRef,
                     mHostSuite->GetMixerRef, host);
    AcquireHostSuite(kADOBESDK_ControlSurfaceHostMarkerSuite, versions[kMarkerSlot], mHostMarkerSuite,
                     mHostMarkerRef, mHostSuite->GetMarkerRef, host);
    // The test has to surround the call, because the argument itself reads GetLumetriRef, a field
    // past the end of a version 1 suite.
    if (mHostSuiteVersion >= 2)
        AcquireHostSuite(kADOBESDK_ControlSurfaceHostLumetriSuite, versions[kLumetriSlot], mHostLumetriSuite,
                         mHostLumetriRef, mHostSuite->GetLumetriRef, host);

    // The host is remembered once at least one service could be acquired.
    if (mHostTransportSuite || mHostCommandSuite || mHostMixerSuite || mHostMarkerSuite || mHostLumetriSuite)
        mHost = host;
}

// Static, as it needs no surface object. The surface suite is registered under both versions, so
// hosts asking for either find it; the others exist in version 1 only.
void QuorvelControlSurface::RegisterSuites(SPSuitesSuite* suites, SPSuiteList* list)
{
    adobesdk::ControlSurfaceBase::RegisterSuite(suites, list, 1);
    adobesdk::ControlSurfaceBase::RegisterSuite(suites, list, 2);
    adobesdk::ControlSurfaceTransportBase::RegisterSuite(suites, list, 1);
    adobesdk::ControlSurfaceCommandBase::RegisterSuite(suites, list, 1);
    adobesdk::ControlSurfaceMixerBase::RegisterSuite(suites, list, 1);
    adobesdk::ControlSurfaceMarkerBase::RegisterSuite(suites, list, 1);
    adobesdk::ControlSurfaceLumetriBase::RegisterSuite(suites, list, 1);
}

std::string QuorvelControlSurface::ToUtf8Text(const ADOBESDK_String* text) const
{
    return HostText::ToUtf8(mStringSuite, text);
}

ADOBESDK_Result QuorvelControlSurface::GetControlSurfaceFlags(unsigned int* flags) const
{
    // No flag is ever set.
    if (flags)
        *flags = 0;
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::GetTransportRef(ADOBESDK_ControlSurfaceTransport** out)
{
    // The cast to the exact base happens before handOut, which lets the compiler adjust the
    // address; the other getters below depend on the same step.
    return handOut(static_cast<adobesdk::ControlSurfaceTransportBase*>(this), out);
}

ADOBESDK_Result QuorvelControlSurface::GetMixerRef(ADOBESDK_ControlSurfaceMixer** out)
{
    return handOut(static_cast<adobesdk::ControlSurfaceMixerBase*>(this), out);
}

ADOBESDK_Result QuorvelControlSurface::GetMarkerRef(ADOBESDK_ControlSurfaceMarker** out)
{
    return handOut(static_cast<adobesdk::ControlSurfaceMarkerBase*>(this), out);
}

ADOBESDK_Result QuorvelControlSurface::GetCommandRef(ADOBESDK_ControlSurfaceCommand** out)
{
    return handOut(static_cast<adobesdk::ControlSurfaceCommandBase*>(this), out);
}

ADOBESDK_Result QuorvelControlSurface::GetLumetriRef(ADOBESDK_ControlSurfaceLumetri** out)
{
    return handOut(static_cast<adobesdk::ControlSurfaceLumetriBase*>(this), out);
}

ADOBESDK_Result QuorvelControlSurface::Update() { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::GetConfigIdentifier(unsigned short**, unsigned int*) const { return kADOBESDK_NoError; }
// The transport states and the time display are accepted and not kept, as nothing here shows them.
ADOBESDK_Result QuorvelControlSurface::SetPlayState(bool) { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::SetStopState(bool) { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::SetRecordState(bool) { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::SetForwardState(bool) { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::SetRewindState(bool) { return kADOBESDK_NoError; }
ADOBESDK_Result QuorvelControlSurface::SetTimeDisplay(unsigned int, const ADOBESDK_String*) { return kADOBESDK_NoError; }

ADOBESDK_Result QuorvelControlSurface::GetMaxChannelStripCount(unsigned int* count)
{
    // The upper limit told to the host; the number of channels in use arrives through
    // SetChannelCount.
    if (count)
        *count = 1000;
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::SetChannelCount(unsigned int count)
{
    // One atomic store, so a GetChannelCount on another thread gets either the old count or the
    // new one.
    mChannelCount.store(count);
    QuorvelLogger::Log("Channels: " + FieldNumbers::Text(static_cast<uint32_t>(count)), true);
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::ModeChanged(unsigned int mode)
{
    QuorvelLogger::Log("Mode Changed: " + FieldNumbers::Text(static_cast<uint32_t>(mode)), true);
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::ParameterValueChanged(const ADOBESDK_String* name, float value)
{
    // Only logged: no parameter value is stored, so a handler cannot read it back from this
    // object.
    QuorvelLogger::Log("Parameter Value Changed: " + ToUtf8Text(name) + " = " + FieldNumbers::Text(double(value)), true);
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::MenuValueChanged(const ADOBESDK_String* name, const ADOBESDK_String* value)
{
    QuorvelLogger::Log("Menu Value Changed: " + ToUtf8Text(name) + " = " + ToUtf8Text(value), true);
    return kADOBESDK_NoError;
}

ADOBESDK_Result QuorvelControlSurface::AllChanged()
{
    QuorvelLogger::Log("All Changed!", true);
    return kADOBESDK_NoError;
}
