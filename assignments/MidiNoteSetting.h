#pragma once

#include "assignments/KindSetting.h"

// Plays a MIDI note: the note action map {"midi": "note", "note": 0-127, "channel": 1-16}.
// Labelled by the note's name and octave, 60 being C4.
class MidiNoteSetting : public KindSetting<MidiNoteSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    friend class KindSetting<MidiNoteSetting>;
    static constexpr SettingType kKindType = MIDI_NOTE;
};
