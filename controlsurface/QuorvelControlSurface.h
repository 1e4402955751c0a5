/*
 * Declares the object that sits between the host and the message handlers: the host calls its
 * overrides, the handlers use its getters. All the host pointers start null, are filled by
 * SetControlSurfaceHost and are cleared by the next call of it, so handlers fetch them when needed
 * and test them for null. The class keeps a suite and a reference for each service, plus the
 * version that tells how to release them.
 */
#pragma once

#include "ControlSurfaceBases.h"

#include <atomic>
#include <cstdint>
#include <string>

// This plug-in's control surface: answers the host's control-surface suites and holds the host's own
// transport, command, mixer, marker and colour-panel suites for the message handlers.
class QuorvelControlSurface : public adobesdk::ControlSurfaceBase,
                              public adobesdk::ControlSurfaceTransportBase,
                              public adobesdk::ControlSurfaceCommandBase,
                              public adobesdk::ControlSurfaceMixerBase,
                              public adobesdk::ControlSurfaceMarkerBase,
                              public adobesdk::ControlSurfaceLumetriBase
{
public:
    // Stores the pointers and asks the host for nothing; until SetControlSurfaceHost is called,
    // all the suite getters return null.
    QuorvelControlSurface(unsigned int hostIdentifier, SPBasicSuite* basicSuite, ADOBESDK_StringSuite1* stringSuite);
    ~QuorvelControlSurface() override;

    // A copy would release the same host suites a second time, and the references given to the
    // host point into one particular object.
    QuorvelControlSurface(const QuorvelControlSurface&) = delete;
    QuorvelControlSurface& operator=(const QuorvelControlSurface&) = delete;

    // Releases what the previous host left, then acquires the suites of `host`; null only releases.
    void SetControlSurfaceHost(ADOBESDK_ControlSurfaceHost* host);

    // Points into this object, so it must not be used after the object is gone.
    ADOBESDK_ControlSurface* GetControlSurfaceRef();
    unsigned int GetControlSurfaceHostID() const { return mHostIdentifier; }
    // Reads 1 before any host is set and keeps its last value after a release, so it does not tell
    // whether a host is present.
    int GetHostSuiteVersion() const { return mHostSuiteVersion; }

    // A suite and its reference belong together: a call through the suite takes the reference as
    // its argument. Pointers taken from these getters go stale at the next SetControlSurfaceHost.
    ADOBESDK_ControlSurfaceHostTransportSuite1* GetHostTransportSuite() const { return mHostTransportSuite; }
    ADOBESDK_ControlSurfaceHostTransport* GetHostTransportRef() const { return mHostTransportRef; }
    ADOBESDK_ControlSurfaceHostCommandSuite1* GetHostCommandSuite() const { return mHostCommandSuite; }
    ADOBESDK_ControlSurfaceHostCommand* GetHostCommandRef() const { return mHostCommandRef; }
    ADOBESDK_ControlSurfaceHostMixerSuite1* GetHostMixerSuite() const { return mHostMixerSuite; }
    ADOBESDK_ControlSurfaceHostMixer* GetHostMixerRef() const { return mHostMixerRef; }
    ADOBESDK_ControlSurfaceHostMarkerSuite1* GetHostMarkerSuite() const { return mHostMarkerSuite; }
    ADOBESDK_ControlSurfaceHostMarker* GetHostMarkerRef() const { return mHostMarkerRef; }
    // Stays null with a version 1 host, even when the other services are there.
    ADOBESDK_ControlSurfaceHostLumetriSuite1* GetHostLumetriSuite() const { return mHostLumetriSuite; }
    ADOBESDK_ControlSurfaceHostLumetri* GetHostLumetriRef() const { return mHostLumetriRef; }

    unsigned int GetChannelCount() const { return mChannelCount.load(); }

    static void RegisterSuites(SPSuitesSuite* suites, SPSuiteList* list);

    // The host's queries and reports.
    using adobesdk::ControlSurfaceBase::GetConfigIdentifier;
    ADOBESDK_Result GetControlSurfaceFlags(unsigned int* flags) const override;
    ADOBESDK_Result GetTransportRef(ADOBESDK_ControlSurfaceTransport** out) override;
    ADOBESDK_Result GetMixerRef(ADOBESDK_ControlSurfaceMixer** out) override;
    ADOBESDK_Result GetMarkerRef(ADOBESDK_ControlSurfaceMarker** out) override;
    ADOBESDK_Result GetCommandRef(ADOBESDK_ControlSurfaceCommand** out) override;
    ADOBESDK_Result GetLumetriRef(ADOBESDK_ControlSurfaceLumetri** out) override;
    ADOBESDK_Result Update() override;
    // Declaring this name would hide the base's other functions of the same name; the using
    // declaration above keeps them visible.
    ADOBESDK_Result GetConfigIdentifier(unsigned short** identifier, unsigned int* length) const override;
    ADOBESDK_Result SetPlayState(bool state) override;
    ADOBESDK_Result SetStopState(bool state) override;
    ADOBESDK_Result SetRecordState(bool state) override;
    ADOBESDK_Result SetForwardState(bool state) override;
    ADOBESDK_Result SetRewindState(bool state) override;
    ADOBESDK_Result SetTimeDisplay(unsigned int format, const ADOBESDK_String* text) override;
    ADOBESDK_Result GetMaxChannelStripCount(unsigned int* count) override;
    ADOBESDK_Result SetChannelCount(unsigned int count) override;
    ADOBESDK_Result ModeChanged(unsigned int mode) override;
    ADOBESDK_Result ParameterValueChanged(const ADOBESDK_String* name, float value) override;
    ADOBESDK_Result MenuValueChanged(const ADOBESDK_String* name, const ADOBESDK_String* value) override;
    ADOBESDK_Result AllChanged() override;

private:
    // The order has to match the values in both version tables. A new slot goes before kSlotCount,
    // which sizes the tables, and needs a value in each; one left out would silently become 0.
    enum SuiteSlot { kHostSlot, kTransportSlot, kCommandSlot, kMixerSlot, kMarkerSlot, kLumetriSlot, kSlotCount };
    static const int32_t mSuiteVersions1[kSlotCount];
    static const int32_t mSuiteVersions2[kSlotCount];

    // Takes the table that was in force at acquisition, not the one for the coming host.
    void ReleaseHostSuites(const int32_t* versions);
    // `suite` and `ref` are references to the members themselves, so one body serves all the
    // services; Getter is the type of the matching function pointer in the host suite.
    template <typename Suite, typename Ref, typename Getter>
    void AcquireHostSuite(const char* name, int32_t version, Suite*& suite, Ref*& ref, Getter getRef,
                          ADOBESDK_ControlSurfaceHost* host);
    template <typename Suite, typename Ref>
    void ReleaseHostSuite(const char* name, int32_t version, Suite*& suite, Ref*& ref);
    std::string ToUtf8Text(const ADOBESDK_String* text) const;

    // Changes only when a host suite has been acquired, and takes only the values 1 and 2. The
    // next release depends on it, so it must not be altered while suites are held.
    int32_t mHostSuiteVersion = 1;
    unsigned int mHostIdentifier;
    SPBasicSuite* mBasicSuite;
    // Typed as version 2 even when a version 1 suite is held; mHostSuiteVersion tells whether its
    // last function may be read.
    ADOBESDK_ControlSurfaceHostSuite2* mHostSuite = nullptr;
    ADOBESDK_ControlSurfaceHostTransportSuite1* mHostTransportSuite = nullptr;
    ADOBESDK_ControlSurfaceHostCommandSuite1* mHostCommandSuite = nullptr;
    ADOBESDK_ControlSurfaceHostMixerSuite1* mHostMixerSuite = nullptr;
    ADOBESDK_ControlSurfaceHostMarkerSuite1* mHostMarkerSuite = nullptr;
    ADOBESDK_ControlSurfaceHostLumetriSuite1* mHostLumetriSuite = nullptr;
    ADOBESDK_StringSuite1* mStringSuite;
    ADOBESDK_ControlSurfaceHost* mHost = nullptr;
    // Non-null only while the matching suite is held, since both are set and cleared together.
    ADOBESDK_ControlSurfaceHostTransport* mHostTransportRef = nullptr;
    ADOBESDK_ControlSurfaceHostCommand* mHostCommandRef = nullptr;
    ADOBESDK_ControlSurfaceHostMixer* mHostMixerRef = nullptr;
    ADOBESDK_ControlSurfaceHostMarker* mHostMarkerRef = nullptr;
    ADOBESDK_ControlSurfaceHostLumetri* mHostLumetriRef = nullptr;
    // Atomic, unlike the pointers above, so the count can be read while the host reports a new
    // one.
    std::atomic<unsigned int> mChannelCount{0};
};
