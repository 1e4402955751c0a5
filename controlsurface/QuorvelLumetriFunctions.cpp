/*
 * Turns control messages into changes of the host's Lumetri parameters and menus. ProcessEvent
 * checks the field count and the host's availability, looks up field 0 in a constant table and
 * executes the command found there. The dial, slider and color-wheel functions share one path:
 * parse the fields, query the parameter's identifier, read its current value, then send the host a
 * difference and not an absolute value. Numbers that are not finite are held back from the host,
 * and no state is kept between messages.
 */
#include "QuorvelLumetriFunctions.h"

#include "FieldNumbers.h"
#include "HostText.h"
#include "LumetriParam.h"
#include "LumetriToggle.h"
#include "QuorvelCommandFunctions.h"
#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"

#include <algorithm>
#include <cmath>

namespace QuorvelLumetriFunctions {
namespace {

using FieldNumbers::FieldIs;
using FieldNumbers::Text;
typedef ADOBESDK_ControlSurfaceHostLumetri LumetriRef;
typedef ADOBESDK_ControlSurfaceHostLumetriSuite1 LumetriSuite;

// The counts include the name in field 0. A dial message of exactly six fields is therefore
// complete but has no multiplier, which would be field 6.
constexpr size_t kDialFieldCount = 6;
constexpr size_t kSliderFieldCount = 5;
constexpr size_t kMultiplierField = 6;
// A slider position of 254 stands for the top of the range, not 255.
constexpr float kSliderTop = 254.0f;
// Keeps a wheel point just off the centre. At radius 0 both coordinates would be 0 and the angle
// could no longer be computed from them.
constexpr float kSmallestRadius = 1e-7f;
const char kNoFiniteChange[] = "Lumetri change dropped: not a finite number";
const char kNoFiniteHostNumber[] = "Lumetri change dropped: the host gave no finite number";

// The rows are keyed by the name that arrives in field 0 of a message, so names must be unique
// across both lists; a repeated one would replace the earlier command.
std::map<std::string, std::unique_ptr<const LumetriCommand>> buildCommands()
{
    // Rows using this scale carry marker bounds in place of numbers of their own. The dial and
    // slider functions exchange bounds that IsHostRange accepts for the range the host reports.
    const LumetriScale host{0.005f, 2.0f, kHostRangeMinimum, kHostRangeMaximum};
    const auto scale = [](float step, float reserved) { return LumetriScale{step, reserved, 0.0f, 0.0f}; };
    const struct {
        const char* name;
        int index;
        unsigned section;
        LumetriScale scale;
    } params[] = {
        {"HDRWhite", 0, 1, scale(9, 10)},
        {"Temperature", 1, 1, scale(1, 1)},
        {"Tint", 2, 1, scale(1, 1)},
        {"Exposure", 3, 1, scale(0.1f, 0.1f)},
        {"Contrast", 4, 1, scale(1, 1)},
        {"Highlights", 5, 1, scale(1, 1)},
        {"Shadows", 6, 1, scale(1, 1)},
        {"Whites", 7, 1, scale(1, 1)},
        {"Blacks", 8, 1, scale(1, 1)},
        {"HDRSpecular", 9, 1, scale(1, 1)},
        {"Saturation", 10, 1, scale(1, 1)},
        {"Intensity", 11, 2, scale(1, 1)},
        {"FadedFilm", 12, 2, scale(0.5f, 0.5f)},
        {"Sharpen", 13, 2, scale(1, 1)},
        {"Vibrance", 14, 2, scale(1, 1)},
        {"CreativeSaturation", 15, 2, scale(1, 1)},
        {"TintBalance", 20, 2, scale(1, 1)},
        {"HDRRange", 21, 3, scale(10, 10)},
        {"HueMiddle", 34, 5, host},
        {"HueRange", 35, 5, host},
        {"HueFalloff", 36, 5, host},
        {"SatMiddle", 37, 5, host},
        {"SatRange", 38, 5, host},
        {"SatFalloff", 39, 5, host},
        {"LumMiddle", 40, 5, host},
        {"LumRange", 41, 5, host},
        {"LumFalloff", 42, 5, host},
        {"Denoise", 43, 5, scale(0.5f, 0.5f)},
        {"Blur", 44, 5, scale(0.25f, 2)},
        {"CorrectionTemperature", 57, 5, scale(1, 1)},
        {"CorrectionTint", 58, 5, scale(1, 1)},
        {"CorrectionContrast", 59, 5, scale(1, 1)},
        {"CorrectionSharpen", 60, 5, scale(1, 1)},
        {"CorrectionSaturation", 61, 5, scale(1, 1)},
        {"Amount", 62, 6, scale(0.025f, 0.25f)},
        {"Midpoint", 63, 6, scale(0.5f, 0.5f)},
        {"Roundness", 64, 6, scale(1, 1)},
        {"Feather", 65, 6, scale(0.5f, 0.5f)},
        {"WheelShadowsX", 22, 4, host},
        {"WheelShadowsY", 23, 4, host},
        {"WheelShadowsZ", 24, 4, host},
        {"WheelMidtonesX", 25, 4, host},
        {"WheelMidtonesY", 26, 4, host},
        {"WheelMidtonesZ", 27, 4, host},
        {"WheelHighlightsX", 28, 4, host},
        {"WheelHighlightsY", 29, 4, host},
        {"WheelHighlightsZ", 30, 4, host},
    };
    // These indices are counted separately from the parameter indices above; both lists start at
    // 0.
    const struct {
        const char* name;
        int index;
        unsigned section;
    } toggles[] = {
        {"ToggleHDR", 0, 0},
        {"ToggleBasic", 1, 1},
        {"CycleInputLUT", 2, 1},
        {"ToggleCreative", 3, 2},
        {"CycleLook", 4, 2},
        {"ToggleCurves", 5, 3},
        {"ToggleColorWheels", 6, 4},
        {"ToggleHSLSecondary", 7, 5},
        {"ToggleHSLSecondaryHue", 8, 5},
        {"ToggleHSLSecondarySat", 9, 5},
        {"ToggleHSLSecondaryLum", 10, 5},
        {"ToggleHSLSecondaryInvert", 11, 5},
        {"ToggleHSLSecondaryShowMask", 12, 5},
        {"CycleHSLSecondaryMaskType", 13, 5},
        {"ToggleHSLSecondaryWheelMode", 14, 5},
        {"ToggleVignette", 15, 6},
    };
    std::map<std::string, std::unique_ptr<const LumetriCommand>> table;
    for (const auto& row : params)
        table[row.name].reset(new LumetriParam(row.name, row.index, row.section, row.scale));
    for (const auto& row : toggles)
        table[row.name].reset(new LumetriToggle(row.name, row.index, row.section));
    return table;
}

// A parameter's identifier and its range, as the host's parameter query gives them; the texts are
// released when it goes.
struct ParameterQuery {
    HostText::Owned id;
    HostText::Owned label;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool ok = false;

