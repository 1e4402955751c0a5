#include "assignments/Setting.h"

#include "assignments/ActionKindTable.h"
#include "shell/Logger.h"

// Shared by every object: the rows never change, and QVariantMap copies are implicitly shared.
const QVariantMap& Setting::baseTable()
{
    static const QVariantMap table = ActionKindTable::find(NOOP)->clearedInputs;
    return table;
}

Setting::Setting(QObject* parent)
    : QObject(parent)
    , _baseEquivalentTypes(baseTable())
{
}

Setting::Setting(const Setting& other, QObject* parent)
    : QObject(parent)
    , _baseEquivalentTypes(baseTable())
    , _attributes(other._attributes)
    , _type(other._type)
{
}

Setting::Setting(SettingType type, const QVariantMap& attributes, QObject* parent)
    : QObject(parent)
    , _baseEquivalentTypes(baseTable())
    , _attributes(attributes)
    , _type(type)
{
}

Setting::~Setting() = default;

Setting& Setting::operator=(const Setting& other)
{
    override(&other);
    return *this;
}

void Setting::override(const Setting* other)
{
    if (!other) {
        Logger::getStream() << Logger::WARNING << "Setting::override given null setting" << Qt::endl;
        return;
    }
    _attributes = other->_attributes;
    _type = other->_type;
}

QVariantMap Setting::equivalentTypes() const
{
    return _baseEquivalentTypes;
}

Setting::SettingType Setting::type() const
{
    return _type;
}

Setting* Setting::clone(QObject* parent) const
{
    // A plain setting may carry an action map of a kind this version does not know (loading keeps
    // such maps); the copy keeps its type and attributes so that the action survives a trip
    // through the views and back into the profile.
    return new Setting(*this, parent);
}

QString Setting::autoLabel() const
{
    return QString();
}

QString Setting::fullLabel() const
{
    return QString();
}

QVariantMap Setting::attributes() const
{
    return _attributes;
}

void Setting::setAttributes(const QVariantMap& attributesToSet)
{
    _attributes = attributesToSet;
    emit attributesChanged(_attributes);
}

bool Setting::isEmpty() const
{
    return _attributes.isEmpty();
}

void Setting::assign(SettingType type, const QVariantMap& attributes)
{
    _type = type;
    _attributes = attributes;
}

int Setting::integerAttribute(const QString& key) const
{
    return _attributes.value(key).toInt();
}
