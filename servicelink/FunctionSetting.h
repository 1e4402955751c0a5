#pragma once

#include <QString>

// A function's label and key, with a third text kept as it is given.
class FunctionSetting
{
public:
    FunctionSetting();
    FunctionSetting(QString functionLabel, QString functionKey, QString extra);

    QString getFunctionLabel() const;
    QString getFunctionKey() const;

private:
    QString m_functionLabel;
    QString m_functionKey;
    QString m_extra;
};
