/*
 * Labels a program change by its "pc" attribute, 5 giving "PC 5".
 */
#include "assignments/MidiPCSetting.h"

QString MidiPCSetting::autoLabel() const
{
    return tr("PC %1").arg(integerAttribute(QStringLiteral("pc")));
}
