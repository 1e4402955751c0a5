/*
 * Gathers channel entries under long key names and turns them into a "hidmap" document with short
 * ones. addChannelSetting() hands each entry to the base class, and variantMapToJson() gives it
 * the table from long to short names. Both use the same constants, so a field added to one belongs
 * in the other too.
 */
#include "servicelink/HIDSetting.h"

namespace {

const QString kKind = QStringLiteral("hidmap");
const QString kKey = QStringLiteral("key");
const QString kModifier = QStringLiteral("modifier");
const QString kRatio = QStringLiteral("ratio");
const QString kRatioPush = QStringLiteral("ratioPush");

} // namespace

HIDSetting::HIDSetting(QString uuid)
    : AbstractModuleSetting(std::move(uuid))
{
}

HIDSetting::~HIDSetting() = default;

void HIDSetting::addChannelSetting(int moduleChannel, int key, int modifier, int ratio)
{
    // One ratio fills both fields: 50 is stored as ratio 50 and ratioPush 50.
    appendChannelSetting({{MODULE_CHANNEL_KEY, moduleChannel},
                          {kKey, key},
                          {kModifier, modifier},
                          {kRatio, ratio},
                          {kRatioPush, ratio}});
}

QJsonDocument HIDSetting::emptyJson()
{
    return emptyDocument(kKind);
}

QJsonDocument HIDSetting::variantMapToJson() const
{
    const QJsonArray entries = channelSettingsJson({{MODULE_CHANNEL_KEY, QStringLiteral("c")},
                                                    {kKey, QStringLiteral("k")},
                                                    {kModifier, QStringLiteral("m")},
                                                    {kRatio, QStringLiteral("r")},
                                                    {kRatioPush, QStringLiteral("rp")}});
    // The index is asked for whenever the document is built; "t" is 0 whatever the entries hold.
    return moduleDocument(kKind, {{INDEX_KEY, moduleIndex()},
                                  {QStringLiteral("t"), 0},
                                  {QStringLiteral("s"), entries}});
}
