#include "FakeHost.h"

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<FakeHost*> sCurrent{nullptr};
constexpr ADOBESDK_Result kOk = kADOBESDK_NoError;

// Opaque objects the fake host hands out; the plug-in must give each back unchanged.
char sHostObject, sTransportObject, sCommandObject, sMixerObject, sMarkerObject, sLumetriObject;

typedef FakeHost::State State;

std::string num(int64_t value)
{
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string num(int32_t value)
{
    return num(int64_t(value));
}

std::string num(float value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

FakeHost& host()
{
    return *FakeHost::Current();
}

std::string textOf(const ADOBESDK_String* text)
{
    if (!text || !text->opaque)
        return "<null>";
    if (!host().TextAlive(text->opaque)) {
        host().LedgerProblem("a host text was used after it was freed");
        return "<freed>";
    }
    return *static_cast<const std::string*>(text->opaque);
}

template <typename Ref>
void checkRef(Ref* ref, const void* expected, const char* family)
{
    if (static_cast<const void*>(ref) != expected)
        host().LedgerProblem(std::string("the ") + family + " suite was called with a reference it did not hand out");
}

// Every slot of a host suite that a plug-in has no business calling ends up here.
void trapSlot()
{
    FakeHost* h = FakeHost::Current();
    if (!h)
        return;
    h->Record("trap", -1, "reserved", {});
    h->LedgerProblem("a reserved suite slot was called");
}

template <typename Suite>
void fillWithTraps(Suite& suite)
{
    static_assert(sizeof(Suite) % sizeof(ADOBESDK_ReservedSlot) == 0, "suites are tables of functions");
    auto* slots = reinterpret_cast<ADOBESDK_ReservedSlot*>(&suite);
    std::fill(slots, slots + sizeof(Suite) / sizeof(ADOBESDK_ReservedSlot), &trapSlot);
}

std::string utf16ToUtf8(const ADOBESDK_UTF16Char* text)
{
    std::string out;
    for (size_t i = 0; text && text[i]; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- basic suite, suites suite, string suite

ADOBESDK_Result basicAcquire(const char* name, int32_t version, const void** suite)
{
    FakeHost& h = host();
    h.Record("basic", 0, "AcquireSuite", {name ? name : "<null>", num(version)});
    const void* offered = name ? h.OfferedSuite(name, version) : nullptr;
    if (!offered || !suite)
        return FakeHost::kFailure;
    *suite = offered;
    h.LedgerAcquire(name, version);
    return kOk;
}

ADOBESDK_Result basicRelease(const char* name, int32_t version)
{
    FakeHost& h = host();
    h.Record("basic", 1, "ReleaseSuite", {name ? name : "<null>", num(version)});
    return h.LedgerRelease(name ? name : "", version);
}

ADOBESDK_Result suitesNewList(void*, void*, SPSuiteList** out)
{
    FakeHost& h = host();
    h.Record("suites", 0, "NewSuiteList", {});
    if (h.options().suiteListFails || !out)
        return FakeHost::kFailure;
    *out = h.NewList();
    return kOk;
}

ADOBESDK_Result suitesFreeList(SPSuiteList* list)
{
    FakeHost& h = host();
    h.Record("suites", 1, "FreeSuiteList", {});
    if (!h.FreeList(list))
        h.LedgerProblem("a suite list was freed that the host did not make");
    return kOk;
}

ADOBESDK_Result suitesAdd(SPSuiteList* list, void*, const char* name, int32_t apiVersion, int32_t internalVersion,
                          const void* functions, SPSuiteRef* token)
{
    FakeHost& h = host();
    h.Record("suites", 2, "AddSuite", {name ? name : "<null>", num(apiVersion), num(internalVersion)});
    if (!name || !functions)
        return kADOBESDK_BadParameter;
    if (token)
        *token = nullptr;
    return h.AddListSuite(list, name, apiVersion, functions);
}

ADOBESDK_Result stringDispose(ADOBESDK_String* text)
{
    FakeHost& h = host();
    h.Record("string", 0, "DisposeString", {text && text->opaque && h.TextAlive(text->opaque)
                                                 ? *static_cast<std::string*>(text->opaque) : "<invalid>"});
    if (!text || !h.FreeText(text->opaque)) {
        h.LedgerProblem("a host text was freed that is not alive");
        return kADOBESDK_BadParameter;
    }
    text->opaque = nullptr;
    return kOk;
}

ADOBESDK_Result stringFromUtf8(const ADOBESDK_UTF8Char* utf8, ADOBESDK_String* out)
{
    FakeHost& h = host();
    const std::string text = utf8 ? reinterpret_cast<const char*>(utf8) : "";
    h.Record("string", 1, "AllocateFromUTF8", {text});
    if (!utf8 || !out || h.Fails("AllocateFromUTF8"))
        return FakeHost::kFailure;
    out->opaque = h.NewText(text);
    return kOk;
}

ADOBESDK_Result stringToUtf8(const ADOBESDK_String* text, ADOBESDK_UTF8Char* buffer, uint32_t* ioLength)
{
    FakeHost& h = host();
    const std::string value = textOf(text);
    h.Record("string", 2, "CopyToUTF8String", {value, ioLength ? num(int64_t(*ioLength)) : "<null>"});
    if (!text || !text->opaque || !buffer || !ioLength || *ioLength == 0 || h.Fails("CopyToUTF8String"))
        return FakeHost::kFailure;
    const size_t count = std::min<size_t>(value.size(), *ioLength - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = 0;
    *ioLength = uint32_t(count);
    return kOk;
}

ADOBESDK_Result stringFromUtf16(const ADOBESDK_UTF16Char* utf16, ADOBESDK_String* out)
{
    FakeHost& h = host();
    const std::string text = utf16ToUtf8(utf16);
    h.Record("string", 3, "AllocateFromUTF16", {text});
    if (!utf16 || !out)
        return FakeHost::kFailure;
    out->opaque = h.NewText(text);
    return kOk;
}

// ---- the host suite and its references

template <typename Ref>
ADOBESDK_Result handOut(ADOBESDK_ControlSurfaceHost* hostObject, Ref** out, const char* family, int position,
                        const char* function, void* object)
{
    FakeHost& h = host();
    h.Record("host", position, function, {});
    checkRef(hostObject, &sHostObject, "host");
    if (!out || h.options().failingReferences.count(family))
        return FakeHost::kFailure;
    *out = reinterpret_cast<Ref*>(object);
    return kOk;
}

ADOBESDK_ControlSurfaceHostSuite2 makeHostSuite()
{
    ADOBESDK_ControlSurfaceHostSuite2 s;
    s.GetCommandRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostCommand** out) {
        return handOut(o, out, "command", 0, "GetCommandRef", &sCommandObject);
    };
    s.GetMarkerRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostMarker** out) {
        return handOut(o, out, "marker", 1, "GetMarkerRef", &sMarkerObject);
    };
    s.GetMixerRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostMixer** out) {
        return handOut(o, out, "mixer", 2, "GetMixerRef", &sMixerObject);
    };
    s.GetTransportRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostTransport** out) {
        return handOut(o, out, "transport", 3, "GetTransportRef", &sTransportObject);
    };
    s.GetLumetriRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostLumetri** out) {
        return handOut(o, out, "lumetri", 4, "GetLumetriRef", &sLumetriObject);
    };
    return s;
}

