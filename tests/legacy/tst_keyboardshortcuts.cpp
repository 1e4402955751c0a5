/*
 * Tests the shortcut catalogues: the generic KeyboardShortcuts and its two subclasses for
 * particular editors. A catalogue fills its button and dial tables on first request if they are
 * still empty, and hands out copies of rows that are JSON objects with a key, a label, an info
 * text and a status. The tests first check how one key and one row are composed, then compare
 * chosen rows, row counts and category order with expected values, in English and with the German
 * translation installed. Most work on a fresh catalogue, so that filling or changing one does not
 * affect the next test.
 */
#include "TestEnvironment.h"

#include "legacy/FCPXKeyboardShortcuts.h"
#include "legacy/KeyboardShortcuts.h"
#include "legacy/OlvanetKeyboardShortcuts.h"
#include "shell/Logger.h"
#include "shell/QuorvelTranslations.h"

#include <QApplication>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <memory>

using Keys = QList<Qt::Key>;

namespace {

// A fresh catalogue of the kind the tests name: "generic", "fcpx" or "olvanet".
std::unique_ptr<KeyboardShortcuts> catalogue(const QString& kind)
{
    // A kind that matches neither name falls through to the generic catalogue, so a misspelt kind
    // in a data row is not reported here.
    if (kind == QLatin1String("fcpx"))
        return std::make_unique<FCPXKeyboardShortcuts>();
    if (kind == QLatin1String("olvanet"))
        return std::make_unique<OlvanetKeyboardShortcuts>();
    return std::make_unique<KeyboardShortcuts>();
}

// Rows are numbered from 1, as in the data tables. A number outside the list gives an empty
// object, so the comparison that follows fails instead of the access crashing.
QJsonObject row(const QList<QVariant>& list, int number)
{
    return list.value(number - 1).toJsonObject();
}

// Gives one text per row in table order. A row without the field gives an empty string, so
// positions and counts still match the list.
QStringList field(const QList<QVariant>& list, const QString& name)
{
    QStringList values;
    for (const QVariant& entry : list)
        values.append(entry.toJsonObject().value(name).toVariant().toString());
    return values;
}

// The German translation in force for the life of the object, as a German run installs it.
class GermanInForce
{
public:
    GermanInForce()
    {
        // The language of a run is read when its translations object is made.
        QSettings().setValue(QStringLiteral("appLanguage"), QStringLiteral("german"));
        // Applying the translation has to come before a table is built, because rows take their
        // texts at that moment.
        m_translations = std::make_unique<QuorvelTranslations>();
        m_translations->applyAppTranslations();
    }
    // The setting is removed so that translations objects made by later tests do not read German
    // from it.
    ~GermanInForce() { QSettings().remove(QStringLiteral("appLanguage")); }

private:
    std::unique_ptr<QuorvelTranslations> m_translations;
};

} // namespace

// Each _data slot fills the table for the slot of the same name, which Qt Test then runs once per
// row.
class TestKeyboardShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shortcutKey_data();
    void shortcutKey();
    void rowFields_data();
    void rowFields();
    void tablesAreBuiltOnceAndHandedOutAsCopies_data();
    void tablesAreBuiltOnceAndHandedOutAsCopies();
    void aFilledListIsNotFilledAgain_data();
    void aFilledListIsNotFilledAgain();
    void workedRows_data();
    void workedRows();
    void germanRows_data();
    void germanRows();
    void categoriesOfTheButtonTables();
    void everyFunctionKeyIsDistinct_data();
    void everyFunctionKeyIsDistinct();
    void editorRowsShareTheGenericKeystrokes();
    void eachCatalogueHasOneInstance();
};

// A language left in the settings by an earlier run is removed, because most expected texts below
// are English.
void TestKeyboardShortcuts::initTestCase()
{
    Logger::initPLogger();
    QSettings().remove(QStringLiteral("appLanguage"));
}

