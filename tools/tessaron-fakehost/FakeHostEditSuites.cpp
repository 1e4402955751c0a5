/*
 * Builds the host's transport, command, mixer and colour panel tables out of small C-callable
 * lambdas that answer a plug-in from the fake host's state. Most entries go through a per-suite
 * helper that records the call, checks the host object, gives way to a failure the test asked for,
 * and then runs an effect on the state under the state mutex. The lambdas capture nothing, because
 * they must convert to plain function pointers, so they find the fake host through host(). Texts
 * handed out here enter the ledger and count as leaked until they are freed.
 */
#include "FakeHostSuites.h"

#include <chrono>
#include <charconv>
#include <cstring>
#include <thread>

namespace FakeHostSuites {

// ---- transport

namespace {

typedef ADOBESDK_ControlSurfaceHostTransport TransportRef;

// A transport button: recorded, checked, and applied to the state unless the test made it fail.
ADOBESDK_Result transportCall(TransportRef* ref, int position, const char* function,
                              const std::function<void(State&)>& effect = nullptr, std::vector<std::string> args = {})
{
    // The call is recorded before anything else, so a call that is then made to fail still shows
    // up in the record. No branch here depends on checkRef, so a wrong reference does not change
    // the answer.
    FakeHost& h = host();
    h.Record("transport", position, function, std::move(args));
    checkRef(ref, &sTransportObject, "transport");
    // Fails takes the state mutex itself and lets it go again. It has to run before the lock
    // below, since a std::mutex cannot be locked twice by one thread; for the same reason an
    // effect must not call Fails.
    if (h.Fails(function))
        return FakeHost::kFailure;
    // Buttons without an effect skip the lock and change nothing; they are visible only in the
    // record.
    if (effect) {
        std::lock_guard<std::mutex> lock(h.StateMutex());
        effect(h.UnlockedState());
    }
    return kOk;
}

} // namespace

ADOBESDK_ControlSurfaceHostTransportSuite1 makeTransportSuite()
{
    ADOBESDK_ControlSurfaceHostTransportSuite1 s;
    // The traps go in first and the real functions then replace them. Positions without an
    // assignment, such as 6, 16 and 17, keep their trap. The number passed to transportCall is the
    // slot's place in the table and has to be kept in step by hand.
    fillWithTraps(s);
    s.BeginRewind = [](TransportRef* r) { return transportCall(r, 0, "BeginRewind"); };
    s.EndRewind = [](TransportRef* r) { return transportCall(r, 1, "EndRewind"); };
    s.BeginForward = [](TransportRef* r) { return transportCall(r, 2, "BeginForward"); };
    s.EndForward = [](TransportRef* r) { return transportCall(r, 3, "EndForward"); };
    // Stop and Play set both flags, because GetStopState and GetPlayState each read their own one.
    // A test that sets only one flag through WithState can therefore make the two answers
    // disagree.
    s.Stop = [](TransportRef* r) {
        return transportCall(r, 4, "Stop", [](State& st) { st.playing = false; st.stopped = true; });
    };
    s.Play = [](TransportRef* r) {
        return transportCall(r, 5, "Play", [](State& st) { st.playing = true; st.stopped = false; });
    };
    // From here to Jog the calls are only recorded. After Play and then Pause, for example,
    // GetPlayState still answers true.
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
    // The answer is written by the effect, so a call that is made to fail leaves the caller's
    // variable untouched. A null pointer is accepted and the call still succeeds.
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
        // Recording comes before the delay, so a waiting test or an observer sees the command
        // while it is still running.
        h.Record("command", 3, "ExecuteCommand", {textOf(context), textOf(command)});
        checkRef(r, &sCommandObject, "command");
        // Missing texts are noted as a ledger problem, which LedgerProblems reports later; the
        // command itself carries on and can still return success.
        if (!context || !context->opaque || !command || !command->opaque)
            h.LedgerProblem("a command was run without its host texts");
        // The delay is read from a copy of the state, so the state mutex is not held during the
        // sleep and other threads can go on using the state while a slow command runs.
        const int delayMs = h.StateCopy().commandDelayMs;
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // The failure is looked up after the sleep, so a command that is made to fail takes as
        // long as one that works, and a change to failingFunctions during the delay still counts.
        return h.Fails("ExecuteCommand") ? FakeHost::kFailure : kADOBESDK_NoError;
    };
    return s;
}

