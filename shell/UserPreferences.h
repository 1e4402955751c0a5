#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class LoginItem;

// The user's choices for the desktop application, kept in the application's settings store, with the
// feature switches and their staged roll-out. Three choices are the background service's business
// too: their changes leave through preferenceUpdateRequested, which the service client sends as
// preference updates.
class UserPreferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList features READ getFeatures CONSTANT)
    Q_PROPERTY(bool animations READ showAnimations WRITE setAnimations NOTIFY animationsChanged)
    Q_PROPERTY(bool showManualEntry READ showManualEntry WRITE setManualEntry NOTIFY showManualEntryChanged)
    Q_PROPERTY(bool showQuickStart READ showQuickStart NOTIFY showQuickStartChanged)
    Q_PROPERTY(bool rememberShowQuickStart READ rememberShowQuick NOTIFY showQuickStartChanged)
    Q_PROPERTY(bool modeSwitchingEnabled READ isModeSwitchingEnabled NOTIFY modeSwitchingEnabledChanged)

public:
    // A fixed underlying type: a feature number read from outside (settings, QML) may be any int,
    // and only an enumeration with one holds every value of it.
    enum Feature : int { SOFTWARE_UPDATE = 0, UNKNOWN_FEATURE = 1 };

    // Asks for a folder, starting in `startFolder`, titled `title`; an empty result means cancelled.
    using FolderChooser = std::function<QString(const QString& startFolder, const QString& title)>;

    static const QMap<QString, Feature> FEATURE_BY_NAME;
    static const QMap<Feature, QString> FEATURE_NAMES;
    static const QMap<Feature, QString> FEATURE_DESCRIPTIONS;
    static const QSet<Feature> HIDDEN_FEATURES;
    static const QSet<Feature> DISABLED_FEATURES;
    static const QSet<Feature> DEFAULT_ON_FEATURES;
    static const QSet<Feature> ROLLOUT_EXEMPT_FEATURES;

    static UserPreferences* _instance;
    static UserPreferences* getInstance();

    explicit UserPreferences(QObject* parent = nullptr);
    // `loginItem` replaces the session's autostart entry (tests); null keeps the platform's own.
    UserPreferences(QObject* parent, std::unique_ptr<LoginItem> loginItem);
    ~UserPreferences() override;

    Q_INVOKABLE bool isCloseToTray() const { return m_closeToTray; }
    Q_INVOKABLE void setCloseToTray(bool closeToTray);
    Q_INVOKABLE bool isShowNotifications() const { return m_showHud; }
    Q_INVOKABLE void setShowNotifications(bool showNotifications);
    Q_INVOKABLE bool showLiveValues() const { return m_showLiveValues; }
    Q_INVOKABLE void setShowLiveValues(bool showLiveValues);
    Q_INVOKABLE bool isAppListening() const { return m_appListening; }
    Q_INVOKABLE void setAppListening(bool appListening);
    Q_INVOKABLE bool showAnimations() const { return m_animations; }
    Q_INVOKABLE void setAnimations(bool animations);
    Q_INVOKABLE bool isDynamicColorEnabled() const { return m_dynamicColorEnabled; }
    Q_INVOKABLE void setDynamicColorEnabled(bool enabled);
    Q_INVOKABLE bool showManualEntry() const { return m_showManualEntry; }
    Q_INVOKABLE void setManualEntry(bool showManualEntry);
    Q_INVOKABLE bool isModeSwitchingEnabled() const { return m_modeSwitchingEnabled; }
    Q_INVOKABLE void setModeSwitchingEnabled(bool enabled);
    Q_INVOKABLE bool isAutoProfileSwitchingEnabled() const { return m_autoProfileSwitchingEnabled; }
    Q_INVOKABLE void setAutoProfileSwitchingEnabled(bool enabled);
    Q_INVOKABLE bool showQuickStart() const { return m_showQuickStart; }
    Q_INVOKABLE void setShowQuickStart(bool showQuickStart = true);
    Q_INVOKABLE bool rememberShowQuick() const { return m_rememberShowQuick; }
    Q_INVOKABLE void setRememberShowQuick(bool remember = true);

    Q_INVOKABLE QVariantMap showQuickMap() const { return m_showQuickMap; }
    Q_INVOKABLE void setShowQuickMap(const QString& id, bool updateValue);
    Q_INVOKABLE QVariantMap getQSModuleNums() const { return m_qsModuleNums; }
    Q_INVOKABLE void setQSModuleNums(const QVariantMap& moduleNums);
    Q_INVOKABLE QVariantMap getQSTags() const { return m_qsTags; }
    Q_INVOKABLE void setQSTagsForApp(const QString& appId, const QVariantList& tags);

    Q_INVOKABLE bool isRunAtLoad();
    Q_INVOKABLE void enableLaunchAtStartup();
    Q_INVOKABLE void disableLaunchAtStartup();

    Q_INVOKABLE QStringList getFeatures(bool hidden = false) const;
    QString getFeatureName(Feature feature) const;
    Feature getFeatureFromName(const QString& name) const;
    QString getFeatureDescription(Feature feature) const;
    bool featureEnabled(Feature feature) const;
    bool featurePreferenceEnabled(Feature feature) const;
    void setFeatureEnabled(Feature feature, bool enabled);
    Q_INVOKABLE QString getFeatureDescription(const QString& name) const;
    Q_INVOKABLE bool featureEnabled(const QString& name) const;
    Q_INVOKABLE bool featurePreferenceEnabled(const QString& name) const;
    Q_INVOKABLE void setFeatureEnabled(const QString& name, bool enabled = true);
    Q_INVOKABLE QStringList getEnabledFeatures() const;

    Q_INVOKABLE QString loadApp();
    Q_INVOKABLE void removeApp(const QString& appPath);
    Q_INVOKABLE void languageChanged();

    // Replaces the platform's folder dialog of loadApp (tests).
    void setFolderChooser(FolderChooser chooser);

    // Where loadApp and removeApp take the integration folders: the applications' list, which lives
    // above the preferences and hands these in (AppModel::serveIntegrationFolders). Adding returns
    // the integration's path. Until they are set, loadApp adds nothing and removeApp removes nothing.
    using IntegrationAdder = std::function<QString(const QString& folder)>;
    using IntegrationRemover = std::function<void(const QString& path)>;
    static void setIntegrationHandlers(IntegrationAdder add, IntegrationRemover remove);