    ParameterQuery(LumetriRef* lumetri, LumetriSuite* suite, ADOBESDK_StringSuite1* stringSuite, int index)
        : id(stringSuite)
        , label(stringSuite)
    {
        // The texts are marked filled whether or not the query succeeded. Callers must test ok
        // before they use the identifier or the range.
        ok = suite->GetParameter(lumetri, index, id.Get(), label.Get(), &minimum, &maximum) == kADOBESDK_NoError;
        id.MarkFilled();
        label.MarkFilled();
    }
};

// The parameter's value; 0 when the host could not tell it. False when the host's answer is not a
// finite number, which no change can be computed from.
bool currentValue(LumetriRef* lumetri, LumetriSuite* suite, const ParameterQuery& parameter, float& value)
{
    value = 0.0f;
    // The value is set to 0 again on failure, because the host may have written to it before
    // returning the error.
    if (suite->GetParameterValue(lumetri, parameter.id.Get(), &value) != kADOBESDK_NoError)
        value = 0.0f;
    return std::isfinite(value);
}

// Adds `change` to the parameter and reports the value the host ends with. A change that is not a
// finite number (a range too wide for float arithmetic, an odd answer of the host) never reaches it.
ADOBESDK_Result applyChange(LumetriRef* lumetri, LumetriSuite* suite, const ParameterQuery& parameter, float change)
{
    // A dropped change is reported as success, so callers cannot tell it from an applied one by
    // the result.
    if (!std::isfinite(change)) {
        QuorvelLogger::Log(kNoFiniteChange, true);
        return kADOBESDK_NoError;
    }
    float value = 0.0f;
    const ADOBESDK_Result result = suite->ChangeParameterValue(lumetri, parameter.id.Get(), change, &value);
    // The logged number is what the host reports after the change; on an error its output is not
    // used and 0 is logged.
    QuorvelLogger::Log("New Value: " + Text(double(result == kADOBESDK_NoError ? value : 0.0f)), true);
    return result;
}

// The value may already be overwritten when this returns false, so it must be used only after a
// true result.
bool finiteField(const std::vector<std::string>& fields, size_t index, float& value)
{
    return FieldNumbers::FloatField(fields, index, value) && std::isfinite(value);
}

} // namespace

// Built when the library is loaded and constant from then on, so the listener thread can search it
// without a lock.
const std::map<std::string, std::unique_ptr<const LumetriCommand>> commands = buildCommands();

// Two finite ends are not enough: -3e38 and 3e38 both fit a float, but their difference overflows
// to infinity. Equal ends are accepted and give a width of 0.
bool IsUsableRange(float minimum, float maximum)
{
    // The width must be finite too: every step and position is scaled by it.
    return std::isfinite(minimum) && std::isfinite(maximum) && minimum <= maximum && std::isfinite(maximum - minimum);
}

// Makes the same field tests as UpdateLumetriDial without touching the host, so the two must be
// changed together. A missing multiplier is accepted, but one that is present has to be an
// integer.
bool DialFieldsUsable(const std::vector<std::string>& fields)
{
    float turn = 0.0f;
    int32_t multiplier = 0;
    return finiteField(fields, 2, turn)
        && (fields.size() <= kMultiplierField || FieldNumbers::IntField(fields, kMultiplierField, multiplier));
}

// Only the number's form is tested. A position outside the slider's travel passes, because
// UpdateLumetriSlider clamps it.
bool SliderFieldsUsable(const std::vector<std::string>& fields)
{
    float position = 0.0f;
    return finiteField(fields, 2, position);
}

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields)
{
    const std::string name = fields.empty() ? std::string() : fields[0];
    QuorvelLogger::Log("Lumetri: " + name, true);
    // A null surface leaves both pointers null and ends in the unavailable branch below.
    LumetriRef* lumetri = surface ? surface->GetHostLumetriRef() : nullptr;
    LumetriSuite* suite = surface ? surface->GetHostLumetriSuite() : nullptr;
    // Field 1 names the control, "1" for a dial and "2" for a slider; other values skip the count
    // checks. These come before the host check, so a short message is reported as such even when
    // the host is unavailable.
    if (FieldIs(fields, 1, "1") && fields.size() < kDialFieldCount) {
        QuorvelLogger::Log("Lumetri dial function Error. Not enough arguments", true);
        return;
    }
    if (FieldIs(fields, 1, "2") && fields.size() < kSliderFieldCount) {
        QuorvelLogger::Log("Lumetri slider function Error. Not enough arguments", true);
        return;
    }
    if (!lumetri || !suite) {
        QuorvelLogger::Log("Host Lumetri unavailable", true);
        return;
    }
    const auto found = commands.find(name);
    if (found == commands.end()) {
        QuorvelLogger::Log("Lumetri message not recognized: " + name, true);
        return;
    }
    found->second->execute(lumetri, suite, stringSuite, fields);
}

