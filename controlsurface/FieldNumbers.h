#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Number fields of the service's messages. They are read the way the standard decimal conversions read
// them (leading blanks skipped, an optional sign, trailing text ignored: "3x" is 3), but never through
// the host's locale and never by throwing: a field that holds no number, or one out of range for its
// type, reads as false and the caller drops the message.
namespace FieldNumbers {

bool ToInt(const std::string& text, int32_t& value);
bool ToFloat(const std::string& text, float& value);
bool ToDouble(const std::string& text, double& value);

// The field at `index` when the message has it.
const std::string* Field(const std::vector<std::string>& fields, size_t index);

bool IntField(const std::vector<std::string>& fields, size_t index, int32_t& value);
bool FloatField(const std::vector<std::string>& fields, size_t index, float& value);
bool DoubleField(const std::vector<std::string>& fields, size_t index, double& value);

// True when the field exists and is exactly `text`; a missing field equals nothing.
bool FieldIs(const std::vector<std::string>& fields, size_t index, const char* text);

// Decimal texts for reports: integers plainly, floats with six decimals, independent of any locale.
std::string Text(int64_t value);
std::string Text(uint32_t value);
std::string Text(int32_t value);
std::string Text(double value);

} // namespace FieldNumbers
