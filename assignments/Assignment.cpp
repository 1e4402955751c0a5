/*
 * Turns one module's stored record into Setting objects per input, lets callers edit them, and
 * writes the record out again. overrideWithProfileData() finds the preset and passes it with the
 * settings to reset(), which decodes only when the settings differ from _completeSettings, the
 * last exported form. Most edits change an exported copy and feed it back through reset();
 * setSetting() and removeSetting() touch the stored lists first. The assignment owns the Setting
 * objects in its map, and a reset may replace them all, so pointers into it do not outlive an
 * edit.
 */
#include "assignments/Assignment.h"

#include "assignments/ActionKindTable.h"
#include "assignments/AppSetting.h"
#include "assignments/ApplicationLookup.h"
#include "assignments/KeystrokeSetting.h"
#include "assignments/ModuleKinds.h"
#include "assignments/Setting.h"
#include "shell/Logger.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

// Record keys.
const QString kSettingsKey = QStringLiteral("settings");
const QString kPresetKey = QStringLiteral("preset");
const QString kAppKey = QStringLiteral("app");
// Macro keys.
const QString kMacroKey = QStringLiteral("macro");
const QString kIntervalKey = QStringLiteral("interval");
// An application action given as a text or an array.
const QString kInputKey = QStringLiteral("input");
const QString kActionKey = QStringLiteral("action");
// Basic settings and preset entries.
const QString kColorKey = QStringLiteral("color");
const QString kLabelKey = QStringLiteral("label");
const QString kInfoKey = QStringLiteral("info");
const QString kNameKey = QStringLiteral("name");
const QString kSensitivityKey = QStringLiteral("sensitivity");

const QString kEmptyStepLabel = QStringLiteral("---");

// The value shapes of the record format, as Qt variants carry JSON.
bool isObject(const QVariant& value)
{
    const int type = value.userType();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

bool isArray(const QVariant& value)
{
    const int type = value.userType();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

// The value types that decodeSettingData() takes as the bare input name of an application action;
// anything else, JSON null included, falls through to its later cases.
bool isScalar(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// JSON null (or nothing at all). Qt 5 also calls an empty text "null"; an empty text is a value the
// service stored and travels back.
bool isJsonNull(const QVariant& value)
{
    return !value.isValid() || value.userType() == QMetaType::Nullptr;
}

// The two inputs of a turn or tilt direction pair share one line of the derived label.
const QMap<QString, QString>& labelGroupOfInput()
{
    static const QMap<QString, QString> groups = {
        {QStringLiteral("leftTurn"), QStringLiteral("turn")},
        {QStringLiteral("rightTurn"), QStringLiteral("turn")},
        {QStringLiteral("tiltDown"), QStringLiteral("tiltY")},
        {QStringLiteral("tiltUp"), QStringLiteral("tiltY")},
        {QStringLiteral("tiltLeft"), QStringLiteral("tiltX")},
        {QStringLiteral("tiltRight"), QStringLiteral("tiltX")},
        {QStringLiteral("pressAndLeftTurn"), QStringLiteral("pressAndTurn")},
        {QStringLiteral("pressAndRightTurn"), QStringLiteral("pressAndTurn")},
    };
    return groups;
}

} // namespace

// --- LED colours ---------------------------------------------------------------------------------

Assignment::LedColor::LedColor()
    : LedColor(WHITE, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "White")), QStringLiteral("#ffffff"),
               QColor(0xbd, 0xe5, 0xee))
{
}

Assignment::LedColor::LedColor(LedColorType type, const QString& name, const QString& value,
                               const QColor& displayColor)
    : type(type)
    , name(name)
    , value(value)
    , displayColor(displayColor)
{
}

