#pragma once

#include "assignments/Assignment.h"

#include <QString>
#include <QVariantMap>

// One module's assignment record that carries only a label.
inline QVariantMap labelled(const QString& label)
{
    return {{QStringLiteral("settings"), QVariantMap{{QStringLiteral("label"), label}}}};
}

// Gives an assignment something new to hold, as an edit in the module settings view would.
inline void editLabel(Assignment* assignment, const QString& label,
                      const QString& moduleType = QStringLiteral("button"))
{
    assignment->overrideWithProfileData(QString(), moduleType, labelled(label));
}
