/*
 * Turns the host's plain C calls into virtual C++ calls and gives each virtual operation a default
 * answer. Every suite has a constant table of lambdas; an entry takes the reference and the
 * arguments, and forward casts the reference back to the matching base, runs the operation and
 * returns its result. RegisterSuite passes the table's address to the host through addSuite, which
 * has to succeed before the host can acquire the suite by name and version. The tables are filled
 * by position, so their order must follow the structs of the host interface header.
 */
#include "ControlSurfaceBases.h"

namespace adobesdk {
namespace {

// Not zero, so the host sees an error rather than a success that did nothing. The defaults below
// return it without writing their out parameters, so a caller must look at the result before
// reading them.
constexpr ADOBESDK_Result kNotImplemented = kADOBESDK_NotImplemented;

// Calls `operation` on the object behind a reference the plug-in handed out. Nothing the host calls may
// let an exception through into the host's frames, so any escaping one becomes a bad-parameter answer.
template <typename Base, typename Ref, typename Operation>
ADOBESDK_Result forward(Ref* ref, Operation&& operation) noexcept
{
    // Tested before the cast because the operation takes the object by C++ reference, which must
    // not be bound through a null pointer. Only this argument is tested; other null pointers reach
    // the operation as they came.
    if (!ref)
        return kADOBESDK_BadParameter;
    try {
        // The cast adjusts no address, so the plug-in must hand out a pointer to exactly this Base
        // part of its object. A class deriving from several bases has to be converted to the right
        // base pointer first and only then cast to the reference type; casting the derived pointer
        // directly could yield the address of another base part and so call through the wrong
        // virtual table.
        return operation(*reinterpret_cast<Base*>(ref));
    } catch (...) {
        // The same code as for a null reference, so the result alone does not tell the two apart.
        // Whatever the operation changed before it threw stays changed.
        return kADOBESDK_BadParameter;
    }
}

// The function table arrives as an untyped pointer, so the compiler cannot notice a table paired
// with the wrong suite name. Each RegisterSuite below has to keep its name and its table together.
ADOBESDK_Result addSuite(SPSuitesSuite* suites, SPSuiteList* list, const char* name, int32_t version,
                         const void* functions)
{
    // Without the suite functions there is nothing to call, and without a list there is nothing to
    // add to, so the host is not called at all.
    if (!suites || !list)
        return kADOBESDK_BadParameter;
    // AddSuite wants a place for the host's handle of the added suite. No later step here needs
    // the handle, so it is dropped on return.
    SPSuiteRef token = nullptr;
    // The one number serves as both API and internal version: version 2 is added as 2 and 2. The
    // null argument is the owning plug-in, which this interface leaves at 0. The host's result
    // goes back unchanged, so a refusal reaches the caller of RegisterSuite.
    return suites->AddSuite(list, nullptr, name, version, version, functions, &token);
}

// The interface header declares this type without defining it, so to the host a reference is only
// an address. The lambdas must still take exactly this pointer type, or they would not convert to
// the table's function pointers.
typedef ADOBESDK_ControlSurface SurfaceRef;
// The outer lambdas capture nothing, which is what lets them become plain function pointers. The
// table has static storage, so the address given to the host stays valid while the plug-in library
// is loaded.
const ADOBESDK_ControlSurfaceSuite1 sControlSurfaceSuite = {
    [](SurfaceRef* r, ADOBESDK_String* out) {
        // A single argument selects the text overload of GetConfigIdentifier, not the one with a
        // length. The inner lambda may capture by reference because forward runs it before this
        // call returns.
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetConfigIdentifier(out); });
    },
    [](SurfaceRef* r, uint32_t* flags) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetControlSurfaceFlags(flags); });
    },
    [](SurfaceRef* r, ADOBESDK_ControlSurfaceTransport** out) {
        // This entry and the four after it give out the references that come back as first
        // argument in the other tables. An override must store the address of the matching base
        // part, here the ControlSurfaceTransportBase, because forward casts it straight back to
        // that type.
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetTransportRef(out); });
    },
    [](SurfaceRef* r, ADOBESDK_ControlSurfaceMixer** out) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetMixerRef(out); });
    },
    [](SurfaceRef* r, ADOBESDK_ControlSurfaceMarker** out) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetMarkerRef(out); });
    },
    [](SurfaceRef* r, ADOBESDK_ControlSurfaceCommand** out) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetCommandRef(out); });
    },
    [](SurfaceRef* r, ADOBESDK_ControlSurfaceLumetri** out) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.GetLumetriRef(out); });
    },
    [](SurfaceRef* r) {
        return forward<ControlSurfaceBase>(r, [&](ControlSurfaceBase& b) { return b.Update(); });
    },
};

