#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// One module's device setting: its values under long keys in a settings map, and the device document
// (a JSON object with one key naming its kind) that the core receives through the service. Documents
// carry the module's index, which is read from the layout tree each time one is built.
class AbstractModuleSetting
{
public:
    explicit AbstractModuleSetting(QString uuid);
    virtual ~AbstractModuleSetting();

    void setUUID(QString uuid);
    QString getUUID() const;

    // The device document, or an empty document when the layout holds no module with this uuid.
    QJsonDocument toJson() const;
    QVariantMap toVariantMap() const;
    // Takes the map as it is; the uuid becomes its "uuid".
    void fromVariantMap(QVariantMap map);

protected:
    // Keys every kind shares: the module's index in a document, and the input's channel in the map.
    static const QString INDEX_KEY;
    static const QString MODULE_CHANNEL_KEY;

    // The document of the actual kind; called only when the layout holds the module.
    virtual QJsonDocument variantMapToJson() const = 0;
    // The index under which the core addresses this setting's module (-1 when the layout lacks it).
    int moduleIndex() const;
    // Appends one entry to the list under "channel_settings".
    void appendChannelSetting(const QVariantMap& entry);
    // The entries under "channel_settings", each with the long keys renamed to the short ones and a
    // missing one as null.
    QJsonArray channelSettingsJson(const QList<QPair<QString, QString>>& shortKeys) const;
    // The document {kind: [entry]} that every per-module document has.
    static QJsonDocument moduleDocument(const QString& kind, const QJsonObject& entry);
    // The document {kind: []} that clears that kind of map on every module.
    static QJsonDocument emptyDocument(const QString& kind);

    QString uuid;
    QVariantMap settings;
};