// ---- transport

typedef ADOBESDK_ControlSurfaceHostTransport TransportRef;

// A transport button: recorded, checked, and applied to the state unless the test made it fail.
ADOBESDK_Result transportCall(TransportRef* ref, int position, const char* function,
                              const std::function<void(State&)>& effect = nullptr, std::vector<std::string> args = {})
{
    FakeHost& h = host();
    h.Record("transport", position, function, std::move(args));
    checkRef(ref, &sTransportObject, "transport");
    if (h.Fails(function))
        return FakeHost::kFailure;
    if (effect) {
        std::lock_guard<std::mutex> lock(h.StateMutex());
        effect(h.UnlockedState());
    }
    return kOk;
}

ADOBESDK_ControlSurfaceHostTransportSuite1 makeTransportSuite()
{
    ADOBESDK_ControlSurfaceHostTransportSuite1 s;
    fillWithTraps(s);
    s.BeginRewind = [](TransportRef* r) { return transportCall(r, 0, "BeginRewind"); };
    s.EndRewind = [](TransportRef* r) { return transportCall(r, 1, "EndRewind"); };
    s.BeginForward = [](TransportRef* r) { return transportCall(r, 2, "BeginForward"); };
    s.EndForward = [](TransportRef* r) { return transportCall(r, 3, "EndForward"); };
    s.Stop = [](TransportRef* r) {
        return transportCall(r, 4, "Stop", [](State& st) { st.playing = false; st.stopped = true; });
    };
    s.Play = [](TransportRef* r) {
        return transportCall(r, 5, "Play", [](State& st) { st.playing = true; st.stopped = false; });
    };
    s.Pause = [](TransportRef* r) { return transportCall(r, 7, "Pause"); };
    s.ToggleCycle = [](TransportRef* r) { return transportCall(r, 8, "ToggleCycle"); };
    s.GotoPrevious = [](TransportRef* r) { return transportCall(r, 9, "GotoPrevious"); };
    s.GotoNext = [](TransportRef* r) { return transportCall(r, 10, "GotoNext"); };
    s.GotoStart = [](TransportRef* r) { return transportCall(r, 11, "GotoStart"); };
    s.ShuttleLeft = [](TransportRef* r) { return transportCall(r, 12, "ShuttleLeft"); };
    s.ShuttleStop = [](TransportRef* r) { return transportCall(r, 13, "ShuttleStop"); };
    s.ShuttleRight = [](TransportRef* r) { return transportCall(r, 14, "ShuttleRight"); };
    s.Jog = [](TransportRef* r, int32_t mode, float amount, float scale) {
        return transportCall(r, 15, "Jog", nullptr, {num(mode), num(amount), num(scale)});
    };
    s.GetStopState = [](TransportRef* r, bool* stopped) {
        return transportCall(r, 18, "GetStopState", [stopped](State& st) { if (stopped) *stopped = st.stopped; });
    };
    s.GetPlayState = [](TransportRef* r, bool* playing) {
        return transportCall(r, 19, "GetPlayState", [playing](State& st) { if (playing) *playing = st.playing; });
    };
    return s;
}

