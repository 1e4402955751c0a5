/*
 * Turns the text fields of a mixer message into calls on the host's mixer suite. ProcessEvent
 * picks the operation by field 0, and the operation reads the kind of control, the channel index
 * and the value from the later fields. An index becomes a host channel identifier through
 * GetChannelIDFromIndex, where 0 stands for no channel and ends the operation. Nothing is kept
 * between messages: toggles and dial turns start from what the host reports at that moment.
 * ProcessEvent returns nothing, so a failure shows in the log, if at all.
 */
#include "QuorvelMixerFunctions.h"

#include "FieldNumbers.h"
#include "QuorvelCommandFunctions.h"
#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"

#include <algorithm>
#include <cmath>

namespace QuorvelMixerFunctions {
namespace {

using FieldNumbers::FieldIs;
using FieldNumbers::Text;

// Components and parameters of a channel, as the host numbers them.
constexpr int32_t kVolumeComponent = 0;
constexpr int32_t kPanComponent = 1;
constexpr int32_t kFirstParameter = 0;
constexpr float kPanCentre = 0.5f;
// For pan, dividing by this gives the host's fraction: 127 / 254 is 0.5, which equals kPanCentre.
constexpr float kSliderTop = 254.0f;
constexpr float kVolumeStepPerTurn = 0.0025f;
constexpr int32_t kAutomationModeCount = 5;

std::string bit(bool value)
{
    return value ? "1" : "0";
}

// The channel that field 2 names; 0 when the field holds no index or the host has no such channel.
ADOBESDK_ChannelID channelOf(MixerRef* mixer, MixerSuite* suite, const std::vector<std::string>& fields)
{
    int32_t index = 0;
    if (!FieldNumbers::IntField(fields, 2, index))
        return 0;
    return GetChannelIDFromIndex(mixer, suite, index);
}

// The operations whose channel must lie within the host's current channels.
bool channelInRange(const QuorvelControlSurface* surface, const std::vector<std::string>& fields)
{
    // With 8 channels, -2 (selected) and -1 (master) up to 7 pass, while 8 and -3 do not. With a
    // count of 0 even the master is refused.
    int32_t index = 0;
    // The comparison below widens both sides to 64 bits; against the unsigned count directly, -1
    // would turn into a huge number and the master would be refused.
    const unsigned int count = surface->GetChannelCount();
    return count != 0 && FieldNumbers::IntField(fields, 2, index) && index >= kSelectedChannel
        && int64_t(index) < int64_t(count);
}

// The 0.0 returned when the host fills in nothing is also a real pan value, so a caller that
// depends on it must look at `result`.
float panValue(MixerRef* mixer, MixerSuite* suite, ADOBESDK_ChannelID channel, ADOBESDK_Result& result)
{
    float value = 0.0f;
    result = suite->GetComponentParameter(mixer, channel, kPanComponent, kFirstParameter, &value);
    return value;
}

void resetPanOfFirstChannel(MixerRef* mixer, MixerSuite* suite)
{
    const ADOBESDK_ChannelID channel = GetChannelIDFromIndex(mixer, suite, 0);
    if (!channel)
        return;
    ADOBESDK_Result result = kADOBESDK_NoError;
    const float value = panValue(mixer, suite, channel, result);
    QuorvelLogger::Log("Value: " + Text(double(value)) + " " + Text(result), true);
    result = suite->SetComponentParameter(mixer, channel, kPanComponent, kFirstParameter, 0.0f);
    QuorvelLogger::Log("Set Value: " + Text(0.0) + " " + Text(result), true);
}

} // namespace

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields)
{
    const std::string name = fields.empty() ? std::string() : fields[0];
    QuorvelLogger::Log("Mixer: " + name, true);
    MixerRef* mixer = surface ? surface->GetHostMixerRef() : nullptr;
    MixerSuite* suite = surface ? surface->GetHostMixerSuite() : nullptr;
    if (!mixer || !suite)
        return;

    // Drops a message whose field 2 is not a current channel, without a log line, before the
    // operation sees it. The fader operation takes the host identifier as well, so it does not fit
    // this signature and has the same check inline.
    const auto checked = [&](void (*operation)(MixerRef*, MixerSuite*, std::vector<std::string>&)) {
        if (channelInRange(surface, fields))
            operation(mixer, suite, fields);
    };
    if (name == "SetChannelFaderValue") {
        if (channelInRange(surface, fields))
            SetChannelFaderValue(mixer, suite, surface->GetControlSurfaceHostID(), fields);
    } else if (name == "SetPanValue") {
        checked(SetPanValue);
    } else if (name == "SelectAudioChannel") {
        // Field 2 is a direction of turn here, not a channel index, so the range check does not
        // apply.
        SelectAudioChannel(mixer, suite, fields);
    } else if (name == "SetChannelState") {
        checked(SetChannelState);
    } else if (name == "SetAutomationMode") {
        checked(SetAutomationMode);
    } else if (name == "ToggleMixerControlMode") {
        ToggleMixerControlMode(surface, stringSuite, fields);
    } else if (name == "TogglePanValue") {
        TogglePanValue(mixer, suite, fields);
    } else if (name.empty()) {
        resetPanOfFirstChannel(mixer, suite);
    } else {
        QuorvelLogger::Log("Mixer message not recognized: " + name, true);
    }
}

