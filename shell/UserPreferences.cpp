#include "shell/UserPreferences.h"

#include "platform/XdgAutostartEntry.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/QuorvelTranslations.h"
#include "shell/SettingsWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QSettings>

namespace {

const QString kCloseToTrayKey = QStringLiteral("closeToTray");
const QString kShowHudKey = QStringLiteral("showHud");
const QString kShowLiveValuesKey = QStringLiteral("showLiveValues");
const QString kAppListeningKey = QStringLiteral("appListening");
const QString kAnimationsKey = QStringLiteral("animations");
const QString kDynamicColorKey = QStringLiteral("dynamicColorEnabled");
const QString kManualEntryKey = QStringLiteral("showManualEntry");
const QString kModeSwitchingKey = QStringLiteral("modeSwitchingEnabled");
const QString kAutoProfileSwitchingKey = QStringLiteral("autoProfileSwitchingEnabled");
const QString kShowQuickStartKey = QStringLiteral("showQuickStart");
const QString kRememberShowQuickKey = QStringLiteral("rememberShowQuick");
const QString kShowQuickMapKey = QStringLiteral("showQuickMap");
const QString kQSModuleNumsKey = QStringLiteral("qsModuleNums");
const QString kQSTagsKey = QStringLiteral("qsTags");
const QString kIntegrationsFolderKey = QStringLiteral("integrationsFolder");
const QString kFeaturesGroup = QStringLiteral("features/");
const QString kRolloutsGroup = QStringLiteral("rollouts/");

// The login item's label; on this platform it also names the autostart entry's file.
const QString kLoginItemLabel = QStringLiteral("com.trelquista.Fabrane");
const QString kLoginItemDisplayName = QStringLiteral("Vellacor Fabrane");

// What a setter does when handed the value it already holds.
enum class SetterRule { Always, ChangeOnly };

// Applies a flag setter's rule: logs a real change, sets the field and writes the key. False when a
// change-only setter got the current value and so did nothing at all.
bool storeFlag(bool* field, bool value, const QString& key, const char* logText, SetterRule rule)
{
    if (*field == value && rule == SetterRule::ChangeOnly)
        return false;
    if (*field != value)
        Logger::getStream() << Logger::DEBUG << logText << value << Qt::endl;
    *field = value;
    QSettings().setValue(key, value);
    return true;
}

bool readFlag(const QString& key, bool defaultValue)
{
    return QSettings().value(key, defaultValue).toBool();
}

// A stored map, or an empty one when the store holds anything else under the key.
QVariantMap readMap(const QString& key)
{
    const QVariant value = QSettings().value(key);
    return value.type() == QVariant::Map ? value.toMap() : QVariantMap();
}

void logLoginItemNotWritable(const QString& location)
{
    Logger::getStream() << Logger::DEBUG
                        << "Error: QSettings file not writable! Location not writable for QSettings=" << location
                        << Qt::endl;
}

QString defaultFolderChooser(const QString& startFolder, const QString& title)
{
    return QFileDialog::getExistingDirectory(nullptr, title, startFolder, QFileDialog::ShowDirsOnly);
}

} // namespace

const QMap<QString, UserPreferences::Feature> UserPreferences::FEATURE_BY_NAME = {
    {QStringLiteral("SOFTWARE_UPDATE"), SOFTWARE_UPDATE},
};

const QMap<UserPreferences::Feature, QString> UserPreferences::FEATURE_NAMES = {
    {SOFTWARE_UPDATE, QStringLiteral("SOFTWARE_UPDATE")},
};

