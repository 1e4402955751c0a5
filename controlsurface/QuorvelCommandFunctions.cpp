/*
 * Turns the fields of a controller message into host commands. ProcessEvent takes the command
 * suite and its reference from the surface, gives up when either is null, and then either looks
 * the name up in dialCommands or runs the context and command that the message itself carries. The
 * dial handlers are closures built by three small factories; they end in ProcessDialTurn, or in
 * ProcessPress where a press has a command of its own. A press runs its command once, a turn up to
 * kMaxRepeatCount times. ProcessDialTurn expects a non-null suite, which ProcessEvent has tested
 * by then.
 */
#include "QuorvelCommandFunctions.h"

#include "FieldNumbers.h"
#include "HostText.h"
#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"
#include "QuorvelLumetriFunctions.h"
#include "QuorvelSocketConnection.h"

#include <algorithm>
#include <cstdlib>

namespace QuorvelCommandFunctions {
namespace {

using FieldNumbers::FieldIs;
typedef ADOBESDK_ControlSurfaceHostCommand CommandRef;
typedef ADOBESDK_ControlSurfaceHostCommandSuite1 CommandSuite;

// Both kinds of message start with the name and the dial flag. After these a press carries its
// context and command, a dial turn its signed delta and the pressed flag. A press must have
// exactly this many fields, a dial turn at least this many.
constexpr size_t kPressFieldCount = 4;
// An index, not a count: the repeat is read only when a turn has seven fields or more, and a
// shorter turn runs its command once.
constexpr size_t kRepeatField = 6;

std::string failure(const std::string& name, const std::string& context, const std::string& command)
{
    return "Error Executing Command: " + name + " - " + context + " - " + command;
}

// A plain dial function: the turn's direction picks one of two commands.
DialHandler turn(const char* context, const char* decrement, const char* increment)
{
    // The closure copies the pointers, not the characters, so the texts given to a factory must
    // live as long as the handler does; the string literals in dialCommands do.
    return [=](const std::vector<std::string>& fields, CommandRef* ref, CommandSuite* suite,
               ADOBESDK_StringSuite1* strings) {
        ProcessDialTurn(ref, suite, strings, fields, context, decrement, increment);
    };
}

// A dial function that runs one command once when the dial is pressed.
DialHandler turnOrPress(const char* name, const char* context, const char* decrement, const char* increment,
                        const char* pressContext, const char* pressCommand)
{
    return [=](const std::vector<std::string>& fields, CommandRef* ref, CommandSuite* suite,
               ADOBESDK_StringSuite1* strings) {
        // The pressed flag wins over the turn: when it is "1", neither the delta nor the repeat
        // count is looked at.
        if (FieldIs(fields, 3, "1"))
            ProcessPress(ref, suite, strings, name, pressContext, pressCommand);
        else
            ProcessDialTurn(ref, suite, strings, fields, context, decrement, increment);
    };
}

// A dial function whose pressed turns take larger steps.
DialHandler turnOrPressedTurn(const char* context, const char* decrement, const char* increment,
                              const char* pressedDecrement, const char* pressedIncrement)
{
    return [=](const std::vector<std::string>& fields, CommandRef* ref, CommandSuite* suite,
               ADOBESDK_StringSuite1* strings) {
        // The flag only swaps the pair of commands; direction and repeats still come from
        // ProcessDialTurn. For "CTI", a delta of -2 with field 3 at "1" and no repeat field runs
        // cmd.transport.step.back.five once.
        const bool pressed = FieldIs(fields, 3, "1");
        ProcessDialTurn(ref, suite, strings, fields, context, pressed ? pressedDecrement : decrement,
                        pressed ? pressedIncrement : increment);
    };
}

} // namespace

// Keyed by the exact text of the first field; in each pair the command for a negative delta comes
// first. The map is filled during static initialisation, so initialisers in other source files
// cannot count on it. Afterwards it is only read, and lookups from several threads need no lock.
const std::map<std::string, DialHandler> dialCommands = {
    {"cyclePanels", turn("global", "cmd.select.previous.panel", "cmd.select.next.panel")},
    {"nextDialEditPoint", turn("global", "cmd.tlnav.prev.edit", "cmd.tlnav.next.edit")},
    {"nextDialSelectedEditPoint",
     turn("global", "cmd.tlnav.go.to.prev.selected.edit", "cmd.tlnav.go.to.next.selected.edit")},
    {"nextDialAnyEditPoint", turn("global", "cmd.tlnav.prev.edit.any.track", "cmd.tlnav.next.edit.any.track")},
    {"selectClip", turn("global", "cmd.tlnav.select.previous.clip", "cmd.tlnav.select.next.clip")},
    {"selectKeyframe", turn("global", "cmd.clip.keyframe.selectprevious", "cmd.clip.keyframe.selectnext")},
    {"timelineZoom", turn("global", "cmd.zoom.out", "cmd.zoom.in")},
    {"audioHeight",
     turnOrPress("audioHeight", "timeline", "cmd.timeline.decrease.audio.tracks.height",
                 "cmd.timeline.increase.audio.tracks.height", "timeline", "cmd.timeline.minimize.all.tracks")},
    {"videoHeight",
     turnOrPress("videoHeight", "timeline", "cmd.timeline.decrease.video.tracks.height",
                 "cmd.timeline.increase.video.tracks.height", "timeline", "cmd.timeline.minimize.all.tracks")},
    {"changeAudioKeyframeValue",
     turnOrPress("changeAudioKeyframeValue", "global", "cmd.clip.keyframe.decreaseaudiovalue",
                 "cmd.clip.keyframe.increaseaudiovalue", "global", "cmd.clip.keyframe.addremoveaudio")},
    {"changeVideoKeyframeValue",
     turnOrPress("changeVideoKeyframeValue", "global", "cmd.clip.keyframe.decreasevideovalue",
                 "cmd.clip.keyframe.increasevideovalue", "global", "cmd.clip.keyframe.addremovevideo")},
    {"CTI",
     turnOrPressedTurn("program.monitor", "cmd.transport.step.back", "cmd.transport.step.forward",
                       "cmd.transport.step.back.five", "cmd.transport.step.forward.five")},
    {"moveAudioKeyframe",
     turnOrPressedTurn("global", "cmd.clip.keyframe.moveaudiooneframeearlier", "cmd.clip.keyframe.moveaudiooneframelater",
                       "cmd.clip.keyframe.moveaudiotenframesearlier", "cmd.clip.keyframe.moveaudiotenframeslater")},
    {"moveVideoKeyframe",
     turnOrPressedTurn("global", "cmd.clip.keyframe.movevideooneframeearlier", "cmd.clip.keyframe.movevideooneframelater",
                       "cmd.clip.keyframe.movevideotenframesearlier", "cmd.clip.keyframe.movevideotenframeslater")},
    {"nudgeClip",
     turnOrPressedTurn("global", "cmd.timeline.nudge.left.one", "cmd.timeline.nudge.right.one",
                       "cmd.timeline.nudge.left.several", "cmd.timeline.nudge.right.several")},
};

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite,
                  const std::vector<std::string>& fields)
{
    // An empty message gets an empty name, so that it can still be logged; it then matches neither
    // branch below.
    const std::string name = fields.empty() ? std::string() : fields[0];
    QuorvelLogger::Log("Command: " + name, true);
    CommandRef* ref = surface ? surface->GetHostCommandRef() : nullptr;
    CommandSuite* suite = surface ? surface->GetHostCommandSuite() : nullptr;
    // The surface's suites change with its host, so they are fetched anew for each message.
    // Without a host the message is logged and dropped.
    if (!ref || !suite)
        return;

    // A message flagged as a dial turn with four fields or more never falls back to being a press,
    // even when its name is unknown. One with fewer fields is ignored without a further log line.
    if (FieldIs(fields, 1, "1") && fields.size() >= kPressFieldCount) {
        const auto found = dialCommands.find(name);
        if (found == dialCommands.end()) {
            QuorvelLogger::Log("Unsupported dial command", true);
            return;
        }
        found->second(fields, ref, suite, stringSuite);
    } else if (fields.size() == kPressFieldCount) {
        // Here the message names its own command: the fields "zoom", "0", "global", "cmd.zoom.in"
        // run cmd.zoom.in in the context global. The name serves only for the log.
        ProcessPress(ref, suite, stringSuite, name, fields[2], fields[3]);
    }
}