// ---- command

ADOBESDK_ControlSurfaceHostCommandSuite1 makeCommandSuite()
{
    ADOBESDK_ControlSurfaceHostCommandSuite1 s;
    fillWithTraps(s);
    s.ExecuteCommand = [](ADOBESDK_ControlSurfaceHostCommand* r, const ADOBESDK_String* context,
                          const ADOBESDK_String* command) {
        FakeHost& h = host();
        h.Record("command", 3, "ExecuteCommand", {textOf(context), textOf(command)});
        checkRef(r, &sCommandObject, "command");
        if (!context || !context->opaque || !command || !command->opaque)
            h.LedgerProblem("a command was run without its host texts");
        const int delayMs = h.StateCopy().commandDelayMs;
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return h.Fails("ExecuteCommand") ? FakeHost::kFailure : kADOBESDK_NoError;
    };
    return s;
}

// ---- mixer

typedef ADOBESDK_ControlSurfaceHostMixer MixerRef;
typedef ADOBESDK_ChannelID ChannelID;

// A mixer call: recorded, checked, and answered from the state unless the test made it fail.
ADOBESDK_Result mixerCall(MixerRef* ref, int position, const char* function, std::vector<std::string> args,
                          const std::function<ADOBESDK_Result(State&)>& effect)
{
    FakeHost& h = host();
    h.Record("mixer", position, function, std::move(args));
    checkRef(ref, &sMixerObject, "mixer");
    if (h.Fails(function))
        return FakeHost::kFailure;
    std::lock_guard<std::mutex> lock(h.StateMutex());
    return effect(h.UnlockedState());
}

float& component(State& st, ChannelID channel, int32_t component, int32_t parameter)
{
    return st.componentParameters.emplace(std::make_tuple(channel, component, parameter), 0.5f).first->second;
}