// English source texts, translated when asked for so that they follow the language of the run.
const QMap<UserPreferences::Feature, QString> UserPreferences::FEATURE_DESCRIPTIONS = {
    {SOFTWARE_UPDATE, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Check for updates on startup"))},
};

const QSet<UserPreferences::Feature> UserPreferences::HIDDEN_FEATURES = {};
const QSet<UserPreferences::Feature> UserPreferences::DISABLED_FEATURES = {};
const QSet<UserPreferences::Feature> UserPreferences::DEFAULT_ON_FEATURES = {SOFTWARE_UPDATE};
const QSet<UserPreferences::Feature> UserPreferences::ROLLOUT_EXEMPT_FEATURES = {};

UserPreferences* UserPreferences::_instance = nullptr;

namespace {
UserPreferences::IntegrationAdder s_addIntegration;
UserPreferences::IntegrationRemover s_removeIntegration;
} // namespace

UserPreferences* UserPreferences::getInstance()
{
    if (!_instance)
        _instance = new UserPreferences();
    return _instance;
}

UserPreferences::UserPreferences(QObject* parent)
    : UserPreferences(parent, nullptr)
{
}

UserPreferences::UserPreferences(QObject* parent, std::unique_ptr<LoginItem> loginItem)
    : QObject(parent)
    , m_loginItem(std::move(loginItem))
    , m_folderChooser(defaultFolderChooser)
{
    if (!m_loginItem)
        m_loginItem = std::make_unique<XdgAutostartEntry>(kLoginItemLabel, kLoginItemDisplayName);
    // Start-up creates the one instance; later callers reach it through getInstance().
    if (!_instance)
        _instance = this;

    featureFlags = buildFeatureFlags();
    m_closeToTray = readFlag(kCloseToTrayKey, false);
    m_showHud = readFlag(kShowHudKey, true);
    // Live values start off at every run; the stored value only records the last choice.
    m_showLiveValues = false;
    isRunAtLoad();
    m_appListening = readFlag(kAppListeningKey, true);
    m_animations = readFlag(kAnimationsKey, true);
    m_dynamicColorEnabled = readFlag(kDynamicColorKey, true);
    m_showManualEntry = readFlag(kManualEntryKey, false);
    m_modeSwitchingEnabled = readFlag(kModeSwitchingKey, true);
    m_autoProfileSwitchingEnabled = readFlag(kAutoProfileSwitchingKey, true);
    m_showQuickStart = readFlag(kShowQuickStartKey, true);
    m_rememberShowQuick = readFlag(kRememberShowQuickKey, false);
    m_showQuickMap = readMap(kShowQuickMapKey);
    m_qsModuleNums = readMap(kQSModuleNumsKey);
    m_qsTags = readMap(kQSTagsKey);
    restartRequired = false;
}

UserPreferences::~UserPreferences()
{
    if (_instance == this)
        _instance = nullptr;
}

void UserPreferences::setCloseToTray(bool closeToTray)
{
    storeFlag(&m_closeToTray, closeToTray, kCloseToTrayKey, "UserPreferences::setCloseToTray : ", SetterRule::Always);
}

void UserPreferences::setShowNotifications(bool showNotifications)
{
    storeFlag(&m_showHud, showNotifications, kShowHudKey, "UserPreferences::setShowNotifications : ",
              SetterRule::Always);
}

void UserPreferences::setShowLiveValues(bool showLiveValues)
{
    storeFlag(&m_showLiveValues, showLiveValues, kShowLiveValuesKey, "UserPreferences::setShowLiveValues: ",
              SetterRule::Always);
}

void UserPreferences::setAppListening(bool appListening)
{
    storeFlag(&m_appListening, appListening, kAppListeningKey, "UserPreferences::setAppListening : ",
              SetterRule::ChangeOnly);
}

void UserPreferences::setAnimations(bool animations)
{
    storeFlag(&m_animations, animations, kAnimationsKey, "UserPreferences::showAnimations : ", SetterRule::Always);
    emit animationsChanged(m_animations);
}

void UserPreferences::setDynamicColorEnabled(bool enabled)
{
    if (storeFlag(&m_dynamicColorEnabled, enabled, kDynamicColorKey, "UserPreferences::dynamicColorEnabled : ",
                  SetterRule::ChangeOnly))
        emit preferenceUpdateRequested(kDynamicColorKey, m_dynamicColorEnabled);
}

void UserPreferences::setManualEntry(bool showManualEntry)
{
    if (storeFlag(&m_showManualEntry, showManualEntry, kManualEntryKey, "UserPreferences::setManualEntry : ",
                  SetterRule::ChangeOnly))
        emit showManualEntryChanged(m_showManualEntry);
}

void UserPreferences::setModeSwitchingEnabled(bool enabled)
{
    if (!storeFlag(&m_modeSwitchingEnabled, enabled, kModeSwitchingKey, "UserPreferences::modeSwitchingEnabled : ",
                   SetterRule::ChangeOnly))
        return;
    // The service hears of the change before the views redraw with it.
    emit preferenceUpdateRequested(kModeSwitchingKey, m_modeSwitchingEnabled);
    emit modeSwitchingEnabledChanged(m_modeSwitchingEnabled);
}

void UserPreferences::setAutoProfileSwitchingEnabled(bool enabled)
{
    if (storeFlag(&m_autoProfileSwitchingEnabled, enabled, kAutoProfileSwitchingKey,
                  "UserPreferences::autoProfileSwitchingEnabled : ", SetterRule::ChangeOnly))
        emit preferenceUpdateRequested(kAutoProfileSwitchingKey, m_autoProfileSwitchingEnabled);
}

void UserPreferences::setShowQuickStart(bool showQuickStart)
{
    storeFlag(&m_showQuickStart, showQuickStart, kShowQuickStartKey, "UserPreferences::showQuickStart : ",
              SetterRule::Always);
    emit showQuickStartChanged(m_showQuickStart);
}

void UserPreferences::setRememberShowQuick(bool remember)
{
    storeFlag(&m_rememberShowQuick, remember, kRememberShowQuickKey, "UserPreferences::rememberShowQuick : ",
              SetterRule::Always);
}

void UserPreferences::setShowQuickMap(const QString& id, bool updateValue)
{
    m_showQuickMap.insert(id, updateValue);
    QSettings().setValue(kShowQuickMapKey, m_showQuickMap);
    emit showQuickMapChanged(m_showQuickMap);
}

// The quick-start filters change with every click in their panel, and each setting of the settings
// store rewrites and syncs its file: only a change is stored, through the settings writer, which
// gathers the changes of a moment into one write off this thread.
void UserPreferences::setQSModuleNums(const QVariantMap& moduleNums)
{
    if (moduleNums == m_qsModuleNums)
        return;
    m_qsModuleNums = moduleNums;
    SettingsWriter::getInstance()->setValue(kQSModuleNumsKey, m_qsModuleNums);
}

void UserPreferences::setQSTagsForApp(const QString& appId, const QVariantList& tags)
{
    const auto held = m_qsTags.constFind(appId);
    if (held != m_qsTags.constEnd() && held.value() == QVariant(tags))
        return;
    m_qsTags.insert(appId, tags);
    SettingsWriter::getInstance()->setValue(kQSTagsKey, m_qsTags);
}

bool UserPreferences::isRunAtLoad()
{
    m_runAtLoad = m_loginItem->runAtLoad();
    return m_runAtLoad;
}

void UserPreferences::enableLaunchAtStartup()
{
    if (!isRunAtLoad())
        Logger::getStream() << Logger::DEBUG << "UserPreferences::enableLaunchAtStartup" << Qt::endl;
    // Rewritten even when already on, so the entry follows the executable when the application moved.
    if (!m_loginItem->enable(QCoreApplication::applicationFilePath()))
        logLoginItemNotWritable(m_loginItem->location());
}

void UserPreferences::disableLaunchAtStartup()
{
    if (isRunAtLoad())
        Logger::getStream() << Logger::DEBUG << "UserPreferences::disableLaunchAtStartup" << Qt::endl;
    if (!m_loginItem->disable())
        logLoginItemNotWritable(m_loginItem->location());
}

QStringList UserPreferences::getFeatures(bool hidden) const
{
    QStringList names;
    for (auto feature = FEATURE_NAMES.constBegin(); feature != FEATURE_NAMES.constEnd(); ++feature) {
        if (ROLLOUT_EXEMPT_FEATURES.contains(feature.key()) || DISABLED_FEATURES.contains(feature.key()))
            continue;
        if (HIDDEN_FEATURES.contains(feature.key()) && !hidden)
            continue;
        names.append(feature.value());
    }
    return names;
}

QString UserPreferences::getFeatureName(Feature feature) const
{
    const auto name = FEATURE_NAMES.constFind(feature);
    if (name == FEATURE_NAMES.constEnd()) {
        Logger::getStream() << Logger::WARNING << "Unknown feature type " << int(feature) << Qt::endl;
        return QString();
    }
    return *name;
}

UserPreferences::Feature UserPreferences::getFeatureFromName(const QString& name) const
{
    const auto feature = FEATURE_BY_NAME.constFind(name);
    if (feature == FEATURE_BY_NAME.constEnd()) {
        Logger::getStream() << Logger::WARNING << "Unknown feature " << name << Qt::endl;
        return UNKNOWN_FEATURE;
    }
    return *feature;
}

QString UserPreferences::getFeatureDescription(Feature feature) const
{
    const auto description = FEATURE_DESCRIPTIONS.constFind(feature);
    if (description == FEATURE_DESCRIPTIONS.constEnd()) {
        // Named before the line starts: naming an unknown feature writes a line of its own.
        const QString name = getFeatureName(feature);
        Logger::getStream() << Logger::WARNING << "Cannot get description for feature " << name << Qt::endl;
        return QString();
    }
    return QCoreApplication::translate("QObject", description->toUtf8().constData());
}

bool UserPreferences::storedFeatureChoice(Feature feature, bool* stored) const
{
    const QString name = FEATURE_NAMES.value(feature);
    const QVariant choice = name.isEmpty() ? QVariant() : QSettings().value(kFeaturesGroup + name);
    *stored = choice.isValid();
    return choice.toBool();
}

bool UserPreferences::featureEnabled(Feature feature) const
{
    bool stored = false;
    const bool choice = storedFeatureChoice(feature, &stored);
    // A user who switched a feature off is obeyed, whatever share of installations the roll-out
    // reaches; a stored "on" still waits for the roll-out.
    if (stored && !choice)
        return false;
    return featureFlags.value(feature, false);
}

bool UserPreferences::featurePreferenceEnabled(Feature feature) const
{
    bool stored = false;
    const bool choice = storedFeatureChoice(feature, &stored);
    return stored ? choice : featureFlags.value(feature, false);
}

void UserPreferences::setFeatureEnabled(Feature feature, bool enabled)
{
    const QString name = getFeatureName(feature);
    if (name.isEmpty())
        return;
    Logger::getStream() << Logger::INFO << "UserPreferences::setFeatureEnabled : " << name << " = " << enabled
                        << Qt::endl;
    QSettings().setValue(kFeaturesGroup + name, enabled);
    // The choice acts at once (featureEnabled reads it), so no restart is needed for it.
    emit restartRequiredChanged(restartRequired);
}

QString UserPreferences::getFeatureDescription(const QString& name) const
{
    return getFeatureDescription(getFeatureFromName(name));
}

bool UserPreferences::featureEnabled(const QString& name) const
{
    return featureEnabled(getFeatureFromName(name));
}

bool UserPreferences::featurePreferenceEnabled(const QString& name) const
{
    return featurePreferenceEnabled(getFeatureFromName(name));
}

void UserPreferences::setFeatureEnabled(const QString& name, bool enabled)
{
    setFeatureEnabled(getFeatureFromName(name), enabled);
}

QStringList UserPreferences::getEnabledFeatures() const
{
    QStringList names;
    for (auto feature = FEATURE_NAMES.constBegin(); feature != FEATURE_NAMES.constEnd(); ++feature) {
        if (featurePreferenceEnabled(feature.key()))
            names.append(feature.value());
    }
    return names;
}

QMap<UserPreferences::Feature, bool> UserPreferences::buildFeatureFlags() const
{
    QSettings settings;
    const bool hasClientId = settings.contains(LogUtilities::ANALYTICS_CID_KEY);
    const QString clientId = settings.value(LogUtilities::ANALYTICS_CID_KEY).toString();

    QMap<Feature, bool> flags;
    for (auto feature = FEATURE_NAMES.constBegin(); feature != FEATURE_NAMES.constEnd(); ++feature) {
        if (DISABLED_FEATURES.contains(feature.key())) {
            flags.insert(feature.key(), false);
            continue;
        }
        // Without a client id there is nothing to bucket by; exempt features are never rolled out; and
        // until a roll-out percentage has arrived (offline, or a feed without one) a feature keeps its
        // default, or the update check on start-up would silently stop.
        if (!hasClientId || ROLLOUT_EXEMPT_FEATURES.contains(feature.key())
            || !settings.contains(kRolloutsGroup + feature.value())) {
            flags.insert(feature.key(), DEFAULT_ON_FEATURES.contains(feature.key()));
            continue;
        }
        bool isNumber = false;
        uint percentage = settings.value(kRolloutsGroup + feature.value()).toUInt(&isNumber);
        if (!isNumber || percentage > 100)
            percentage = 0;
        // The bucket depends on the installation and the feature only, so raising a feature's
        // percentage only ever adds installations.
        const QString bucketKey = clientId + QLatin1Char(':') + feature.value();
        const uint bucket = qHash(bucketKey, 0) % 100;
        Logger::getStream() << Logger::INFO << "UserPreferences::buildFeatureFlags rollout threshold for " << bucketKey
                            << " - " << bucket << "%" << " current Threshold is: " << percentage << Qt::endl;
        flags.insert(feature.key(), bucket < percentage);
    }
    return flags;
}

void UserPreferences::setRollouts(const QMap<QString, uint>& percentages)
{
    Logger::getStream() << Logger::INFO << "UserPreferences::setRollouts" << Qt::endl;
    QSettings settings;
    for (auto rollout = percentages.constBegin(); rollout != percentages.constEnd(); ++rollout) {
        // The feed is outside input: a name this application does not know would only grow the
        // settings file, and an unchanged value is not written again.
        if (!FEATURE_BY_NAME.contains(rollout.key())
            || settings.value(kRolloutsGroup + rollout.key()) == QVariant(rollout.value()))
            continue;
        settings.setValue(kRolloutsGroup + rollout.key(), rollout.value());
        Logger::getStream() << Logger::INFO << "Settings Updated:: set Feature:" << rollout.key() << " to "
                            << rollout.value() << Qt::endl;
    }
    settings.sync();
    featureFlags = buildFeatureFlags();
    emit rolloutsUpdated();
}

void UserPreferences::sync()
{
    Logger::getStream() << Logger::INFO << "UserPreferences::sync : Synchronizing user preferences with Brenix"
                        << Qt::endl;
    emit preferenceUpdateRequested(kModeSwitchingKey, m_modeSwitchingEnabled);
    emit preferenceUpdateRequested(kDynamicColorKey, m_dynamicColorEnabled);
}

QString UserPreferences::loadApp()
{
    QSettings settings;
    const QString startFolder = settings.value(kIntegrationsFolderKey, QDir::homePath()).toString();
    const QString path = m_folderChooser(startFolder, tr("Select an integration folder"));
    if (path.isEmpty())
        return QString();
    // The next dialog opens in the parent of the chosen folder, where its siblings are.
    settings.setValue(kIntegrationsFolderKey, QString(path + QStringLiteral("/..")));
    // The applications' list tells the service about the new integration.
    return s_addIntegration ? s_addIntegration(path) : QString();
}

void UserPreferences::removeApp(const QString& appPath)
{
    if (s_removeIntegration)
        s_removeIntegration(appPath);
}

void UserPreferences::setIntegrationHandlers(IntegrationAdder add, IntegrationRemover remove)
{
    s_addIntegration = std::move(add);
    s_removeIntegration = std::move(remove);
}

void UserPreferences::languageChanged()
{
    QuorvelTranslations* translations = QuorvelTranslations::getInstance();
    emit restartRequiredChanged(translations->getSelectedLanguage() != translations->getCurrentLanguage());
}

void UserPreferences::setFolderChooser(FolderChooser chooser)
{
    m_folderChooser = chooser ? std::move(chooser) : FolderChooser(defaultFolderChooser);
}
