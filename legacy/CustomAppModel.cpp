/*
 * Keeps one application's functions as JSON arrays for buttons, dials and sliders, and derives the
 * usable function records from them. A presets object replaces the arrays, is saved to the
 * settings and then rebuilds m_functions; at construction the same rebuild runs from the saved
 * arrays. Labels and infos are translated through the application's entry in AppModel, which is
 * looked up again at each use. A static registry hands out one model per identifier, and a model
 * removes its own entry when destroyed.
 */
#include "legacy/CustomAppModel.h"

#include "profiles/App.h"
#include "profiles/AppModel.h"
#include "shell/Logger.h"

#include <QJsonDocument>
#include <QLocale>
#include <QSettings>

namespace {

const QString kCacheGroup = QStringLiteral("cachedFunctions");
// These three names are both the settings keys of the caches and the member names expected in a
// presets object, so changing one affects both what is read back and what is accepted.
const QString kButtonKey = QStringLiteral("button");
const QString kDialKey = QStringLiteral("dial");
const QString kSliderKey = QStringLiteral("slider");
const QString kLabelKey = QStringLiteral("label");
const QString kInfoKey = QStringLiteral("info");
const QString kSensitivityKey = QStringLiteral("sensitivity");
const QString kPoseKey = QStringLiteral("pose");
const QString kMinKey = QStringLiteral("min");
const QString kMaxKey = QStringLiteral("max");

QSharedPointer<App> knownApp(const QString& appId)
{
    return AppModel::getInstance()->getById(appId);
}

// Yields an empty array for a missing key, for text that is not valid JSON and for JSON that is
// not an array, so callers need no error path.
QJsonArray storedArray(const QSettings& settings, const QString& key)
{
    return QJsonDocument::fromJson(settings.value(key, QStringLiteral("[]")).toByteArray()).array();
}

// A range bound as plain decimal text: the shortest text that reads back as the same number, never in
// exponent form (1000000, not 1e+06), like the bounds of the built-in range presets.
QString boundText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The range is all or nothing: without a "pose" object holding two numeric bounds the map is
// empty. A pose with min -50 and max 150 puts "-50" in the three min keys and "150" in the three
// max keys.
QMap<QString, QString> sliderRange(const QJsonObject& function)
{
    const QJsonValue pose = function.value(kPoseKey);
    if (!pose.isObject())
        return {};
    const QJsonValue min = pose.toObject().value(kMinKey);
    const QJsonValue max = pose.toObject().value(kMaxKey);
    if (!min.isDouble() || !max.isDouble())
        return {};
    const QString minText = boundText(min.toDouble());
    const QString maxText = boundText(max.toDouble());
    return {{QStringLiteral("min"), minText},        {QStringLiteral("trueMin"), minText},
            {QStringLiteral("defaultMin"), minText}, {QStringLiteral("max"), maxText},
            {QStringLiteral("trueMax"), maxText},    {QStringLiteral("defaultMax"), maxText},
            {QStringLiteral("range"), QStringLiteral("true")}};
}

} // namespace

QMap<QString, CustomAppModel*> CustomAppModel::_instances;

CustomAppModel* CustomAppModel::getInstanceFor(const QString& appId, QObject* parent)
{
    // Checked before the registry, so an identifier the list no longer knows gives null even if
    // its model still exists.
    if (!knownApp(appId))
        return nullptr;
    // The registry entry is made here, not in the constructor. Ownership lies with `parent`; with
    // a null parent the caller has to delete the model.
    if (!_instances.contains(appId))
        _instances.insert(appId, new CustomAppModel(appId, parent));
    return _instances.value(appId);
}

CustomAppModel::CustomAppModel(const QString& appId, QObject* parent)
    : AppSocketModel(parent)
{
    m_profileType = QuorvelDefinitions::CUSTOM_APP;
    // Must be set before the caches are loaded and rebuilt, since it names the settings group and
    // selects the application that translates. For an unknown application the name stays "Custom"
    // and the function list empty.
    m_appId = appId;
    m_appName = AppSocketModel::tr("Custom");
    if (const QSharedPointer<App> app = knownApp(appId)) {
        m_appName = app->name();
        loadCachedFunctions();
        updateFromCache();
    }
}

CustomAppModel::~CustomAppModel()
{
    // Only this model's own entry: a model made directly, outside the registry, leaves it alone.
    const auto entry = _instances.constFind(m_appId);
    if (entry != _instances.constEnd() && entry.value() == this)
        _instances.remove(m_appId);
}

// Reads from the nested group cachedFunctions/<appId>. It fills the caches alone;
// updateFromCache() has to follow before m_functions reflects them.
void CustomAppModel::loadCachedFunctions()
{
    QSettings settings;
    settings.beginGroup(kCacheGroup);
    settings.beginGroup(m_appId);
    m_cachedButtonFunctions = storedArray(settings, kButtonKey);
    m_cachedDialFunctions = storedArray(settings, kDialKey);
    m_cachedSliderFunctions = storedArray(settings, kSliderKey);
    settings.endGroup();
    settings.endGroup();
}

void CustomAppModel::saveCachedFunctions() const
{
    QSettings settings;
    settings.beginGroup(kCacheGroup);
    settings.beginGroup(m_appId);
    settings.setValue(kButtonKey, QJsonDocument(m_cachedButtonFunctions).toJson());
    settings.setValue(kDialKey, QJsonDocument(m_cachedDialFunctions).toJson());
    settings.setValue(kSliderKey, QJsonDocument(m_cachedSliderFunctions).toJson());
    settings.endGroup();
    settings.endGroup();
}