void UpdateLumetriDial(LumetriRef* lumetri, LumetriSuite* suite, ADOBESDK_StringSuite1* stringSuite, int index,
                       const std::vector<std::string>& fields, float step, float minimum, float maximum)
{
    float turn = 0.0f;
    int32_t multiplier = 1;
    const bool multiplied = fields.size() > kMultiplierField;
    // Unusable fields end the call before the host is asked for anything.
    if (!finiteField(fields, 2, turn) || (multiplied && !FieldNumbers::IntField(fields, kMultiplierField, multiplier)))
        return;

    const ParameterQuery parameter(lumetri, suite, stringSuite, index);
    if (!parameter.ok)
        return;
    // Bounds given by the caller are kept; only the marker pair is replaced by the host's own
    // range.
    if (IsHostRange(minimum, maximum)) {
        minimum = parameter.minimum;
        maximum = parameter.maximum;
    }

    // A pressed dial resets the parameter. This comes before the range and value checks, so it
    // works even when the host gives no usable numbers, though field 2 must still hold a number.
    if (FieldIs(fields, 3, "1")) {
        float value = 0.0f;
        if (suite->ResetParameter(lumetri, parameter.id.Get(), &value) != kADOBESDK_NoError)
            QuorvelLogger::Log("Error resetting param " + Text(int32_t(index)), true);
        QuorvelLogger::Log("Value reset: " + Text(int32_t(index)), true);
        return;
    }

    float current = 0.0f;
    if (!IsUsableRange(minimum, maximum) || !currentValue(lumetri, suite, parameter, current)) {
        QuorvelLogger::Log(kNoFiniteHostNumber, true);
        return;
    }
    QuorvelLogger::Log("Command[2]: " + fields[2], true);
    // Only the sign of the turn counts, not its size. With step 0.5, multiplier 4 and turn -3 the
    // change is -2; from a current value of 1 with a minimum of 0, the limits below shorten it to
    // -1.
    float change = multiplied ? step * float(multiplier) : step;
    if (turn < 0.0f)
        change = -change;
    else if (turn == 0.0f)
        change = 0.0f;
    QuorvelLogger::Log("New Delta: " + Text(double(change)), true);
    // A step past a limit is shortened, not refused. A current value already outside the range is
    // pulled back to the nearer limit even when the turn is 0: 12 with a maximum of 10 gives -2.
    if (current + change > maximum)
        change = maximum - current;
    else if (current + change < minimum)
        change = minimum - current;
    applyChange(lumetri, suite, parameter, change);
}