// A key is the label, the key text and the key number joined by dots, followed by one number per
// modifier. In the expected texts 16777248 is Shift, 16777249 Control, 16777250 Meta and 16777251
// Alt.
void TestKeyboardShortcuts::shortcutKey_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("key");
    QTest::addColumn<Keys>("modifiers");
    QTest::addColumn<QString>("expected");

    // Key_B has the value 66, hence "Blade.B.66" with nothing after it.
    QTest::newRow("no modifiers") << "Blade" << "B" << int(Qt::Key_B) << Keys() << "Blade.B.66";
    QTest::newRow("modifiers in order") << "Redo" << "Z" << int(Qt::Key_Z) << Keys{Qt::Key_Control, Qt::Key_Shift}
                                        << "Redo.Z.90.16777249.16777248";
    // Modifiers are neither sorted nor merged, so the same keystroke written in another order is a
    // different key. Reordering the modifiers of a table row therefore changes its identity.
    QTest::newRow("the other order is another key")
        << "Redo" << "Z" << int(Qt::Key_Z) << Keys{Qt::Key_Shift, Qt::Key_Control} << "Redo.Z.90.16777248.16777249";
    QTest::newRow("repeated modifier kept") << "A" << "a" << int(Qt::Key_A) << Keys{Qt::Key_Alt, Qt::Key_Alt}
                                            << "A.a.65.16777251.16777251";
    // The label already holds dots and the key text is itself a dot, which gives three dots in a
    // row before 46. Such a key cannot be split back into its parts without doubt.
    QTest::newRow("nothing escaped") << "Go.To///x" << "." << int(Qt::Key_Period) << Keys() << "Go.To///x...46";
    // Two empty texts and key 0 leave just the separators and the number. Dials without a press
    // action use this form.
    QTest::newRow("empty texts, key 0") << "" << "" << 0 << Keys() << "..0";
    QTest::newRow("non-ASCII label") << QString::fromUtf8("Öfnen") << "O" << int(Qt::Key_O) << Keys{Qt::Key_Meta}
                                     << QString::fromUtf8("Öfnen.O.79.16777250");
}

void TestKeyboardShortcuts::shortcutKey()
{
    QFETCH(QString, label);
    QFETCH(QString, keyText);
    QFETCH(int, key);
    QFETCH(Keys, modifiers);
    QFETCH(QString, expected);

    KeyboardShortcuts shortcuts;
    // The int is cast because the table also holds 0, which is not a named key.
    QCOMPARE(shortcuts.getShortcutKey(label, keyText, Qt::Key(key), modifiers), expected);
}

void TestKeyboardShortcuts::rowFields_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("functionLabel");

    // A null and an empty category both leave the bare label, without a leading dot.
    QTest::newRow("no category") << QString() << QString() << "Copy";
    QTest::newRow("empty category") << "" << "" << "Copy";
    QTest::newRow("category") << "Edit" << "Copies the selection" << "Edit.Copy";
    // The slash inside a category is kept; only the dot before the label is added.
    QTest::newRow("category with levels") << "Playback/Navigation" << "" << "Playback/Navigation.Copy";
}

void TestKeyboardShortcuts::rowFields()
{
    QFETCH(QString, category);
    QFETCH(QString, info);
    QFETCH(QString, functionLabel);

    KeyboardShortcuts shortcuts;
    const QJsonObject button = shortcuts.parseButtonFunction("Copy", "C", Qt::Key_C, {Qt::Key_Control}, category, info);
    // The category goes into the label but not into the key, so moving a row to another category
    // keeps its key.
    QCOMPARE(button, (QJsonObject{{"function_key", "KEYSHORT.Copy.C.67.16777249"},
                                  {"function_label", functionLabel},
                                  {"function_info", info},
                                  {"function_status", 0}}));
    // The status has to be a JSON number; text or a boolean would be another type for whoever
    // reads the row.
    QVERIFY(button.value("function_status").isDouble());

    // The three keystrokes are press, left turn and right turn, in that order. They are joined by
    // "///", each repeating the label, with a single KEYSHORT. in front.
    const QJsonObject dial = shortcuts.parseDialFunction("Copy", "P", Qt::Key_P, {}, "L", Qt::Key_L, {Qt::Key_Shift},
                                                         "R", Qt::Key_R, {Qt::Key_Alt}, category, info);
    QCOMPARE(dial, (QJsonObject{{"function_key", "KEYSHORT.Copy.P.80///Copy.L.76.16777248///Copy.R.82.16777251"},
                                {"function_label", functionLabel},
                                {"function_info", info},
                                {"function_status", 0}}));

    shortcuts.appendToList("Copy", "C", Qt::Key_C, {Qt::Key_Control}, category, info);
    shortcuts.appendToDialList("Copy", "P", Qt::Key_P, {}, "L", Qt::Key_L, {Qt::Key_Shift}, "R", Qt::Key_R,
                               {Qt::Key_Alt}, category, info);
    // The appended row is the only one, since a list that already holds something is not filled
    // with the default table.
    QCOMPARE(shortcuts.getButtonList(), QList<QVariant>{QVariant(button)});
    QCOMPARE(shortcuts.getDialList(), QList<QVariant>{QVariant(dial)});
}

void TestKeyboardShortcuts::tablesAreBuiltOnceAndHandedOutAsCopies_data()
{
    // The counts pin the size of each table, so a row added or dropped by accident is noticed. The
    // generic catalogue has no dials.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("dials");

    QTest::newRow("generic") << "generic" << 7 << 0;
    QTest::newRow("fcpx") << "fcpx" << 37 << 9;
    QTest::newRow("olvanet") << "olvanet" << 90 << 14;
}

