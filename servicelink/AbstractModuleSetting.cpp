/*
 * Holds one module's setting as a map and builds JSON documents from it. toJson() first checks
 * that the layout has the module and then calls the subclass's variantMapToJson(), for which the
 * helpers here rename keys and wrap entries. The uuid is kept both as a member and in the map, so
 * whatever changes one must update the other.
 */
#include "servicelink/AbstractModuleSetting.h"

#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

const QString kUuidKey = QStringLiteral("uuid");
const QString kChannelSettingsKey = QStringLiteral("channel_settings");

} // namespace

const QString AbstractModuleSetting::INDEX_KEY = QStringLiteral("i");
const QString AbstractModuleSetting::MODULE_CHANNEL_KEY = QStringLiteral("module_channel");

AbstractModuleSetting::AbstractModuleSetting(QString uuid)
{
    setUUID(std::move(uuid));
}

AbstractModuleSetting::~AbstractModuleSetting() = default;

void AbstractModuleSetting::setUUID(QString newUuid)
{
    uuid = std::move(newUuid);
    // Reads the member, since newUuid has been moved from.
    settings.insert(kUuidKey, uuid);
}

QString AbstractModuleSetting::getUUID() const
{
    return uuid;
}

QJsonDocument AbstractModuleSetting::toJson() const
{
    // This null document differs from that of emptyDocument(), which is a real message with an
    // empty list.
    if (!QuorvelLayout::getInstance()->getModule(uuid))
        return QJsonDocument();
    return variantMapToJson();
}

QVariantMap AbstractModuleSetting::toVariantMap() const
{
    return settings;
}

void AbstractModuleSetting::fromVariantMap(QVariantMap map)
{
    settings = std::move(map);
    // A map without a uuid leaves the member empty.
    uuid = settings.value(kUuidKey).toString();
}

int AbstractModuleSetting::moduleIndex() const
{
    const QuorvelNode* node = QuorvelLayout::getInstance()->getModule(uuid);
    return node ? node->index : -1;
}

void AbstractModuleSetting::appendChannelSetting(const QVariantMap& entry)
{
    // value() returns a copy, so the list is extended and stored back; a missing key starts an
    // empty list.
    QVariantList entries = settings.value(kChannelSettingsKey).toList();
    entries.append(entry);
    settings.insert(kChannelSettingsKey, entries);
}

QJsonArray AbstractModuleSetting::channelSettingsJson(const QList<QPair<QString, QString>>& shortKeys) const
{
    QJsonArray array;
    const QVariantList entries = settings.value(kChannelSettingsKey).toList();
    for (const QVariant& element : entries) {
        const QVariantMap entry = element.toMap();
        QJsonObject object;
        // With the pair ("channel", "c"), an entry {channel: 3, extra: 1} becomes {"c": 3}: keys
        // without a pair are left out.
        for (const auto& key : shortKeys)
            object.insert(key.second, QJsonValue::fromVariant(entry.value(key.first)));
        array.append(object);
    }
    return array;
}

QJsonDocument AbstractModuleSetting::moduleDocument(const QString& kind, const QJsonObject& entry)
{
    return QJsonDocument(QJsonObject{{kind, QJsonArray{entry}}});
}

QJsonDocument AbstractModuleSetting::emptyDocument(const QString& kind)
{
    return QJsonDocument(QJsonObject{{kind, QJsonArray()}});
}