// Indices below -2 match no branch and give 0, as failures do. Asking for the selected channel can
// change the host's selection, so the operations with a value to parse validate it before they
// come here.
ADOBESDK_ChannelID GetChannelIDFromIndex(MixerRef* mixer, MixerSuite* suite, int index)
{
    ADOBESDK_ChannelID channel = 0;
    if (index == kMasterChannel) {
        if (suite->GetMasterChannelID(mixer, &channel) != kADOBESDK_NoError) {
            QuorvelLogger::Log("Error getting master channel", true);
            return 0;
        }
    } else if (index == kSelectedChannel) {
        if (suite->GetSelectedChannelID(mixer, &channel) != kADOBESDK_NoError) {
            QuorvelLogger::Log("Error getting selected channel", true);
            return 0;
        }
        // Nothing selected: the first channel becomes the selected one.
        if (channel == 0) {
            // The identifier found here is returned even if selecting the channel fails, since the
            // result of SelectChannel is not looked at.
            if (suite->GetChannelIDAtIndex(mixer, 0, &channel) != kADOBESDK_NoError)
                return 0;
            if (channel != 0)
                suite->SelectChannel(mixer, channel);
        }
    } else if (index >= 0) {
        if (suite->GetChannelIDAtIndex(mixer, index, &channel) != kADOBESDK_NoError) {
            QuorvelLogger::Log("Error getting channel " + Text(int32_t(index)), true);
            return 0;
        }
    }
    return channel;
}

// Maps the position logarithmically, so each factor of ten in position moves the volume by a fixed
// amount. In Premiere Pro position 254 gives 6 and 25.4 gives -28, or 0 and -32 on the master; in
// Audition they give 15 and -75. For another host `volume` is left untouched.
bool FaderVolume(unsigned int hostIdentifier, bool masterChannel, float position, float& volume)
{
    const bool premiere = hostIdentifier == kADOBESDK_HostPremierePro;
    if (!premiere && hostIdentifier != kADOBESDK_HostAudition)
        return false;
    // The logarithm of zero is minus infinity and that of a negative number is not a number, so
    // the bottom of the fader has a fixed value for each host.
    if (position <= 0.0f) {
        volume = premiere ? -100.0f : -300.0f;
        return true;
    }
    // Positions above 254 count as 254, so r is at most 0. NaN would pass both this and the test
    // above; SetChannelFaderValue turns it away beforehand.
    const float r = std::log10(std::min(position, kSliderTop) / kSliderTop);
    if (premiere)
        volume = float(masterChannel ? 32.0 * r : 34.0 * r + 6.0);
    else
        volume = float(90.0 * r + 15.0);
    return true;
}

