/*
 * Labels pitch bend by its channel, the only number its map carries.
 */
#include "assignments/MidiPitchBendSetting.h"

QString MidiPitchBendSetting::autoLabel() const
{
    return tr("Pitch Bend %1").arg(integerAttribute(QStringLiteral("channel")));
}
