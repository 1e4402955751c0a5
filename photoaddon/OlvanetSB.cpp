/*
 * Turns a command name, an operation and a list of numbers into scripting calls on whichever
 * Capture One application is running. executeSBCommand refreshes the shared olvanet handle through
 * getRunning, then tests its cases from special to general, so their order decides what a name
 * means. Plain property changes end in setProperty or nudgeProperty, which look the name up in a
 * static table and ask getProperties for the object that owns it. Document, variant and layer are
 * fetched anew for each command. A missing object gives false on some paths and a ScriptingError
 * on others.
 */
#include "OlvanetSB.h"

#include "platform/SystemLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

using olvanet::ScriptingApplication;
using olvanet::ScriptingError;
using olvanet::ScriptingObject;
using olvanet::ScriptingValue;
using olvanet::systemLog;

namespace {

// Target kinds: which object of the editor owns a property or a command.
enum TargetKind {
    // Result of kindOf for a name in neither table; getProperties has no case for it and returns
    // null, so an unknown name ends in false without a write.
    NoTarget = 0,
    Adjustments = 1,
    Layers = 3,
    PrimaryVariant = 4,
    CurrentDocument = 5,
    Application = 6,
    Camera = 7,
    Viewer = 8,
};

using NameTable = std::map<std::string, int>;
// Colour and rating names are looked for inside commands in this order.
using OrderedNameTable = std::vector<std::pair<std::string, int>>;

// Maps each property that may be set or nudged to the object holding it. A name absent here is
// refused, so a new property needs an entry before any command can reach it.
const NameTable& olvanetProperties()
{
    // Built once, on the first call, and shared by later calls as a constant.
    static const NameTable table = [] {
        NameTable properties;
        // The names go unchanged to value() and setValue() as keys, so their spelling and case
        // must match the editor's own terms.
        for (const char* name :
             {"rotation", "temperature", "tint", "exposure", "brightness", "contrast", "saturation",
              "levelHighlightRgb", "levelShadowRgb", "levelHighlightRed", "levelShadowRed",
              "levelHighlightGreen", "levelShadowGreen", "levelHighlightBlue", "levelShadowBlue",
              "levelTargetHighlightRgb", "levelTargetShadowRgb", "levelMidtoneRgb", "levelMidtoneRed",
              "levelMidtoneGreen", "levelMidtoneBlue", "highlightRecovery", "highlightAdjustment",
              "shadowRecovery", "whiteRecovery", "blackRecovery", "clarityAmount", "clarityStructure",
              "sharpeningAmount", "sharpeningRadius", "sharpeningThreshold", "sharpeningHaloSuppression",
              "noiseReductionLuminance", "noiseReductionDetails", "noiseReductionColor",
              "noiseReductionSinglePixel", "filmGrainImpact", "filmGrainGranularity", "moireAmount",
              "moirePattern", "blackAndWhiteRedSensitivity", "blackAndWhiteYellowSensitivity",
              "blackAndWhiteGreenSensitivity", "blackAndWhiteCyanSensitivity",
              "blackAndWhiteBlueSensitivity", "blackAndWhiteMagentaSensitivity",
              "blackAndWhiteSplitHighlightHue", "blackAndWhiteSplitHighlightSaturation",
              "blackAndWhiteSplitShadowHue", "blackAndWhiteSplitShadowSaturation",
              "colorBalanceMasterHue", "colorBalanceMasterSaturation", "colorBalanceShadowHue",
              "colorBalanceShadowSaturation", "colorBalanceShadowLightness", "colorBalanceMidtoneHue",
              "colorBalanceMidtoneSaturation", "colorBalanceMidtoneLightness", "colorBalanceHighlightHue",
              "colorBalanceHighlightSaturation", "colorBalanceHighlightLightness", "vignettingAmount"})
            properties.emplace(name, Adjustments);
        properties.emplace("colorTag", PrimaryVariant);
        properties.emplace("rating", PrimaryVariant);
        properties.emplace("zoom", Viewer);
        properties.emplace("autofocusing", Camera);
        return properties;
    }();
    return table;
}

// Commands sent by name alone, without parameters, and the object that receives them.
// executeSBCommand looks here only when the operation is empty and no earlier case has taken the
// name.
const NameTable& olvanetFunctions()
{
    static const NameTable table = {
        {"adjustFocusDynamic", PrimaryVariant}, {"adjustFocusCoarse", PrimaryVariant},
        {"adjustFocusMedium", PrimaryVariant},  {"adjustFocusFine", PrimaryVariant},
        {"copyAdjustments", PrimaryVariant},    {"applyAdjustments", PrimaryVariant},
        {"reloadMetadata", PrimaryVariant},     {"syncMetadata", PrimaryVariant},
        {"capture", Application},               {"clearMask", Layers},
        {"invertMask", Layers},                 {"fillMask", Layers},
        {"copyMaskToLayer", Layers},            {"blackAndWhite", Adjustments},
        {"toggleLiveView", Application},
    };
    return table;
}

// Colour-tag numbers of the editor.
const OrderedNameTable& colors()
{
    static const OrderedNameTable table = {{"None", 0},   {"Red", 1},  {"Orange", 2}, {"Yellow", 3},
                                           {"Green", 4},  {"Blue", 5}, {"Pink", 6},   {"Purple", 7}};
    return table;
}

// The number is the count of stars, written as the rating. None is 0, which is also what a
// repeated toggle falls back to.
const OrderedNameTable& ratings()
{
    static const OrderedNameTable table = {{"None", 0},     {"OneStar", 1},  {"TwoStar", 2},
                                           {"ThreeStar", 3}, {"FourStar", 4}, {"FiveStar", 5}};
    return table;
}

int kindOf(const NameTable& table, const std::string& name)
{
    const auto entry = table.find(name);
    return entry == table.end() ? NoTarget : entry->second;
}

// The first table entry whose name the command contains.
const std::pair<std::string, int>* containedName(const OrderedNameTable& table, const std::string& command)
{
    for (const auto& entry : table) {
        if (command.find(entry.first) != std::string::npos)
            return &entry;
    }
    // No name found is a normal result, so callers must test for null.
    return nullptr;
}

// compare() clips its range to the text, so a text shorter than the prefix compares unequal and
// needs no length check.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
    // than the suffix, making compare() throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string withoutEvery(std::string text, const std::string& part)
{
    // The search resumes where the text was cut, since the rest has moved up to that place. The
    // part must not be empty, or find() would match at the same place forever; the table names
    // passed here are not.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// Rules read their parameters without counting them first; a missing one ends the command.
double parameter(const std::vector<double>& params, std::size_t index)
{
    if (index >= params.size()) {
        throw std::out_of_range("index " + std::to_string(index) + " beyond bounds of a list of "
                                + std::to_string(params.size()) + " values");
    }
    return params[index];
}

// Fetches a child object or throws, so callers can chain it without null tests. A null owner
// counts as a missing child, and the error names the term that was asked for.
std::shared_ptr<ScriptingObject> required(const std::shared_ptr<ScriptingObject>& owner, const std::string& term)
{
    auto object = owner ? owner->object(term) : nullptr;
    if (!object)
        throw ScriptingError("Capture One has no " + term);
    return object;
}

// Only the first four characters of a version text count, read as a single-precision number:
// "12.1.2" counts as 12.1, and a text shorter than four characters ("9.3") as 0.
float leadingVersion(const std::string& version)
{
    const std::string prefix = version.size() >= 4 ? version.substr(0, 4) : "0.0";
    // Narrowed to float to match the 12.1f it is compared with. As a double, 12.1 is slightly less
    // than 12.1f, and version 12.1 would fail the test.
    return static_cast<float>(olvanet::doubleValue(ScriptingValue(prefix)));
}

constexpr double degreesPerRadian = 180.0 / M_PI;

} // namespace

OlvanetSB::OlvanetSB(olvanet::ScriptingBridge& bridge)
    : olvanet11(bridge.applicationWithBundleIdentifier("com.phaseone.captureone11"))
    , olvanet12(bridge.applicationWithBundleIdentifier("com.phaseone.captureone12"))
    , olvanet13(bridge.applicationWithBundleIdentifier("com.phaseone.captureone13"))
    , olvanet14(bridge.applicationWithBundleIdentifier("com.captureone.captureone14"))
    , olvanetNew13(bridge.applicationWithBundleIdentifier("com.captureone.captureone13"))
{
    // Chooses a current application at once if one runs; otherwise olvanet stays unset until a
    // later getRunning finds one.
    getRunning();
}

// Besides answering, this sets olvanet, which the other methods use, so it must run before a
// command is carried out. When nothing runs, the old handle is kept but the result is false.
bool OlvanetSB::getRunning()
{
    if (olvanet && olvanet->isRunning())
        return true;
    // Newest first; an application that was current stays current while it runs (above).
    for (const auto* candidate : {&olvanet14, &olvanetNew13, &olvanet13, &olvanet12, &olvanet11}) {
        if (*candidate && (*candidate)->isRunning()) {
            olvanet = *candidate;
            return true;
        }
    }
    return false;
}

// Returns the object for a target kind, or null with a log entry when any link on the way to it is
// missing. It does not throw for a missing link itself, so callers must test the result.
std::shared_ptr<ScriptingObject> OlvanetSB::getProperties(int kind)
{
    std::shared_ptr<ScriptingObject> target;
    if (olvanet) {
        switch (kind) {
        case Adjustments:
            target = adjustmentsTarget();
            break;
        case Layers: {
            // The mask commands act on the layer being edited: the one whose mask the user sees.
            const auto variant = olvanet->object("primaryVariant");
            target = variant ? variant->object("currentLayer") : nullptr;
            break;
        }
        case PrimaryVariant:
            target = olvanet->object("primaryVariant");
            break;
        case CurrentDocument:
            target = olvanet->object("currentDocument");
            break;
        case Application:
            target = olvanet;
            break;
        case Camera:
        // Both hang off the current document and differ only in the last term.
        case Viewer: {
            const auto document = olvanet->object("currentDocument");
            target = document ? document->object(kind == Camera ? "camera" : "viewer") : nullptr;
            break;
        }
        default:
            break;
        }
    }
    if (!target)
        systemLog("OlvanetSB::getProperties - No properties found for " + std::to_string(kind));
    return target;
}

// Uses olvanet without a null test, so it may be called only once that is set, as getProperties
// ensures.
std::shared_ptr<ScriptingObject> OlvanetSB::adjustmentsTarget()
{
    // From 12.1 on, adjustments belong to layers; the version is read every time because the user
    // may switch to another version while the service runs.
    const auto variant = olvanet->object("primaryVariant");
    if (!variant)
        return nullptr;
    if (leadingVersion(olvanet::textValue(olvanet->value("version"))) >= 12.1f) {
        const auto layer = variant->object("currentLayer");
        return layer ? layer->object("adjustments") : nullptr;
    }
    return variant->object("adjustments");
}

// Unlike adjustmentsTarget, this takes the variant's own adjustments whatever the version, and
// throws instead of returning null.
std::shared_ptr<ScriptingObject> OlvanetSB::primaryVariantAdjustments()
{
    return required(required(olvanet, "primaryVariant"), "adjustments");
}

std::shared_ptr<ScriptingObject> OlvanetSB::currentDocument()
{
    return required(olvanet, "currentDocument");
}

std::string OlvanetSB::lowercaseFirstLetter(const std::string& text)
{
    if (text.empty()) {
        systemLog("OlvanetSB::lowercaseFirstLetter - Not a valid string.");
        return text;
    }
    std::string result = text;
    // tolower is undefined for negative char values, hence the unsigned byte. Bytes from 0x80 up
    // belong to multi-byte UTF-8 characters and are left alone, since changing one could break the
    // character.
    const unsigned char first = static_cast<unsigned char>(result[0]);
    if (first < 0x80)
        result[0] = static_cast<char>(std::tolower(first));
    return result;
}

// The first matching case wins. False means the command was not carried out; a missing object or
// parameter may instead leave as an exception, which the caller has to handle.
bool OlvanetSB::executeSBCommand(const std::string& command, const std::string& operation,
                                 const std::vector<double>& params)
{
    if (!getRunning()) {
        systemLog("OlvanetSB::executeSBCommand - Capture One 11 is not running");
        return false;
    }

    if (command == "resetWhiteBalance") {
        primaryVariantAdjustments()->send("setWhiteBalancePreset", {std::string("Shot")});
        return true;
    }
    if (command == "toggleLiveView") {
        const auto camera = required(currentDocument(), "camera");
        // A live width of zero or less is taken as live view being off, so the command starts it;
        // a positive width ends it.
        olvanet->send(olvanet::integerValue(camera->value("liveWidth")) <= 0 ? "beginLiveView" : "endLiveView");
        return true;
    }
    // Must precede the general "toggle" case below, which would take the filter name for a
    // property.
    if (startsWith(command, "toggleFilter")) {
        toggleFilter(command);
        return true;
    }
    if (startsWith(command, "adjustFocus")) {
        adjustFocus(command, params);
        return true;
    }
    // Two values mean a movement on the colour wheel, whatever the operation. With any other
    // count, a colorBalance name goes on to the single-property cases.
    if (params.size() == 2 && startsWith(command, "colorBalance")) {
        moveColorBalanceWheel(command, params);
        return true;
    }
    // The bare name flips the switch itself. It has to be caught before the prefix test further
    // down, which would turn black and white on.
    if (command == "blackAndWhite") {
        const auto adjustments = primaryVariantAdjustments();
        adjustments->setValue("blackAndWhite", !olvanet::boolValue(adjustments->value("blackAndWhite")));
        return true;
    }
    if (startsWith(command, "toggle"))
        return toggleProperty(command);
    // The name alone selects a function; with an operation the same name would be treated as a
    // property.
    if (operation.empty() && olvanetFunctions().count(command))
        return runOlvanetFunction(getProperties(kindOf(olvanetFunctions(), command)), command);

    // Changing a black-and-white setting is only seen with black and white switched on.
    if (startsWith(command, "blackAndWhite"))
        primaryVariantAdjustments()->setValue("blackAndWhite", true);

    std::string property = command;
    if (property == "highlightRecovery20")
        property = "highlightAdjustment";
    else if (property == "shadowRecovery20")
        property = "shadowRecovery";

    // An absolute value is written as a double, without wrapping. An empty parameter list throws
    // out of parameter() before anything is set here.
    if (operation == "=")
        return setProperty(property, parameter(params, 0), ValueType::Double);

    double step = 0;
    ValueType valueType = ValueType::Int;
    // Relative change by the first parameter; a decrease is a negative number. This is tested
    // before the name prefixes, so with "+" the property name is used as it stands.
    if (operation == "+") {
        step = parameter(params, 0);
        valueType = ValueType::Double;
    } else if (startsWith(property, "increase")) {
        // Both prefixes have eight letters: "increaseRating" becomes "Rating", then "rating", with
        // a step of 1. A bare "increase" leaves an empty name, which no table holds, so the result
        // is false.
        property = lowercaseFirstLetter(property.substr(8));
        step = 1;
    } else if (startsWith(property, "decrease")) {
        property = lowercaseFirstLetter(property.substr(8));
        step = -1;
    } else {
        systemLog("Capture One: Could not determine \"" + property + " " + operation + "\" adjustment");
        return false;
    }

    // Hues are angles and go round at 360; -1 means no wrapping. nudgeProperty applies it to
    // Double changes only, not to the whole steps of increase and decrease.
    const double wrap = startsWith(property, "colorBalance") && endsWith(property, "Hue") ? 360 : -1;
    return nudgeProperty(property, step, valueType, wrap);
}

void OlvanetSB::toggleFilter(const std::string& command)
{
    const auto* color = containedName(colors(), command);
    // "toggleFilterRed" gives "Color Tag|Red", the text compared with the entries of the
    // document's filter list.
    const std::string filter = "Color Tag|" + (color ? color->first : std::string());

    const auto document = currentDocument();
    auto filters = olvanet::textListValue(document->value("filters"));
    // std::remove shifts the other filters forward and returns the new end. If that is still the
    // old end, the filter was absent and is added; otherwise the tail is cut, which drops
    // duplicates too. Other filters keep their order.
    const auto present = std::remove(filters.begin(), filters.end(), filter);
    if (present == filters.end())
        filters.push_back(filter);
    else
        filters.erase(present, filters.end());
    document->setValue("filters", filters);
}

void OlvanetSB::adjustFocus(const std::string& command, const std::vector<double>& params)
{
    // Truncated in floating point: any value the script sends, NaN or beyond the integer range
    // included, gives a defined step.
    const double amount = parameter(params, 0);
    const double value = std::isnan(amount) ? 0 : std::trunc(amount);
    // The size picks the step and the sign only the direction.
    const double magnitude = std::fabs(value);

    long long step = 1;
    // For Dynamic, 4.9 truncates to 4 and gives step 1, -7.9 gives -2, and 11 or more gives 3. The
    // other names have a fixed step, 1 unless Coarse or Medium.
    if (endsWith(command, "Dynamic"))
        step = magnitude <= 4 ? 1 : magnitude <= 10 ? 2 : 3;
    else if (endsWith(command, "Coarse"))
        step = 3;
    else if (endsWith(command, "Medium"))
        step = 2;

    const auto camera = required(currentDocument(), "camera");
    // Zero counts as forward, so amounts such as 0.5, -0.5 and NaN still move the focus one step.
    camera->send("adjustFocusByAmount", {value < 0 ? -step : step, true});
}

// Shifts the point on the wheel by dx and dy and stores it as hue and saturation.
// "colorBalanceShadow" works on colorBalanceShadowHue and colorBalanceShadowSaturation.
void OlvanetSB::moveColorBalanceWheel(const std::string& command, const std::vector<double>& params)
{
    const double dx = parameter(params, 0);
    const double dy = parameter(params, 1);
    const std::string hueKey = command + "Hue";
    const std::string saturationKey = command + "Saturation";

    const auto adjustments = getProperties(Adjustments);
    if (!adjustments)
        throw ScriptingError("Capture One has no adjustments to edit");

    // The wheel is a polar plane: hue the angle in degrees, saturation the distance from the centre.
    const double hue = olvanet::doubleValue(adjustments->value(hueKey)) / degreesPerRadian;
    const double saturation = olvanet::doubleValue(adjustments->value(saturationKey));
    // Both old values are read before either is written, since x and y each need the pair. From
    // hue 0 and saturation 10, a move of (0, 10) gives the point (10, 10): hue 45, saturation
    // about 14.14.
    const double x = saturation * std::cos(hue) + dx;
    const double y = saturation * std::sin(hue) + dy;

    // atan2 gives -180 to 180 degrees; adding 360 before the remainder brings that into 0 up to
    // 360, so -90 becomes 270.
    adjustments->setValue(hueKey, std::fmod(std::atan2(y, x) * degreesPerRadian + 360, 360));
    adjustments->setValue(saturationKey, std::hypot(x, y));
}

// Derives the property and its "on" value from the command's ending, then lets setProperty switch
// between that value and 0. An unrecognised command keeps its full name, which is in no table, and
// so returns false.
bool OlvanetSB::toggleProperty(const std::string& command)
{
    std::string property = command;
    double value = 0;

    const auto fromTable = [&](const OrderedNameTable& table) {
        if (const auto* entry = containedName(table, command)) {
            // "toggleRedColorTag" loses "toggle" and "Red", leaving "ColorTag", then "colorTag"
            // with value 1. "toggleOneStarRating" becomes "rating" in the same way.
            property = lowercaseFirstLetter(withoutEvery(command.substr(6), entry->first));
            value = entry->second;
        }
    };
    if (endsWith(command, "ColorTag")) {
        fromTable(colors());
    } else if (endsWith(command, "Rating")) {
        fromTable(ratings());
    } else if (endsWith(command, "Zoom")) {
        property = "zoom";
        value = 100;
    } else if (endsWith(command, "AutoFocus")) {
        property = "autofocusing";
        value = 1;
    }
    return setProperty(property, value, ValueType::Int, true);
}

bool OlvanetSB::runOlvanetFunction(const std::shared_ptr<ScriptingObject>& target, const std::string& function)
{
    // getProperties has already logged the missing target.
    if (!target)
        return false;
    try {
        target->send(function);
    } catch (const std::exception& error) {
        systemLog("OlvanetSB::executeSBCommand - Couldn't run Capture One function " + function + ": "
                  + error.what());
        return false;
    }
    return true;
}

std::shared_ptr<ScriptingObject> OlvanetSB::propertyTarget(const std::string& property)
{
    return getProperties(kindOf(olvanetProperties(), property));
}

bool OlvanetSB::setProperty(const std::string& property, double value, ValueType valueType, bool toggle)
{
    // Nothing was changed, so the command was not carried out.
    const auto target = propertyTarget(property);
    if (!target)
        return false;

    // A second toggle clears the value: a colour tag already at 1 is set to 0, while a different
    // tag is replaced. This read lies outside the try block, so an exception from it reaches the
    // caller.
    if (toggle && olvanet::doubleValue(target->value(property)) == value)
        value = 0;

    try {
        if (valueType == ValueType::Int)
            target->setValue(property, olvanet::truncatedInteger(value));
        else
            target->setValue(property, value);
    } catch (const std::exception& error) {
        systemLog("OlvanetSB::setProperty - Error setting " + property + ": " + error.what());
        return false;
    }
    return true;
}

// Adds the step to the current value and writes the sum. Int works in whole numbers and ignores
// wrap; Double keeps fractions.
bool OlvanetSB::nudgeProperty(const std::string& property, double step, ValueType valueType, double wrap)
{
    const auto target = propertyTarget(property);
    if (!target)
        return false;

    if (valueType == ValueType::Int) {
        // Value and step become integers before the addition, so a fraction in the current value
        // does not survive.
        const long long sum = olvanet::integerValue(target->value(property)) + olvanet::truncatedInteger(step);
        try {
            target->setValue(property, olvanet::truncatedInteger(double(sum)));
        } catch (const std::exception& error) {
            systemLog("OlvanetSB::nudgeProperty - Error nudging " + property + ": " + error.what());
            return false;
        }
        return true;
    }

    double result = olvanet::doubleValue(target->value(property)) + step;
    // Adding one turn first keeps small negative sums positive: 350 + 20 gives 10, and 5 - 10
    // gives 355. A sum below -360 would stay negative.
    if (wrap > 0)
        result = std::fmod(result + wrap, wrap);
    try {
        target->setValue(property, result);
    } catch (const std::exception& error) {
        systemLog("OlvanetSB::increaseProperty - Error increasing " + property + ": " + error.what());
        return false;
    }
    return true;
}
