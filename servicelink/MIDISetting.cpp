/*
 * Collects the note and controller entries of one module and turns them into its MIDI map
 * document. Both public add methods go through addEntry, which stores every entry with the same
 * five readable keys. variantMapToJson later renames those keys to the short ones and puts the
 * list beside the module's index.
 */
#include "servicelink/MIDISetting.h"

namespace {

const QString kKind = QStringLiteral("midimap");
const QString kData = QStringLiteral("data");
const QString kMidiChannel = QStringLiteral("midi_channel");
const QString kType = QStringLiteral("type");
const QString kScale = QStringLiteral("scale");

// Entry kinds as the core tells them apart.
constexpr int kNoteType = 1;
constexpr int kControllerType = 2;

} // namespace

MIDISetting::MIDISetting(QString uuid)
    : AbstractModuleSetting(std::move(uuid))
{
}

MIDISetting::~MIDISetting() = default;

void MIDISetting::addNoteSetting(int moduleChannel, int note, int midiChannel)
{
    // A note has no scale; the 0 keeps its entry the same shape as a controller's.
    addEntry(moduleChannel, note, midiChannel, kNoteType, 0);
}

void MIDISetting::addControllerSetting(int moduleChannel, int controller, int midiChannel, int scale)
{
    addEntry(moduleChannel, controller, midiChannel, kControllerType, scale);
}

void MIDISetting::addEntry(int moduleChannel, int data, int midiChannel, int type, int scale)
{
    appendChannelSetting({{MODULE_CHANNEL_KEY, moduleChannel},
                          {kData, data},
                          {kMidiChannel, midiChannel},
                          {kType, type},
                          {kScale, scale}});
}

QJsonDocument MIDISetting::emptyJson()
{
    return emptyDocument(kKind);
}

QJsonDocument MIDISetting::variantMapToJson() const
{
    // The module's own channel becomes "c" and the MIDI channel "mc". Note 60 from module channel
    // 0 on MIDI channel 1 goes out as c 0, d 60, mc 1, t 1, m 0.
    const QJsonArray entries = channelSettingsJson({{MODULE_CHANNEL_KEY, QStringLiteral("c")},
                                                    {kData, QStringLiteral("d")},
                                                    {kMidiChannel, QStringLiteral("mc")},
                                                    {kType, QStringLiteral("t")},
                                                    {kScale, QStringLiteral("m")}});
    return moduleDocument(kKind, {{INDEX_KEY, moduleIndex()}, {QStringLiteral("s"), entries}});
}