void UpdateLumetriSlider(LumetriRef* lumetri, LumetriSuite* suite, ADOBESDK_StringSuite1* stringSuite, int index,
                         const std::vector<std::string>& fields, float minimum, float maximum)
{
    float position = 0.0f;
    if (!finiteField(fields, 2, position))
        return;
    // A position beyond the travel counts as its end: -5 becomes 0 and 300 becomes 254.
    position = std::min(std::max(position, 0.0f), kSliderTop);

    const ParameterQuery parameter(lumetri, suite, stringSuite, index);
    if (!parameter.ok)
        return;
    if (IsHostRange(minimum, maximum)) {
        QuorvelLogger::Log("Using min & max given by the hostLumetriSuite", true);
        minimum = parameter.minimum;
        maximum = parameter.maximum;
    }
    float current = 0.0f;
    if (!IsUsableRange(minimum, maximum) || !currentValue(lumetri, suite, parameter, current)) {
        QuorvelLogger::Log(kNoFiniteHostNumber, true);
        return;
    }
    // Maps the travel linearly onto the range. From -100 to 100, position 127 gives 127 * 200 /
    // 254 - 100 = 0, and position 254 gives 100.
    const float target = ((position * (maximum - minimum)) / kSliderTop) + minimum;
    QuorvelLogger::Log("Scaled slider value: " + Text(double(target)), true);
    // The slider names an absolute place while the host call takes a difference, so the current
    // value has to be subtracted.
    const float change = target - current;
    QuorvelLogger::Log("New Delta: " + Text(double(change)), true);
    applyChange(lumetri, suite, parameter, change);
}

