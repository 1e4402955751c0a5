#pragma once

#include <QObject>
#include <QStringList>

class Assignment;
class Setting;

// The inputs that an assignment of each module type can hold, and what the module settings window
// needs to show and change one input without touching the others. Which inputs a module type offers
// comes from the module type table (servicelink/ModuleTypeTable.h); QML reaches this face as the
// singleton "ModuleKinds".
class ModuleKinds : public QObject
{
    Q_OBJECT

public:
    explicit ModuleKinds(QObject* parent = nullptr);

    // The module type names of the table, in the order of QuorvelLayout::getTypeName.
    static QStringList moduleTypes();
    // Every input name a settings object can carry, in the order of the record format.
    static QStringList allInputs();
    // The inputs of a module type, in the order a user meets them; a triple module ("dial3x") has
    // those of its parts. An unknown type offers "press".
    static QStringList inputsForType(const QString& moduleType);

    // The inputs of the type, followed by every other input that the assignment's record holds, so
    // that nothing stored is hidden from the user.
    Q_INVOKABLE QStringList inputsOf(const QString& moduleType, Assignment* assignment) const;
    // The action the record holds on `input` (its first step for a macro; a preset's entry counts),
    // as a new setting owned by the caller's script engine; an empty setting when there is none.
    Q_INVOKABLE Setting* storedAction(Assignment* assignment, const QString& input) const;
    // The full dotted label of an application action; empty for other kinds.
    Q_INVOKABLE QString fullLabel(Setting* setting) const;
    // What the window writes for an action of the kind (see ActionKindTable.h): {"markerKey",
    // "markerValue", "numberKey", "numberMaximum", "channel", "defaults"}; an empty map for a type
    // the table does not know.
    Q_INVOKABLE QVariantMap actionKind(int type) const;
    // The number attributes of the kinds, in the order of the table.
    Q_INVOKABLE QStringList numberKeys() const;
    // A new action of the kind with the attributes as given, owned by the caller's script engine; an
    // empty setting for a type the table does not know.
    Q_INVOKABLE Setting* newAction(int type, const QVariantMap& attributes) const;
    // The inputs other than `input` whose stored actions would be lost or contradicted if
    // `candidate` were placed on `input`: those that the candidate's table clears, and those whose
    // own action excludes `input`. Empty when the candidate can go there alone.
    Q_INVOKABLE QStringList blockingInputs(Assignment* assignment, const QString& input, Setting* candidate) const;
};