// Field 1 selects the control: "1" is a dial, which changes the host's current fraction, and "2" a
// slider, which sets an absolute volume through FaderVolume. Field 3 is the turn or position, and
// "1" in field 4 makes a dial message a reset.
void SetChannelFaderValue(MixerRef* mixer, MixerSuite* suite, unsigned int hostIdentifier,
                          std::vector<std::string>& fields)
{
    float value = 0.0f;
    const bool dial = FieldIs(fields, 1, "1");
    const bool slider = FieldIs(fields, 1, "2");
    // A reset does not use field 3, so it works even when that field is missing or unreadable.
    const bool reset = dial && FieldIs(fields, 4, "1");
    // The turn or position is read before the host is asked anything, so a bad one changes nothing.
    if ((slider || (dial && !reset)) && (!FieldNumbers::FloatField(fields, 3, value) || std::isnan(value)))
        return;
    // A slider may bring infinity, because FaderVolume limits it to an end of the scale. A dial
    // may not: its turn is added to the current fraction.
    if (dial && !reset && !std::isfinite(value))
        return;
    const ADOBESDK_ChannelID channel = channelOf(mixer, suite, fields);
    if (!channel)
        return;

    if (dial) {
        float current = 0.0f;
        if (suite->GetComponentParameter(mixer, channel, kVolumeComponent, kFirstParameter, &current)
            != kADOBESDK_NoError) {
            QuorvelLogger::Log("Failed to get volume percentage for channel " + fields[2], true);
            return;
        }
        QuorvelLogger::Log("Current Volume Percentage: " + Text(double(current)), true);
        float fraction = 0.0f;
        if (reset) {
            if (hostIdentifier == kADOBESDK_HostAudition) {
                fraction = 0.65f;
            } else if (hostIdentifier == kADOBESDK_HostPremierePro) {
                QuorvelLogger::Log("CHANNEL: " + Text(uint32_t(channel)), true);
                fraction = channel == 1 ? 1.0f : 0.5f;
            } else {
                QuorvelLogger::Log("Error resetting volume: Unknown Host", true);
                return;
            }
        } else {
            // Not clamped: the host keeps the fraction within its own limits.
            fraction = current + value * kVolumeStepPerTurn;
        }
        // The host's own answer may be what is not finite; such a number is never sent back to it.
        if (!std::isfinite(fraction)) {
            QuorvelLogger::Log("Failed to set volume percentage for channel " + fields[2], true);
            return;
        }
        QuorvelLogger::Log("New Volume Percentage: " + Text(double(fraction)), true);
        if (suite->SetComponentParameter(mixer, channel, kVolumeComponent, kFirstParameter, fraction)
            != kADOBESDK_NoError)
            QuorvelLogger::Log("Failed to set volume percentage for channel " + fields[2], true);
    } else if (slider) {
        float volume = 0.0f;
        // The master's own curve goes with the index that found the channel, however it was written.
        int32_t index = 0;
        FieldNumbers::IntField(fields, 2, index);
        if (!FaderVolume(hostIdentifier, index == kMasterChannel, value, volume)) {
            QuorvelLogger::Log("Error setting volume: Unknown Host", true);
            return;
        }
        QuorvelLogger::Log("New Volume: " + Text(double(volume)), true);
        if (suite->SetChannelVolume(mixer, channel, volume) != kADOBESDK_NoError)
            QuorvelLogger::Log("Failed to set volume for channel " + fields[2], true);
    }
}

