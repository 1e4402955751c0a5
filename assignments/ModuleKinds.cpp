/*
 * Tells the module settings window which inputs a module type offers, what an assignment holds on
 * them and which stored actions stand in the way of a new one. Types and action kinds come from
 * two static tables, while stored actions are read through exportSettings on each call, so no
 * state is kept here. A stored value is first split into steps, which lets macros and single
 * actions share one path, and each step is decoded into a Setting before its conflicts are
 * examined. Settings returned to QML are handed to the script engine.
 */
#include "assignments/ModuleKinds.h"

#include "assignments/ActionKindTable.h"
#include "assignments/Assignment.h"
#include "assignments/Setting.h"
#include "servicelink/ModuleTypeTable.h"

#include <QQmlEngine>

#include <memory>

namespace {

const QString kMacroKey = QStringLiteral("macro");

// The steps an exported input value holds: the list of a macro, else the one action.
QVariantList stepsOf(const QVariant& value)
{
    // A value without a "macro" entry becomes a list of one, itself; a macro with an empty list
    // gives no steps, which callers have to allow for.
    const QVariantMap object = value.toMap();
    if (object.contains(kMacroKey))
        return object.value(kMacroKey).toList();
    return {value};
}

} // namespace

ModuleKinds::ModuleKinds(QObject* parent)
    : QObject(parent)
{
}

QStringList ModuleKinds::moduleTypes()
{
    QStringList types;
    for (const ModuleTypeEntry& entry : ModuleTypeTable::entries()) {
        // Rows that name a part type are left out, and a type name that several rows share is kept
        // at its first place.
        if (!entry.typeName.isEmpty() && entry.partTypeName.isEmpty() && !types.contains(entry.typeName))
            types.append(entry.typeName);
    }
    return types;
}

QStringList ModuleKinds::allInputs()
{
    // Both inputsOf and blockingInputs walk this list, so a stored input whose name is absent here
    // is not reported as blocking.
    static const QStringList inputs = {
        QStringLiteral("press"),    QStringLiteral("pressAndHold"), QStringLiteral("turn"),
        QStringLiteral("leftTurn"), QStringLiteral("rightTurn"),    QStringLiteral("pressAndTurn"),
        QStringLiteral("pressAndLeftTurn"), QStringLiteral("pressAndRightTurn"), QStringLiteral("pose"),
        QStringLiteral("posePsi"),  QStringLiteral("poseX"),        QStringLiteral("poseY"),
        QStringLiteral("tilt"),     QStringLiteral("tiltX"),        QStringLiteral("tiltY"),
        QStringLiteral("tiltLeft"), QStringLiteral("tiltRight"),    QStringLiteral("tiltUp"),
        QStringLiteral("tiltDown"), QStringLiteral("turnVelocity"),
    };
    return inputs;
}

QStringList ModuleKinds::inputsForType(const QString& moduleType)
{
    QString base = moduleType;
    // "dial3x" loses its last two characters and is looked up as "dial".
    if (base.endsWith(QLatin1String("3x")))
        base.chop(2);
    const ModuleTypeEntry* entry = ModuleTypeTable::findByName(base);
    // A known type whose row lists no inputs gets the same fallback as an unknown one.
    if (entry && !entry->inputs.isEmpty())
        return entry->inputs;
    return {QStringLiteral("press")};
}

QStringList ModuleKinds::inputsOf(const QString& moduleType, Assignment* assignment) const
{
    QStringList inputs = inputsForType(moduleType);
    if (!assignment)
        return inputs;
    const QVariantMap settings = assignment->exportSettings();
    for (const QString& input : allInputs()) {
        // The type's own inputs are already in the list, so only the additional stored ones are
        // appended.
        if (settings.contains(input) && !inputs.contains(input))
            inputs.append(input);
    }
    return inputs;
}

Setting* ModuleKinds::storedAction(Assignment* assignment, const QString& input) const
{
    Setting* action = nullptr;
    if (assignment) {
        const QVariantMap settings = assignment->exportSettings();
        if (settings.contains(input)) {
            const QVariantList steps = stepsOf(settings.value(input));
            if (!steps.isEmpty())
                action = assignment->decodeSettingData(steps.first(), nullptr);
        }
    }
    // Reached with no assignment, nothing stored on the input, an empty macro or a step that did
    // not decode; the caller gets an object in each case.
    if (!action)
        action = new Setting();
    // The setting is created without a parent, so the script engine has to be the one that frees
    // it.
    QQmlEngine::setObjectOwnership(action, QQmlEngine::JavaScriptOwnership);
    return action;
}

QString ModuleKinds::fullLabel(Setting* setting) const
{
    return setting ? setting->fullLabel() : QString();
}

QVariantMap ModuleKinds::actionKind(int type) const
{
    const ActionKindEntry* kind = ActionKindTable::find(static_cast<Setting::SettingType>(type));
    if (!kind)
        return {};
    return {
        {QStringLiteral("markerKey"), kind->markerKey},
        {QStringLiteral("markerValue"), kind->markerValue},
        {QStringLiteral("numberKey"), kind->numberKey},
        {QStringLiteral("numberMaximum"), kind->numberMaximum},
        {QStringLiteral("channel"), kind->channel},
        {QStringLiteral("defaults"), kind->defaults},
    };
}

QStringList ModuleKinds::numberKeys() const
{
    QStringList keys;
    for (const ActionKindEntry& kind : ActionKindTable::entries()) {
        // Kinds without a number are skipped, so positions in the result do not match table rows.
        if (!kind.numberKey.isEmpty())
            keys.append(kind.numberKey);
    }
    return keys;
}

Setting* ModuleKinds::newAction(int type, const QVariantMap& attributes) const
{
    const ActionKindEntry* kind = ActionKindTable::find(static_cast<Setting::SettingType>(type));
    Setting* action = kind ? kind->create(QString(), attributes, nullptr) : new Setting();
    QQmlEngine::setObjectOwnership(action, QQmlEngine::JavaScriptOwnership);
    return action;
}

QStringList ModuleKinds::blockingInputs(Assignment* assignment, const QString& input, Setting* candidate) const
{
    QStringList blocking;
    if (!assignment || !candidate)
        return blocking;
    const QVariantMap settings = assignment->exportSettings();
    // The table maps an input to the inputs it clears; an input without an entry gives an empty
    // list.
    const QVariantList cleared = candidate->equivalentTypes().value(input).toList();
    for (const QString& other : allInputs()) {
        if (other == input || !settings.contains(other))
            continue;
        // A conflict may be declared from either side. For a candidate on "turn", a stored
        // "leftTurn" blocks if the candidate's entry for "turn" lists "leftTurn", or if a stored
        // step's entry for "leftTurn" lists "turn".
        bool blocks = cleared.contains(other);
        for (const QVariant& step : stepsOf(settings.value(other))) {
            // One conflicting step is enough, so the remaining steps of a macro are not decoded.
            if (blocks)
                break;
            // The decoded step serves only this comparison and is deleted at the end of each pass.
            const std::unique_ptr<Setting> action(assignment->decodeSettingData(step, nullptr));
            blocks = action->equivalentTypes().value(other).toList().contains(input);
        }
        if (blocks)
            blocking.append(other);
    }
    return blocking;
}