void TestKeyboardShortcuts::tablesAreBuiltOnceAndHandedOutAsCopies()
{
    QFETCH(QString, kind);
    QFETCH(int, buttons);
    QFETCH(int, dials);

    const std::unique_ptr<KeyboardShortcuts> shortcuts = catalogue(kind);
    QCOMPARE(shortcuts->getDescription(), QStringLiteral("Default Shortcuts."));
    // The dial list is requested before the button list, so it has to be built on its own request.
    QCOMPARE(shortcuts->getDialList().size(), dials);
    QList<QVariant> first = shortcuts->getButtonList();
    QCOMPARE(first.size(), buttons);
    // kept is a second copy taken before the changes; the later request must equal it, which rules
    // out both shared storage and rows appended a second time.
    const QList<QVariant> kept = first;
    first.removeFirst();
    first.append(QVariant(QJsonObject{{"function_key", "KEYSHORT.x"}}));
    QCOMPARE(shortcuts->getButtonList(), kept);

    QList<QVariant> dialCopy = shortcuts->getDialList();
    dialCopy.clear();
    QCOMPARE(shortcuts->getDialList().size(), dials);
    for (const QVariant& entry : shortcuts->getButtonList() + shortcuts->getDialList()) {
        QCOMPARE(entry.userType(), QMetaType::QJsonObject);
        // QJsonObject returns its keys sorted, hence the alphabetical order. A missing or
        // additional field fails here.
        QCOMPARE(entry.toJsonObject().keys(),
                 (QStringList{"function_info", "function_key", "function_label", "function_status"}));
        // The default of -1 keeps a missing or non-numeric status from passing as 0.
        QCOMPARE(entry.toJsonObject().value("function_status").toInt(-1), 0);
        QVERIFY(entry.toJsonObject().value("function_key").toString().startsWith("KEYSHORT."));
    }
}

void TestKeyboardShortcuts::aFilledListIsNotFilledAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("generic") << "generic";
    QTest::newRow("fcpx") << "fcpx";
    QTest::newRow("olvanet") << "olvanet";
}

void TestKeyboardShortcuts::aFilledListIsNotFilledAgain()
{
    QFETCH(QString, kind);

    const std::unique_ptr<KeyboardShortcuts> shortcuts = catalogue(kind);
    // The rows are added before the first request. Filling depends on the list being empty, so the
    // default table never appears in this object.
    shortcuts->appendToList("Mine", "M", Qt::Key_M, {}, "", "");
    shortcuts->appendToDialList("Turn", "", Qt::Key(0), {}, "-", Qt::Key_Minus, {}, "=", Qt::Key_Equal, {}, "", "");
    QCOMPARE(field(shortcuts->getButtonList(), "function_key"), QStringList{"KEYSHORT.Mine.M.77"});
    // The press has no text and key 0, which gives "Turn..0"; the turns follow with 45 for minus
    // and 61 for equals.
    QCOMPARE(field(shortcuts->getDialList(), "function_key"), QStringList{"KEYSHORT.Turn..0///Turn.-.45///Turn.=.61"});
}