bool RunHostCommand(CommandRef* commandRef, CommandSuite* commandSuite, ADOBESDK_StringSuite1* stringSuite,
                    const std::string& context, const std::string& command)
{
    // Both texts are locals, so they outlive the ExecuteCommand call that is given their contents.
    const HostText::Owned contextText(stringSuite, context);
    const HostText::Owned commandText(stringSuite, command);
    // A command whose texts the host could not make is not run at all.
    if (!commandRef || !commandSuite || !contextText.IsValid() || !commandText.IsValid())
        return false;
    return commandSuite->ExecuteCommand(commandRef, contextText.Get(), commandText.Get()) == kADOBESDK_NoError;
}

void ProcessPress(CommandRef* commandRef, CommandSuite* commandSuite, ADOBESDK_StringSuite1* stringSuite,
                  const std::string& name, const std::string& context, const std::string& command)
{
    // These two colour commands act on the colour panel, which has to be open; if it cannot be opened
    // the command still runs.
    if (command == "cmd.color.highdynamicrange" || command == "cmd.color.togglelumetribypass")
        QuorvelLumetriFunctions::openLumetriPanel(commandRef, commandSuite, stringSuite);
    // The caller learns nothing of a failure: it is logged here and the command is not tried
    // again.
    if (!RunHostCommand(commandRef, commandSuite, stringSuite, context, command))
        QuorvelLogger::Log(failure(name, context, command), true);
}

