#pragma once

#include "assignments/KindSetting.h"

// Sends a MIDI control change: {"midi": "cc", "cc": 0-127, "channel": 1-16} and, in the pulse
// form, "onValue", "offValue" and "toggle".
class MidiCCSetting : public KindSetting<MidiCCSetting>
{
    Q_OBJECT

public:
    using KindSetting::KindSetting;

    QString autoLabel() const override;

private:
    friend class KindSetting<MidiCCSetting>;
    static constexpr SettingType kKindType = MIDI_CC;
};
