/*
 * Labels channel pressure by its channel, the only number its map carries.
 */
#include "assignments/MidiPressureSetting.h"

QString MidiPressureSetting::autoLabel() const
{
    return tr("Channel Pressure %1").arg(integerAttribute(QStringLiteral("channel")));
}