// Each row picks one table entry by catalogue, table and position counted from 1. Inserting a row
// into a catalogue shifts the later numbers, so the rows after it have to be renumbered here.
void TestKeyboardShortcuts::workedRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dial");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("functionKey");
    QTest::addColumn<QString>("functionLabel");
    QTest::addColumn<QString>("functionInfo");

    // The texts are read as UTF-8 instead of through the implicit conversion, and info may be left
    // out where the table entry has none.
    const auto add = [](const char* name, const char* kind, bool dial, int number, const char* key, const char* label,
                        const char* info = "") {
        QTest::newRow(name) << kind << dial << number << QString::fromUtf8(key) << QString::fromUtf8(label)
                            << QString::fromUtf8(info);
    };
    // The generic editing shortcuts: Command is Key_Control on macOS.
    add("generic 1", "generic", false, 1, "KEYSHORT.Copy.C.67.16777249", "Copy");
    add("generic 2", "generic", false, 2, "KEYSHORT.Cut.X.88.16777249", "Cut");
    add("generic 3", "generic", false, 3, "KEYSHORT.Paste.V.86.16777249", "Paste");
    add("generic 4", "generic", false, 4, "KEYSHORT.Undo.Z.90.16777249", "Undo");
    add("generic 5", "generic", false, 5, "KEYSHORT.Redo.Z.90.16777249.16777248", "Redo");
    add("generic 6", "generic", false, 6, "KEYSHORT.Save.S.83.16777249", "Save");
    add("generic 7", "generic", false, 7, "KEYSHORT.Open.O.79.16777249", "Open");

    add("fcpx button 1", "fcpx", false, 1, "KEYSHORT.New Project.N.78.16777249", "File.New Project");
    // Shift comes before Control here, while generic row 5 has them the other way round: the same
    // keystroke, but two different keys.
    add("fcpx button 8, shift before command", "fcpx", false, 8, "KEYSHORT.Redo.Z.90.16777248.16777249", "Edit.Redo");
    // Key_Meta, 16777250, is the Control key on macOS, just as Key_Control is Command there.
    add("fcpx button 11, control before shift", "fcpx", false, 11,
        "KEYSHORT.Delete Markers in Selection.M.77.16777250.16777248", "Edit.Delete Markers in Selection");
    add("fcpx button 16", "fcpx", false, 16, "KEYSHORT.Blade Tool.B.66", "Tool.Blade Tool");
    // Both rows send a plain B. The label is part of the key, and that alone keeps the two entries
    // distinct.
    add("fcpx button 19, same keystroke as 16", "fcpx", false, 19, "KEYSHORT.Blade.B.66", "Trim.Blade");
    add("fcpx button 20", "fcpx", false, 20, "KEYSHORT.Blade All.B.66.16777248.16777249", "Trim.Blade All",
        "Cut the primary storyline clip (or the selection) at the skimmer or playhead location");
    // The doubled backslash is a single character in the key; its number is 92.
    add("fcpx button 23, backslash", "fcpx", false, 23, "KEYSHORT.Trim to Playhead.\\.92.16777251",
        "Trim.Trim to Playhead");
    add("fcpx button 34", "fcpx", false, 34, "KEYSHORT.Go Forward.Right.16777236", "Playback/Navigation.Go Forward",
        "Keep button pressed to move playhead forward");
    add("fcpx button 36", "fcpx", false, 36, "KEYSHORT.Go Forward (10 Frames).Right.16777236.16777248",
        "Playback/Navigation.Go Forward (10 Frames)", "Keep button pressed to move playhead forward");
    add("fcpx button 37", "fcpx", false, 37, "KEYSHORT.Go Backward (10 Frames).Left.16777234.16777248",
        "Playback/Navigation.Go Backward (10 Frames)", "Keep button pressed to move playhead backward");

    // Read in three parts: Shift+Z on press, Control+minus for a left turn, Control+equals for a
    // right turn.
    add("fcpx dial 1", "fcpx", true, 1, "KEYSHORT.Zoom.Z.90.16777248///Zoom.-.45.16777249///Zoom.=.61.16777249",
        "General.Zoom", "Press to zoom to fit; turn left/right to zoom in/out");
    // The second part is the left turn, so Up belongs to turning left here, while the next dial
    // has Down in that place.
    add("fcpx dial 2, up turns left", "fcpx", true, 2,
        "KEYSHORT.Go to Next Item.Space.32///Go to Next Item.Up.16777235///Go to Next Item.Down.16777237",
        "General.Go to Next Item",
        "Go to the next/previous item (in the Browser) or the next edit point (in the Timeline)");
    add("fcpx dial 3, down turns left", "fcpx", true, 3,
        "KEYSHORT.Adjust any property.Tab.16777217///Adjust any property.Down.16777237///Adjust any property.Up.16777235",
        "General.Adjust any property",
        "Click on any number field property inside Final Cut Pro X and adjust it by moving the dial right (increase) "
        "or left (decrease).\nDial press advances selection to the next input field in the panel.");
    // The press sends the same keystroke as button 11, Meta and Shift with M, under the label of
    // the dial.
    add("fcpx dial 5", "fcpx", true, 5,
        "KEYSHORT.Go to Previous/Next Marker.M.77.16777250.16777248///Go to Previous/Next Marker.;.59.16777250///"
        "Go to Previous/Next Marker.'.39.16777250",
        "Edit.Go to Previous/Next Marker",
        "Turn left/right to move the playhead to the previous/next marker; press to delete the selected marker");
    add("fcpx dial 7", "fcpx", true, 7,
        "KEYSHORT.Move Playhead (10 frames).Space.32///Move Playhead (10 frames).Left.16777234.16777248///"
        "Move Playhead (10 frames).Right.16777236.16777248",
        "Playback/Navigation.Move Playhead (10 frames)",
        "Turn dial left and right to move the playhead by 10 frames. Press to toggle playback.");
    // The key text is free wording, here "Comma" and "Period", while dial 5 writes the characters
    // themselves. The number after it identifies the key: 44 and 46.
    add("fcpx dial 8", "fcpx", true, 8, "KEYSHORT.Nudge Clip.Space.32///Nudge Clip.Comma.44///Nudge Clip.Period.46",
        "Playback/Navigation.Nudge Clip",
        "Press to play/pause; turn left/right to move the selected clip left/right by one time unit.\n"
        "A clip must be selected.");
    // Compared with dial 8 only Shift is added to both turns; the press stays a plain Space.
    add("fcpx dial 9", "fcpx", true, 9,
        "KEYSHORT.Nudge Clip (10 Frames).Space.32///Nudge Clip (10 Frames).Comma.44.16777248///"
        "Nudge Clip (10 Frames).Period.46.16777248",
        "Playback/Navigation.Nudge Clip (10 Frames)",
        "Press to play/pause; turn left/right to move the selected clip left/right by ten time units.\n"
        "A clip must be selected.");

    add("olvanet button 1", "olvanet", false, 1, "KEYSHORT.Increase Kelvin.=.61.16777248",
        "White Balance.Increase Kelvin");
    add("olvanet button 3, shift before command", "olvanet", false, 3, "KEYSHORT.Increase Tint.=.61.16777248.16777249",
        "White Balance.Increase Tint");
    // All four modifiers appear in the order Control, Alt, Shift, Meta, which is part of the key.
    add("olvanet button 13", "olvanet", false, 13,
        "KEYSHORT.Increase Highlight.X.88.16777249.16777251.16777248.16777250", "High Dynamic Range.Increase Highlight");
    add("olvanet button 16", "olvanet", false, 16,
        "KEYSHORT.Decrease Shadow.C.67.16777249.16777251.16777248.16777250", "High Dynamic Range.Decrease Shadow");
    add("olvanet button 23", "olvanet", false, 23, "KEYSHORT.Increase Threshold.'.39.16777249.16777251.16777250",
        "Sharpening.Increase Threshold");
    add("olvanet button 33", "olvanet", false, 33, "KEYSHORT.Delete Permanently.Del.16777223.16777249.16777250",
        "File.Delete Permanently");
    // Here the order is Control, Shift, Alt, so no common modifier order can be assumed across the
    // rows of one catalogue.
    add("olvanet button 68, three modifiers", "olvanet", false, 68,
        "KEYSHORT.Copy and Apply Adjustments.C.67.16777249.16777248.16777251", "Adjustments.Copy and Apply Adjustments");
    add("olvanet button 71", "olvanet", false, 71, "KEYSHORT.New Variant.F2.16777265", "Image.New Variant");
    add("olvanet button 74", "olvanet", false, 74, "KEYSHORT.Selection Tools.V.86", "Cursor Tools.Selection Tools",
        "Click to rotate between Select, Move To and Trash.");
    // The slash in the label is kept in both the key and the label, where only dots and "///" act
    // as separators.
    add("olvanet button 87", "olvanet", false, 87, "KEYSHORT.Copy/Apply Adjustments.A.65",
        "Cursor Tools.Copy/Apply Adjustments", "Click to switch between Copy Adujustments and Apply Adjustments");
    add("olvanet button 90", "olvanet", false, 90, "KEYSHORT.Gradient Mask.G.71", "Cursor Tools.Gradient Mask");

    // The press part is "Kelvin..0", an empty text with key 0, so pressing the dial has no
    // keystroke assigned.
    add("olvanet dial 1, empty press", "olvanet", true, 1,
        "KEYSHORT.Kelvin..0///Kelvin.-.45.16777248///Kelvin.=.61.16777248", "White Balance.Kelvin",
        "Turn the dial to adjust Kelvin.");
    add("olvanet dial 5, X turns left", "olvanet", true, 5,
        "KEYSHORT.Brightness..0///Brightness.X.88.16777249.16777250.16777248///"
        "Brightness.Z.90.16777249.16777250.16777248",
        "Exposure.Brightness", "Turn the dial to adjust Brightness.");
    add("olvanet dial 7, highlight C and V", "olvanet", true, 7,
        "KEYSHORT.Highlight..0///Highlight.C.67.16777249.16777251.16777248.16777250///"
        "Highlight.V.86.16777249.16777251.16777248.16777250",
        "High Dynamic Range.Highlight", "Turn the dial to adjust Highlight.");
    add("olvanet dial 8, shadow Z and X", "olvanet", true, 8,
        "KEYSHORT.Shadow..0///Shadow.Z.90.16777249.16777251.16777248.16777250///"
        "Shadow.X.88.16777249.16777251.16777248.16777250",
        "High Dynamic Range.Shadow", "Turn the dial to adjust Shadow.");
    // Zooming in uses the plus key, 43, while the fcpx zoom dial uses equals, 61.
    add("olvanet dial 13, plus turns right", "olvanet", true, 13,
        "KEYSHORT.Zoom..0///Zoom.-.45.16777249///Zoom.+.43.16777249", "View.Zoom", "Turn right/left to zoom in/out.");
    // Unlike the Olvanet dials above, this one has a real press, so its first part carries text,
    // number and modifiers.
    add("olvanet dial 14, the one press", "olvanet", true, 14,
        "KEYSHORT.Rotate.X.88.16777249.16777251///Rotate.L.76.16777249.16777251///Rotate.R.82.16777249.16777251",
        "Adjustments.Rotate", "Turn left/right to rotate. Click on the dial to reset to 90 degrees.");
}