ADOBESDK_ControlSurfaceHostMixerSuite1 makeMixerSuite()
{
    ADOBESDK_ControlSurfaceHostMixerSuite1 s;
    fillWithTraps(s);
    s.SetMixerControlMode = [](MixerRef* r, bool clip) {
        return mixerCall(r, 0, "SetMixerControlMode", {flag(clip)}, [clip](State& st) {
            st.clipMixer = clip;
            return kOk;
        });
    };
    s.GetMixerControlMode = [](MixerRef* r, bool* clip) {
        return mixerCall(r, 1, "GetMixerControlMode", {}, [clip](State& st) {
            *clip = st.clipMixer;
            return kOk;
        });
    };
    s.GetChannelIDAtIndex = [](MixerRef* r, int32_t index, ChannelID* out) {
        return mixerCall(r, 3, "GetChannelIDAtIndex", {num(index)}, [index, out](State& st) {
            if (index < 0 || size_t(index) >= st.channels.size())
                return FakeHost::kFailure;
            *out = st.channels[size_t(index)];
            return kOk;
        });
    };
    s.GetMasterChannelID = [](MixerRef* r, ChannelID* out) {
        return mixerCall(r, 5, "GetMasterChannelID", {}, [out](State& st) {
            *out = st.master;
            return kOk;
        });
    };
    s.SetChannelState = [](MixerRef* r, ChannelID c, int32_t kind, bool value) {
        return mixerCall(r, 6, "SetChannelState", {num(int64_t(c)), num(kind), flag(value)}, [=](State& st) {
            st.channelStates[{c, kind}] = value;
            return kOk;
        });
    };
    s.GetChannelState = [](MixerRef* r, ChannelID c, int32_t kind, bool* value) {
        return mixerCall(r, 7, "GetChannelState", {num(int64_t(c)), num(kind)}, [=](State& st) {
            *value = st.channelStates[{c, kind}];
            return kOk;
        });
    };
    s.SelectChannel = [](MixerRef* r, ChannelID c) {
        return mixerCall(r, 9, "SelectChannel", {num(int64_t(c))}, [c](State& st) {
            st.selected = c;
            return kOk;
        });
    };
    s.GetSelectedChannelID = [](MixerRef* r, ChannelID* out) {
        return mixerCall(r, 10, "GetSelectedChannelID", {}, [out](State& st) {
            *out = st.selected;
            return kOk;
        });
    };
    s.SelectNextChannel = [](MixerRef* r) {
        return mixerCall(r, 11, "SelectNextChannel", {}, [](State&) { return kOk; });
    };
    s.SelectPreviousChannel = [](MixerRef* r) {
        return mixerCall(r, 12, "SelectPreviousChannel", {}, [](State&) { return kOk; });
    };
    s.SetChannelVolume = [](MixerRef* r, ChannelID c, float volume) {
        return mixerCall(r, 14, "SetChannelVolume", {num(int64_t(c)), num(volume)},
                         [](State&) { return kOk; });
    };
    s.SetComponentParameter = [](MixerRef* r, ChannelID c, int32_t comp, int32_t param, float value) {
        return mixerCall(r, 27, "SetComponentParameter", {num(int64_t(c)), num(comp), num(param), num(value)},
                         [=](State& st) {
                             component(st, c, comp, param) = value;
                             return kOk;
                         });
    };
    s.GetComponentParameter = [](MixerRef* r, ChannelID c, int32_t comp, int32_t param, float* value) {
        return mixerCall(r, 28, "GetComponentParameter", {num(int64_t(c)), num(comp), num(param)}, [=](State& st) {
            *value = st.oddAnswer.value_or(component(st, c, comp, param));
            return kOk;
        });
    };
    s.SpinComponentParameter = [](MixerRef* r, ChannelID c, int32_t comp, int32_t param, float amount) {
        return mixerCall(r, 31, "SpinComponentParameter", {num(int64_t(c)), num(comp), num(param), num(amount)},
                         [=](State& st) {
                             component(st, c, comp, param) += amount;
                             return kOk;
                         });
    };
    s.SetAutomationMode = [](MixerRef* r, ChannelID c, int32_t mode) {
        return mixerCall(r, 34, "SetAutomationMode", {num(int64_t(c)), num(mode)}, [=](State& st) {
            st.automationModes[c] = mode;
            return kOk;
        });
    };
    s.GetAutomationMode = [](MixerRef* r, ChannelID c, int32_t* mode) {
        return mixerCall(r, 35, "GetAutomationMode", {num(int64_t(c))}, [=](State& st) {
            *mode = st.automationModes[c];
            return kOk;
        });
    };
    return s;
}

// ---- colour panel

typedef ADOBESDK_ControlSurfaceHostLumetri LumetriRef;

ADOBESDK_Result lumetriCall(LumetriRef* ref, int position, const char* function, std::vector<std::string> args,
                            const std::function<ADOBESDK_Result(State&)>& effect)
{
    FakeHost& h = host();
    h.Record("lumetri", position, function, std::move(args));
    checkRef(ref, &sLumetriObject, "lumetri");
    if (h.Fails(function))
        return FakeHost::kFailure;
    std::lock_guard<std::mutex> lock(h.StateMutex());
    return effect(h.UnlockedState());
}

// The index behind an identifier text the fake host made ("param.3", "menu.4"); -1 for anything else.
int32_t indexOf(const ADOBESDK_String* id, const char* prefix)
{
    const std::string text = textOf(id);
    const size_t length = std::strlen(prefix);
    int32_t index = -1;
    if (text.compare(0, length, prefix) != 0
        || std::from_chars(text.data() + length, text.data() + text.size(), index).ec != std::errc())
        return -1;
    return index;
}