typedef ADOBESDK_ControlSurfaceTransport TransportRef;
typedef ControlSurfaceTransportBase TB;
// The first seven entries have the same signature, so a wrong order still compiles: with the first
// two swapped, a stop notice from the host would arrive in SetPlayState. Check the order against
// the struct, not against the class declarations.
const ADOBESDK_ControlSurfaceTransportSuite1 sTransportSuite = {
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetStopState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetPlayState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetRecordState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetRewindState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetForwardState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetCycleState(s); }); },
    [](TransportRef* r, bool s) { return forward<TB>(r, [&](TB& b) { return b.SetPauseState(s); }); },
    [](TransportRef* r, uint32_t format, const ADOBESDK_String* text) {
        // The text is passed on untested. An override should allow for a text whose opaque pointer
        // is null, which is how the interface marks one that was never filled.
        return forward<TB>(r, [&](TB& b) { return b.SetTimeDisplay(format, text); });
    },
};

typedef ADOBESDK_ControlSurfaceCommand CommandRef;
typedef ControlSurfaceCommandBase CB;
// The second entry turns an index into an identifier text, and the three after it take such an
// identifier. The third and fifth have identical signatures, so swapping them would compile and
// return command identifiers as display names.
const ADOBESDK_ControlSurfaceCommandSuite1 sCommandSuite = {
    [](CommandRef* r, uint32_t* count) { return forward<CB>(r, [&](CB& b) { return b.GetUserButtonCount(count); }); },
    [](CommandRef* r, uint32_t index, ADOBESDK_String* id) {
        return forward<CB>(r, [&](CB& b) { return b.GetUserButtonIDAtIndex(index, id); });
    },
    [](CommandRef* r, const ADOBESDK_String* id, ADOBESDK_String* name) {
        return forward<CB>(r, [&](CB& b) { return b.GetUserButtonDisplayName(id, name); });
    },
    [](CommandRef* r, const ADOBESDK_String* id, const ADOBESDK_String* command) {
        return forward<CB>(r, [&](CB& b) { return b.SetUserButtonCommandID(id, command); });
    },
    [](CommandRef* r, const ADOBESDK_String* id, ADOBESDK_String* command) {
        return forward<CB>(r, [&](CB& b) { return b.GetUserButtonCommandID(id, command); });
    },
};