void ProcessDialTurn(CommandRef* commandRef, CommandSuite* commandSuite, ADOBESDK_StringSuite1* stringSuite,
                     const std::vector<std::string>& fields, const std::string& context,
                     const std::string& decrementCommand, const std::string& incrementCommand)
{
    QuorvelLogger::Log("Context: " + context, true);
    double delta = 0.0;
    // The two comparisons reject zero and also NaN, for which both are false. Only the sign counts
    // after this: 0.2 and 9.0 run the same command equally often.
    if (!FieldNumbers::DoubleField(fields, 2, delta) || !(delta > 0.0 || delta < 0.0))
        return;
    const std::string& command = delta > 0.0 ? incrementCommand : decrementCommand;

    int64_t count = 1;
    if (fields.size() > kRepeatField) {
        int32_t repeat = 0;
        // A repeat count that is present but unreadable cancels the whole turn instead of falling
        // back to a single run.
        if (!FieldNumbers::IntField(fields, kRepeatField, repeat))
            return;
        // The sign is dropped because the delta already gave the direction: -3 runs three times,
        // 250 is cut to 100 and 0 runs nothing. Widening to 64 bits comes first because the
        // magnitude of -2147483648 does not fit in 32 bits.
        count = std::min<int64_t>(std::llabs(int64_t(repeat)), kMaxRepeatCount);
    }

    // Made once and used for all the repeats.
    const HostText::Owned contextText(stringSuite, context);
    const HostText::Owned commandText(stringSuite, command);
    if (!contextText.IsValid() || !commandText.IsValid())
        return;
    // Asked before each run, the first included, so a stop request cuts a long turn short after
    // the command in progress.
    for (int64_t run = 0; run < count && !QuorvelSocketConnection::StopRequestedOnThisThread(); ++run) {
        // A failed run does not end the loop; each failure gets its own log line.
        if (commandSuite->ExecuteCommand(commandRef, contextText.Get(), commandText.Get()) != kADOBESDK_NoError)
            QuorvelLogger::Log(failure(fields[0], context, fields[2]), true);
    }
}

} // namespace QuorvelCommandFunctions
