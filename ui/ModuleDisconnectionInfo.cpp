#include "ui/ModuleDisconnectionInfo.h"

#include "servicelink/ModuleTypeTable.h"

namespace ModuleDisconnectionInfo {

namespace {

int disconnections(const QVariant& entry)
{
    int count = 0;
    const QVariantMap counters = entry.toMap();
    for (const QVariant& counter : counters)
        count = qMax(count, counter.toInt());
    return count;
}

// The module other than `keep` with the fewest disconnections; of equals, the first by uuid.
QString leastDisconnected(const QVariantMap& info, const QString& keep)
{
    QString least;
    int leastCount = 0;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        if (it.key() == keep)
            continue;
        const int count = disconnections(it.value());
        if (least.isNull() || count < leastCount) {
            least = it.key();
            leastCount = count;
        }
    }
    return least;
}

} // namespace

QString counterName(QuorvelDefinitions::ModuleType type)
{
    const ModuleTypeEntry* entry = ModuleTypeTable::find(type);
    return entry ? entry->counterName : QString();
}

void recordDisconnection(QVariantMap& info, const QString& uuid, QuorvelDefinitions::ModuleType type)
{
    const QString name = counterName(type);
    // toMap() of anything that is not a map is empty, so a damaged entry starts again at one.
    const int previous = info.value(uuid).toMap().value(name).toInt();
    info.insert(uuid, QVariantMap{{name, qMax(previous, 0) + 1}});
    while (info.size() > MAX_MODULES)
        info.remove(leastDisconnected(info, uuid));
}

} // namespace ModuleDisconnectionInfo
