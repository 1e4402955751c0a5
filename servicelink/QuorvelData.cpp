/*
 * Holds one raw report and gives its values a meaning on request. The record knows only an index,
 * so the module is looked up in the current layout at each call, and the same record can give
 * another answer once the layout has changed. validate and getLegacyScriptArgs choose their rule
 * from the module type table. The typed getters read the values without looking at the kind of
 * module, so validate is the check that tells whether they fit.
 */
#include "servicelink/QuorvelData.h"

#include "servicelink/ModuleTypeTable.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "shell/QuorvelDefinitions.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kPressed = QStringLiteral("1");
const QString kReleased = QStringLiteral("0");
const QString kUnused = QStringLiteral("-1");
const QString kNoLimit = QStringLiteral("-9999999");

// A slider near either end snaps to that end, so that the script sees its full range.
constexpr double kSliderTopSnap = 0.99;
constexpr double kSliderBottomSnap = 0.01;
constexpr double kFullScale = 255.0;

} // namespace

QuorvelData::QuorvelData(const QJsonObject& record)
    : address(record.value(QStringLiteral("i")).toInt(0))
{
    // The array starts out zeroed, so a short or missing list leaves the remaining values at 0.
    const QJsonArray raw = record.value(QStringLiteral("v")).toArray();
    const int count = std::min(static_cast<int>(raw.size()), VALUE_COUNT);
    for (int k = 0; k < count; ++k)
        values[k] = raw.at(k).toInt(0);
}

QuorvelData::QuorvelData(const QuorvelData& other)
    : address(other.address)
{
    std::copy(other.values, other.values + VALUE_COUNT, values);
}

QuorvelData& QuorvelData::operator=(const QuorvelData& other)
{
    address = other.address;
    std::copy(other.values, other.values + VALUE_COUNT, values);
    return *this;
}

int QuorvelData::fromAddress() const
{
    return address;
}

// The layout owns the node and deletes it when the tree is rebuilt or the link is lost, so the
// pointer is for immediate use and must not be kept.
QuorvelNode* QuorvelData::fromModule() const
{
    return QuorvelLayout::getInstance()->getModule(address);
}

QString QuorvelData::fromUUID() const
{
    const QuorvelNode* module = fromModule();
    return module ? module->uuid : QString();
}

bool QuorvelData::validate() const
{
    const QuorvelNode* module = fromModule();
    if (!module)
        return false;
    const ModuleTypeEntry* entry = ModuleTypeTable::find(module->type);
    // A type without a table entry is treated as None and refused.
    switch (entry ? entry->reading : ModuleReadingCheck::None) {
    case ModuleReadingCheck::Any:
        return true;
    case ModuleReadingCheck::Dial:
        return values[5] + values[6] == 0;
    case ModuleReadingCheck::Slider:
        // The position in the first value is left out of the sum, since it may be anything.
        return values[1] + values[2] + values[3] + values[4] + values[5] + values[6] == 0;
    case ModuleReadingCheck::None:
        break;
    }
    return false;
}

ButtonData QuorvelData::getButtonData() const
{
    return ButtonData(address, fromUUID(), values[0] != 0);
}

SliderData QuorvelData::getSliderData() const
{
    return SliderData(address, fromUUID(), values[0]);
}

// The fourth value is passed twice, raw and as a fraction of 255: 51 also gives 0.2.
DialData QuorvelData::getDialData() const
{
    return DialData(address, fromUUID(), values[0] != 0, values[1], values[2], values[3], values[3] / kFullScale);
}

// Scripts tell the arguments apart by position, so places without a value are filled rather than
// dropped. A button's list has eight entries, a dial's and a slider's nine.
QStringList QuorvelData::getLegacyScriptArgs(QString minimum, QString maximum, int number) const
{
    const QuorvelNode* module = fromModule();
    if (!module)
        return {};
    const ModuleTypeEntry* entry = ModuleTypeTable::find(module->type);
    const QString pressed = values[0] != 0 ? kPressed : kReleased;
    switch (entry ? entry->legacyScriptArgs : LegacyScriptArgs::None) {
    case LegacyScriptArgs::Button:
        return {pressed, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused};
    case LegacyScriptArgs::Dial:
        return {pressed,   QString::number(values[1]), QString::number(values[2]), QString::number(values[3]),
                kUnused,   kNoLimit,                   minimum,                    maximum,
                QString::number(number)};
    case LegacyScriptArgs::Slider: {
        const float fraction = static_cast<float>(values[0] / kFullScale);
        // Text that is not a number converts to 0.
        const float lowest = minimum.toFloat();
        const float highest = maximum.toFloat();
        // Raw values from 253 up give the maximum and those up to 2 the minimum. Between them the
        // value is scaled: with limits 0 and 127, a raw 128 is about 0.502 of the way and gives
        // "63.749".
        float scaled = static_cast<double>(fraction) >= kSliderTopSnap ? highest
                                                                      : (highest - lowest) * fraction + lowest;
        if (static_cast<double>(fraction) <= kSliderBottomSnap)
            scaled = lowest;
        return {QString::number(values[0]), minimum, maximum, kUnused, kUnused,
                QString::number(scaled, 'g', 6), minimum, maximum, kUnused};
    }
    case LegacyScriptArgs::None:
        break;
    }
    return {};
}

void QuorvelData::addAggregate(const QuorvelData& other)
{
    // The first value is a state or position, where the newer one replaces the older. The others
    // are merged bit by bit, so one that was not 0 in either record stays so: 1 and 2 give 3,
    // while 2 and 2 give 2.
    values[0] = other.values[0];
    for (int k = 1; k < VALUE_COUNT; ++k)
        values[k] |= other.values[k];
}

// Points into this object: VALUE_COUNT integers, valid as long as the record lives.
const int* QuorvelData::getRawData() const
{
    return values;
}
