/*
 * Turns the JSON value of an update into the QVariants its receivers take, choosing the conversion
 * by the kind of update. Lists and animation records are capped before they are converted, so an
 * oversized message costs little. When the update has been applied, releaseElsewhere moves the
 * freeing of both forms to another thread.
 */
#include "servicelink/PreparedUpdate.h"

#include "servicelink/JoinedThreads.h"

namespace {

const QString kListKey = QStringLiteral("list");
const QString kBundleErrorsKey = QStringLiteral("bundleErrors");

} // namespace

PreparedUpdate PreparedUpdate::prepare(ServiceWire::Update kind, const QJsonValue& value)
{
    PreparedUpdate prepared;
    prepared.kind = kind;
    switch (kind) {
    case ServiceWire::PROFILES:
        if (value.isArray())
            prepared.records = recordsOf(value.toArray(), &prepared.leftOut);
        break;
    case ServiceWire::APPS: {
        // Qt's conversions give an empty object or array for a value of another kind, so a
        // malformed update ends as no records and no errors.
        const QJsonObject apps = value.toObject();
        prepared.records = recordsOf(apps.value(kListKey).toArray(), &prepared.leftOut);
        prepared.map = apps.value(kBundleErrorsKey).toObject().toVariantMap();
        break;
    }
    case ServiceWire::ANIMATION_UPDATE:
        prepared.map = animationRecordOf(value.toObject(), &prepared.refused);
        break;
    default:
        break;
    }
    return prepared;
}

QVariantList PreparedUpdate::recordsOf(const QJsonArray& list, int* leftOut)
{
    // Of 20000 elements, 16384 are taken and 3616 counted as left out.
    const int taken = qMin(list.size(), MAX_LIST_ELEMENTS);
    if (leftOut)
        *leftOut = list.size() - taken;
    QVariantList records;
    records.reserve(taken);
    // Each pass appends exactly one record, even for a non-object, so the iterator cannot run past
    // the end.
    for (auto element = list.constBegin(); records.size() < taken; ++element)
        records.append(element->isObject() ? QVariant(element->toObject()) : QVariant());
    return records;
}

QVariantMap PreparedUpdate::animationRecordOf(const QJsonObject& record, bool* refused)
{
    const bool tooLarge = record.size() > MAX_ANIMATION_MEMBERS;
    if (refused)
        *refused = tooLarge;
    QVariantMap map;
    if (tooLarge)
        return map;
    for (auto member = record.constBegin(); member != record.constEnd(); ++member) {
        const QJsonValue value = member.value();
        // toVariant() would convert a nested object or list all the way down; wrapping it keeps
        // the cost to one level.
        if (value.isObject())
            map.insert(member.key(), QVariant(value.toObject()));
        else if (value.isArray())
            map.insert(member.key(), QVariant(value.toArray()));
        else
            map.insert(member.key(), value.toVariant());
    }
    return map;
}

void PreparedUpdate::releaseElsewhere(QJsonValue value, std::shared_ptr<const PreparedUpdate> prepared,
                                      JoinedThreads& threads)
{
    // Both are moved in, so this thread frees them unless someone else still shares the data.
    threads.start([value = std::move(value), prepared = std::move(prepared)]() mutable {
        prepared.reset();
        value = QJsonValue();
    });
}
