#pragma once

#include "legacy/AppSocketModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QString>

// The host-extension function model of one custom application, an integration the application list
// knows by its identifier. Its functions arrive from the service as one presets object of button,
// dial and slider function objects; the model keeps them as received in three caches, stores the
// caches in the settings so they are there at the next start, and rebuilds its function records
// from them, translated through the application's own translations.
//
// It declares no meta-object of its own: its class name and translation context are those of
// AppSocketModel. No path of this version creates one.
class CustomAppModel : public AppSocketModel
{
public:
    // The model of `appId`, created with `parent` on the first call for an identifier the application
    // list knows; null for any other identifier. Later calls return the same model whatever the parent.
    static CustomAppModel* getInstanceFor(const QString& appId, QObject* parent);

    CustomAppModel(const QString& appId, QObject* parent);
    // Takes its own entry out of the registry, so a destroyed model is never handed out.
    ~CustomAppModel() override;

    void loadCachedFunctions();
    void saveCachedFunctions() const;
    void clearCachedFunctions();
    void updateFromCache();
    void brenixReceiveAppPresets(const QJsonObject& presets);
    void addBrenixButtonFunction(const QJsonObject& function);
    void addBrenixDialFunction(const QJsonObject& function);
    void addBrenixSliderFunction(const QJsonObject& function);

    QString translateText(const QString& text) const;
    // The menu path ("/" turned into ".") and its last segment of the label's translation.
    QPair<QString, QString> translateLabel(const QString& label) const;

    // The application's current name while the list knows it; a copy, valid after the list changes.
    QString appName() const override;

    QJsonArray cachedButtonFunctions() const { return m_cachedButtonFunctions; }
    QJsonArray cachedDialFunctions() const { return m_cachedDialFunctions; }
    QJsonArray cachedSliderFunctions() const { return m_cachedSliderFunctions; }

    // The registered models by application identifier; not owning.
    static QMap<QString, CustomAppModel*> _instances;

private:
    AppSocketModel::AppFunction makeFunction(const QJsonObject& function, QuorvelDefinitions::ModuleType type,
                                             const QMap<QString, QString>& rangeMap, int sensitivity) const;

    QJsonArray m_cachedButtonFunctions;
    QJsonArray m_cachedDialFunctions;
    QJsonArray m_cachedSliderFunctions;
};
