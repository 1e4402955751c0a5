#pragma once

// What the C functions behind the fake host's suites share. Only the fake host's own sources include it.

#include "FakeHost.h"

#include <algorithm>
#include <string>

namespace FakeHostSuites {

constexpr ADOBESDK_Result kOk = kADOBESDK_NoError;

// Opaque objects the fake host hands out; the plug-in must give each back unchanged.
extern char sHostObject, sTransportObject, sCommandObject, sMixerObject, sMarkerObject, sLumetriObject;

typedef FakeHost::State State;

std::string num(int64_t value);
std::string num(int32_t value);
std::string num(float value);
std::string flag(bool value);
FakeHost& host();
std::string textOf(const ADOBESDK_String* text);

template <typename Ref>
void checkRef(Ref* ref, const void* expected, const char* family)
{
    if (static_cast<const void*>(ref) != expected)
        host().LedgerProblem(std::string("the ") + family + " suite was called with a reference it did not hand out");
}

// Every slot of a host suite that a plug-in has no business calling ends up here.
void trapSlot();

template <typename Suite>
void fillWithTraps(Suite& suite)
{
    static_assert(sizeof(Suite) % sizeof(ADOBESDK_ReservedSlot) == 0, "suites are tables of functions");
    auto* slots = reinterpret_cast<ADOBESDK_ReservedSlot*>(&suite);
    std::fill(slots, slots + sizeof(Suite) / sizeof(ADOBESDK_ReservedSlot), &trapSlot);
}

// The tables of the editing suites (transport, command, mixer, colour panel).
ADOBESDK_ControlSurfaceHostTransportSuite1 makeTransportSuite();
ADOBESDK_ControlSurfaceHostCommandSuite1 makeCommandSuite();
ADOBESDK_ControlSurfaceHostMixerSuite1 makeMixerSuite();
ADOBESDK_ControlSurfaceHostLumetriSuite1 makeLumetriSuite();

} // namespace FakeHostSuites
