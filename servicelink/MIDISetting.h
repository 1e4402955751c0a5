#pragma once

#include "servicelink/AbstractModuleSetting.h"

// The MIDI map of one module: which note or controller message each input channel sends.
class MIDISetting : public AbstractModuleSetting
{
public:
    explicit MIDISetting(QString uuid);
    ~MIDISetting() override;

    void addNoteSetting(int moduleChannel, int note, int midiChannel);
    void addControllerSetting(int moduleChannel, int controller, int midiChannel, int scale);
    // {"midimap": []}: clears the MIDI maps of all modules.
    static QJsonDocument emptyJson();

protected:
    // {"midimap": [{"i": index, "s": [{"c", "d", "m", "mc", "t"}, ...]}]}
    QJsonDocument variantMapToJson() const override;

private:
    void addEntry(int moduleChannel, int data, int midiChannel, int type, int scale);
};