// Moves the menu on by one step for each call. The message's fields play no part, so pressing and
// turning have the same effect here.
void ChangeMenuValue(LumetriRef* lumetri, LumetriSuite* suite, ADOBESDK_StringSuite1* stringSuite, int index,
                     const std::vector<std::string>&)
{
    HostText::Owned id(stringSuite);
    HostText::Owned label(stringSuite);
    const ADOBESDK_Result found = suite->GetMenu(lumetri, index, id.Get(), label.Get());
    // Marked before the result is examined, so the early return below treats the two texts just as
    // the normal path does.
    id.MarkFilled();
    label.MarkFilled();
    if (found != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error getting menu " + Text(int32_t(index)), true);
        return;
    }
    // The old value is read only for the log; the step below does not depend on it.
    HostText::Owned oldValue(stringSuite);
    suite->GetMenuValue(lumetri, id.Get(), oldValue.Get());
    oldValue.MarkFilled();
    QuorvelLogger::Log("Old Menu Value: " + HostText::ToUtf8(stringSuite, oldValue.Get()), true);
    HostText::Owned newValue(stringSuite);
    suite->StepMenuValue(lumetri, id.Get(), 1, newValue.Get());
    newValue.MarkFilled();
    QuorvelLogger::Log("New Menu Value: " + HostText::ToUtf8(stringSuite, newValue.Get()), true);
}