void TestKeyboardShortcuts::workedRows()
{
    QFETCH(QString, kind);
    QFETCH(bool, dial);
    QFETCH(int, number);
    QFETCH(QString, functionKey);
    QFETCH(QString, functionLabel);
    QFETCH(QString, functionInfo);

    const std::unique_ptr<KeyboardShortcuts> shortcuts = catalogue(kind);
    // Only the requested table is built. A position past its end gives empty texts, and the first
    // comparison then fails.
    const QJsonObject entry = row(dial ? shortcuts->getDialList() : shortcuts->getButtonList(), number);
    QCOMPARE(entry.value("function_key").toString(), functionKey);
    QCOMPARE(entry.value("function_label").toString(), functionLabel);
    QCOMPARE(entry.value("function_info").toString(), functionInfo);
}

// Labels are translated before the key is composed, so the function key changes with the language:
// Copy.C.67 becomes Kopieren.C.67. Key numbers and modifiers stay the same, and the info texts
// remain English.
void TestKeyboardShortcuts::germanRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dial");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("functionKey");
    QTest::addColumn<QString>("functionLabel");
    QTest::addColumn<QString>("functionInfo");

    const auto add = [](const char* name, const char* kind, bool dial, int number, const char* key, const char* label,
                        const char* info = "") {
        QTest::newRow(name) << kind << dial << number << QString::fromUtf8(key) << QString::fromUtf8(label)
                            << QString::fromUtf8(info);
    };
    add("generic 1", "generic", false, 1, "KEYSHORT.Kopieren.C.67.16777249", "Kopieren");
    add("generic 7", "generic", false, 7, "KEYSHORT.Öfnen.O.79.16777249", "Öfnen");
    add("fcpx button 3, key text stays", "fcpx", false, 3, "KEYSHORT.einführen.I.73.16777249", "Datei.einführen");
    add("fcpx button 20, info stays", "fcpx", false, 20, "KEYSHORT.Alle Schneiden.B.66.16777248.16777249",
        "Trimmen.Alle Schneiden",
        "Cut the primary storyline clip (or the selection) at the skimmer or playhead location");
    // Here even the key text is translated, "Space" to "Leertaste", while the number 32 still
    // names the same key.
    add("fcpx button 25, key text translated", "fcpx", false, 25, "KEYSHORT.Wiedergabe/Pause.Leertaste.32",
        "Wiedergabe/Navigation.Wiedergabe/Pause");
    add("fcpx button 35", "fcpx", false, 35, "KEYSHORT.Zurückgehen.Links.16777234",
        "Wiedergabe/Navigation.Zurückgehen", "Keep button pressed to move playhead backward");
    add("fcpx button 36", "fcpx", false, 36, "KEYSHORT.10 Bilder vorgehen.Rechts.16777236.16777248",
        "Wiedergabe/Navigation.10 Bilder vorgehen", "Keep button pressed to move playhead forward");
    add("fcpx dial 1", "fcpx", true, 1, "KEYSHORT.Zoomen.Z.90.16777248///Zoomen.-.45.16777249///Zoomen.=.61.16777249",
        "Allgemein.Zoomen", "Press to zoom to fit; turn left/right to zoom in/out");
    add("fcpx dial 3, key texts translated", "fcpx", true, 3,
        "KEYSHORT.Beliebige Eigenschaft anpassen.Tabulator.16777217///Beliebige Eigenschaft anpassen.Unten.16777237///"
        "Beliebige Eigenschaft anpassen.Oben.16777235",
        "Allgemein.Beliebige Eigenschaft anpassen",
        "Click on any number field property inside Final Cut Pro X and adjust it by moving the dial right (increase) "
        "or left (decrease).\nDial press advances selection to the next input field in the panel.");
    // The key texts of this dial stay English although its label is translated, so whether a key
    // text changes has to be checked row by row.
    add("fcpx dial 6, key texts stay", "fcpx", true, 6,
        "KEYSHORT.Abspielposition bewegen.Space.32///Abspielposition bewegen.Left.16777234///"
        "Abspielposition bewegen.Right.16777236",
        "Wiedergabe/Navigation.Abspielposition bewegen",
        "Turn dial left and right to move the playhead. Press to toggle playback.");
    // Texts without a German entry stay as they are, in this case both category and label.
    add("olvanet button 1 stays", "olvanet", false, 1, "KEYSHORT.Increase Kelvin.=.61.16777248",
        "White Balance.Increase Kelvin");
    // Category and label are looked up separately: the category is translated while the label
    // stays English.
    add("olvanet button 5", "olvanet", false, 5, "KEYSHORT.Increase Exposure.=.61.16777249.16777250",
        "Belichtung.Increase Exposure");
    add("olvanet button 17", "olvanet", false, 17,
        "KEYSHORT.Increase Clarity.N.78.16777249.16777251.16777248.16777250", "klarheit.Increase Clarity");
    add("olvanet button 27", "olvanet", false, 27, "KEYSHORT.Öfnen.O.79.16777249", "Datei.Öfnen");
    add("olvanet button 41", "olvanet", false, 41, "KEYSHORT.Auswahl aufheben.A.65.16777249.16777248",
        "Bearbeiten.Auswahl aufheben");
    add("olvanet button 44", "olvanet", false, 44, "KEYSHORT.Nächste auswählen.Right.16777236.16777249",
        "Bearbeiten.Nächste auswählen");
    // The reverse case: the label is translated and the category is not.
    add("olvanet button 79", "olvanet", false, 79, "KEYSHORT.Freistell.C.67", "Cursor Tools.Freistell");
    add("olvanet button 80, info stays", "olvanet", false, 80, "KEYSHORT.Rotation Tools.R.82",
        "Cursor Tools.Rotation Tools",
        "Click to rotate between Straighten, Rotate Freehand, Rotate Left and Rotate Right");
    add("olvanet dial 1 stays", "olvanet", true, 1,
        "KEYSHORT.Kelvin..0///Kelvin.-.45.16777248///Kelvin.=.61.16777248", "White Balance.Kelvin",
        "Turn the dial to adjust Kelvin.");
    add("olvanet dial 6", "olvanet", true, 6,
        "KEYSHORT.Sättigung..0///Sättigung.-.45.16777249.16777251.16777250///Sättigung.=.61.16777249.16777251.16777250",
        "Belichtung.Sättigung", "Turn the dial to adjust Saturation.");
    add("olvanet dial 9", "olvanet", true, 9,
        "KEYSHORT.klarheit..0///klarheit.B.66.16777249.16777251.16777248.16777250///"
        "klarheit.N.78.16777249.16777251.16777248.16777250",
        "klarheit.klarheit", "Turn the dial to adjust Clarity.");
    add("olvanet dial 14", "olvanet", true, 14,
        "KEYSHORT.Drehen.X.88.16777249.16777251///Drehen.L.76.16777249.16777251///Drehen.R.82.16777249.16777251",
        "Adjustments.Drehen", "Turn left/right to rotate. Click on the dial to reset to 90 degrees.");
}

