/*
 * Builds sample JSON for module assignments and wraps it into profile lists of a chosen size.
 * Small helpers make the notes and macros, a table names one record per kind, and a lookup picks a
 * record from that table. The chosen record is then repeated over modules and profiles and
 * serialized, so message size follows from the two counts, the record and the JSON format. Nothing
 * is kept between calls, and equal arguments give equal bytes.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// Module assignment records as the service sends them, one for every kind of action and of macro, and
// profile lists made of them: messages of real shape and size, without padding.
namespace AssignmentRecords {

inline QJsonObject midiNote(int note)
{
    return QJsonObject{{"channel", 1}, {"midi", "note"}, {"note", note}};
}

// The steps are embedded in the order given. The interval is written even when it is 0, as for the
// chord, whose notes are meant to have no gap between them.
inline QJsonObject macro(const QJsonArray& steps, int interval = 50)
{
    return QJsonObject{{"interval", interval}, {"macro", steps}};
}

// Each kind's record, by a name of the kind.
inline QList<QPair<QString, QJsonObject>> everyKind(const QString& appId)
{
    // Wraps a map from input, such as press or turn, to its action. A record needing keys beside
    // "settings", like the application action, is written out in full instead.
    const auto settings = [](const QJsonObject& inputs) { return QJsonObject{{"settings", inputs}}; };
    QJsonArray chord;
    for (const int note : {60, 64, 67, 71})
        chord.append(midiNote(note));
    // Eight notes two apart: 60, 62 and so on up to 60 + 2 * 7 = 74.
    QJsonArray run;
    for (int step = 0; step < 8; ++step)
        run.append(midiNote(60 + 2 * step));
    QJsonArray appActions;
    for (const char* input : {"undo", "redo", "copy", "paste", "cut", "save", "zoomIn", "zoomOut"})
        appActions.append(QJsonObject{{"input", input}});
    // The names serve as lookup keys for everyKindRecord, which returns the first match, so they
    // must stay unique. Renaming one silently turns lookups by the old name into empty records.
    return {
        {"keystroke", settings({{"color", "#00ff00"},
                                {"label", "Copy"},
                                {"press", QJsonObject{{"key", "C"},
                                                      {"localCharacter", "c"},
                                                      {"modifiers", QJsonArray{"Command"}},
                                                      {"virtual", true}}}})},
        {"MIDI note", settings({{"press", midiNote(60)}})},
        // The stand-in service's own record of its kit's triple dial.
        {"MIDI control change",
         settings({{"label", "Master"}, {"turn", QJsonObject{{"midi", "cc"}, {"cc", 7}, {"channel", 1}}}})},
        {"MIDI program change", settings({{"press", QJsonObject{{"channel", 1}, {"midi", "pc"}, {"pc", 5}}}})},
        {"MIDI channel pressure", settings({{"turn", QJsonObject{{"channel", 1}, {"midi", "pressure"}}}})},
        {"MIDI pitch bend", settings({{"turn", QJsonObject{{"channel", 1}, {"midi", "pitchbend"}}}})},
        {"joystick", settings({{"press", QJsonObject{{"button", 3}, {"joystick", "button"}}},
                               {"turn", QJsonObject{{"axis", 2}, {"joystick", "axis"}, {"wraparound", false}}}})},
        {"application action",
         QJsonObject{{"settings", QJsonObject{{"press", QJsonObject{{"action", "undo"}, {"input", "undo"}}}}},
                     {"preset", "undo"},
                     {"app", appId}}},
        // The written settings of the assignment record format, as they stand.
        {"written macro example",
         settings({{"color", "#ff0000"},
                   {"label", "Undo"},
                   {"press", QJsonObject{{"input", "Undo"}}},
                   {"turn", macro(QJsonArray{QJsonObject{{"cc", 0}, {"channel", 1}, {"midi", "cc"}},
                                             QJsonObject{{"channel", 1}, {"midi", "note"}, {"note", 0}}})}})},
        {"four-note chord", settings({{"press", macro(chord, 0)}})},
        {"eight-note run", settings({{"press", macro(run)}})},
        {"macro of application actions", settings({{"press", macro(appActions)}})},
    };
}

// The name must match exactly, including case. An unknown name gives an empty object and no error,
// so a misspelt kind would produce profiles with empty assignments. The table is built anew on
// each call.
inline QJsonObject everyKindRecord(const QString& kind, const QString& appId)
{
    for (const auto& entry : everyKind(appId)) {
        if (entry.first == kind)
            return entry.second;
    }
    return QJsonObject();
}

// A profiles update of `profiles` profiles whose `modules` modules each hold `record`.
inline QByteArray profileList(int profiles, int modules, const QJsonObject& record, const QString& appId,
                              QJsonDocument::JsonFormat format)
{
    // Built once and shared by all profiles, so every profile holds the same assignments. The keys
    // are padded to five digits, as in Mod00012, which keeps them equally long and distinct up to
    // 99999 and beyond, because larger numbers are not cut.
    QJsonObject assignments;
    for (int m = 0; m < modules; ++m)
        assignments.insert(QStringLiteral("Mod%1").arg(m, 5, 10, QLatin1Char('0')), record);
    QJsonArray list;
    for (int p = 0; p < profiles; ++p) {
        // The profile number fills the last twelve digits of the id, so profile 3 ends in
        // 000000000003 and ids never repeat within a list.
        const QString id = QStringLiteral("5b0c1f5e-1d7a-4c39-9d1b-%1").arg(p, 12, 10, QLatin1Char('0'));
        // The activation value grows by one per profile, giving each a distinct one; a double
        // holds whole numbers of this size exactly.
        list.append(QJsonObject{{"id", id},
                                {"app", appId},
                                {"title", QStringLiteral("Profile %1").arg(p)},
                                {"tags", QJsonArray{"Develop"}},
                                {"icon", ""},
                                {"image", ""},
                                {"lastActivated", 1700000000000.0 + p},
                                {"filename", QString(id + QStringLiteral(".vellacor"))},
                                {"assignments", assignments}});
    }
    // With zero profiles this is still a valid message holding an empty list. The format changes
    // only whitespace, and so the size in bytes.
    return QJsonDocument(QJsonObject{{"profiles", list}}).toJson(format);
}

} // namespace AssignmentRecords
