#pragma once

#include "platform/LoginItem.h"

#include <QString>

// The login item on a freedesktop.org session: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart).
class XdgAutostartEntry : public LoginItem
{
public:
    // `label` names the entry's file (label + ".desktop"); `displayName` is what session settings show.
    XdgAutostartEntry(const QString& label, const QString& displayName);

    QString location() const override;
    bool runAtLoad() const override;
    bool enable(const QString& program) override;
    bool disable() override;

    // `program` as one argument of a desktop entry's Exec key, quoted and escaped as that format asks.
    static QString execArgument(const QString& program);

private:
    QString m_label;
    QString m_displayName;
};
