/*
 * Labels a control change by its "cc" attribute, 7 giving "CC 7".
 */
#include "assignments/MidiCCSetting.h"

QString MidiCCSetting::autoLabel() const
{
    return tr("CC %1").arg(integerAttribute(QStringLiteral("cc")));
}