// Field 1 is "1" for a dial and "2" for a slider, as for the fader, but field 3 must hold a finite
// number even for a reset, which does not use it.
void SetPanValue(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields)
{
    float value = 0.0f;
    if (!FieldNumbers::FloatField(fields, 3, value) || !std::isfinite(value))
        return;
    const ADOBESDK_ChannelID channel = channelOf(mixer, suite, fields);
    if (!channel)
        return;
    if (FieldIs(fields, 1, "1")) {
        if (FieldIs(fields, 4, "1")) {
            if (suite->SetComponentParameter(mixer, channel, kPanComponent, kFirstParameter, kPanCentre)
                != kADOBESDK_NoError) {
                QuorvelLogger::Log("Failed to reset pan value of channel " + fields[2], true);
                return;
            }
        } else if (suite->SpinComponentParameter(mixer, channel, kPanComponent, kFirstParameter, value)
                   != kADOBESDK_NoError) {
            QuorvelLogger::Log("Failed to spin pan value of channel " + fields[2], true);
            return;
        }
    } else if (FieldIs(fields, 1, "2")) {
        // Position 0 becomes 0.0, 127 becomes 0.5 and 254 becomes 1.0; values beyond either end
        // stop there.
        const float position = std::min(std::max(value, 0.0f), kSliderTop);
        if (suite->SetComponentParameter(mixer, channel, kPanComponent, kFirstParameter, position / kSliderTop)
            != kADOBESDK_NoError) {
            QuorvelLogger::Log("Failed to set pan value of channel " + fields[2], true);
            return;
        }
    }
    ADOBESDK_Result result = kADOBESDK_NoError;
    const float pan = panValue(mixer, suite, channel, result);
    QuorvelLogger::Log(Text(double(pan)) + " " + Text(result), true);
}

// Field 1 "1" with field 3 "1" selects the master; otherwise field 2 gives a direction through the
// channels.
void SelectAudioChannel(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields)
{
    if (FieldIs(fields, 1, "1") && FieldIs(fields, 3, "1")) {
        const ADOBESDK_ChannelID master = GetChannelIDFromIndex(mixer, suite, kMasterChannel);
        if (master)
            suite->SelectChannel(mixer, master);
        return;
    }
    int32_t turn = 0;
    if (FieldIs(fields, 2, "0") || !FieldNumbers::IntField(fields, 2, turn))
        return;
    // The sign alone counts: -3 moves back one channel, just as -1 does.
    if (turn < 0)
        suite->SelectPreviousChannel(mixer);
    else
        suite->SelectNextChannel(mixer);
}

// Flips one on/off state of a channel. Field 3 is handed to the host as the kind of state, and
// without a reading of the present state nothing is written.
void SetChannelState(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields)
{
    int32_t kind = 0;
    if (!FieldNumbers::IntField(fields, 3, kind))
        return;
    const ADOBESDK_ChannelID channel = channelOf(mixer, suite, fields);
    if (!channel)
        return;
    bool state = false;
    if (suite->GetChannelState(mixer, channel, kind, &state) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Failed to set channel " + Text(uint32_t(channel)) + " state " + Text(kind) + " to "
                               + bit(false),
                           true);
        return;
    }
    suite->SetChannelState(mixer, channel, kind, !state);
}

// Steps the channel's mode in a ring. Field 1 "0" is a button, which moves forward and needs no
// field 3; "1" is a dial, whose field 3 gives the direction.
void SetAutomationMode(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields)
{
    const bool button = FieldIs(fields, 1, "0");
    const bool dial = FieldIs(fields, 1, "1");
    int32_t turn = 0;
    if (dial && !FieldNumbers::IntField(fields, 3, turn))
        return;
    const ADOBESDK_ChannelID channel = channelOf(mixer, suite, fields);
    if (!channel)
        return;
    int32_t mode = 0;
    if (suite->GetAutomationMode(mixer, channel, &mode) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error getting automation mode for channel " + Text(uint32_t(channel)), true);
        return;
    }
    // Whatever the host reports, the cycle runs through its five modes.
    mode = ((mode % kAutomationModeCount) + kAutomationModeCount) % kAutomationModeCount;
    // Here the mode lies in 0 to 4: a host answer of 7 became 2 and -1 became 4. Forward from 4
    // wraps to 0, and backward from 0 gives (0 + 5 - 1) % 5 = 4.
    if (button || (dial && turn > 0))
        mode = (mode + 1) % kAutomationModeCount;
    else if (dial)
        mode = (mode + kAutomationModeCount - 1) % kAutomationModeCount;
    if (suite->SetAutomationMode(mixer, channel, mode) != kADOBESDK_NoError)
        QuorvelLogger::Log("Error setting automation mode " + Text(mode) + " for channel " + Text(uint32_t(channel)),
                           true);
}

