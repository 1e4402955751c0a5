#include "assignments/ModuleKinds.h"

#include "assignments/Assignment.h"
#include "assignments/Setting.h"

#include <QQmlEngine>

#include <memory>

namespace {

const QString kMacroKey = QStringLiteral("macro");

struct ModuleKind
{
    QString type;
    QStringList inputs;
};

// What each module can do. A dial turns as a whole ("turn", an application's continuous control or
// a MIDI controller) or by steps to either side, is pressed, and turns while pressed; "pose" is its
// absolute position for a joystick axis and "turnVelocity" its speed. The Rotunel turns ("posePsi"
// is its absolute turn) and tilts in two axes, each as a whole or by direction.
const QList<ModuleKind>& moduleKindTable()
{
    static const QList<ModuleKind> table = {
        {QStringLiteral("core"), {QStringLiteral("press"), QStringLiteral("pressAndHold")}},
        {QStringLiteral("button"), {QStringLiteral("press"), QStringLiteral("pressAndHold")}},
        {QStringLiteral("dial"),
         {QStringLiteral("turn"), QStringLiteral("leftTurn"), QStringLiteral("rightTurn"), QStringLiteral("press"),
          QStringLiteral("pressAndHold"), QStringLiteral("pressAndTurn"), QStringLiteral("pressAndLeftTurn"),
          QStringLiteral("pressAndRightTurn"), QStringLiteral("pose"), QStringLiteral("turnVelocity")}},
        {QStringLiteral("slider"), {QStringLiteral("pose")}},
        {QStringLiteral("rotunel"),
         {QStringLiteral("turn"), QStringLiteral("leftTurn"), QStringLiteral("rightTurn"), QStringLiteral("press"),
          QStringLiteral("pressAndHold"), QStringLiteral("pressAndTurn"), QStringLiteral("pressAndLeftTurn"),
          QStringLiteral("pressAndRightTurn"), QStringLiteral("posePsi"), QStringLiteral("turnVelocity"),
          QStringLiteral("tilt"), QStringLiteral("tiltX"), QStringLiteral("tiltLeft"), QStringLiteral("tiltRight"),
          QStringLiteral("tiltY"), QStringLiteral("tiltUp"), QStringLiteral("tiltDown"), QStringLiteral("poseX"),
          QStringLiteral("poseY")}},
    };
    return table;
}

// The steps an exported input value holds: the list of a macro, else the one action.
QVariantList stepsOf(const QVariant& value)
{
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
    for (const ModuleKind& kind : moduleKindTable())
        types.append(kind.type);
    return types;
}

QStringList ModuleKinds::allInputs()
{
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
    if (base.endsWith(QLatin1String("3x")))
        base.chop(2);
    for (const ModuleKind& kind : moduleKindTable()) {
        if (kind.type == base)
            return kind.inputs;
    }
    return {QStringLiteral("press")};
}

QStringList ModuleKinds::inputsOf(const QString& moduleType, Assignment* assignment) const
{
    QStringList inputs = inputsForType(moduleType);
    if (!assignment)
        return inputs;
    const QVariantMap settings = assignment->exportSettings();
    for (const QString& input : allInputs()) {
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
    if (!action)
        action = new Setting();
    QQmlEngine::setObjectOwnership(action, QQmlEngine::JavaScriptOwnership);
    return action;
}

QString ModuleKinds::fullLabel(Setting* setting) const
{
    return setting ? setting->fullLabel() : QString();
}

QStringList ModuleKinds::blockingInputs(Assignment* assignment, const QString& input, Setting* candidate) const
{
    QStringList blocking;
    if (!assignment || !candidate)
        return blocking;
    const QVariantMap settings = assignment->exportSettings();
    const QVariantList cleared = candidate->equivalentTypes().value(input).toList();
    for (const QString& other : allInputs()) {
        if (other == input || !settings.contains(other))
            continue;
        bool blocks = cleared.contains(other);
        for (const QVariant& step : stepsOf(settings.value(other))) {
            if (blocks)
                break;
            const std::unique_ptr<Setting> action(assignment->decodeSettingData(step, nullptr));
            blocks = action->equivalentTypes().value(other).toList().contains(input);
        }
        if (blocks)
            blocking.append(other);
    }
    return blocking;
}