typedef ADOBESDK_ControlSurfaceMixer MixerRef;
typedef ControlSurfaceMixerBase MB;
// ADOBESDK_ChannelID is a plain uint32_t, so the entries for ChannelConfigChanged,
// SetChannelOffset and SetChannelCount look alike to the compiler. Only their position keeps a
// channel identifier from being taken for an offset or a count.
const ADOBESDK_ControlSurfaceMixerSuite1 sMixerSuite = {
    [](MixerRef* r, uint32_t* count) { return forward<MB>(r, [&](MB& b) { return b.GetMaxChannelStripCount(count); }); },
    [](MixerRef* r, ADOBESDK_ChannelID c) { return forward<MB>(r, [&](MB& b) { return b.ChannelConfigChanged(c); }); },
    [](MixerRef* r) { return forward<MB>(r, [&](MB& b) { return b.SelectionChanged(); }); },
    [](MixerRef* r, ADOBESDK_ChannelID c, int32_t kind, bool s) {
        // Neither the channel nor the kind is range-checked. The interface uses channel 0 for "no
        // channel", so an override has to decide what to do with it.
        return forward<MB>(r, [&](MB& b) { return b.SetChannelState(c, kind, s); });
    },
    [](MixerRef* r, ADOBESDK_ChannelID c, int32_t mode) {
        return forward<MB>(r, [&](MB& b) { return b.SetAutomationMode(c, mode); });
    },
    [](MixerRef* r, uint32_t offset) { return forward<MB>(r, [&](MB& b) { return b.SetChannelOffset(offset); }); },
    [](MixerRef* r, uint32_t count) { return forward<MB>(r, [&](MB& b) { return b.SetChannelCount(count); }); },
    [](MixerRef* r, bool s) { return forward<MB>(r, [&](MB& b) { return b.SetRudeSoloState(s); }); },
    [](MixerRef* r, ADOBESDK_ChannelID c, int32_t component, bool bypassed) {
        return forward<MB>(r, [&](MB& b) { return b.SetComponentBypass(c, component, bypassed); });
    },
    [](MixerRef* r, ADOBESDK_ChannelID c, int32_t component, int32_t parameter, float value) {
        // Component and parameter are both int32_t, so exchanging them would go unnoticed; keep
        // the order of the struct.
        return forward<MB>(r, [&](MB& b) { return b.SetComponentParameter(c, component, parameter, value); });
    },
};

typedef ADOBESDK_ControlSurfaceMarker MarkerRef;
typedef ControlSurfaceMarkerBase KB;
// The first entry carries one marker number, while the second carries no data, so an override of
// RebuildMarkers has to get what it needs by itself.
const ADOBESDK_ControlSurfaceMarkerSuite1 sMarkerSuite = {
    [](MarkerRef* r, uint32_t marker) { return forward<KB>(r, [&](KB& b) { return b.MarkerChanged(marker); }); },
    [](MarkerRef* r) { return forward<KB>(r, [&](KB& b) { return b.RebuildMarkers(); }); },
};

typedef ADOBESDK_ControlSurfaceLumetri LumetriRef;
typedef ControlSurfaceLumetriBase LB;
// Parameter values travel as floats and menu values as texts, hence separate entries for the two.
// AllChanged names no item, so a surface that caches values has to treat all of them as out of
// date.
const ADOBESDK_ControlSurfaceLumetriSuite1 sLumetriSuite = {
    [](LumetriRef* r, uint32_t mode) { return forward<LB>(r, [&](LB& b) { return b.ModeChanged(mode); }); },
    [](LumetriRef* r, const ADOBESDK_String* name, float value) {
        return forward<LB>(r, [&](LB& b) { return b.ParameterValueChanged(name, value); });
    },
    [](LumetriRef* r, const ADOBESDK_String* name, const ADOBESDK_String* value) {
        return forward<LB>(r, [&](LB& b) { return b.MenuValueChanged(name, value); });
    },
    [](LumetriRef* r) { return forward<LB>(r, [&](LB& b) { return b.AllChanged(); }); },
};

} // namespace