// ---- mixer
namespace {

typedef ADOBESDK_ControlSurfaceHostMixer MixerRef;
typedef ADOBESDK_ChannelID ChannelID;

// A mixer call: recorded, checked, and answered from the state unless the test made it fail.
ADOBESDK_Result mixerCall(MixerRef* ref, int position, const char* function, std::vector<std::string> args,
                          const std::function<ADOBESDK_Result(State&)>& effect)
{
    // Works in the same order as transportCall, but the effect is required and its result becomes
    // the answer, so an effect can refuse a call by itself, as GetChannelIDAtIndex does. The
    // effect finishes before this returns, which is why it may hold the caller's output pointers.
    FakeHost& h = host();
    h.Record("mixer", position, function, std::move(args));
    checkRef(ref, &sMixerObject, "mixer");
    if (h.Fails(function))
        return FakeHost::kFailure;
    std::lock_guard<std::mutex> lock(h.StateMutex());
    return effect(h.UnlockedState());
}

// Finds a component value, creating it at 0.5 on first use; emplace leaves an existing value
// alone. The reference points into the state, so use it only while the state mutex is held.
float& component(State& st, ChannelID channel, int32_t component, int32_t parameter)
{
    return st.componentParameters.emplace(std::make_tuple(channel, component, parameter), 0.5f).first->second;
}

} // namespace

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
            // The negative check comes before the cast, which would turn -1 into a huge index.
            // With the eight default channels, index 7 answers channel 8 and index 8 fails without
            // writing to out.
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
    // A channel and kind that were never set read as false, because the map lookup adds a false
    // entry. GetAutomationMode answers 0 for an unset channel in the same way.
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
    // Selecting the next or previous channel is only recorded; the selected channel changes
    // through SelectChannel or a test's own change to the state.
    s.SelectNextChannel = [](MixerRef* r) {
        return mixerCall(r, 11, "SelectNextChannel", {}, [](State&) { return kOk; });
    };
    s.SelectPreviousChannel = [](MixerRef* r) {
        return mixerCall(r, 12, "SelectPreviousChannel", {}, [](State&) { return kOk; });
    };
    // The volume is recorded but not stored, so look for it in the call's arguments and not in the
    // state.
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
        // An odd answer replaces only what is reported. The stored value stays as it was, and its
        // entry is created even then, because the argument of value_or is evaluated first.
        return mixerCall(r, 28, "GetComponentParameter", {num(int64_t(c)), num(comp), num(param)}, [=](State& st) {
            *value = st.oddAnswer.value_or(component(st, c, comp, param));
            return kOk;
        });
    };
    s.SpinComponentParameter = [](MixerRef* r, ChannelID c, int32_t comp, int32_t param, float amount) {
        return mixerCall(r, 31, "SpinComponentParameter", {num(int64_t(c)), num(comp), num(param), num(amount)},
                         [=](State& st) {
                             // Spinning is relative to the stored value: a first spin of 0.25 on
                             // an untouched parameter starts at 0.5 and leaves 0.75.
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

namespace {

typedef ADOBESDK_ControlSurfaceHostLumetri LumetriRef;

// Same contract as mixerCall. Effects here call NewText, which takes the ledger mutex while the
// state mutex is held. The lock order is therefore state first, then ledger; code that holds the
// ledger mutex must not ask for the state mutex, or the two can deadlock.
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
    // A text shorter than the prefix already fails the comparison, so the parse never starts
    // beyond its end. "param.3" gives 3, while "menu.3" read with the prefix "param.", a bare
    // "param." and a number too large for int32_t all give -1.
    if (text.compare(0, length, prefix) != 0
        || std::from_chars(text.data() + length, text.data() + text.size(), index).ec != std::errc())
        return -1;
    return index;
}

} // namespace

ADOBESDK_ControlSurfaceHostLumetriSuite1 makeLumetriSuite()
{
    ADOBESDK_ControlSurfaceHostLumetriSuite1 s;
    fillWithTraps(s);
    s.GetParameter = [](LumetriRef* r, int32_t index, ADOBESDK_String* id, ADOBESDK_String* label, float* minimum,
                        float* maximum) {
        return lumetriCall(r, 1, "GetParameter", {num(index)}, [=](State& st) {
            // The lookup creates a missing parameter with the default range of -100 to 100, so
            // asking for an index is enough to make it exist.
            const FakeHost::LumetriParameter& p = st.lumetriParameters[index];
            // These identifier texts are what indexOf later takes apart, so the prefix here and
            // the one given to indexOf must change together. Both texts are new on each call, and
            // the plug-in has to free them.
            id->opaque = host().NewText("param." + num(index));
            label->opaque = host().NewText("Parameter " + num(index));
            *minimum = st.oddAnswer.value_or(p.minimum);
            *maximum = st.oddAnswer.value_or(p.maximum);
            return kOk;
        });
    };
    s.GetParameterValue = [](LumetriRef* r, const ADOBESDK_String* id, float* value) {
        // The index is worked out before the helper runs because it belongs in the recorded
        // arguments. A text that is not a parameter identifier is recorded as -1, which lets a
        // test notice it.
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
            // The change adds to the stored value, and the new total is handed back: 10 with a
            // change of 2.5 stores 12.5. An odd answer alters only the reported number.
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
            // A menu without values still answers with a new, empty text that must be freed. When
            // there are values, current must be below their count, so a test that shortens the
            // list has to adjust current too.
            value->opaque = host().NewText(menu.values.empty() ? "" : menu.values[menu.current]);
            return kOk;
        });
    };
    s.StepMenuValue = [](LumetriRef* r, const ADOBESDK_String* id, int32_t steps, ADOBESDK_String* value) {
        const int32_t index = indexOf(id, "menu.");
        return lumetriCall(r, 8, "StepMenuValue", {num(index), num(steps)}, [=](State& st) {
            FakeHost::LumetriMenu& menu = st.lumetriMenus[index];
            // The empty check keeps the remainder from dividing by zero. Steps wrap around: with
            // the two default values, 3 steps from entry 1 give (1 + 3) % 2 = 0. A negative step
            // counts as 0, so it never becomes a huge unsigned number.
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

} // namespace FakeHostSuites
