#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The user's configuration files that hold service addresses and secrets: files in the
// organisation's folder of the user's configuration location that are read only when they are
// regular files that nobody but their owner may read or write (mode 0600).
class PrivateConfiguration
{
public:
    // `fileName` in that folder (on Linux ~/.config/Vellacor/<fileName>).
    static QString path(const QString& fileName);

    // The file as INI settings, or null when it is missing, not private or unreadable. Each case
    // logs one line that begins with `reader`, names the file (never its contents) and ends with
    // `consequence`; `kind` names the configuration ("storage", "mail").
    static std::unique_ptr<QSettings> open(const QString& path, const char* reader, const char* kind,
                                           const char* consequence);
};