ADOBESDK_ControlSurfaceHostLumetriSuite1 makeLumetriSuite()
{
    ADOBESDK_ControlSurfaceHostLumetriSuite1 s;
    fillWithTraps(s);
    s.GetParameter = [](LumetriRef* r, int32_t index, ADOBESDK_String* id, ADOBESDK_String* label, float* minimum,
                        float* maximum) {
        return lumetriCall(r, 1, "GetParameter", {num(index)}, [=](State& st) {
            const FakeHost::LumetriParameter& p = st.lumetriParameters[index];
            id->opaque = host().NewText("param." + num(index));
            label->opaque = host().NewText("Parameter " + num(index));
            *minimum = st.oddAnswer.value_or(p.minimum);
            *maximum = st.oddAnswer.value_or(p.maximum);
            return kOk;
        });
    };
    s.GetParameterValue = [](LumetriRef* r, const ADOBESDK_String* id, float* value) {
        const int32_t index = indexOf(id, "param.");
        return lumetriCall(r, 2, "GetParameterValue", {num(index)}, [=](State& st) {
            *value = st.oddAnswer.value_or(st.lumetriParameters[index].value);
            return kOk;
        });
    };
    s.ChangeParameterValue = [](LumetriRef* r, const ADOBESDK_String* id, float change, float* value) {
        const int32_t index = indexOf(id, "param.");
        return lumetriCall(r, 3, "ChangeParameterValue", {num(index), num(change)}, [=](State& st) {
            FakeHost::LumetriParameter& p = st.lumetriParameters[index];
            p.value += change;
            *value = st.oddAnswer.value_or(p.value);
            return kOk;
        });
    };
    s.ResetParameter = [](LumetriRef* r, const ADOBESDK_String* id, float* value) {
        const int32_t index = indexOf(id, "param.");
        return lumetriCall(r, 4, "ResetParameter", {num(index)}, [=](State& st) {
            FakeHost::LumetriParameter& p = st.lumetriParameters[index];
            p.value = p.defaultValue;
            *value = st.oddAnswer.value_or(p.value);
            return kOk;
        });
    };
    s.GetMenu = [](LumetriRef* r, int32_t index, ADOBESDK_String* id, ADOBESDK_String* label) {
        return lumetriCall(r, 6, "GetMenu", {num(index)}, [=](State&) {
            id->opaque = host().NewText("menu." + num(index));
            label->opaque = host().NewText("Menu " + num(index));
            return kOk;
        });
    };
    s.GetMenuValue = [](LumetriRef* r, const ADOBESDK_String* id, ADOBESDK_String* value) {
        const int32_t index = indexOf(id, "menu.");
        return lumetriCall(r, 7, "GetMenuValue", {num(index)}, [=](State& st) {
            const FakeHost::LumetriMenu& menu = st.lumetriMenus[index];
            value->opaque = host().NewText(menu.values.empty() ? "" : menu.values[menu.current]);
            return kOk;
        });
    };
    s.StepMenuValue = [](LumetriRef* r, const ADOBESDK_String* id, int32_t steps, ADOBESDK_String* value) {
        const int32_t index = indexOf(id, "menu.");
        return lumetriCall(r, 8, "StepMenuValue", {num(index), num(steps)}, [=](State& st) {
            FakeHost::LumetriMenu& menu = st.lumetriMenus[index];
            if (!menu.values.empty())
                menu.current = (menu.current + size_t(std::max(steps, 0))) % menu.values.size();
            value->opaque = host().NewText(menu.values.empty() ? "" : menu.values[menu.current]);
            return kOk;
        });
    };
    s.SetSection = [](LumetriRef* r, uint32_t section, int32_t* out) {
        return lumetriCall(r, 10, "SetSection", {num(int64_t(section))}, [out](State&) {
            if (out)
                *out = 0;
            return kOk;
        });
    };
    return s;
}

const SPBasicSuite sBasicSuite = {basicAcquire, basicRelease};
const SPSuitesSuite sSuitesSuite = {suitesNewList, suitesFreeList, suitesAdd};
ADOBESDK_StringSuite1 sStringSuite = {stringDispose, stringFromUtf8, stringToUtf8, stringFromUtf16};
const ADOBESDK_ControlSurfaceHostSuite2 sHostSuite2 = makeHostSuite();
const ADOBESDK_ControlSurfaceHostSuite1 sHostSuite1 = {sHostSuite2.GetCommandRef, sHostSuite2.GetMarkerRef,
                                                       sHostSuite2.GetMixerRef, sHostSuite2.GetTransportRef};
const ADOBESDK_ControlSurfaceHostTransportSuite1 sTransportSuite = makeTransportSuite();
const ADOBESDK_ControlSurfaceHostCommandSuite1 sCommandSuite = makeCommandSuite();
const ADOBESDK_ControlSurfaceHostMixerSuite1 sMixerSuite = makeMixerSuite();
const ADOBESDK_ControlSurfaceHostMarkerSuite1 sMarkerSuite = {&trapSlot};
const ADOBESDK_ControlSurfaceHostLumetriSuite1 sLumetriSuite = makeLumetriSuite();

std::string jsonEscape(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

} // namespace

FakeHost::FakeHost()
    : FakeHost(Options())
{
}

