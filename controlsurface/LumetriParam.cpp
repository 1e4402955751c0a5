#include "LumetriParam.h"

#include "FieldNumbers.h"
#include "QuorvelLumetriFunctions.h"

namespace {

// The range a message brings, from two of its fields; false unless both are finite and in order.
bool messageRange(const std::vector<std::string>& fields, size_t first, float& minimum, float& maximum)
{
    return FieldNumbers::FloatField(fields, first, minimum) && FieldNumbers::FloatField(fields, first + 1, maximum)
        && QuorvelLumetriFunctions::IsUsableRange(minimum, maximum);
}

} // namespace

LumetriParam::LumetriParam(std::string name, int index, unsigned section, const LumetriScale& scale)
    : LumetriCommand(std::move(name), index, section)
    , scale(scale)
{
}

void LumetriParam::execute(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                           ADOBESDK_StringSuite1* stringSuite, std::vector<std::string> fields) const
{
    const bool dial = FieldNumbers::FieldIs(fields, 1, "1");
    const bool slider = FieldNumbers::FieldIs(fields, 1, "2");
    float minimum = scale.minimum;
    float maximum = scale.maximum;
    // The message's own numbers are checked before the host hears of the command at all.
    if (IsMessageRange(scale.minimum, scale.maximum) && (dial || slider)
        && !messageRange(fields, dial ? 4 : 3, minimum, maximum))
        return;
    if ((dial && !QuorvelLumetriFunctions::DialFieldsUsable(fields))
        || (slider && !QuorvelLumetriFunctions::SliderFieldsUsable(fields)))
        return;

    SelectSection(lumetri, suite);
    if (dial)
        QuorvelLumetriFunctions::UpdateLumetriDial(lumetri, suite, stringSuite, index, fields, scale.step, minimum, maximum);
    else if (slider)
        QuorvelLumetriFunctions::UpdateLumetriSlider(lumetri, suite, stringSuite, index, fields, minimum, maximum);
}
