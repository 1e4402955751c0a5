/*
 * Runs commands through OlvanetSBWrap against a fake photo editor and checks what came of them:
 * the returned flag, the calls that reached the editor, and the lines logged. The usual path is to
 * install an application under an identifier and a version, mark it running, prepare its values,
 * build the wrapper on the fake and execute one command. The journal belongs to each installed
 * application, while the log is taken through a static function of the fake. Further tests cover
 * which application is chosen when several are installed, and two helpers of OlvanetSB called
 * directly.
 */
#include "TestEnvironment.h"

#include "FakePhotoEditor.h"
#include "OlvanetSB.h"
#include "OlvanetSBWrap.h"

#include <QVector>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Version 13 appears under two identifiers, which count as two separate applications. The order
// between them matters: newestRunningVersionIsChosen() expects the com.captureone one to win over
// the com.phaseone one.
const std::string CAPTURE_ONE_11 = "com.phaseone.captureone11";
const std::string CAPTURE_ONE_12 = "com.phaseone.captureone12";
const std::string PHASE_ONE_13 = "com.phaseone.captureone13";
const std::string CAPTURE_ONE_13 = "com.captureone.captureone13";
const std::string CAPTURE_ONE_14 = "com.captureone.captureone14";

const QString NOT_RUNNING = "OlvanetSB::executeSBCommand - Capture One 11 is not running";
// Ends in a colon and a space because rows append the text of the caught error directly to it.
const QString WRAPPER_FAILURE = "OlvanetSB::executeSBCommand - Couldn't run Capture One function: ";

// Journal and log come as standard strings. As a QStringList, a mismatch makes QCOMPARE report the
// first differing entry.
QStringList toQt(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const auto& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// A typed value as the fake's journal writes it: "double 0.35", "int 3", "texts A;B".
olvanet::ScriptingValue typedValue(const QString& text)
{
    // Only the first space separates type and value, so later spaces survive: "texts Color
    // Tag|Green;Color Tag|Red" gives the type "texts" and the rest "Color Tag|Green;Color
    // Tag|Red".
    const QString type = text.section(' ', 0, 0);
    const QString rest = text.section(' ', 1);
    if (type == "double")
        return rest.toDouble();
    // Kept apart from double because the number type is part of what is tested: the journal prints
    // "int 1" and "double 1" differently. Text that is not a number becomes 0 without an error.
    if (type == "int")
        return rest.toLongLong();
    if (type == "bool")
        return rest == "true";
    if (type == "texts") {
        std::vector<std::string> texts;
        // Empty entries are dropped, so a list without content becomes an empty list and not a
        // list holding one empty text.
        for (const QString& entry : rest.split(';', Qt::SkipEmptyParts))
            texts.push_back(entry.toStdString());
        return texts;
    }
    // Any other type word ends up here and is itself discarded: "text Shot" gives "Shot". A value
    // without a space has no rest and gives an empty text.
    return rest.toStdString();
}

// Applies one setup line to an installed application:
//   "<path>.<key>=<typed value>"  a value of the editor
//   "fail:<exchange>"             an exchange that raises
//   "remove:<path>"               an object the editor does not have
void applySetup(FakeScriptingObject& application, const QString& line)
{
    // The two prefixes are tested before the line is taken for an assignment. What follows "fail:"
    // is handed on unchanged, for instance "set primaryVariant.adjustments.exposure".
    if (line.startsWith("fail:")) {
        application.failWhen(line.mid(5).toStdString());
        return;
    }
    if (line.startsWith("remove:")) {
        const QString path = line.mid(7);
        // The owner is everything before the last dot: "primaryVariant.currentLayer" gives
        // "primaryVariant". A path without a dot, such as "currentDocument", gives an empty path,
        // for which find() has to return the application itself.
        FakeScriptingObject* owner = application.find(path.section('.', 0, -2).toStdString());
        // A failure here leaves applySetup() only. The test is recorded as failed, but commands()
        // carries on with its next setup line.
        QVERIFY(owner);
        owner->remove(path.section('.', -1).toStdString());
        return;
    }
    // Split at the first equals sign, then at the last dot:
    // "primaryVariant.adjustments.exposure=double 1" finds the object "primaryVariant.adjustments"
    // and puts 1.0 under the key "exposure".
    const QString target = line.section('=', 0, 0);
    FakeScriptingObject* object = application.find(target.section('.', 0, -2).toStdString());
    QVERIFY2(object, qPrintable(line));
    object->put(target.section('.', -1).toStdString(), typedValue(line.section('=', 1)));
}

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot of the same name ending
// in _data, and calls init() before every single row. No row therefore sees values, journals or
// running flags left by another.
class TestOlvanetSB : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void commands_data();
    void commands();
    void colorBalanceWheel_data();
    void colorBalanceWheel();

    void noEditorInstalled();
    void currentApplicationStaysWhileItRuns();
    void newestRunningVersionIsChosen();
    void targetKindsWithoutObject();
    void lowercaseFirstLetter_data();
    void lowercaseFirstLetter();

private:
    // Optional so that init() can replace the fake in place. The wrappers built on it are locals
    // of the test functions and are gone by the time it is replaced.
    std::optional<FakePhotoEditor> m_editor;
};