// Empties the stored copies as well as those in memory. m_functions keeps its old records until
// updateFromCache() runs.
void CustomAppModel::clearCachedFunctions()
{
    m_cachedButtonFunctions = QJsonArray();
    m_cachedDialFunctions = QJsonArray();
    m_cachedSliderFunctions = QJsonArray();
    saveCachedFunctions();
}

void CustomAppModel::updateFromCache()
{
    // Clearing first keeps a repeated call from doubling the records. The list then holds buttons,
    // dials and sliders in that order, each kind in the order received.
    m_functions.clear();
    for (const QJsonValue& function : qAsConst(m_cachedButtonFunctions))
        addBrenixButtonFunction(function.toObject());
    for (const QJsonValue& function : qAsConst(m_cachedDialFunctions))
        addBrenixDialFunction(function.toObject());
    for (const QJsonValue& function : qAsConst(m_cachedSliderFunctions))
        addBrenixSliderFunction(function.toObject());
}

void CustomAppModel::brenixReceiveAppPresets(const QJsonObject& presets)
{
    // The new presets replace the old ones and are not merged: an object with just a "dial" member
    // leaves the button and slider caches empty, in the settings too.
    clearCachedFunctions();
    for (auto member = presets.constBegin(); member != presets.constEnd(); ++member) {
        // A member that is not an array becomes an empty one and adds nothing.
        const QJsonArray functions = member.value().toArray();
        QJsonArray* cache = nullptr;
        if (member.key() == kButtonKey)
            cache = &m_cachedButtonFunctions;
        else if (member.key() == kDialKey)
            cache = &m_cachedDialFunctions;
        else if (member.key() == kSliderKey)
            cache = &m_cachedSliderFunctions;
        if (!cache) {
            Logger::getStream() << Logger::WARNING
                                << "CustomAppModel::brenixReceiveFunction received function for unknown module type "
                                << member.key() << Qt::endl;
            continue;
        }
        for (const QJsonValue& function : functions)
            cache->append(function);
    }
    saveCachedFunctions();
    updateFromCache();
}

AppSocketModel::AppFunction CustomAppModel::makeFunction(const QJsonObject& function,
                                                         QuorvelDefinitions::ModuleType type,
                                                         const QMap<QString, QString>& rangeMap,
                                                         int sensitivity) const
{
    const QString label = function.value(kLabelKey).toString();
    const QString info = translateText(function.value(kInfoKey).toString());
    const QPair<QString, QString> translated = translateLabel(label);
    // The untranslated label serves as both key and presetLabel, so a lookup by key works whatever
    // the language. Two functions of one kind with equal labels share a key, and findFunction()
    // returns the first.
    return AppFunction({type}, label, translated.first, translated.second, label, rangeMap, info, sensitivity);
}

// Appends to m_functions without touching the caches, so a record added by a direct call is lost
// at the next updateFromCache(). The dial and slider versions work the same way.
void CustomAppModel::addBrenixButtonFunction(const QJsonObject& function)
{
    m_functions.append(makeFunction(function, QuorvelDefinitions::BUTTON, {}, AppFunction::DEFAULT_SENSITIVITY));
}

void CustomAppModel::addBrenixDialFunction(const QJsonObject& function)
{
    // The default of 9 applies just when the member is absent. A present value that is not a whole
    // number becomes 0: 12 stays 12, while "12" as a string or 4.5 gives 0.
    const int sensitivity = function.contains(kSensitivityKey) ? function.value(kSensitivityKey).toInt(0)
                                                               : AppFunction::DEFAULT_SENSITIVITY;
    m_functions.append(makeFunction(function, QuorvelDefinitions::DIAL, {}, sensitivity));
}

void CustomAppModel::addBrenixSliderFunction(const QJsonObject& function)
{
    m_functions.append(
        makeFunction(function, QuorvelDefinitions::SLIDER, sliderRange(function), AppFunction::DEFAULT_SENSITIVITY));
}

QString CustomAppModel::translateText(const QString& text) const
{
    const QSharedPointer<App> app = knownApp(m_appId);
    return app ? app->i18n(text) : text;
}

QPair<QString, QString> CustomAppModel::translateLabel(const QString& label) const
{
    const QSharedPointer<App> app = knownApp(m_appId);
    if (!app)
        return {label, label};
    const QString translated = app->i18n(label);
    // A label without a translation is used unchanged for both parts, with its slashes kept.
    if (translated == label)
        return {label, label};
    // Taken before the slashes are replaced. "Edit/Undo" translated as "Bearbeiten/Zurück" gives
    // the path "Bearbeiten.Zurück" and the segment "Zurück"; without a slash lastIndexOf() is -1,
    // so mid(0) takes the whole text.
    const QString lastSegment = translated.mid(translated.lastIndexOf(QLatin1Char('/')) + 1);
    QString menuPath = translated;
    menuPath.replace(QLatin1Char('/'), QLatin1Char('.'));
    return {menuPath, lastSegment};
}

QString CustomAppModel::appName() const
{
    const QSharedPointer<App> app = knownApp(m_appId);
    // The fallback is the name stored at construction. Log lines and the auto-context setting keep
    // using that stored name even when the list reports a new one.
    return app ? app->name() : m_appName;
}
