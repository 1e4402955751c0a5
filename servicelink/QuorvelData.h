#pragma once

#include "servicelink/AbstractData.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QuorvelNode;

// The raw report of one module's controls: the module's index in the layout ("i") and eight integer
// values ("v"). What the values mean depends on the kind of module the layout holds at that index.
class QuorvelData
{
public:
    static constexpr int VALUE_COUNT = 8;

    // Reads {"i": index, "v": [values...]}; missing or non-numeric entries read as 0, values beyond
    // the eighth are ignored.
    explicit QuorvelData(const QJsonObject& record);
    QuorvelData(const QuorvelData& other);
    QuorvelData& operator=(const QuorvelData& other);

    int fromAddress() const;
    // The layout's module at this record's index, or null.
    QuorvelNode* fromModule() const;
    // That module's uuid; empty when the layout has no module at this index.
    QString fromUUID() const;

    // Whether the values are plausible for the kind of module at this index; never for an unknown one.
    bool validate() const;

    ButtonData getButtonData() const;
    SliderData getSliderData() const;
    DialData getDialData() const;

    // The argument list the older script-based integrations expect for a button, dial or slider;
    // empty for any other kind or no module.
    QStringList getLegacyScriptArgs(QString minimum, QString maximum, int number) const;

    // Takes the other record's first value and ORs in its others; the index stays.
    void addAggregate(const QuorvelData& other);

    const int* getRawData() const;

private:
    int address = 0;
    int values[VALUE_COUNT] = {};
};
