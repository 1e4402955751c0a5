#pragma once

#include "ControlSurfaceHostInterface.h"

#include <string>
#include <vector>

class QuorvelControlSurface;

// "M//" messages: faders, pans, selection, channel states and automation modes of the host's mixer.
namespace QuorvelMixerFunctions {

// Which of the host's mixer windows to show.
enum MixerMode { ClipMixer = 0, TrackMixer = 1 };

// Channel indices besides 0 and above.
constexpr int kMasterChannel = -1;
constexpr int kSelectedChannel = -2;

typedef ADOBESDK_ControlSurfaceHostMixer MixerRef;
typedef ADOBESDK_ControlSurfaceHostMixerSuite1 MixerSuite;

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields);

void SetChannelFaderValue(MixerRef* mixer, MixerSuite* suite, unsigned int hostIdentifier, std::vector<std::string>& fields);
void SetPanValue(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields);
void SelectAudioChannel(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields);
void SetChannelState(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields);
void SetAutomationMode(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields);
void TogglePanValue(MixerRef* mixer, MixerSuite* suite, std::vector<std::string>& fields);
void ToggleMixerControlMode(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields);
void SwitchToMixerControls(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, MixerMode mode);
void SwitchToMultitrackEditor(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite);

// The host's identifier of the channel at `index` (or the master or selected channel); 0 when none.
ADOBESDK_ChannelID GetChannelIDFromIndex(MixerRef* mixer, MixerSuite* suite, int index);

// The fader slider's position (0 to 254) on the host's volume scale; false for a host without one.
bool FaderVolume(unsigned int hostIdentifier, bool masterChannel, float position, float& volume);

} // namespace QuorvelMixerFunctions
