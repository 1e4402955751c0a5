#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class Setting;

// What the inputs of one module do within one profile: the built-in preset in use (if any), per
// input an ordered list of actions (two or more play as a macro, one step per interval), the
// module's basic settings (LED colour, label, sensitivities and whatever else the service stored),
// and the id of the application whose actions the settings name.
//
// The state changes only through reset(): loading a record from the service and every edit hand it
// a settings object, from which it rebuilds all actions at once. An edit takes exportSettings(),
// changes one input or one key and passes the result back, so that what the service receives always
// spells out everything the module does. A pointer to one of the assignment's own settings is
// therefore valid only until the next change; QML only ever gets clones.
class Assignment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap preset READ preset NOTIFY presetChanged)
    Q_PROPERTY(QString presetLabel READ presetLabel NOTIFY presetChanged)
    Q_PROPERTY(QString info READ info NOTIFY presetChanged)
    Q_PROPERTY(QString appId READ appId NOTIFY appIdChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY dataChanged)
    Q_PROPERTY(QString autoLabel READ autoLabel NOTIFY dataChanged)
    Q_PROPERTY(LedColorType color READ color WRITE setColor NOTIFY dataChanged)
    Q_PROPERTY(QColor displayColor READ displayColor NOTIFY dataChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY dataChanged)
    Q_PROPERTY(QVariantMap completeSettings READ exportSettings WRITE setCompleteSettings NOTIFY dataChanged)

