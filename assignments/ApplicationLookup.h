#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

// What the assignments read of the applications the service lists: an application's inputs and its
// presets for a module type. The application list answers; it hands itself in when it is made and
// takes itself back when it ends. While none is handed in, no application is known.
class ApplicationLookup
{
public:
    // One application as the assignments see it; `found` is false when there is no such application.
    struct Application
    {
        bool found = false;
        QVariantList inputs;
        std::function<QVariantList(const QString& moduleType)> presetsForModuleType;
    };

    virtual ~ApplicationLookup() = default;

    // The application the service lists under `id` (the empty id as well, as the list has it).
    virtual Application applicationById(const QString& id) const = 0;
    // The default application.
    virtual Application defaultApplication() const = 0;

    static void install(ApplicationLookup* lookup);
    // Takes `lookup` back when it is the one handed in.
    static void uninstall(ApplicationLookup* lookup);
    static ApplicationLookup* installed();
};