// Display values differ from stored ones where the LED renders a colour unlike a monitor does.
const QList<Assignment::LedColor> Assignment::LED_COLOR_MODEL = {
    LedColor(),
    {ROSE, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Rose")), QStringLiteral("#ef3b36"), QColor(0xf6, 0xc0, 0xd2)},
    {MAGENTA, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Magenta")), QStringLiteral("#ff00ff"), QColor(0xff, 0x00, 0xff)},
    {PINK, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Hot Pink")), QStringLiteral("#ff0040"), QColor(0xed, 0x21, 0x7c)},
    {RED, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Red")), QStringLiteral("#ff0000"), QColor(0xff, 0x00, 0x00)},
    {ORANGE, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Orange")), QStringLiteral("#ff4000"), QColor(0xff, 0xa5, 0x00)},
    {YELLOW, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Yellow")), QStringLiteral("#ffff00"), QColor(0xff, 0xff, 0x00)},
    {VIOLET, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Violet")), QStringLiteral("#3a1c71"), QColor(0x92, 0x69, 0xa5)},
    {BLUE, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Blue")), QStringLiteral("#0000ff"), QColor(0x00, 0x00, 0xff)},
    {SKY, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Sky Blue")), QStringLiteral("#0cebeb"), QColor(0x00, 0xe3, 0xf1)},
    {TEAL, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Teal")), QStringLiteral("#00ff7d"), QColor(0x4a, 0xee, 0xa8)},
    {GREEN, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Green")), QStringLiteral("#00ff00"), QColor(0x00, 0xff, 0x00)},
    {FOAM, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Sea Foam")), QStringLiteral("#688b25"), QColor(0xc0, 0xff, 0xa0)},
    {BLACK, QStringLiteral(QT_TRANSLATE_NOOP("Assignment", "Black")), QStringLiteral("#000000"), QColor(0x00, 0x00, 0x00)},
};

// The fallback of colorFromValue(): white, from the default constructor, the same row that opens
// the table above.
const Assignment::LedColor Assignment::defaultLedColor;

// The one ordered list of input names is the module kinds' table.
const QSet<QString> Assignment::inputNames = [] {
    // This set splits a record in two: a key found here is decoded as an action, and any other key
    // is kept as a basic setting.
    const QStringList names = ModuleKinds::allInputs();
    return QSet<QString>(names.cbegin(), names.cend());
}();

// The texts are compared exactly, so "#FF0000" does not match the stored "#ff0000" and gives
// white. The reference points to a static object and stays valid after the call.
const Assignment::LedColor& Assignment::colorFromValue(const QString& value)
{
    for (const LedColor& row : LED_COLOR_MODEL) {
        if (row.value == value)
            return row;
    }
    return defaultLedColor;
}

QVariantList Assignment::ledColorModel()
{
    // Translated here rather than when the table is built: the table exists before the translator.
    QVariantList model;
    for (const LedColor& row : LED_COLOR_MODEL) {
        // The table holds the untranslated source text, which serves as the lookup key here. The
        // temporary from toUtf8() lives until the whole statement ends, so the pointer into it is
        // good for the call.
        model.append(QVariantMap{
            {QStringLiteral("type"), int(row.type)},
            {QStringLiteral("name"), QCoreApplication::translate("Assignment", row.name.toUtf8().constData())},
            {QStringLiteral("value"), row.value},
            {QStringLiteral("displayValue"), row.displayColor.name()},
        });
    }
    return model;
}

// --- The object ----------------------------------------------------------------------------------

Assignment::ActionSettings::ActionSettings()
    : interval(1)
{
}

Assignment::ActionSettings::ActionSettings(const QList<Setting*>& settings, int interval)
    : settings(settings)
    , interval(interval)
{
}

Assignment::Assignment(QObject* parent)
    : QObject(parent)
{
}

// Settings without a preset or an application id; their application actions then belong to the
// default application.
Assignment::Assignment(const QVariantMap& settings, QObject* parent)
    : Assignment(QString(), QVariantMap(), settings, parent)
{
}

Assignment::Assignment(const QString& app, const QVariantMap& preset, const QVariantMap& settings, QObject* parent)
    : QObject(parent)
    , _preset(preset)
    , _appId(app)
{
    // The application id is in place first: the application actions take it.
    decodeInto(settings, &_actionSettings, &_basicSettings);
    // The snapshot matches the state from the start: an empty snapshot would make a later reset to
    // empty settings look like no change and leave the decoded actions in place.
    _completeSettings = exportSettings();
}

// The decoded settings are also children of this object. Deleting them here first is sound,
// because a QObject leaves its parent's child list when it is deleted.
Assignment::~Assignment()
{
    deleteSettings(_actionSettings);
}

// Deletes the objects but leaves their pointers in the map, so the caller must replace or drop the
// map straight afterwards, as reset() and the destructor do.
void Assignment::deleteSettings(const QMap<QString, ActionSettings>& actions)
{
    for (const ActionSettings& entry : actions) {
        for (Setting* setting : entry.settings)
            delete setting;
    }
}

QString Assignment::info() const
{
    return _preset.value(kInfoKey).toString();
}

// Reads the basic settings only: a colour that just the preset holds is not seen here, and without
// a stored colour the answer is white.
const Assignment::LedColor& Assignment::colorData() const
{
    return colorFromValue(_basicSettings.value(kColorKey).toString());
}

Assignment::LedColorType Assignment::color() const
{
    return colorData().type;
}

QColor Assignment::displayColor() const
{
    return colorData().displayColor;
}

// The application id does not count, but an input whose list of steps has run empty does.
bool Assignment::isEmpty() const
{
    return _preset.isEmpty() && _actionSettings.isEmpty() && _basicSettings.isEmpty();
}

// Null for an input without an entry and for an index that is negative or past the end. The
// pointer is borrowed and may dangle after the next edit.
Setting* Assignment::settingAt(const QString& settingName, int index) const
{
    const auto entry = _actionSettings.constFind(settingName);
    if (entry == _actionSettings.constEnd() || index < 0 || index >= entry->settings.size())
        return nullptr;
    return entry->settings.at(index);
}

QString Assignment::inputAt(QString settingName, int index)
{
    const Setting* setting = settingAt(settingName, index);
    if (setting && setting->type() == Setting::APP)
        return setting->fullLabel();
    return QString();
}

// A negative index asks whether the input has an entry at all, even one without steps; otherwise
// the step at that index must exist.
bool Assignment::hasSettingAt(QString settingName, int atIndex)
{
    const auto entry = _actionSettings.constFind(settingName);
    if (entry == _actionSettings.constEnd())
        return false;
    return atIndex < 0 || entry->settings.size() > atIndex;
}

// Scripts get a copy without a parent, owned by the script engine, so its garbage collector may
// free it without touching the stored action. Changes to the copy have no effect until it is
// handed to setSetting(). A missing action yields an empty setting, never null.
Setting* Assignment::getSettingForQML(QString settingName, int atIndex)
{
    const Setting* stored = settingAt(settingName, atIndex);
    Setting* copy = stored ? stored->clone(nullptr) : new Setting(nullptr);
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::JavaScriptOwnership);
    return copy;
}

int Assignment::getNumMacros(QString settingName)
{
    return _actionSettings.value(settingName).settings.size();
}

// Two or more stored steps make a macro; a preset's entry counts by its "macro" key alone, however
// many steps it lists.
bool Assignment::isMacro(QString settingName)
{
    if (getNumMacros(settingName) > 1)
        return true;
    const QVariant presetEntry = _preset.value(settingName);
    return isObject(presetEntry) && presetEntry.toMap().contains(kMacroKey);
}

// An input without an entry answers 1, the interval of a default-made ActionSettings, and not
// DEFAULT_MACRO_INTERVAL, which decoding uses.
int Assignment::macroInterval(QString settingName)
{
    return _actionSettings.value(settingName).interval;
}

bool Assignment::isSettingEmpty(QString settingName)
{
    const Setting* first = settingAt(settingName, 0);
    return first && !first->attributes().isEmpty();
}

bool Assignment::hasPreset()
{
    return !_preset.isEmpty();
}

// Looks for an action with attributes. The preset, the basic settings and empty actions do not
// count.
bool Assignment::hasSettings()
{
    for (const ActionSettings& entry : qAsConst(_actionSettings)) {
        for (const Setting* setting : entry.settings) {
            if (!setting->attributes().isEmpty())
                return true;
        }
    }
    return false;
}

// The text is an input name such as "turn", the key of the map, and not a Setting::SettingType.
bool Assignment::containsSettingType(QString settingType)
{
    return _actionSettings.contains(settingType);
}

// True as soon as one step of the input's actions is performed by the hardware. The kind table
// answers for whole kinds; its keystroke entry says false, so each keystroke is asked on its own.
bool Assignment::containsHardwareAction(QString settingType)
{
    const auto entry = _actionSettings.constFind(settingType);
    if (entry == _actionSettings.constEnd())
        return false;
    for (const Setting* setting : entry->settings) {
        const ActionKindEntry* kind = ActionKindTable::find(setting->type());
        if (kind && kind->hardwareAction)
            return true;
        if (setting->type() == Setting::KEYSTROKE) {
            const auto* keystroke = qobject_cast<const KeystrokeSetting*>(setting);
            if (keystroke && keystroke->isHardwareAction())
                return true;
        }
    }
    return false;
}

bool Assignment::isTurnVelocity()
{
    return _actionSettings.contains(QStringLiteral("turnVelocity"));
}

// Tells whether a stored action, from the input it sits on, would clear `settingType`. By
// pressTable(), a note on "press" conflicts with "pressAndTurn". The question runs one way only:
// what an action on `settingType` would clear is not looked at.
bool Assignment::conflicts(QString settingType) const
{
    for (auto entry = _actionSettings.constBegin(); entry != _actionSettings.constEnd(); ++entry) {
        for (const Setting* setting : entry->settings) {
            if (setting->equivalentTypes().value(entry.key()).toStringList().contains(settingType))
                return true;
        }
    }
    return false;
}

int Assignment::sensitivity(QString key)
{
    const auto stored = _basicSettings.constFind(key);
    if (stored != _basicSettings.constEnd())
        return stored->toInt();
    // The turn-velocity values are steps around a middle of 0; the sensitivities proper start at
    // their highest step.
    static const QSet<QString> zeroBased = {
        QStringLiteral("turnVelocityDecayRate"),
        QStringLiteral("turnVelocitySensitivityRaw"),
        QStringLiteral("turnVelocitySensitivityPreset"),
    };
    return zeroBased.contains(key) ? 0 : 9;
}

// --- Loading and reset ---------------------------------------------------------------------------

void Assignment::overrideWithProfileData(const QString& appId, const QString& moduleType, const QVariant& data)
{
    // A preset can only be looked up for a module type, so this returns before any state changes.
    if (moduleType.isEmpty()) {
        Logger::getStream() << Logger::WARNING
                            << "Assignment::fromProfileData cannot get preset for empty module type" << Qt::endl;
        return;
    }

    // The record comes in three shapes: an object with "preset" and "settings", an array such as
    // ["Volume", {"color": "#ff0000"}] with the name first, or a bare text that is the preset's
    // name. Parts that are absent stay empty.
    QString presetName;
    QVariantMap settings;
    if (isObject(data)) {
        const QVariantMap record = data.toMap();
        presetName = record.value(kPresetKey).toString();
        settings = record.value(kSettingsKey).toMap();
    } else if (isArray(data)) {
        const QVariantList record = data.toList();
        if (!record.isEmpty())
            presetName = record.at(0).toString();
        if (record.size() > 1)
            settings = record.at(1).toMap();
    } else if (data.userType() == QMetaType::QString) {
        presetName = data.toString();
    } else {
        Logger::getStream() << Logger::WARNING
                            << "Assignment::fromProfileData invalid assignment data, return empty preset" << Qt::endl;
        return;
    }

    // Without a preset name the settings are all there is, and any earlier preset is dropped.
    if (presetName.isEmpty()) {
        reset(appId, QVariantMap(), settings, true);
        return;
    }

    // A record whose preset cannot be found still carries everything the module does (the export
    // spells the preset out), so its settings stand in for the preset. Keeping the earlier state
    // instead would have the next edit send that state and overwrite what the service stored.
    const ApplicationLookup* lookup = ApplicationLookup::installed();
    // With no lookup installed the default-made Application has `found` false, so a missing lookup
    // and an unknown id take the same path below.
    const ApplicationLookup::Application app =
        lookup ? lookup->applicationById(appId) : ApplicationLookup::Application();
    if (!app.found) {
        Logger::getStream() << Logger::WARNING << "Assignment::fromProfileData cannot get preset from undefined app \""
                            << appId << "\"" << Qt::endl;
        reset(appId, settings, settings, true);
        return;
    }

    // Writes to `found` only on a match, so the second search still starts from an empty preset.
    // An application reported as found must carry a filled presetsForModuleType, since an empty
    // std::function cannot be called.
    const auto findPreset = [&](const ApplicationLookup::Application& owner, QVariantMap* found) {
        const QVariantList presets = owner.presetsForModuleType(moduleType);
        for (const QVariant& candidate : presets) {
            const QVariantMap preset = candidate.toMap();
            if (preset.contains(kNameKey) && preset.value(kNameKey).toString() == presetName) {
                *found = preset;
                return true;
            }
        }
        return false;
    };

    // The profile's own application wins over a default-application preset of the same name; the
    // application id the assignment keeps tells which one was used.
    QVariantMap preset;
    if (findPreset(app, &preset)) {
        reset(appId, preset, settings, true);
        return;
    }
    // `lookup` cannot be null here: `app.found` was true, and only a lookup can have set it.
    const ApplicationLookup::Application defaultApp = lookup->defaultApplication();
    if (defaultApp.found && findPreset(defaultApp, &preset)) {
        // The empty id is how the default application is named, so the decoded application actions
        // take their labels from there.
        reset(QString(), preset, settings, true);
        return;
    }

    reset(appId, settings, settings, true);
    Logger::getStream() << Logger::WARNING << "Assignment::fromProfileData could not find built-in " << moduleType
                        << " preset named \"" << presetName << "\" in " << appId << Qt::endl;
}

// Every full change of state ends here. Application id, preset and settings are compared one by
// one, so a record equal to the current state emits nothing and keeps the Setting objects. Signals
// go out only after all three are in place, so a slot never sees a half-made state.
// `emitDataChanged` holds back dataChanged() alone; the other two signals follow their own
// changes.
void Assignment::reset(QString app, const QVariantMap& preset, const QVariantMap& settingsData, bool emitDataChanged)
{
    bool appChanged = false;
    if (_appId != app) {
        _appId = app;
        appChanged = true;
    }
    bool presetChanged = false;
    if (_preset != preset) {
        _preset = preset;
        presetChanged = true;
    }

    bool settingsChanged = false;
    if (settingsData != _completeSettings) {
        // Decoded before the old settings go, with the new application id in place.
        QMap<QString, ActionSettings> actions;
        QVariantMap basics;
        decodeInto(settingsData, &actions, &basics);
        deleteSettings(_actionSettings);
        _actionSettings = actions;
        _basicSettings = basics;
        // The exported form, not the one handed in: the next record from the service is compared
        // with what this assignment would send.
        _completeSettings = exportSettings();
        settingsChanged = true;
    }

    if (appChanged)
        emit appIdChanged(_appId);
    if (presetChanged)
        emit this->presetChanged(_preset);
    if ((appChanged || presetChanged || settingsChanged) && emitDataChanged)
        emit dataChanged();
}

void Assignment::decodeInto(const QVariantMap& settings, QMap<QString, ActionSettings>* actions, QVariantMap* basics)
{
    *actions = decodeIncomingActionSettings(settings);
    *basics = decodeIncomingBasicSettings(settings);
}

// Returns new settings, children of this object, without touching _actionSettings; the caller has
// to store them. {"turn": {"macro": [a, b], "interval": 50}} gives "turn" two steps with interval
// 50, and a plain action object gives it one step with the default interval.
QMap<QString, Assignment::ActionSettings> Assignment::decodeIncomingActionSettings(const QVariantMap& settings)
{
    QMap<QString, ActionSettings> actions;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (!inputNames.contains(it.key()))
            continue;
        const QVariant& value = it.value();
        const QVariantMap object = isObject(value) ? value.toMap() : QVariantMap();

        if (object.contains(kMacroKey)) {
            const QVariant steps = object.value(kMacroKey);
            QList<Setting*> decoded;
            if (isArray(steps)) {
                for (const QVariant& step : steps.toList())
                    decoded.append(decodeSettingData(step, this));
            }
            // An empty macro with no interval of its own has nothing to keep.
            if (decoded.isEmpty() && !object.contains(kIntervalKey))
                continue;
            const int interval = object.contains(kIntervalKey) ? object.value(kIntervalKey).toInt() : DEFAULT_MACRO_INTERVAL;
            actions.insert(it.key(), ActionSettings(decoded, interval));
        } else {
            // An array is one application action, never a macro.
            actions.insert(it.key(), ActionSettings({decodeSettingData(value, this)}, DEFAULT_MACRO_INTERVAL));
        }
        // Marked as C++ owned so that the script engine does not collect them, and so that
        // setSetting() stores such an object itself instead of a clone.
        for (Setting* setting : actions.value(it.key()).settings)
            QQmlEngine::setObjectOwnership(setting, QQmlEngine::CppOwnership);
    }
    return actions;
}

// Keys that are no input names are kept even when nothing here reads them, so they return to the
// service on export. Only the colour is altered: a value outside the table becomes white's
// "#ffffff".
QVariantMap Assignment::decodeIncomingBasicSettings(const QVariantMap& settings) const
{
    QVariantMap basics;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (inputNames.contains(it.key()))
            continue;
        if (it.key() == kColorKey)
            basics.insert(it.key(), colorFromValue(it.value().toString()).value);
        else
            basics.insert(it.key(), it.value());
    }
    return basics;
}

// Always returns a new setting and never null, so the lists hold no null steps. The data's shape
// picks the case: an object goes by its markers, a scalar is an input name, and an array is an
// input followed by its action.
Setting* Assignment::decodeSettingData(const QVariant& data, QObject* parent)
{
    if (isObject(data)) {
        const QVariantMap attributes = data.toMap();
        if (const ActionKindEntry* kind = ActionKindTable::findForAttributes(attributes))
            return kind->create(_appId, attributes, parent);
        // An action of a kind this version does not know travels back unchanged.
        return new Setting(Setting::NOOP, attributes, parent);
    }
    if (isScalar(data))
        return new AppSetting(_appId, {{kInputKey, data}}, parent);
    if (isArray(data)) {
        const QVariantList parts = data.toList();
        // Parts after the second are ignored. An array with fewer than two falls through to the
        // empty setting, as null does.
        if (parts.size() >= 2)
            return new AppSetting(_appId, {{kInputKey, parts.at(0).toString()}, {kActionKey, parts.at(1).toString()}},
                                  parent);
    }
    return new Setting(parent);
}

// --- Export --------------------------------------------------------------------------------------

QVariant Assignment::toVariant() const
{
    QVariantMap record;
    record.insert(kSettingsKey, exportSettings());
    // setSetting() drops the preset, so after such an edit no name is written and the former
    // preset's actions travel in the settings.
    if (_preset.contains(kNameKey))
        record.insert(kPresetKey, _preset.value(kNameKey));
    if (!_appId.isEmpty())
        record.insert(kAppKey, _appId);
    return record;
}

// Builds the settings in layers: the actions, then the basic settings, then whatever the preset
// adds where nothing is set. The result serves as the record sent out, as the snapshot in reset(),
// and as the copy that the setters alter.
QVariantMap Assignment::exportSettings() const
{
    QVariantMap collected;
    for (auto entry = _actionSettings.constBegin(); entry != _actionSettings.constEnd(); ++entry) {
        const QList<Setting*>& settings = entry->settings;
        // Two or more steps are written as a macro with its interval. A single step is written as
        // a plain action, so its interval is lost, and an entry without steps writes nothing.
        if (settings.size() >= 2) {
            QVariantList steps;
            for (const Setting* setting : settings)
                steps.append(setting->attributes());
            collected.insert(entry.key(), QVariantMap{{kMacroKey, steps}, {kIntervalKey, entry->interval}});
        } else if (settings.size() == 1) {
            collected.insert(entry.key(), settings.first()->attributes());
        }
    }
    for (auto it = _basicSettings.constBegin(); it != _basicSettings.constEnd(); ++it)
        collected.insert(it.key(), it.value());

    QVariantMap result;
    for (auto it = collected.constBegin(); it != collected.constEnd(); ++it) {
        // Dropping a null leaves its key free, so the preset's value for that key can come in
        // below.
        if (!isJsonNull(it.value()))
            result.insert(it.key(), it.value());
    }
    if (_basicSettings.contains(kColorKey))
        result.insert(kColorKey, colorData().value);

    // The service receives the preset spelled out, so a record whose preset it can no longer find
    // still says everything; the preset's label names the preset, not the module.
    for (auto it = _preset.constBegin(); it != _preset.constEnd(); ++it) {
        // An action left out for a conflict is one that the user's own action replaces: with a
        // keystroke on "turn", the preset's "pose" must not come back, although "pose" itself
        // holds no setting.
        if (it.key() == kLabelKey || result.contains(it.key()) || conflicts(it.key()))
            continue;
        result.insert(it.key(), it.value());
    }
    return result;
}

// --- Editing -------------------------------------------------------------------------------------

void Assignment::setSetting(QString settingName, Setting* setting, int atIndex, bool emitDataChanged)
{
    if (!setting) {
        Logger::getStream() << Logger::WARNING << "Assignment::setSetting given null setting" << Qt::endl;
        return;
    }

    // The script engine would delete its own object behind the assignment's back.
    Setting* stored = setting;
    if (QQmlEngine::objectOwnership(setting) == QQmlEngine::JavaScriptOwnership) {
        stored = setting->clone(this);
        QQmlEngine::setObjectOwnership(stored, QQmlEngine::CppOwnership);
    }

    // The row for this input names the entries that cannot stay beside the new action. A CC action
    // on "turn" removes "pose", "leftTurn", "rightTurn" and more, each with all of its macro
    // steps.
    const QStringList excluded = stored->equivalentTypes().value(settingName).toStringList();
    for (const QString& name : excluded) {
        const auto entry = _actionSettings.find(name);
        if (entry == _actionSettings.end())
            continue;
        for (Setting* cleared : qAsConst(entry->settings))
            delete cleared;
        _actionSettings.erase(entry);
    }

    // With steps [A, B], index 1 replaces B, while index 5 or -1 gives [A, B, new].
    auto entry = _actionSettings.find(settingName);
    if (entry == _actionSettings.end()) {
        _actionSettings.insert(settingName, ActionSettings({stored}, DEFAULT_MACRO_INTERVAL));
    } else if (atIndex >= 0 && atIndex < entry->settings.size()) {
        // Putting an object back at its own place must skip the removal, which would schedule that
        // very object for deletion.
        if (entry->settings.at(atIndex) != stored) {
            // No signal here, since the list is incomplete until the insertion. The entry survives
            // even when its last step goes, so its interval is kept for the step inserted next.
            removeSetting(settingName, atIndex, false);
            _actionSettings[settingName].settings.insert(atIndex, stored);
        }
    } else {
        // A position past the end, or a negative one, adds a step: nothing is placed outside the list.
        entry->settings.append(stored);
    }

    // The export has already folded in the preset's entries that do not conflict, so they become
    // the module's own actions and the preset can be emptied. If the export differs from the
    // snapshot, everything is decoded anew and `stored` is deleted, so a caller must not use a C++
    // owned `setting` after this call.
    reset(_appId, QVariantMap(), exportSettings(), emitDataChanged);
}

// The empty action still occupies the input, so the export has a key for it and the preset's
// action there does not come back. C++ ownership makes setSetting() take this object and not a
// clone.
void Assignment::setEmptySetting(QString settingName, int atIndex)
{
    auto* empty = new Setting(this);
    QQmlEngine::setObjectOwnership(empty, QQmlEngine::CppOwnership);
    setSetting(settingName, empty, atIndex, true);
}

void Assignment::removeSetting(QString settingName, int atIndex, bool emitDataChanged)
{
    const auto entry = _actionSettings.find(settingName);
    if (entry == _actionSettings.end())
        return;
    // Deleted later and not at once, so code still running on the step can finish before the event
    // loop frees it.
    if (atIndex >= 0 && atIndex < entry->settings.size())
        entry->settings.takeAt(atIndex)->deleteLater();
    // The snapshot is refreshed directly and not through reset(), which leaves the other Setting
    // objects and the preset in place. If the input's only action went, the preset's action for it
    // shows up in the export again.
    _completeSettings = exportSettings();
    if (emitDataChanged)
        emit dataChanged();
}

// Only the LED colour outlives the change; the module's own actions, label and sensitivities give
// way to the preset.
void Assignment::setPreset(QString appId, QVariantMap preset)
{
    QVariantMap settings;
    if (_basicSettings.contains(kColorKey))
        settings.insert(kColorKey, _basicSettings.value(kColorKey));
    reset(appId, preset, settings, true);
}

// Keeps the application id. dataChanged() comes only if there was something to clear, whereas
// settingsCleared() comes whenever it is asked for.
void Assignment::clear(bool emitSignal)
{
    reset(_appId, QVariantMap(), QVariantMap(), true);
    if (emitSignal)
        emit settingsCleared();
}

void Assignment::setCompleteSettings(const QVariantMap& settings)
{
    reset(_appId, QVariantMap(), settings, true);
}

// Changes an exported copy, because reset() needs a difference from the snapshot to act and to
// emit. The copy has the preset spelled out, so its entries are decoded as own actions while the
// preset, and with it the name, stays.
void Assignment::setSensitivity(int sensitivity, QString sensitivityKey)
{
    QVariantMap settings = exportSettings();
    settings.insert(sensitivityKey, sensitivity);
    reset(_appId, _preset, settings, true);
}

// Emits nothing and leaves the snapshot alone; the new interval goes out with the next export if
// the input has at least two steps. An input without an entry gets one without steps, which the
// export leaves out.
void Assignment::setMacroInterval(QString settingName, int interval)
{
    const auto entry = _actionSettings.find(settingName);
    if (entry == _actionSettings.end())
        _actionSettings.insert(settingName, ActionSettings({}, interval));
    else
        entry->interval = interval;
}

void Assignment::setColor(LedColorType color)
{
    QVariantMap settings = exportSettings();
    // The enum value is used as an index below, so LED_COLOR_MODEL must list its rows in the order
    // of LedColorType.
    if (color < 0 || color >= LED_COLOR_MODEL.size()) {
        Logger::getStream() << Logger::WARNING << "Assignment::setColor invalid LED colour, cannot set" << Qt::endl;
        return;
    }
    settings.insert(kColorKey, LED_COLOR_MODEL.at(color).value);
    reset(_appId, _preset, settings, true);
}

// --- Labels --------------------------------------------------------------------------------------

QString Assignment::presetLabel() const
{
    return _preset.value(kLabelKey).toString();
}

QString Assignment::label() const
{
    return _basicSettings.value(kLabelKey).toString();
}

void Assignment::setLabel(const QString& label)
{
    QVariantMap settings = exportSettings();
    // An empty label removes the key instead of storing an empty text, so the export carries no
    // "label" at all.
    if (label.isEmpty())
        settings.remove(kLabelKey);
    else
        settings.insert(kLabelKey, label);
    reset(_appId, _preset, settings, true);
}

// A preset's label wins, cut to its last dotted part: "Media.Volume" gives "Volume". Otherwise the
// text is derived from the actions: "Undo" on "leftTurn" and "Redo" on "rightTurn" share the line
// "Undo, Redo", and inputs outside a pair get a line each.
QString Assignment::autoLabel() const
{
    const QString presetShortName = presetLabel().split(QLatin1Char('.')).last();
    if (!presetShortName.isEmpty())
        return presetShortName;

    QStringList lines;
    // QMap walks its keys in sorted order, pressAndTurn, tiltX, tiltY, turn; putting each in front
    // of the last reverses that into the order the label needs.
    QMap<QString, QStringList> groups;
    for (auto entry = _actionSettings.constBegin(); entry != _actionSettings.constEnd(); ++entry) {
        QStringList labels;
        for (const Setting* setting : entry->settings) {
            const QString label = setting->autoLabel();
            if (!label.isEmpty())
                labels.append(label);
        }
        if (labels.isEmpty())
            continue;
        const QString text = labels.join(QStringLiteral(", "));
        // Plain "turn" is not a key of the group map, so its text goes to the ordinary lines and
        // not into the group called "turn".
        const QString group = labelGroupOfInput().value(entry.key());
        if (group.isEmpty())
            lines.append(text);
        else
            groups[group].append(text);
    }
    // Each group goes in front of what is there: turn, tiltY, tiltX, pressAndTurn, then the rest.
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group)
        lines.prepend(group->join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

// A missing step and an empty action both show as dashes, so a macro's list has a visible row for
// them.
QString Assignment::getMacroLabel(QString settingName, int index)
{
    const Setting* setting = settingAt(settingName, index);
    if (!setting || setting->type() == Setting::NOOP)
        return kEmptyStepLabel;
    return setting->autoLabel();
}
