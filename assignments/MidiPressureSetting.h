/*
 * Defines the channel pressure kind, which adds only a label to the construction, cloning and
 * conflict table of KindSetting.
 */
#pragma once

#include "assignments/KindSetting.h"

// Sends MIDI channel pressure: {"midi": "pressure", "channel": 1-16}.
class MidiPressureSetting : public KindSetting<MidiPressureSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    // KindSetting reads the private kKindType to find the kind's table row.
    friend class KindSetting<MidiPressureSetting>;
    static constexpr SettingType kKindType = MIDI_CHANNEL_PRESSURE;
};