void TestOlvanetSB::init()
{
    // The old fake is destroyed before the new one is constructed, so the two never exist side by
    // side.
    m_editor.reset();
    m_editor.emplace();
}

// Each row is one command sent to one application. The version column is the version the
// application reports, independent of its identifier, and decides whether adjustments go to the
// variant or to its current layer. The journal and log columns are compared whole and in order, so
// an extra call fails a row just as a missing one does.
void TestOlvanetSB::commands_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("log");

    const QString adjustments = "primaryVariant.adjustments.";
    const QString layerAdjustments = "primaryVariant.currentLayer.adjustments.";
    // Left without its argument list, which each focus row appends.
    const QString focus = "send currentDocument.camera.adjustFocusByAmount";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QStringList none;

    // Property operations.
    QTest::newRow("set") << "11.0.1" << none << "exposure" << "=" << QVector<double>{0.7} << true
                         << QStringList{"set " + adjustments + "exposure = double 0.7"} << none;
    QTest::newRow("set reads only the first value")
        << "11.0.1" << none << "contrast" << "=" << QVector<double>{-12, 40} << true
        << QStringList{"set " + adjustments + "contrast = double -12"} << none;
    // The sum is 1 + (-0.25) = 0.75. Reading the current value leaves no journal entry, so just
    // the write is expected.
    QTest::newRow("add") << "11.0.1" << QStringList{adjustments + "exposure=double 1"} << "exposure" << "+"
                         << QVector<double>{-0.25} << true
                         << QStringList{"set " + adjustments + "exposure = double 0.75"} << none;
    // The property name is what remains after "increase", with its first letter lowered. Read as
    // an integer, 0.35 becomes 0, so the step writes 1 as an int and the fraction is lost, unlike
    // with "+", which works in doubles.
    QTest::newRow("increase reads an integer")
        << "11.0.1" << QStringList{adjustments + "exposure=double 0.35"} << "increaseExposure" << "step"
        << QVector<double>{} << true << QStringList{"set " + adjustments + "exposure = int 1"} << none;
    QTest::newRow("decrease") << "11.0.1" << QStringList{adjustments + "clarityAmount=int 7"}
                              << "decreaseClarityAmount" << "step" << QVector<double>{} << true
                              << QStringList{"set " + adjustments + "clarityAmount = int 6"} << none;
    // 355 + 10 = 365 lies past the full circle, so 360 is taken off and 5 is written.
    QTest::newRow("hue wraps") << "11.0.1" << QStringList{adjustments + "colorBalanceMasterHue=double 355"}
                               << "colorBalanceMasterHue" << "+" << QVector<double>{10} << true
                               << QStringList{"set " + adjustments + "colorBalanceMasterHue = double 5"} << none;
    // 10 - 20 = -10, and adding 360 gives 350.
    QTest::newRow("hue wraps below zero")
        << "11.0.1" << QStringList{adjustments + "colorBalanceShadowHue=double 10"} << "colorBalanceShadowHue"
        << "+" << QVector<double>{-20} << true
        << QStringList{"set " + adjustments + "colorBalanceShadowHue = double 350"} << none;
    // 10 - 400 = -390, and one turn of 360 is added once, which leaves -30. The correction is a
    // single step, not a modulo.
    QTest::newRow("wrap covers one period only")
        << "11.0.1" << QStringList{adjustments + "colorBalanceMasterHue=double 10"} << "colorBalanceMasterHue"
        << "+" << QVector<double>{-400} << true
        << QStringList{"set " + adjustments + "colorBalanceMasterHue = double -30"} << none;
    // The wrap depends on the property: the same 355 + 10 is written as 365 here, because a
    // saturation is not an angle.
    QTest::newRow("saturation does not wrap")
        << "11.0.1" << QStringList{adjustments + "colorBalanceMasterSaturation=double 355"}
        << "colorBalanceMasterSaturation" << "+" << QVector<double>{10} << true
        << QStringList{"set " + adjustments + "colorBalanceMasterSaturation = double 365"} << none;
    // The integer path adds 1 to 359 and writes 360 as it is. The correction for hues belongs to
    // the "+" operation alone.
    QTest::newRow("integer nudge does not wrap")
        << "11.0.1" << QStringList{adjustments + "colorBalanceMasterHue=double 359"}
        << "increaseColorBalanceMasterHue" << "step" << QVector<double>{} << true
        << QStringList{"set " + adjustments + "colorBalanceMasterHue = int 360"} << none;
    // The command name is not the property name here: the value is read from and written to
    // highlightAdjustment, 10 + 5 = 15.
    QTest::newRow("highlightRecovery20") << "11.0.1" << QStringList{adjustments + "highlightAdjustment=double 10"}
                                         << "highlightRecovery20" << "+" << QVector<double>{5} << true
                                         << QStringList{"set " + adjustments + "highlightAdjustment = double 15"}
                                         << none;
    QTest::newRow("shadowRecovery20") << "11.0.1" << none << "shadowRecovery20" << "=" << QVector<double>{0}
                                      << true << QStringList{"set " + adjustments + "shadowRecovery = double 0"}
                                      << none;
    // Two writes come from one command, and their order is fixed: the black-and-white switch goes
    // on before the sensitivity is set.
    QTest::newRow("black-and-white setting switches it on")
        << "11.0.1" << none << "blackAndWhiteRedSensitivity" << "=" << QVector<double>{20} << true
        << QStringList{"set " + adjustments + "blackAndWhite = bool true",
                       "set " + adjustments + "blackAndWhiteRedSensitivity = double 20"}
        << none;
    QTest::newRow("values are not limited") << "11.0.1" << none << "exposure" << "=" << QVector<double>{1e9}
                                            << true << QStringList{"set " + adjustments + "exposure = double 1e+09"}
                                            << none;

    // Versions from 12.1 on edit the current layer; the variant-wide switches stay on the variant.
    for (const char* version : {"12.1", "13.0.2"}) {
        QTest::addRow("layer adjustments from %s", version)
            << version << none << "exposure" << "=" << QVector<double>{1} << true
            << QStringList{"set " + layerAdjustments + "exposure = double 1"} << none;
    }
    // These pin down a comparison by numeric parts. "12.0.5" is below 12.1 although the major
    // number is equal, "9.3" would rank above "12.1" if compared as text, and an empty version has
    // to count as old.
    for (const char* version : {"12.0.5", "9.3", ""}) {
        QTest::addRow("variant adjustments for '%s'", version)
            << version << none << "exposure" << "=" << QVector<double>{1} << true
            << QStringList{"set " + adjustments + "exposure = double 1"} << none;
    }
    // One command addresses two objects here: the switch is written on the variant, the
    // sensitivity on the current layer.
    QTest::newRow("black and white of the variant from 12.1")
        << "12.1.2" << none << "blackAndWhiteRedSensitivity" << "=" << QVector<double>{20} << true
        << QStringList{"set " + adjustments + "blackAndWhite = bool true",
                       "set " + layerAdjustments + "blackAndWhiteRedSensitivity = double 20"}
        << none;
    // The preset call stays on the variant even at 12.1, where plain adjustments already go to the
    // layer.
    QTest::newRow("white balance of the variant from 12.1")
        << "12.1" << none << "resetWhiteBalance" << "" << QVector<double>{} << true
        << QStringList{"send " + adjustments + "setWhiteBalancePreset(text Shot)"} << none;

    // Special commands.
    QTest::newRow("black and white switches") << "11.0.1" << QStringList{adjustments + "blackAndWhite=bool true"}
                                              << "blackAndWhite" << "=" << QVector<double>{}
                                              << true << QStringList{"set " + adjustments + "blackAndWhite = bool false"}
                                              << none;
    QTest::newRow("live view begins") << "11.0.1" << none << "toggleLiveView" << "" << QVector<double>{} << true
                                      << QStringList{"send beginLiveView()"} << none;
    // The same command ends live view once the camera reports a live width, here 640. In the row
    // above nothing sets a width, and it begins live view instead.
    QTest::newRow("live view ends") << "11.0.1" << QStringList{"currentDocument.camera.liveWidth=int 640"}
                                    << "toggleLiveView" << "" << QVector<double>{} << true
                                    << QStringList{"send endLiveView()"} << none;
    QTest::newRow("filter added") << "11.0.1" << none << "toggleFilterGreen" << "" << QVector<double>{} << true
                                  << QStringList{"set currentDocument.filters = texts [Color Tag|Green]"} << none;
    // The list is rewritten as a whole in one set. Both green entries go, so that a single toggle
    // really switches the filter off, and the red one keeps its place.
    QTest::newRow("filter removed with every copy")
        << "11.0.1" << QStringList{"currentDocument.filters=texts Color Tag|Green;Color Tag|Red;Color Tag|Green"}
        << "toggleFilterGreen" << "" << QVector<double>{} << true
        << QStringList{"set currentDocument.filters = texts [Color Tag|Red]"} << none;

    // The size of the value picks a step of 1, 2 or 3 and its sign the direction: 7 gives 2, and
    // -12 in the next row gives -3.
    QTest::newRow("focus dynamic, medium move") << "11.0.1" << none << "adjustFocusDynamic" << ""
                                                << QVector<double>{7} << true
                                                << QStringList{focus + "(int 2, bool true)"} << none;
    QTest::newRow("focus dynamic, large move back") << "11.0.1" << none << "adjustFocusDynamic" << ""
                                                    << QVector<double>{-12} << true
                                                    << QStringList{focus + "(int -3, bool true)"} << none;
    // 0.9 is cut to 0, which still moves the lens: it takes the smallest step, forwards.
    QTest::newRow("focus dynamic, zero moves forward") << "11.0.1" << none << "adjustFocusDynamic" << ""
                                                       << QVector<double>{0.9} << true
                                                       << QStringList{focus + "(int 1, bool true)"} << none;
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion.
    QTest::newRow("focus dynamic, NaN counts as zero") << "11.0.1" << none << "adjustFocusDynamic" << ""
                                                       << QVector<double>{nan} << true
                                                       << QStringList{focus + "(int 1, bool true)"} << none;
    // -1e300 fits no integer type either. Direction and size must survive: the largest step,
    // backwards.
    QTest::newRow("focus dynamic, beyond the integer range")
        << "11.0.1" << none << "adjustFocusDynamic" << "" << QVector<double>{-1e300} << true
        << QStringList{focus + "(int -3, bool true)"} << none;
    // With a fixed step only the sign of the value counts: -1 still gives the full -3, and in the
    // two rows below 30 gives 2 and -30 gives -1.
    QTest::newRow("focus coarse") << "11.0.1" << none << "adjustFocusCoarse" << "" << QVector<double>{-1} << true
                                  << QStringList{focus + "(int -3, bool true)"} << none;
    QTest::newRow("focus medium") << "11.0.1" << none << "adjustFocusMedium" << "" << QVector<double>{30} << true
                                  << QStringList{focus + "(int 2, bool true)"} << none;
    QTest::newRow("focus fine") << "11.0.1" << none << "adjustFocusFine" << "" << QVector<double>{-30} << true
                                << QStringList{focus + "(int -1, bool true)"} << none;

    // Toggled sets switch between their value and 0.
    QTest::newRow("colour tag on") << "11.0.1" << QStringList{"primaryVariant.colorTag=int 4"}
                                   << "toggleRedColorTag" << "" << QVector<double>{} << true
                                   << QStringList{"set primaryVariant.colorTag = int 1"} << none;
    // The current tag equals the command's own value 1, so 0 is written. In the row above the tag
    // is 4, which differs, and it changes straight to 1 without passing through 0.
    QTest::newRow("colour tag off") << "11.0.1" << QStringList{"primaryVariant.colorTag=int 1"}
                                    << "toggleRedColorTag" << "" << QVector<double>{} << true
                                    << QStringList{"set primaryVariant.colorTag = int 0"} << none;
    QTest::newRow("rating on") << "11.0.1" << none << "toggleThreeStarRating" << "" << QVector<double>{} << true
                               << QStringList{"set primaryVariant.rating = int 3"} << none;
    QTest::newRow("rating off") << "11.0.1" << QStringList{"primaryVariant.rating=int 3"}
                                << "toggleThreeStarRating" << "" << QVector<double>{} << true
                                << QStringList{"set primaryVariant.rating = int 0"} << none;
    QTest::newRow("zoom") << "11.0.1" << none << "toggleViewerZoom" << "" << QVector<double>{} << true
                          << QStringList{"set currentDocument.viewer.zoom = int 100"} << none;
    // The stored zoom is the double 100 and must still match the command's integer 100. Both
    // toggleZoom and toggleViewerZoom work on this one property.
    QTest::newRow("zoom back") << "11.0.1" << QStringList{"currentDocument.viewer.zoom=double 100"}
                               << "toggleZoom" << "" << QVector<double>{} << true
                               << QStringList{"set currentDocument.viewer.zoom = int 0"} << none;
    // The switch is written as int 1, not as a bool, because it goes through the same toggle
    // between a value and 0 as tags and ratings.
    QTest::newRow("autofocus") << "11.0.1" << none << "toggleAutoFocus" << "" << QVector<double>{} << true
                               << QStringList{"set currentDocument.camera.autofocusing = int 1"} << none;

    // Functions.
    QTest::newRow("capture") << "11.0.1" << none << "capture" << "" << QVector<double>{} << true
                             << QStringList{"send capture()"} << none;
    QTest::newRow("variant function") << "11.0.1" << none << "copyAdjustments" << "" << QVector<double>{} << true
                                      << QStringList{"send primaryVariant.copyAdjustments()"} << none;
    // Mask functions go to the current layer even at 11.0.1, a version whose adjustments are still
    // written on the variant.
    QTest::newRow("mask function on the current layer")
        << "11.0.1" << none << "invertMask" << "" << QVector<double>{} << true
        << QStringList{"send primaryVariant.currentLayer.invertMask()"} << none;
    // With the layer removed, the lookup for target kind 3 finds nothing. The command fails with
    // that log line and no call is sent.
    QTest::newRow("mask function without a layer")
        << "11.0.1" << QStringList{"remove:primaryVariant.currentLayer"} << "fillMask" << "" << QVector<double>{}
        << false << none << QStringList{"OlvanetSB::getProperties - No properties found for 3"};

    // Commands that are not carried out.
    QTest::newRow("function with an operation is a property")
        << "11.0.1" << none << "capture" << "=" << QVector<double>{1} << false << none
        << QStringList{"OlvanetSB::getProperties - No properties found for 0"};
    // One value is too few for a wheel move, so the name is looked up as an ordinary property, and
    // no property is called colorBalanceMidtone.
    QTest::newRow("wheel needs two values")
        << "11.0.1" << none << "colorBalanceMidtone" << "=" << QVector<double>{3} << false << none
        << QStringList{"OlvanetSB::getProperties - No properties found for 0"};
    // Reading the first value of an empty list raises, and the wrapper turns the error into a log
    // line and a false result.
    QTest::newRow("missing value") << "11.0.1" << none << "exposure" << "=" << QVector<double>{} << false << none
                                   << QStringList{WRAPPER_FAILURE + "index 0 beyond bounds of a list of 0 values"};
    QTest::newRow("unknown operation")
        << "11.0.1" << none << "exposure" << "*" << QVector<double>{1} << false << none
        << QStringList{"Capture One: Could not determine \"exposure *\" adjustment"};
    // Nothing is left once "increase" is taken off the name. The empty rest is logged first by the
    // lowering helper and then by the failed lookup, in that order.
    QTest::newRow("increase of nothing") << "11.0.1" << none << "increase" << "step" << QVector<double>{}
                                         << false << none
                                         << QStringList{"OlvanetSB::lowercaseFirstLetter - Not a valid string.",
                                                        "OlvanetSB::getProperties - No properties found for 0"};
    // The same missing document shows up differently by path: live view raises an error that the
    // wrapper logs, while the zoom row below fails in the lookup for target kind 8.
    QTest::newRow("no document for live view")
        << "11.0.1" << QStringList{"remove:currentDocument"} << "toggleLiveView" << "" << QVector<double>{}
        << false << none << QStringList{WRAPPER_FAILURE + "Capture One has no currentDocument"};
    QTest::newRow("no document for zoom")
        << "11.0.1" << QStringList{"remove:currentDocument"} << "toggleZoom" << "" << QVector<double>{} << false
        << none << QStringList{"OlvanetSB::getProperties - No properties found for 8"};

    // The editor raises.
    QTest::newRow("set fails") << "11.0.1" << QStringList{"fail:set primaryVariant.adjustments.exposure"}
                               << "exposure" << "=" << QVector<double>{1} << false << none
                               << QStringList{"OlvanetSB::setProperty - Error setting exposure: the editor refused "
                                              "set primaryVariant.adjustments.exposure"};
    QTest::newRow("integer nudge fails")
        << "11.0.1" << QStringList{adjustments + "exposure=double 1", "fail:set primaryVariant.adjustments.exposure"}
        << "increaseExposure" << "step" << QVector<double>{} << false << none
        << QStringList{"OlvanetSB::nudgeProperty - Error nudging exposure: the editor refused "
                       "set primaryVariant.adjustments.exposure"};
    // The setup is that of the row above, but "+" takes the floating-point path. The method named
    // in the log line tells the two paths apart.
    QTest::newRow("floating-point nudge fails")
        << "11.0.1" << QStringList{adjustments + "exposure=double 1", "fail:set primaryVariant.adjustments.exposure"}
        << "exposure" << "+" << QVector<double>{1} << false << none
        << QStringList{"OlvanetSB::increaseProperty - Error increasing exposure: the editor refused "
                       "set primaryVariant.adjustments.exposure"};
    // A toggle has to read before it can write. The failed read ends the command, so the journal
    // stays empty.
    QTest::newRow("reading the current value fails")
        << "11.0.1" << QStringList{"fail:get primaryVariant.colorTag"} << "toggleRedColorTag" << ""
        << QVector<double>{} << false << none
        << QStringList{WRAPPER_FAILURE + "the editor refused get primaryVariant.colorTag"};
    QTest::newRow("function fails") << "11.0.1" << QStringList{"fail:send capture"} << "capture" << ""
                                    << QVector<double>{} << false << none
                                    << QStringList{"OlvanetSB::executeSBCommand - Couldn't run Capture One "
                                                   "function capture: the editor refused send capture"};
    // A failing special command is logged without its name, unlike a failing plain function in the
    // row above, which names itself.
    QTest::newRow("special command fails")
        << "11.0.1" << QStringList{"fail:send primaryVariant.adjustments.setWhiteBalancePreset"}
        << "resetWhiteBalance" << "" << QVector<double>{} << false << none
        << QStringList{WRAPPER_FAILURE + "the editor refused send primaryVariant.adjustments.setWhiteBalancePreset"};
}

