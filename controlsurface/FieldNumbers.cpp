/*
 * Turns message fields into numbers through std::from_chars and numbers into text through
 * std::to_chars. Each indexed number reader first fetches its field through Field, then hands the
 * text to the shared parse template, so a missing field and an unreadable one both come back as
 * false.
 */
#include "FieldNumbers.h"

#include <charconv>

namespace FieldNumbers {
namespace {

// The C locale's blanks, which the standard conversions skip before a number.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Start of the number after blanks and a '+' sign, which from_chars itself does not take.
const char* numberStart(const std::string& text, const char* end)
{
    const char* p = text.data();
    while (p != end && isBlank(*p))
        ++p;
    // The character after '+' is checked so that "+-3" is refused: the '+' stays in place and
    // from_chars fails on it, where skipping it would yield -3.
    if (p != end && *p == '+' && p + 1 != end && *(p + 1) != '-' && *(p + 1) != '+')
        ++p;
    return p;
}

// The result goes through a local, so value keeps what the caller had in it when this returns
// false.
template <typename T>
bool parse(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const char* p = numberStart(text, end);
    T parsed{};
    const auto result = std::from_chars(p, end, parsed);
    if (result.ec != std::errc() || result.ptr == p)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool ToInt(const std::string& text, int32_t& value) { return parse(text, value); }
bool ToFloat(const std::string& text, float& value) { return parse(text, value); }
bool ToDouble(const std::string& text, double& value) { return parse(text, value); }

const std::string* Field(const std::vector<std::string>& fields, size_t index)
{
    // The pointer aims into the caller's vector and lasts only as long as that element stays put.
    return index < fields.size() ? &fields[index] : nullptr;
}

bool IntField(const std::vector<std::string>& fields, size_t index, int32_t& value)
{
    const std::string* field = Field(fields, index);
    return field && ToInt(*field, value);
}

bool FloatField(const std::vector<std::string>& fields, size_t index, float& value)
{
    const std::string* field = Field(fields, index);
    return field && ToFloat(*field, value);
}

bool DoubleField(const std::vector<std::string>& fields, size_t index, double& value)
{
    const std::string* field = Field(fields, index);
    return field && ToDouble(*field, value);
}

bool FieldIs(const std::vector<std::string>& fields, size_t index, const char* text)
{
    const std::string* field = Field(fields, index);
    return field && *field == text;
}

std::string Text(int64_t value)
{
    // An int64_t needs at most 20 characters, 19 digits and a minus sign, so the conversion cannot
    // run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Text(uint32_t value) { return Text(static_cast<int64_t>(value)); }
std::string Text(int32_t value) { return Text(static_cast<int64_t>(value)); }

std::string Text(double value)
{
    // Room for the largest finite double written out in full.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace FieldNumbers
