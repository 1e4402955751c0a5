#pragma once

#include "assignments/KindSetting.h"

// Sends MIDI pitch bend: {"midi": "pitchbend", "channel": 1-16}. The editors place it on "poseX"
// and "poseY" for the Rotunel's tilt axes.
class MidiPitchBendSetting : public KindSetting<MidiPitchBendSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    friend class KindSetting<MidiPitchBendSetting>;
    static constexpr SettingType kKindType = MIDI_PITCH_BEND;
};