void TestKeyboardShortcuts::germanRows()
{
    QFETCH(QString, kind);
    QFETCH(bool, dial);
    QFETCH(int, number);
    QFETCH(QString, functionKey);
    QFETCH(QString, functionLabel);
    QFETCH(QString, functionInfo);

    // Both are declared outside the block because they have to outlive the translation, which ends
    // with it.
    std::unique_ptr<KeyboardShortcuts> shortcuts;
    QList<QVariant> list;
    {
        GermanInForce german;
        // The catalogue is made and its table requested while German is in force, because the
        // texts are fixed when the table is built.
        shortcuts = catalogue(kind);
        QCOMPARE(shortcuts->getDescription(), QStringLiteral("Standard Tastaturbefehle."));
        list = dial ? shortcuts->getDialList() : shortcuts->getButtonList();
    }
    const QJsonObject entry = row(list, number);
    QCOMPARE(entry.value("function_key").toString(), functionKey);
    QCOMPARE(entry.value("function_label").toString(), functionLabel);
    QCOMPARE(entry.value("function_info").toString(), functionInfo);
    // Rows keep the language they were built in.
    QCOMPARE(row(dial ? shortcuts->getDialList() : shortcuts->getButtonList(), number), entry);
}

void TestKeyboardShortcuts::categoriesOfTheButtonTables()
{
    // Category of each row, in order, as runs of "category xcount".
    const auto runs = [](const QList<QVariant>& list) {
        // A run ends where the category changes, so three "File" rows followed by an "Edit" row
        // first give "File x3". A category that turned up again later would form a second run,
        // which means the order is checked as well as the counts.
        QStringList result;
        QString last;
        int count = 0;
        for (const QString& label : field(list, "function_label")) {
            // The category is the text before the first dot; a slash in it, as in
            // "Playback/Navigation", does not split it.
            const QString category = label.section(QLatin1Char('.'), 0, 0);
            // The count is still 0 at the first row, which prevents an empty run at the start.
            if (category != last && count) {
                result.append(QStringLiteral("%1 x%2").arg(last).arg(count));
                count = 0;
            }
            last = category;
            ++count;
        }
        // The last run is not followed by a change of category, so it has to be added after the
        // loop.
        result.append(QStringLiteral("%1 x%2").arg(last).arg(count));
        return result;
    };
    FCPXKeyboardShortcuts fcpx;
    QCOMPARE(runs(fcpx.getButtonList()), (QStringList{"File x3", "Edit x8", "Tool x7", "Trim x6",
                                                      "Playback/Navigation x13"}));
    QCOMPARE(runs(fcpx.getDialList()), (QStringList{"General x3", "Edit x2", "Playback/Navigation x4"}));
    // No row of either table belongs to this category, so the runs cannot cover it and the member
    // is compared directly.
    QCOMPARE(fcpx.markCategory, QStringLiteral("Mark"));

    OlvanetKeyboardShortcuts olvanet;
    // The twelve runs add up to the 90 buttons expected in the table test, and the dial runs to
    // 14.
    QCOMPARE(runs(olvanet.getButtonList()),
             (QStringList{"White Balance x4", "Exposure x8", "High Dynamic Range x4", "Clarity x2", "Sharpening x6",
                          "File x11", "Edit x14", "View x13", "Adjustments x8", "Image x2", "Camera x1",
                          "Cursor Tools x17"}));
    QCOMPARE(runs(olvanet.getDialList()), (QStringList{"White Balance x2", "Exposure x4", "High Dynamic Range x2",
                                                       "Clarity x1", "Edit x2", "View x2", "Adjustments x1"}));
}

