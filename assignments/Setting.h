#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>


// One action bound to one input of a module: the action map as the profile stores it, its kind and
// the table of inputs that lose their actions when this action is placed on a given input.
// The base of the action-setting family; a plain Setting carries actions of no known kind.
class Setting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ autoLabel NOTIFY attributesChanged)
    Q_PROPERTY(QVariantMap attributes READ attributes WRITE setAttributes NOTIFY attributesChanged)
    Q_PROPERTY(SettingType type READ type NOTIFY attributesChanged)
    Q_PROPERTY(QVariantMap equivalentTypes READ equivalentTypes NOTIFY attributesChanged)

public:
    // The values are fixed: the views compare with them.
    enum SettingType : int {
        NOOP = 0,
        APP = 1,
        KEYSTROKE = 2,
        CLICK = 3,
        DISPATCH = 4,
        SCROLL = 5,
        CURSOR = 6,
        MIDI_NOTE = 7,
        MIDI_CC = 8,
        MIDI_PC = 9,
        MIDI_CHANNEL_PRESSURE = 10,
        JOYSTICK_BUTTON = 11,
        JOYSTICK_AXIS = 12,
        CONSUMER_CODE = 13,
        WINDOWS_RADIAL = 14,
        MIDI_PITCH_BEND = 15,
    };
    Q_ENUM(SettingType)

    // The empty setting: no attributes, type NOOP.
    explicit Setting(QObject* parent = nullptr);
    // Takes the other setting's attributes and type, but not its parent.
    Setting(const Setting& other, QObject* parent = nullptr);
    // Stores the type and attributes as given, unchecked.
    Setting(SettingType type, const QVariantMap& attributes, QObject* parent = nullptr);
    ~Setting() override;

    // Takes the other setting's attributes and type through override(); the conflict table and the
    // QObject identity stay.
    Setting& operator=(const Setting& other);

    // Takes the other setting's attributes and type without a signal; the conflict table and label
    // rules stay this object's own.
    virtual void override(const Setting* other);
    // Input name -> list of the input names whose actions are cleared when this action is placed on
    // that input.
    virtual QVariantMap equivalentTypes() const;
    virtual SettingType type() const;
    // A new setting of this object's kind under the given parent (the caller owns it when the parent
    // is null).
    virtual Setting* clone(QObject* parent) const;
    virtual QString autoLabel() const;
    virtual QString fullLabel() const;

    QVariantMap attributes() const;
    // Replaces the whole map; emits attributesChanged on every call, also when nothing changed.
    Q_INVOKABLE void setAttributes(const QVariantMap& attributesToSet);
    // Whether the attributes are empty; the type is not looked at.
    Q_INVOKABLE bool isEmpty() const;

signals:
    void attributesChanged(QVariantMap attributes);

protected:
    // Sets type and attributes without a signal; for the constructors that convert a generic setting.
    void assign(SettingType type, const QVariantMap& attributes);
    // The attribute as an integer; 0 when absent or not a number.
    int integerAttribute(const QString& key) const;

private:
    static const QVariantMap& baseTable();

    QVariantMap _baseEquivalentTypes;
    QVariantMap _attributes;
    SettingType _type = NOOP;
};
