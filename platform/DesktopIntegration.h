#pragma once

#include <QString>

// What the application takes from the desktop beyond windows: whether it shows an icon in the dock
// (its activation policy) and the handlers that the desktop calls on the application's delegate,
// such as a click on the dock icon or a request to terminate. A plain interface, so that tests and
// other desktops can stand in for the one this build runs on.
class DesktopIntegration
{
public:
    enum ActivationPolicy { Regular = 0, Accessory = 1 };

    // A delegate method: the receiver, the method's selector and its argument; the answer is the
    // desktop's yes or no.
    using DelegateHandler = bool (*)(void* receiver, const char* selector, void* argument);

    virtual ~DesktopIntegration() = default;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;

    // Whether the application has a delegate whose methods can be changed at all.
    virtual bool hasDelegate() const = 0;
    virtual bool delegateHasMethod(const char* selector) const = 0;
    // Replaces a method; true when the previous implementation was handed back.
    virtual bool replaceDelegateMethod(const char* selector, DelegateHandler handler) = 0;
    virtual bool addDelegateMethod(const char* selector, DelegateHandler handler) = 0;

    // The desktop this process runs on; never null.
    static DesktopIntegration* instance();
};