void TestOlvanetSB::commands()
{
    QFETCH(QString, version);
    QFETCH(QStringList, setup);
    QFETCH(QString, command);
    QFETCH(QString, operation);
    QFETCH(QVector<double>, values);
    QFETCH(bool, result);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, log);

    // The identifier stays the same for all rows, so differences between versions come from the
    // reported version alone.
    FakeScriptingObject& application = m_editor->install(CAPTURE_ONE_11, version.toStdString());
    application.running = true;
    // Values put by the setup do not show up in the journal, which therefore holds just what the
    // command itself caused.
    for (const QString& line : setup)
        applySetup(application, line);

    OlvanetSBWrap wrapper(*m_editor);
    QCOMPARE(wrapper.executeCommand(command.toStdString(), operation.toStdString(),
                                    std::vector<double>(values.begin(), values.end())),
             result);
    QCOMPARE(toQt(application.journal()), journal);
    // Compared for successful commands as well, so one that works but logs something still fails.
    QCOMPARE(toQt(FakePhotoEditor::takeLog()), log);
}

// Hue is an angle in degrees and saturation the distance from the centre. The old pair is turned
// into a point, dx and dy are added, and the sum is turned back into the new pair.
void TestOlvanetSB::colorBalanceWheel_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("newHue");
    QTest::addColumn<double>("newSaturation");

    // The point (3, 4) lies at a distance of 5 and at the arc tangent of 4/3, about 53.13 degrees.
    QTest::newRow("from the centre") << "colorBalanceMidtone" << 0.0 << 0.0 << 3.0 << 4.0 << 53.130102354 << 5.0;
    QTest::newRow("straight up") << "colorBalanceMidtone" << 0.0 << 0.0 << 0.0 << 2.0 << 90.0 << 2.0;
    // (1, -1) lies at -45 degrees, which has to be written as 315.
    QTest::newRow("below the axis") << "colorBalanceShadow" << 0.0 << 0.0 << 1.0 << -1.0 << 315.0
                                    << std::sqrt(2.0);
    // Hue 90 with saturation 10 is the point (0, 10). Adding (0, -15) gives (0, -5): the hue flips
    // to 270 and the saturation is 5, not negative.
    QTest::newRow("across the centre") << "colorBalanceHighlight" << 90.0 << 10.0 << 0.0 << -15.0 << 270.0 << 5.0;
    // Any command beginning with colorBalance takes two values as a wheel move, whole name and all.
    QTest::newRow("hue property with two values") << "colorBalanceMasterHue" << 0.0 << 1.0 << 1.0 << 0.0 << 0.0
                                                  << 2.0;
}