FakeHost::FakeHost(Options options)
    : mOptions(std::move(options))
    , mHostThread(std::this_thread::get_id())
{
    FakeHost* expected = nullptr;
    if (!sCurrent.compare_exchange_strong(expected, this))
        std::abort(); // two fake hosts at once would share the suites' process-wide pointer
}

FakeHost::~FakeHost()
{
    Close();
    for (ADOBESDK_String& text : mOwnTexts)
        FreeText(text.opaque);
    sCurrent = nullptr;
}

FakeHost* FakeHost::Current()
{
    return sCurrent.load();
}

SPBasicSuite* FakeHost::BasicSuite()
{
    return const_cast<SPBasicSuite*>(&sBasicSuite);
}

ADOBESDK_StringSuite1* FakeHost::StringSuite()
{
    return &sStringSuite;
}

ADOBESDK_ControlSurfaceHost* FakeHost::Host()
{
    return reinterpret_cast<ADOBESDK_ControlSurfaceHost*>(&sHostObject);
}

const void* FakeHost::OfferedSuite(const std::string& name, int32_t version) const
{
    const auto family = [&](const char* suiteName, const char* familyName, const void* suite) -> const void* {
        if (name != suiteName || version != 1 || mOptions.withheldSuites.count(familyName))
            return nullptr;
        return suite;
    };
    if (name == "ADOBESDK StringSuite")
        return mOptions.offerStringSuite && version == 1 ? &sStringSuite : nullptr;
    if (name == "SP Suites Suite")
        return mOptions.offerSuitesSuite && version == 2 ? &sSuitesSuite : nullptr;
    if (name == kADOBESDK_ControlSurfaceHostSuite) {
        if (version == 2 && mOptions.hostSuiteVersion >= 2)
            return &sHostSuite2;
        if (version == 1 && mOptions.hostSuiteVersion >= 1)
            return &sHostSuite1;
        return nullptr;
    }
    for (const void* suite : {family(kADOBESDK_ControlSurfaceHostTransportSuite, "transport", &sTransportSuite),
                              family(kADOBESDK_ControlSurfaceHostCommandSuite, "command", &sCommandSuite),
                              family(kADOBESDK_ControlSurfaceHostMixerSuite, "mixer", &sMixerSuite),
                              family(kADOBESDK_ControlSurfaceHostMarkerSuite, "marker", &sMarkerSuite),
                              family(kADOBESDK_ControlSurfaceHostLumetriSuite, "lumetri", &sLumetriSuite)}) {
        if (suite)
            return suite;
    }
    return nullptr;
}

bool FakeHost::Load(const std::string& libraryPath, std::string* error)
{
    mLibrary = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mLibrary) {
        if (error)
            *error = ::dlerror();
        return false;
    }
    mEntryPoint = reinterpret_cast<ADOBESDK_EntryPointFunc>(::dlsym(mLibrary, ADOBESDK_ENTRY_POINT_NAME));
    if (!mEntryPoint) {
        if (error)
            *error = "the library exports no " ADOBESDK_ENTRY_POINT_NAME;
        ::dlclose(mLibrary);
        mLibrary = nullptr;
        return false;
    }
    return true;
}

ADOBESDK_Result FakeHost::CallEntryPoint(bool withBasicSuite)
{
    if (!mEntryPoint)
        return kFailure;
    return mEntryPoint(withBasicSuite ? BasicSuite() : nullptr, nullptr, nullptr, mOptions.hostIdentifier,
                       &mPluginFuncs);
}

ADOBESDK_Result FakeHost::Startup()
{
    if (!mPluginFuncs.Startup)
        return kFailure;
    mStarted = true;
    return mPluginFuncs.Startup();
}

ADOBESDK_Result FakeHost::Shutdown()
{
    if (!mStarted || !mPluginFuncs.Shutdown)
        return kFailure;
    mStarted = false;
    return mPluginFuncs.Shutdown();
}

ADOBESDK_Result FakeHost::CreateInstance()
{
    if (!mPluginFuncs.CreatePluginInstance)
        return kFailure;
    return mPluginFuncs.CreatePluginInstance(&mInstance);
}

ADOBESDK_Result FakeHost::DeleteInstance()
{
    if (!mPluginFuncs.DeletePluginInstance)
        return kFailure;
    const ADOBESDK_Result result = mPluginFuncs.DeletePluginInstance(mInstance);
    mInstance = nullptr;
    mConnected = false;
    return result;
}

const ADOBESDK_ControlSurfacePluginSuite1* FakeHost::PluginSuite() const
{
    return static_cast<const ADOBESDK_ControlSurfacePluginSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfacePluginSuite, 1));
}

