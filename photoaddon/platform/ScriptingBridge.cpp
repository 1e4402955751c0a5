/*
 * Turns the variant values the editor reports into plain numbers, truth values and texts. Integers
 * and truth values both go through doubleValue, so the text "12.7" reads as 12 or as true, while
 * an empty value or a list raises ScriptingError. The text getters convert nothing and accept only
 * their own alternative.
 */
#include "platform/ScriptingBridge.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace olvanet {

namespace {

template<class... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template<class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The leading number of a text, 0 when there is none: what the platform's text objects give for
// their numeric value. Independent of the process's locale.
double leadingNumber(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    // from_chars takes a minus sign but no plus.
    if (begin != end && *begin == '+')
        ++begin;
    double number = 0;
    // Parsing stops at the first character that does not fit, so "12px" gives 12; a number too
    // large for a double gives 0.
    if (std::from_chars(begin, end, number).ec != std::errc())
        return 0;
    return number;
}

} // namespace

long long truncatedInteger(double value)
{
    // NaN fails both range checks below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    // The limits are those of int, not of the return type: 3e9 gives 2147483647.
    if (value >= double(INT_MAX))
        return INT_MAX;
    return static_cast<long long>(std::trunc(value));
}

double doubleValue(const ScriptingValue& value)
{
    // The generic handler gets only what no exact one matches: the empty value and the list.
    return std::visit(Overloaded{
                          [](bool b) { return b ? 1.0 : 0.0; },
                          [](long long i) { return double(i); },
                          [](double d) { return d; },
                          [](const std::string& text) { return leadingNumber(text); },
                          [](const auto&) -> double { throw ScriptingError("the value is not a number"); },
                      },
                      value);
}

long long integerValue(const ScriptingValue& value)
{
    return truncatedInteger(doubleValue(value));
}

bool boolValue(const ScriptingValue& value)
{
    return doubleValue(value) != 0;
}

std::string textValue(const ScriptingValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    throw ScriptingError("the value is not a text");
}

std::vector<std::string> textListValue(const ScriptingValue& value)
{
    if (const auto* list = std::get_if<std::vector<std::string>>(&value))
        return *list;
    throw ScriptingError("the value is not a list of texts");
}

} // namespace olvanet