void TestOlvanetSB::colorBalanceWheel()
{
    QFETCH(QString, command);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, newHue);
    QFETCH(double, newSaturation);

    FakeScriptingObject& application = m_editor->install(CAPTURE_ONE_14, "14.3.1");
    application.running = true;
    // Version 14.3.1 edits the current layer, so the starting values have to be put there and not
    // on the variant's own adjustments.
    FakeScriptingObject* adjustments = application.find("primaryVariant.currentLayer.adjustments");
    // The keys are built from the whole command name. For "colorBalanceMasterHue" they are
    // "colorBalanceMasterHueHue" and "colorBalanceMasterHueSaturation".
    const std::string hueKey = command.toStdString() + "Hue";
    const std::string saturationKey = command.toStdString() + "Saturation";
    adjustments->put(hueKey, hue);
    adjustments->put(saturationKey, saturation);

    OlvanetSBWrap wrapper(*m_editor);
    // The operation has no say in a wheel move: "any" is not an operation the property commands
    // know, and the move still succeeds.
    QVERIFY(wrapper.executeCommand(command.toStdString(), "any", {dx, dy}));

    QCOMPARE(application.journal().size(), std::size_t(2));
    QVERIFY2(application.journal()[0].find(hueKey + " = double") != std::string::npos, "the hue is written first");
    const double writtenHue = olvanet::doubleValue(adjustments->stored(hueKey));
    const double writtenSaturation = olvanet::doubleValue(adjustments->stored(saturationKey));
    // The range excludes 360, which is the same angle as 0.
    QVERIFY2(writtenHue >= 0 && writtenHue < 360, qPrintable(QString::number(writtenHue)));
    // The expected hue is given to nine decimals, hence the wider tolerance here than for the
    // saturation.
    QVERIFY2(std::fabs(writtenHue - newHue) < 1e-6, qPrintable(QString::number(writtenHue)));
    QVERIFY2(std::fabs(writtenSaturation - newSaturation) < 1e-9, qPrintable(QString::number(writtenSaturation)));
}

