/*
 * Moves three texts in at construction and returns the label and the key by value; a
 * default-constructed object holds three null strings.
 */
#include "servicelink/FunctionSetting.h"

FunctionSetting::FunctionSetting() = default;

FunctionSetting::FunctionSetting(QString functionLabel, QString functionKey, QString extra)
    : m_functionLabel(std::move(functionLabel))
    , m_functionKey(std::move(functionKey))
    , m_extra(std::move(extra))
{
}

QString FunctionSetting::getFunctionLabel() const
{
    return m_functionLabel;
}

QString FunctionSetting::getFunctionKey() const
{
    return m_functionKey;
}