public:
    // The values are fixed: they are the positions in the colour table, and the picker compares
    // with them.
    enum LedColorType {
        WHITE = 0,
        ROSE = 1,
        MAGENTA = 2,
        PINK = 3,
        RED = 4,
        ORANGE = 5,
        YELLOW = 6,
        VIOLET = 7,
        BLUE = 8,
        SKY = 9,
        TEAL = 10,
        GREEN = 11,
        FOAM = 12,
        BLACK = 13,
    };
    Q_ENUM(LedColorType)

    // The kinds of action editor of the module settings views.
    enum ActionType { PULSE = 0, NUDGE = 1, SET = 2 };
    Q_ENUM(ActionType)

    // One LED colour: what the settings store and the service receives (`value`, "#" and six
    // lower-case hex digits), and what the screen shows for it (`displayColor`), which differs for
    // the colours the LED renders differently from a monitor.
    struct LedColor
    {
        // The default colour, WHITE.
        LedColor();
        LedColor(LedColorType type, const QString& name, const QString& value, const QColor& displayColor);

        LedColorType type;
        // Untranslated; ledColorModel() hands QML the translation of the language in force.
        QString name;
        QString value;
        QColor displayColor;
    };

    // The actions of one input, in play order, with the interval between macro steps.
    struct ActionSettings
    {
        // What a look-up of an input without actions yields.
        ActionSettings();
        ActionSettings(const QList<Setting*>& settings, int interval);

        QList<Setting*> settings;
        int interval;
    };

    // The interval of a newly assigned action and of a macro stored without one.
    static const int DEFAULT_MACRO_INTERVAL = 50;

    // The 14 colours; index = type.
    static const QList<LedColor> LED_COLOR_MODEL;
    // What a look-up that finds no row answers.
    static const LedColor defaultLedColor;
    // The 20 input names a settings object can carry as action keys; every other key is a basic
    // setting. Exact, case-sensitive.
    static const QSet<QString> inputNames;

    // The row whose stored value equals `value` exactly; defaultLedColor when none does.
    static const LedColor& colorFromValue(const QString& value);
    // The table for QML: per row {"type", "name", "value", "displayValue"}.
    static QVariantList ledColorModel();

    // An empty assignment: no preset, no actions, no basic settings, no application.
    explicit Assignment(QObject* parent = nullptr);
    // Decoded from a settings object, without a signal.
    explicit Assignment(const QVariantMap& settings, QObject* parent = nullptr);
    Assignment(const QString& app, const QVariantMap& preset, const QVariantMap& settings,
               QObject* parent = nullptr);
    ~Assignment() override;

    QVariantMap preset() const { return _preset; }
    QString appId() const { return _appId; }
    // The preset's "info" as text; empty without one.
    QString info() const;
    // The preset's "label" as text; empty without one.
    QString presetLabel() const;
    // The user's label (the basic setting "label"); empty when there is none.
    QString label() const;
    // Stores the user's label; the empty text removes it.
    void setLabel(const QString& label);
    // The preset's short name, else the labels of the actions, paired inputs grouped on one line.
    QString autoLabel() const;

    const LedColor& colorData() const;
    LedColorType color() const;
    QColor displayColor() const;
    // No preset, no actions and no basic settings.
    bool isEmpty() const;

    // Loads one module's record as the service stores it. `appId` is the id of the profile's
    // application, `moduleType` the module's type name, the key of the applications' presets.
    void overrideWithProfileData(const QString& appId, const QString& moduleType, const QVariant& data);

    // The record for the service: {"settings", "preset" (the preset's name), "app"}.
    QVariant toVariant() const;
    // Everything the module does as one settings object: the actions, the basic settings, and every
    // preset entry (but its label) that neither of them replaces or excludes.
    QVariantMap exportSettings() const;

    QMap<QString, ActionSettings> decodeIncomingActionSettings(const QVariantMap& settings);
    QVariantMap decodeIncomingBasicSettings(const QVariantMap& settings) const;
    // One action value as a new setting of its kind under `parent`; never null: a value of no known
    // kind gives an empty setting.
    Setting* decodeSettingData(const QVariant& data, QObject* parent);

    // The label of an application action at that step; empty for other kinds and missing steps.
    Q_INVOKABLE QString inputAt(QString settingName, int index);
    // The label of one macro step; "---" for a missing or empty step.
    Q_INVOKABLE QString getMacroLabel(QString settingName, int index);
    // The basic setting `key` as an integer; the sensitivities default to 9, the turn-velocity
    // steps to 0.
    Q_INVOKABLE int sensitivity(QString key = QStringLiteral("sensitivity"));
    Q_INVOKABLE bool isTurnVelocity();
    Q_INVOKABLE int getNumMacros(QString settingName);
    // True when the input's first action IS set (its attributes are not empty); the settings views
    // rely on this reading.
    Q_INVOKABLE bool isSettingEmpty(QString settingName);
    Q_INVOKABLE bool hasPreset();
    // Whether some input holds an action with attributes; basic settings do not count.
    Q_INVOKABLE bool hasSettings();
    // A negative index asks whether the input has an entry at all.
    Q_INVOKABLE bool hasSettingAt(QString settingName, int atIndex = -1);
    Q_INVOKABLE void setSensitivity(int sensitivity, QString sensitivityKey = QStringLiteral("sensitivity"));
    // Replaces every action and basic setting by the given settings object; drops the preset.
    Q_INVOKABLE void setCompleteSettings(const QVariantMap& settings);
    Q_INVOKABLE bool isMacro(QString settingName);
    // Places an action on an input (at one step of its macro), clearing the inputs that the action
    // excludes; drops the preset. A setting that QML owns is copied, any other is taken over.
    Q_INVOKABLE void setSetting(QString settingName, Setting* setting, int atIndex = 0, bool emitDataChanged = true);
    // Adds an empty macro step.
    Q_INVOKABLE void setEmptySetting(QString settingName, int atIndex);
    // Replaces every action and basic setting but the LED colour by the preset.
    Q_INVOKABLE void setPreset(QString appId, QVariantMap preset);
    // Removes one macro step in place; the input keeps its (possibly empty) entry.
    Q_INVOKABLE void removeSetting(QString settingName, int atIndex = 0, bool emitDataChanged = true);
    Q_INVOKABLE int macroInterval(QString settingName);
    // Changes the interval in place; it reaches the service with the next edit.
    Q_INVOKABLE void setMacroInterval(QString settingName, int interval = 1);
    // The one operation that replaces the state.
    Q_INVOKABLE void reset(QString app = QString(), const QVariantMap& preset = QVariantMap(),
                           const QVariantMap& settingsData = QVariantMap(), bool emitDataChanged = true);
    // Keeps the application; drops the preset, every action and every basic setting.
    Q_INVOKABLE void clear(bool emitSignal = true);
    // Whether the input has an entry, also an empty one.
    Q_INVOKABLE bool containsSettingType(QString settingType);
    // Whether an action already assigned excludes the input.
    Q_INVOKABLE bool conflicts(QString settingType) const;
    // Whether the input holds an action the hardware itself performs (MIDI other than pitch bend,
    // joystick, a keystroke that is not emulated).
    Q_INVOKABLE bool containsHardwareAction(QString settingType);

    // Writes the LED colour; a type outside the table is refused.
    void setColor(LedColorType color);

signals:
    void appIdChanged(const QString& appId);
    void presetChanged(const QVariantMap& preset);
    void settingsCleared();
    void dataChanged();

protected:
    // A copy that the caller's script engine owns: the assignment's own settings never reach QML.
    Q_INVOKABLE Setting* getSettingForQML(QString settingName, int atIndex = 0);

private:
    // The setting at a valid position (0 <= index < length) of the input's list; null otherwise.
    Setting* settingAt(const QString& settingName, int index) const;
    void decodeInto(const QVariantMap& settings, QMap<QString, ActionSettings>* actions, QVariantMap* basics);
    static void deleteSettings(const QMap<QString, ActionSettings>& actions);

    QVariantMap _preset;
    QMap<QString, ActionSettings> _actionSettings;
    QVariantMap _basicSettings;
    QVariantMap _completeSettings;
    QString _appId;
};