void TestOlvanetSB::noEditorInstalled()
{
    OlvanetSBWrap wrapper(*m_editor);
    // Asked twice to show that a repeated question gives the same answer and logs nothing: the
    // single line expected below comes from executeCommand().
    QVERIFY(!wrapper.getAppRunning());
    QVERIFY(!wrapper.getAppRunning());
    QVERIFY(!wrapper.executeCommand("capture", "", {}));
    QCOMPARE(toQt(FakePhotoEditor::takeLog()), QStringList{NOT_RUNNING});

    // Installed but not running is the same, and nothing reaches the editor.
    FakeScriptingObject& application = m_editor->install(CAPTURE_ONE_14, "14.0");
    OlvanetSBWrap later(*m_editor);
    QVERIFY(!later.getAppRunning());
    QVERIFY(!later.executeCommand("capture", "", {}));
    QVERIFY(application.journal().empty());
}

void TestOlvanetSB::currentApplicationStaysWhileItRuns()
{
    // Both references are used until the end of the test, so a second install() must leave the
    // first application where it is.
    FakeScriptingObject& twelve = m_editor->install(CAPTURE_ONE_12, "12.0.5");
    FakeScriptingObject& fourteen = m_editor->install(CAPTURE_ONE_14, "14.0");
    twelve.running = true;
    OlvanetSBWrap wrapper(*m_editor);

    // A newer version that starts later does not take over while the chosen one still runs.
    fourteen.running = true;
    QVERIFY(wrapper.executeCommand("capture", "", {}));
    QCOMPARE(twelve.journal().size(), std::size_t(1));
    QVERIFY(fourteen.journal().empty());

    // Once the chosen application has quit, the next check moves on to version 14. The counts
    // below show that the second capture went there and not to 12.
    twelve.running = false;
    QVERIFY(wrapper.getAppRunning());
    QVERIFY(wrapper.executeCommand("capture", "", {}));
    QCOMPARE(twelve.journal().size(), std::size_t(1));
    QCOMPARE(fourteen.journal().size(), std::size_t(1));

    // With every version gone the last one stays chosen, but nothing is sent.
    fourteen.running = false;
    QVERIFY(!wrapper.executeCommand("capture", "", {}));
    QCOMPARE(fourteen.journal().size(), std::size_t(1));
    QCOMPARE(toQt(FakePhotoEditor::takeLog()), QStringList{NOT_RUNNING});
}

