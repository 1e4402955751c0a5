#pragma once

#include "assignments/KindSetting.h"

// Sends a MIDI program change: {"midi": "pc", "pc": 0-127, "channel": 1-16}.
class MidiPCSetting : public KindSetting<MidiPCSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    friend class KindSetting<MidiPCSetting>;
    static constexpr SettingType kKindType = MIDI_PC;
};
