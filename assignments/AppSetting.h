#pragma once

#include "assignments/Setting.h"

#include <QString>
#include <QVariantMap>

// An action that an application integration offers: {"input": the name of one of the application's
// inputs, "action": which of the input's actions (optional)}, plus whatever the settings window adds
// ("range", "invert", "step"). Labelled by the application's own menu path for that input, so the
// labels follow the service's application list.
class AppSetting : public Setting
{
    Q_OBJECT

public:
    // The empty setting (type NOOP) of no application; QML creates settings through this one.
    explicit AppSetting(QObject* parent = nullptr);
    // Type APP with the attributes as given, unchecked; loading and clone() build through this one.
    AppSetting(const QString& appId, const QVariantMap& attributes, QObject* parent = nullptr);
    // Converts a generic setting: only one whose attributes hold "input" gives them (and this
    // setting the application); otherwise this stays the empty setting. The source's type is not
    // consulted.
    AppSetting(const QString& appId, const Setting& setting, QObject* parent = nullptr);

    Setting* clone(QObject* parent) const override;
    // The dotted menu path under which the application (or, failing it, the default application)
    // lists the action; the input's own name when no list has it; empty without an application or
    // a text-like input.
    QString fullLabel() const override;
    // The last part of the full label.
    QString autoLabel() const override;

    QString appId() const { return _appId; }

private:
    QString _appId;
};