ADOBESDK_Result FakeHost::Connect()
{
    const ADOBESDK_ControlSurfacePluginSuite1* suite = PluginSuite();
    if (!suite)
        return kFailure;
    const ADOBESDK_Result result = suite->Connect(mInstance, Host(), &mSurfaceRef);
    mConnected = result == kADOBESDK_NoError;
    return result;
}

ADOBESDK_Result FakeHost::Disconnect()
{
    const ADOBESDK_ControlSurfacePluginSuite1* suite = PluginSuite();
    if (!suite)
        return kFailure;
    mConnected = false;
    mSurfaceRef = nullptr;
    return suite->Disconnect(mInstance);
}

bool FakeHost::Open(const std::string& libraryPath, std::string* error)
{
    const auto fail = [error](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    if (!Load(libraryPath, error))
        return false;
    if (CallEntryPoint() != kADOBESDK_NoError)
        return fail("the entry point failed");
    if (Startup() != kADOBESDK_NoError)
        return fail("start-up failed");
    if (CreateInstance() != kADOBESDK_NoError || !mInstance)
        return fail("no plug-in instance");
    if (Connect() != kADOBESDK_NoError)
        return fail("connecting failed");
    return true;
}

void FakeHost::Close()
{
    if (mConnected)
        Disconnect();
    if (mInstance)
        DeleteInstance();
    if (mStarted)
        Shutdown();
    if (mLibrary) {
        ::dlclose(mLibrary);
        mLibrary = nullptr;
        mEntryPoint = nullptr;
        mPluginFuncs = ADOBESDK_ControlSurfacePluginFuncs{};
    }
}

const void* FakeHost::PluginListSuite(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    for (const auto& list : mLists) {
        const auto found = list.second.find({name, version});
        if (found != list.second.end())
            return found->second;
    }
    return nullptr;
}

int FakeHost::PluginListSuiteCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    int count = 0;
    for (const auto& list : mLists)
        count += int(list.second.size());
    return count;
}

ADOBESDK_Result FakeHost::SetChannelCount(uint32_t count)
{
    const auto* surfaceSuite = static_cast<const ADOBESDK_ControlSurfaceSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfaceSuite, 1));
    const auto* mixerSuite = static_cast<const ADOBESDK_ControlSurfaceMixerSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfaceMixerSuite, 1));
    if (!surfaceSuite || !mixerSuite || !mSurfaceRef)
        return kFailure;
    ADOBESDK_ControlSurfaceMixer* mixer = nullptr;
    const ADOBESDK_Result result = surfaceSuite->GetMixerRef(mSurfaceRef, &mixer);
    if (result != kADOBESDK_NoError)
        return result;
    return mixerSuite->SetChannelCount(mixer, count);
}

ADOBESDK_String FakeHost::MakeText(const std::string& utf8)
{
    ADOBESDK_String text{NewText(utf8)};
    mOwnTexts.push_back(text);
    return text;
}

std::string FakeHost::TextOf(const ADOBESDK_String& text) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return text.opaque && mLiveTexts.count(text.opaque) ? *static_cast<const std::string*>(text.opaque) : std::string();
}

void FakeHost::WithState(const std::function<void(State&)>& change)
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    change(mState);
}

FakeHost::State FakeHost::StateCopy() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mState;
}

bool FakeHost::Fails(const char* function) const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mState.failingFunctions.count(function) != 0;
}

ADOBESDK_Result FakeHost::Record(const char* suite, int position, const char* function, std::vector<std::string> args)
{
    Call call;
    call.suite = suite;
    call.position = position;
    call.function = function;
    call.args = std::move(args);
    call.thread = std::this_thread::get_id();
    call.onHostThread = call.thread == mHostThread;
    std::function<void(const Call&)> observer;
    {
        std::lock_guard<std::mutex> lock(mLedgerMutex);
        mCalls.push_back(call);
        observer = mObserver;
    }
    mCallsChanged.notify_all();
    if (observer)
        observer(call);
    return kOk;
}

std::vector<FakeHost::Call> FakeHost::Calls() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return mCalls;
}

std::vector<FakeHost::Call> FakeHost::Calls(const std::string& suite) const
{
    std::vector<Call> calls;
    for (Call& call : Calls()) {
        if (call.suite == suite)
            calls.push_back(std::move(call));
    }
    return calls;
}

size_t FakeHost::CallCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return mCalls.size();
}

void FakeHost::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mCalls.clear();
}

bool FakeHost::WaitFor(const std::function<bool(const std::vector<Call>&)>& done, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mLedgerMutex);
    return mCallsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(mCalls); });
}

void FakeHost::SetCallObserver(std::function<void(const Call&)> observer)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mObserver = std::move(observer);
}