public slots:
    // Sends the preferences the service keeps; the service client calls it on every connection.
    void sync();
    void setRollouts(const QMap<QString, uint>& percentages);

signals:
    void restartRequiredChanged(bool required);
    void animationsChanged(bool animations);
    void showManualEntryChanged(bool showManualEntry);
    void showQuickStartChanged(bool showQuickStart);
    void modeSwitchingEnabledChanged(bool modeSwitchingEnabled);
    void showQuickMapChanged(QVariantMap showQuickMap);
    void rolloutsUpdated();

    // A preference the service keeps has changed (or is resent on connection): the service client
    // sends it as an "UPDATE_PREFERENCE" dispatch with `key` as the update's type.
    void preferenceUpdateRequested(const QString& key, const QVariant& value);

private:
    QMap<Feature, bool> buildFeatureFlags() const;
    bool storedFeatureChoice(Feature feature, bool* stored) const;

    QMap<Feature, bool> featureFlags;
    bool m_runAtLoad = false;
    bool m_showHud = true;
    bool m_showLiveValues = false;
    bool m_closeToTray = false;
    bool m_appListening = true;
    bool m_animations = true;
    bool m_dynamicColorEnabled = true;
    bool m_showManualEntry = false;
    bool m_modeSwitchingEnabled = true;
    bool m_autoProfileSwitchingEnabled = true;
    bool m_showQuickStart = true;
    bool m_rememberShowQuick = false;
    QVariantMap m_showQuickMap;
    bool restartRequired = false;
    QVariantMap m_qsModuleNums;
    QVariantMap m_qsTags;

    std::unique_ptr<LoginItem> m_loginItem;
    FolderChooser m_folderChooser;
};
