#include "assignments/KeystrokeSetting.h"

#include "assignments/ActionKindTable.h"

#include <QMap>

namespace {

const QString kKey = QStringLiteral("key");
const QString kLocalCharacter = QStringLiteral("localCharacter");
const QString kModifiers = QStringLiteral("modifiers");
const QString kVirtual = QStringLiteral("virtual");

// The symbols that keystroke labels show for modifier names; lookups are exact and case-sensitive.
const QMap<QString, QString> modifierSymbols = {
    {QStringLiteral("control"), QStringLiteral("^")},
    {QStringLiteral("ctrl"), QStringLiteral("^")},
    {QStringLiteral("shift"), QStringLiteral("\u21E7")},
    {QStringLiteral("right_shift"), QStringLiteral("\u21E7")},
    {QStringLiteral("alt"), QStringLiteral("\u2325")},
    {QStringLiteral("option"), QStringLiteral("\u2325")},
    {QStringLiteral("windows"), QStringLiteral("\u2318")},
    {QStringLiteral("win"), QStringLiteral("\u2318")},
    {QStringLiteral("command"), QStringLiteral("\u2318")},
    {QStringLiteral("meta"), QStringLiteral("\u2318")},
};

} // namespace

const QVariantMap& KeystrokeSetting::keystrokeTable()
{
    static const QVariantMap table = ActionKindTable::find(KEYSTROKE)->clearedInputs;
    return table;
}

KeystrokeSetting::KeystrokeSetting(QObject* parent)
    : Setting(KEYSTROKE, QVariantMap(), parent)
    , _keystrokeEquivalentTypes(keystrokeTable())
{
}

KeystrokeSetting::KeystrokeSetting(const QVariantMap& attributes, QObject* parent)
    : Setting(KEYSTROKE, attributes, parent)
    , _keystrokeEquivalentTypes(keystrokeTable())
{
}

KeystrokeSetting::KeystrokeSetting(const Setting& other, QObject* parent)
    : Setting(parent)
    , _keystrokeEquivalentTypes(keystrokeTable())
{
    const QVariantMap otherAttributes = other.attributes();
    if (otherAttributes.contains(kKey) && otherAttributes.contains(kModifiers))
        assign(KEYSTROKE, otherAttributes);
}

bool KeystrokeSetting::isHardwareAction() const
{
    const QVariant isVirtual = attributes().value(kVirtual);
    return !isVirtual.isNull() && isVirtual == QVariant(false);
}

QVariantMap KeystrokeSetting::equivalentTypes() const
{
    if (isHardwareAction())
        return _keystrokeEquivalentTypes;
    return Setting::equivalentTypes();
}

Setting* KeystrokeSetting::clone(QObject* parent) const
{
    return new KeystrokeSetting(attributes(), parent);
}

QString KeystrokeSetting::autoLabel() const
{
    const QVariantMap attributes = this->attributes();

    // A recorded "localCharacter" wins over the key name even when it is empty: it is what the
    // recorder saw the key type, and the key name is only the fall-back for maps without it.
    QString keyText;
    if (attributes.contains(kLocalCharacter) && attributes.value(kLocalCharacter).canConvert<QString>())
        keyText = attributes.value(kLocalCharacter).toString().toUpper();
    else if (attributes.contains(kKey) && attributes.value(kKey).canConvert<QString>())
        keyText = attributes.value(kKey).toString().toUpper();

    // The stored order is kept, so that the label shows the modifiers as the user recorded them.
    QString symbols;
    if (attributes.contains(kModifiers) && attributes.value(kModifiers).canConvert<QStringList>()) {
        const QStringList names = attributes.value(kModifiers).toStringList();
        for (const QString& name : names) {
            const auto symbol = modifierSymbols.constFind(name);
            if (symbol != modifierSymbols.constEnd())
                symbols += *symbol;
        }
    }
    return symbols + keyText;
}

QString KeystrokeSetting::getKey() const
{
    return attributes().value(kKey).toString();
}
