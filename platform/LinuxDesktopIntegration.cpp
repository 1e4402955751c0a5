/*
 * Keeps a table of handlers by selector text and runs them on request. A selector has to be added
 * before it can be replaced or invoked, and both ways in refuse a null handler, so each stored
 * entry can be called.
 */
#include "platform/LinuxDesktopIntegration.h"

const char* const LinuxDesktopIntegration::TERMINATE_SELECTOR = "applicationShouldTerminate:";
const char* const LinuxDesktopIntegration::REOPEN_SELECTOR = "applicationShouldHandleReopen:hasVisibleWindows:";

DesktopIntegration* DesktopIntegration::instance()
{
    static LinuxDesktopIntegration desktop;
    return &desktop;
}

DesktopIntegration::ActivationPolicy LinuxDesktopIntegration::activationPolicy() const
{
    return m_policy;
}

void LinuxDesktopIntegration::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
}

bool LinuxDesktopIntegration::hasDelegate() const
{
    return true;
}

bool LinuxDesktopIntegration::delegateHasMethod(const char* selector) const
{
    return m_methods.contains(QByteArray(selector));
}

bool LinuxDesktopIntegration::replaceDelegateMethod(const char* selector, DelegateHandler handler)
{
    // QByteArray copies the text, so the caller's selector need not outlive the call, and lookups
    // compare characters, colons included, not pointers.
    const QByteArray key(selector);
    if (!handler || !m_methods.contains(key))
        return false;
    m_methods.insert(key, handler);
    return true;
}

bool LinuxDesktopIntegration::addDelegateMethod(const char* selector, DelegateHandler handler)
{
    const QByteArray key(selector);
    if (!handler || m_methods.contains(key))
        return false;
    m_methods.insert(key, handler);
    return true;
}

bool LinuxDesktopIntegration::invokeDelegateMethod(const char* selector, void* argument)
{
    // A selector without an entry yields a null pointer here, which becomes false below. The
    // pointer is copied out first, so a handler may change the table while it runs.
    const DelegateHandler handler = m_methods.value(QByteArray(selector));
    return handler ? handler(this, selector, argument) : false;
}
