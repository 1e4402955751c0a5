#pragma once

#include <QString>

// The per-user entry that makes the session start the application at login. The preferences page
// switches it; the desktop's own session manager reads it, so nothing here registers anything else.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // The file that holds the entry, for error lines.
    virtual QString location() const = 0;

    // True when the session will start the application at the next login.
    virtual bool runAtLoad() const = 0;

    // Writes the entry so that the session starts `program` at login; false when it can't be written.
    virtual bool enable(const QString& program) = 0;

    // Stops the session from starting the application; false when the entry can't be changed.
    virtual bool disable() = 0;
};