void FakeHost::LedgerAcquire(const std::string& name, int32_t version)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    ++mHeld[{name, version}];
    ++mAcquired[{name, version}];
}

ADOBESDK_Result FakeHost::LedgerRelease(const std::string& name, int32_t version)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    int& held = mHeld[{name, version}];
    if (held <= 0) {
        mProblems.push_back("released without holding: " + name + " version " + num(version));
        return kFailure;
    }
    --held;
    return kOk;
}

void FakeHost::LedgerProblem(const std::string& problem)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mProblems.push_back(problem);
}

void* FakeHost::NewText(const std::string& utf8)
{
    auto* text = new std::string(utf8);
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mLiveTexts.insert(text);
    return text;
}

bool FakeHost::FreeText(void* text)
{
    {
        std::lock_guard<std::mutex> lock(mLedgerMutex);
        if (!text || !mLiveTexts.erase(text))
            return false;
    }
    delete static_cast<std::string*>(text);
    return true;
}

bool FakeHost::TextAlive(const void* text) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return mLiveTexts.count(const_cast<void*>(text)) != 0;
}

SPSuiteList* FakeHost::NewList()
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    auto* list = reinterpret_cast<SPSuiteList*>(new char(0));
    mLists[list];
    return list;
}

bool FakeHost::FreeList(SPSuiteList* list)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    if (!mLists.erase(list))
        return false;
    delete reinterpret_cast<char*>(list);
    return true;
}

ADOBESDK_Result FakeHost::AddListSuite(SPSuiteList* list, const char* name, int32_t version, const void* functions)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    const auto found = mLists.find(list);
    if (found == mLists.end()) {
        mProblems.push_back(std::string("a suite was added to a list the host did not make: ") + name);
        return kADOBESDK_BadParameter;
    }
    found->second[{name, version}] = functions;
    return kOk;
}

std::string FakeHost::LedgerProblems() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    std::string problems;
    for (const auto& held : mHeld) {
        if (held.second != 0)
            problems += "still held " + num(held.second) + " times: " + held.first.first + " version "
                + num(held.first.second) + "\n";
    }
    const size_t ownLive = std::count_if(mOwnTexts.begin(), mOwnTexts.end(),
                                         [this](const ADOBESDK_String& t) { return mLiveTexts.count(t.opaque) != 0; });
    if (mLiveTexts.size() > ownLive)
        problems += num(int64_t(mLiveTexts.size() - ownLive)) + " host texts never freed\n";
    for (const std::string& problem : mProblems)
        problems += problem + "\n";
    return problems;
}

int FakeHost::HeldCount(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    const auto found = mHeld.find({name, version});
    return found == mHeld.end() ? 0 : found->second;
}

int FakeHost::AcquireCount(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    const auto found = mAcquired.find({name, version});
    return found == mAcquired.end() ? 0 : found->second;
}

int FakeHost::LiveTextCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return int(mLiveTexts.size());
}

uint16_t FakeHost::PortFor(uint32_t hostIdentifier)
{
    return hostIdentifier == kADOBESDK_HostPremierePro ? 52100 : 52101;
}

namespace {
int connectOnce(uint16_t port, int& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    // While nothing listens, the kernel may pick the very port as our own and connect the socket to
    // itself; that socket would then hold the port against the plug-in. Treat it as refused.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_port == address.sin_port) {
        error = ECONNREFUSED;
        ::close(fd);
        return -1;
    }
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return fd;
}
} // namespace

int FakeHost::ConnectClient(uint16_t port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int error = 0;
        const int fd = connectOnce(port, error);
        if (fd >= 0 || std::chrono::steady_clock::now() >= deadline)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool FakeHost::SendBytes(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

std::string FakeHost::Frame(const std::string& text)
{
    return std::string(1, char(static_cast<unsigned char>(text.size()))) + text;
}

bool FakeHost::SendFrame(int socket, const std::string& text)
{
    return text.size() <= 255 && SendBytes(socket, Frame(text));
}

bool FakeHost::PortClosed(uint16_t port)
{
    int error = 0;
    const int fd = connectOnce(port, error);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return error == ECONNREFUSED;
}

std::string FakeHost::CallToJson(const Call& call)
{
    std::string json = "{\"suite\":\"" + jsonEscape(call.suite) + "\",\"position\":" + num(int64_t(call.position))
        + ",\"function\":\"" + jsonEscape(call.function) + "\",\"args\":[";
    for (size_t i = 0; i < call.args.size(); ++i)
        json += (i ? ",\"" : "\"") + jsonEscape(call.args[i]) + "\"";
    json += std::string("],\"thread\":\"") + (call.onHostThread ? "host" : "plug-in") + "\"}";
    return json;
}