void TogglePanValue(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields)
{
    const ADOBESDK_ChannelID channel = channelOf(mixer, suite, fields);
    if (!channel) {
        QuorvelLogger::Log("Channel not found", true);
        return;
    }
    ADOBESDK_Result result = kADOBESDK_NoError;
    float value = panValue(mixer, suite, channel, result);
    // A pan the host could not tell cycles on from an unknown value: back to the centre.
    if (result != kADOBESDK_NoError)
        value = -1.0f;
    QuorvelLogger::Log("Pan Value: " + Text(double(value)), true);
    // Exact comparison works because 0.5 and 1.0 have exact float forms. The cycle is 0.5, 1.0,
    // 0.0 and back; a pan set elsewhere, such as 0.3, goes to the centre.
    const float next = value == kPanCentre ? 1.0f : value == 1.0f ? 0.0f : kPanCentre;
    const ADOBESDK_Result set = suite->SetComponentParameter(mixer, channel, kPanComponent, kFirstParameter, next);
    // Overwrites `result`, which is why the outcome of the write is kept apart in `set`.
    const float now = panValue(mixer, suite, channel, result);
    QuorvelLogger::Log("New Pan Value: " + Text(double(now)), true);
    if (set != kADOBESDK_NoError)
        QuorvelLogger::Log("Failed to toggle Pan value", true);
}

void ToggleMixerControlMode(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>&)
{
    MixerRef* mixer = surface ? surface->GetHostMixerRef() : nullptr;
    MixerSuite* suite = surface ? surface->GetHostMixerSuite() : nullptr;
    if (!mixer || !suite)
        return;
    bool clipMixer = false;
    if (suite->GetMixerControlMode(mixer, &clipMixer) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error getting current mixer control mode", true);
        return;
    }
    const bool next = !clipMixer;
    if (suite->SetMixerControlMode(mixer, next) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error setting mixer control mode to " + bit(next), true);
        return;
    }
    // Reached only after the host accepted the new mode, so a failed change leaves the windows
    // alone.
    SwitchToMixerControls(surface, stringSuite, next ? ClipMixer : TrackMixer);
}

// Changes which window is asked for, not which mixer is controlled; ToggleMixerControlMode does
// the latter before it calls this.
void SwitchToMixerControls(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, MixerMode mode)
{
    ADOBESDK_ControlSurfaceHostCommand* ref = surface ? surface->GetHostCommandRef() : nullptr;
    ADOBESDK_ControlSurfaceHostCommandSuite1* suite = surface ? surface->GetHostCommandSuite() : nullptr;
    if (!ref || !suite)
        return;
    const bool track = mode == TrackMixer;
    if (!QuorvelCommandFunctions::RunHostCommand(ref, suite, stringSuite, "global",
                                                 track ? "uif.window.Audio Mixers" : "uif.window.Audio Clip Mixer"))
        QuorvelLogger::Log(std::string("Failed to switch view to ") + (track ? "track" : "clip") + " mixer controls", true);
}

void SwitchToMultitrackEditor(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite)
{
    ADOBESDK_ControlSurfaceHostCommand* ref = surface ? surface->GetHostCommandRef() : nullptr;
    ADOBESDK_ControlSurfaceHostCommandSuite1* suite = surface ? surface->GetHostCommandSuite() : nullptr;
    if (!ref || !suite)
        return;
    if (!QuorvelCommandFunctions::RunHostCommand(ref, suite, stringSuite, "View", "MultitrackEditor"))
        QuorvelLogger::Log("Error while trying to switch to MultiTrack editor.", true);
}

} // namespace QuorvelMixerFunctions