void TestOlvanetSB::newestRunningVersionIsChosen()
{
    const std::vector<std::string> newestFirst = {CAPTURE_ONE_14, CAPTURE_ONE_13, PHASE_ONE_13, CAPTURE_ONE_12,
                                                  CAPTURE_ONE_11};
    // All of them report version "11.0", so the choice can rest on the identifier alone.
    for (const auto& identifier : newestFirst)
        m_editor->install(identifier, "11.0").running = true;

    for (const auto& expected : newestFirst) {
        // A new wrapper for each pass makes the choice afresh. A kept one would test the handover
        // from a stopped application instead.
        OlvanetSBWrap wrapper(*m_editor);
        QVERIFY(wrapper.executeCommand("capture", "", {}));
        QCOMPARE(QString::fromStdString(m_editor->application(expected)->journal().back()), "send capture()");
        // The comparison turns into 1 for the expected application and 0 for the others, so
        // exactly one of them received the call.
        for (const auto& identifier : newestFirst)
            QCOMPARE(m_editor->application(identifier)->journal().size(), std::size_t(identifier == expected));
        m_editor->application(expected)->running = false;
        // Stopping the winner lets the next in line win the following pass, and clearing its
        // journal keeps its expected count at 0 there.
        m_editor->application(expected)->journal().clear();
    }
}