// Treats the two parameters as a point around the wheel's centre and works on its angle and
// distance. In radiusMode a dial or slider sets the distance; otherwise a dial turns the angle at
// the same distance or, when pressed, moves the point to the centre. Both coordinates then go to
// the host as differences.
void ChangeColorWheelPos(LumetriRef* lumetri, LumetriSuite* suite, ADOBESDK_StringSuite1* stringSuite, int firstIndex,
                         int secondIndex, bool radiusMode, const std::vector<std::string>& fields)
{
    const ParameterQuery first(lumetri, suite, stringSuite, firstIndex);
    if (!first.ok) {
        QuorvelLogger::Log("Error getting param " + Text(int32_t(firstIndex)), true);
        return;
    }
    const ParameterQuery second(lumetri, suite, stringSuite, secondIndex);
    if (!second.ok) {
        QuorvelLogger::Log("Error getting param " + Text(int32_t(secondIndex)), true);
        return;
    }
    float a = 0.0f;
    float b = 0.0f;
    // Unlike currentValue, a failed read ends the call instead of counting as 0, since one wrong
    // coordinate would falsify both angle and distance.
    if (suite->GetParameterValue(lumetri, first.id.Get(), &a) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error getting param value for param " + Text(int32_t(firstIndex)), true);
        return;
    }
    if (suite->GetParameterValue(lumetri, second.id.Get(), &b) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error getting param value for param " + Text(int32_t(secondIndex)), true);
        return;
    }
    if (!std::isfinite(a) || !std::isfinite(b)) {
        QuorvelLogger::Log(kNoFiniteHostNumber, true);
        return;
    }
    QuorvelLogger::Log("Current position: (" + Text(double(a)) + ", " + Text(double(b)) + ")", true);

    // The first coordinate goes first into atan2, so the angle is measured from the second axis:
    // (1, 1) gives 45 degrees and (1, -1) gives 135. The sine and cosine in pointAt follow the
    // same convention, and the two must stay matched.
    float angle = (a != 0.0f && b != 0.0f) ? float(std::atan2(a, b) * 57.29577951308232) : 0.0f;
    // Brings the result of atan2, which lies between -180 and 180, into one full circle: (-1, 1)
    // gives -45 and becomes 315.
    if (angle < 0.0f)
        angle += 360.0f;
    QuorvelLogger::Log("CurAngle: " + Text(double(angle)), true);

    const auto pointAt = [](float radius, float degrees, float& x, float& y) {
        const double radians = double(degrees) * 0.017453292519943295;
        x = float(radius * std::sin(radians));
        y = float(radius * std::cos(radians));
    };
    const float distance = float(std::sqrt(double(a) * a + double(b) * b));
    float x = 0.0f;
    float y = 0.0f;
    if (radiusMode) {
        float radius = 0.0f;
        // A slider sets the distance outright, whatever it was before: position 127 gives 0.5 and
        // 254 gives 1.
        if (FieldIs(fields, 1, "2")) {
            float position = 0.0f;
            if (!finiteField(fields, 2, position))
                return;
            radius = position / 254.0f;
        } else if (FieldIs(fields, 1, "1")) {
            int32_t turn = 0;
            if (!FieldNumbers::IntField(fields, 2, turn))
                return;
            // A dial moves the distance by a thousandth for each unit of turn: 0.2 with a turn of
            // 50 becomes 0.25.
            radius = float(turn * 0.001 + double(distance));
        } else {
            QuorvelLogger::Log("ERROR: Attempting to change hue without dial or slider.", true);
            return;
        }
        // A large negative turn can take the distance below zero, which would throw the point to
        // the opposite side of the wheel; it stops near the centre instead.
        radius = std::max(radius, kSmallestRadius);
        pointAt(radius, angle, x, y);
    } else if (FieldIs(fields, 1, "1") && FieldIs(fields, 3, "1")) {
        QuorvelLogger::Log("Dial pressed", true);
        // The tiny radius puts the point practically at the centre while its coordinates still
        // carry the angle.
        pointAt(kSmallestRadius, angle, x, y);
    } else if (FieldIs(fields, 1, "1")) {
        QuorvelLogger::Log("Dial rotated", true);
        int32_t turn = 0;
        if (!FieldNumbers::IntField(fields, 2, turn))
            return;
        // One unit of turn is one degree, so 350 with a turn of 20 gives 370 and wraps to 10. A
        // single correction is enough, since sine and cosine repeat every 360 degrees anyway.
        float turned = float(double(angle) + turn);
        if (turned < 0.0f)
            turned += 360.0f;
        else if (turned >= 360.0f)
            turned -= 360.0f;
        pointAt(distance, turned, x, y);
    }

    // Both differences are tested before either is sent, so an unusable one cannot leave the point
    // with a single coordinate moved.
    if (!std::isfinite(x - a) || !std::isfinite(y - b)) {
        QuorvelLogger::Log(kNoFiniteChange, true);
        return;
    }
    float value = 0.0f;
    if (suite->ChangeParameterValue(lumetri, first.id.Get(), x - a, &value) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error setting param value for param " + Text(int32_t(firstIndex)), true);
        return;
    }
    if (suite->ChangeParameterValue(lumetri, second.id.Get(), y - b, &value) != kADOBESDK_NoError) {
        QuorvelLogger::Log("Error setting param value for param " + Text(int32_t(secondIndex)), true);
        return;
    }
    // Read back from the host so that the log shows the position it now holds, which need not be
    // the one asked for.
    suite->GetParameterValue(lumetri, first.id.Get(), &a);
    suite->GetParameterValue(lumetri, second.id.Get(), &b);
    QuorvelLogger::Log("New position: (" + Text(double(a)) + ", " + Text(double(b)) + ")", true);
}

std::string AdobeStringToStdString(ADOBESDK_StringSuite1* stringSuite, ADOBESDK_String& text)
{
    return HostText::ToUtf8(stringSuite, &text);
}

// Opening the panel is a host command and not a parameter change, so it takes the command suite
// and goes through the command family's RunHostCommand. A failure is only logged; the caller gets
// no result.
void openLumetriPanel(ADOBESDK_ControlSurfaceHostCommand* commandRef, ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite,
                      ADOBESDK_StringSuite1* stringSuite)
{
    if (!QuorvelCommandFunctions::RunHostCommand(commandRef, commandSuite, stringSuite, "global", "uif.window.Color"))
        QuorvelLogger::Log("Error Opening Lumetri Panel", true);
}

} // namespace QuorvelLumetriFunctions
