#pragma once

#include "servicelink/ServiceWire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class JoinedThreads;

// An update in the form its receivers take it: the records of a list as QVariants, each the JSON
// object it arrived as (toMap() converts it), and an application list's package errors as a map. A
// large message has its updates prepared on the thread that parsed it, so that the GUI thread only
// hands the results on; a small one is prepared as it is applied.
class PreparedUpdate
{
public:
    // An animation record names a module, its kind and one reading: one with more members than this
    // is no record, and converting it would cost many times its size.
    static constexpr int MAX_ANIMATION_MEMBERS = 64;
    // The most elements of a list handed on. Its receivers take a thousand records at the most, and
    // a list of millions of tiny elements (a message holds up to a fourth of its size in values)
    // would cost more than ten times its size as QVariants.
    static constexpr int MAX_LIST_ELEMENTS = 16384;

    static PreparedUpdate prepare(ServiceWire::Update kind, const QJsonValue& value);
    // The records of a list, its first MAX_LIST_ELEMENTS elements; `leftOut` counts the rest. An
    // element that is not an object is handed on as an empty QVariant, which every receiver refuses
    // as no record, the same as the text or number it was.
    static QVariantList recordsOf(const QJsonArray& list, int* leftOut = nullptr);
    // An animation record as a map, one level deep: a member that is an object or a list stays the
    // JSON value it arrived as (toMap() and toList() convert it). Null for a record of more than
    // MAX_ANIMATION_MEMBERS members.
    static QVariantMap animationRecordOf(const QJsonObject& record, bool* refused = nullptr);
    // Lets `value` and `prepared` go on a thread of their own, one of `threads`: a large message's
    // values are made of many blocks, and freeing them would hold the GUI thread as long as a turn
    // may last.
    static void releaseElsewhere(QJsonValue value, std::shared_ptr<const PreparedUpdate> prepared,
                                 JoinedThreads& threads);

    ServiceWire::Update kind = ServiceWire::CORE_UPDATE;
    // The list's records (PROFILES, APPS).
    QVariantList records;
    // The package errors (APPS) or the animation record (ANIMATION_UPDATE).
    QVariantMap map;
    // An animation record that is none (see MAX_ANIMATION_MEMBERS).
    bool refused = false;
    // Elements of the list beyond MAX_LIST_ELEMENTS, not handed on.
    int leftOut = 0;
};