void TestKeyboardShortcuts::everyFunctionKeyIsDistinct_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("generic") << "generic";
    QTest::newRow("fcpx") << "fcpx";
    QTest::newRow("olvanet") << "olvanet";
}

void TestKeyboardShortcuts::everyFunctionKeyIsDistinct()
{
    QFETCH(QString, kind);

    const std::unique_ptr<KeyboardShortcuts> shortcuts = catalogue(kind);
    // Buttons and dials are checked together, so a key may not occur in both tables either.
    const QList<QVariant> all = shortcuts->getButtonList() + shortcuts->getDialList();
    const QStringList keys = field(all, "function_key");
    // A set drops duplicates, so its size matches the list only if no key repeats.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());

    // The editor catalogue of the photo editor gives each keystroke (key and set of modifiers) one button.
    if (kind != QLatin1String("olvanet"))
        return;
    // The fcpx catalogue could not pass this stricter check, since its Blade Tool and Blade rows
    // both send B.
    QSet<QString> keystrokes;
    for (const QString& key : field(shortcuts->getButtonList(), "function_key")) {
        // The search starts behind the prefix and finds the dot that ends the label. For
        // "KEYSHORT.Increase Tint.=.61.16777248.16777249" the parts are "=", 61 and the two
        // modifiers. This works only while neither label nor key text contains a dot.
        QStringList parts = key.mid(key.indexOf(QLatin1Char('.'), qstrlen("KEYSHORT.")) + 1).split(QLatin1Char('.'));
        const QString keyNumber = parts.mid(1, 1).value(0);
        QStringList modifiers = parts.mid(2);
        // Sorting makes the order of modifiers irrelevant, so Shift+Control and Control+Shift
        // count as one keystroke, unlike in the function key itself.
        modifiers.sort();
        keystrokes.insert(keyNumber + QLatin1Char('+') + modifiers.join(QLatin1Char('+')));
    }
    // As many keystrokes as buttons means that no two buttons share one.
    QCOMPARE(keystrokes.size(), 90);
}