void TestOlvanetSB::targetKindsWithoutObject()
{
    m_editor->install(CAPTURE_ONE_11, "11.0").running = true;
    OlvanetSB bridgeObject(*m_editor);
    QVERIFY(!bridgeObject.getProperties(2));
    QVERIFY(!bridgeObject.getProperties(9));
    QVERIFY(bridgeObject.getProperties(6));
    // The parentheses keep the comma inside the braces from being read as a separator of macro
    // arguments. Kind 6 adds no line because its object exists.
    QCOMPARE(toQt(FakePhotoEditor::takeLog()), (QStringList{"OlvanetSB::getProperties - No properties found for 2",
                                                            "OlvanetSB::getProperties - No properties found for 9"}));
}

void TestOlvanetSB::lowercaseFirstLetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lowered");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("word") << "Exposure" << "exposure" << QStringList();
    QTest::newRow("two words") << "ColorTag" << "colorTag" << QStringList();
    QTest::newRow("already lower") << "zoom" << "zoom" << QStringList();
    QTest::newRow("one letter") << "Z" << "z" << QStringList();
    // In UTF-8 this letter takes two bytes. Changing the first byte alone would damage it, so
    // anything outside ASCII is left as it is.
    QTest::newRow("non-ASCII stays") << "Ölbild" << "Ölbild" << QStringList();
    QTest::newRow("empty") << "" << "" << QStringList{"OlvanetSB::lowercaseFirstLetter - Not a valid string."};
}

void TestOlvanetSB::lowercaseFirstLetter()
{
    QFETCH(QString, text);
    QFETCH(QString, lowered);
    QFETCH(QStringList, log);

    // Called on the class without an object, so this test needs no installed application.
    QCOMPARE(QString::fromStdString(OlvanetSB::lowercaseFirstLetter(text.toStdString())), lowered);
    QCOMPARE(toQt(FakePhotoEditor::takeLog()), log);
}

FABRANE_TEST_MAIN(TestOlvanetSB)
#include "tst_olvanetsb.moc"