// Being the first virtual function defined outside the class, the destructor makes compilers that
// follow the Itanium C++ ABI emit the virtual table in this one object file.
ControlSurfaceBase::~ControlSurfaceBase() = default;
ADOBESDK_Result ControlSurfaceBase::GetConfigIdentifier(ADOBESDK_String*) const { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetControlSurfaceFlags(unsigned int*) const { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetTransportRef(ADOBESDK_ControlSurfaceTransport**) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetMixerRef(ADOBESDK_ControlSurfaceMixer**) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetMarkerRef(ADOBESDK_ControlSurfaceMarker**) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetCommandRef(ADOBESDK_ControlSurfaceCommand**) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetLumetriRef(ADOBESDK_ControlSurfaceLumetri**) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::Update() { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetConfigIdentifier(unsigned short**, unsigned int*) const { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetPlayState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetStopState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetRecordState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetForwardState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetRewindState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetTimeDisplay(unsigned int, const ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::GetMaxChannelStripCount(unsigned int*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::SetChannelCount(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::ModeChanged(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::ParameterValueChanged(const ADOBESDK_String*, float) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::MenuValueChanged(const ADOBESDK_String*, const ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceBase::AllChanged() { return kNotImplemented; }
// Static, so it can run before any surface object exists. The version is not compared with the
// table; versions 1 and 2 of this suite have the same functions, so this table fits both, and
// offering both takes two calls.
ADOBESDK_Result ControlSurfaceBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceSuite, version, &sControlSurfaceSuite);
}

ControlSurfaceTransportBase::~ControlSurfaceTransportBase() = default;
ADOBESDK_Result ControlSurfaceTransportBase::SetStopState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetPlayState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetRecordState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetRewindState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetForwardState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetCycleState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetPauseState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceTransportBase::SetTimeDisplay(unsigned int, const ADOBESDK_String*) { return kNotImplemented; }
// The host calls through the struct of the version it acquired, so pass only a version whose
// layout equals that of sTransportSuite.
ADOBESDK_Result ControlSurfaceTransportBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceTransportSuite, version, &sTransportSuite);
}

ControlSurfaceCommandBase::~ControlSurfaceCommandBase() = default;
ADOBESDK_Result ControlSurfaceCommandBase::GetUserButtonCount(unsigned int*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceCommandBase::GetUserButtonIDAtIndex(unsigned int, ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceCommandBase::GetUserButtonDisplayName(const ADOBESDK_String*, ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceCommandBase::SetUserButtonCommandID(const ADOBESDK_String*, const ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceCommandBase::GetUserButtonCommandID(const ADOBESDK_String*, ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceCommandBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceCommandSuite, version, &sCommandSuite);
}

ControlSurfaceMixerBase::~ControlSurfaceMixerBase() = default;
ADOBESDK_Result ControlSurfaceMixerBase::GetMaxChannelStripCount(unsigned int*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::ChannelConfigChanged(ADOBESDK_ChannelID) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SelectionChanged() { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetChannelState(ADOBESDK_ChannelID, int, bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetAutomationMode(ADOBESDK_ChannelID, int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetChannelOffset(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetChannelCount(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetRudeSoloState(bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetComponentBypass(ADOBESDK_ChannelID, int, bool) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::SetComponentParameter(ADOBESDK_ChannelID, int, int, float) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMixerBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceMixerSuite, version, &sMixerSuite);
}

ControlSurfaceMarkerBase::~ControlSurfaceMarkerBase() = default;
ADOBESDK_Result ControlSurfaceMarkerBase::MarkerChanged(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMarkerBase::RebuildMarkers() { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceMarkerBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceMarkerSuite, version, &sMarkerSuite);
}

ControlSurfaceLumetriBase::~ControlSurfaceLumetriBase() = default;
ADOBESDK_Result ControlSurfaceLumetriBase::ModeChanged(unsigned int) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceLumetriBase::ParameterValueChanged(const ADOBESDK_String*, float) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceLumetriBase::MenuValueChanged(const ADOBESDK_String*, const ADOBESDK_String*) { return kNotImplemented; }
ADOBESDK_Result ControlSurfaceLumetriBase::AllChanged() { return kNotImplemented; }
// Registering only makes the suite available. Calls reach an object through a reference from
// GetLumetriRef, so a surface that leaves that getter at its default still answers kNotImplemented
// when asked for one.
ADOBESDK_Result ControlSurfaceLumetriBase::RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version)
{
    return addSuite(suites, list, kADOBESDK_ControlSurfaceLumetriSuite, version, &sLumetriSuite);
}

} // namespace adobesdk