void TestKeyboardShortcuts::editorRowsShareTheGenericKeystrokes()
{
    // Open, Undo, Redo, Cut, Copy and Paste of the photo editor are the generic Command shortcuts; only
    // their category tells them apart.
    const QStringList generic = field(KeyboardShortcuts().getButtonList(), "function_key");
    OlvanetKeyboardShortcuts olvanet;
    const QList<QVariant> rows = olvanet.getButtonList();
    // Positions of the six rows, counted from 1. Number 27 is Open, whose key equals that of
    // generic row 7, so a function key is unique within a catalogue but not across catalogues.
    for (int number : {27, 36, 37, 38, 39, 40}) {
        const QJsonObject entry = row(rows, number);
        QVERIFY2(generic.contains(entry.value("function_key").toString()), qPrintable(entry.value("function_key").toString()));
        // A dot in the label shows that a category is present, which the generic labels do not
        // have.
        QVERIFY(entry.value("function_label").toString().contains(QLatin1Char('.')));
    }
}

void TestKeyboardShortcuts::eachCatalogueHasOneInstance()
{
    KeyboardShortcuts* generic = KeyboardShortcuts::getInstance();
    FCPXKeyboardShortcuts* fcpx = FCPXKeyboardShortcuts::getInstance();
    OlvanetKeyboardShortcuts* olvanet = OlvanetKeyboardShortcuts::getInstance();
    QVERIFY(generic && fcpx && olvanet);
    // Repeated calls have to return the same pointer, so rows added through one caller are seen by
    // the others.
    QCOMPARE(KeyboardShortcuts::getInstance(), generic);
    QCOMPARE(FCPXKeyboardShortcuts::getInstance(), fcpx);
    QCOMPARE(OlvanetKeyboardShortcuts::getInstance(), olvanet);
    // Each subclass needs its own getInstance() and its own stored pointer; with the inherited
    // one, all callers would share the generic object.
    QVERIFY(static_cast<KeyboardShortcuts*>(fcpx) != generic);
    QCOMPARE(generic->parent(), nullptr);
    // The class name comes from the meta-object of the real type, so this fails if a subclass
    // lacks its own Q_OBJECT.
    QCOMPARE(fcpx->metaObject()->className(), "FCPXKeyboardShortcuts");
    QCOMPARE(olvanet->metaObject()->className(), "OlvanetKeyboardShortcuts");
    // Through the base, each hands out its own tables.
    QCOMPARE(static_cast<KeyboardShortcuts*>(olvanet)->getButtonList().size(), 90);
}

FABRANE_TEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboardshortcuts.moc"
