#include "assignments/MidiNoteSetting.h"

QString MidiNoteSetting::autoLabel() const
{
    // The sharp and flat are the musical signs; the editor's note list writes "#", the label does not.
    static const QStringList noteNames = {
        QStringLiteral("C"), QStringLiteral("C\u266F/D\u266D"), QStringLiteral("D"),
        QStringLiteral("D\u266F/E\u266D"), QStringLiteral("E"), QStringLiteral("F"),
        QStringLiteral("F\u266F/G\u266D"), QStringLiteral("G"), QStringLiteral("G\u266F/A\u266D"),
        QStringLiteral("A"), QStringLiteral("A\u266F/B\u266D"), QStringLiteral("B"),
    };
    const int note = integerAttribute(QStringLiteral("note"));
    // The editor never writes a negative note; such a map names no note, so it shows no label.
    if (note < 0)
        return QString();
    return tr("%1%2").arg(noteNames.at(note % 12), QString::number(note / 12 - 1));
}
