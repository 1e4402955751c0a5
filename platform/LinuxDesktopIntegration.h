#pragma once

#include "platform/DesktopIntegration.h"

#include <QByteArray>
#include <QMap>

// The Linux desktop. There is no dock: the window's taskbar entry comes and goes with the window, so
// the activation policy is only recorded. There is no delegate object either; the handlers are kept
// here by selector and run when the desktop sends the matching request: the session manager's
// request to end the session is the terminate request. A dock-icon click has no counterpart.
class LinuxDesktopIntegration : public DesktopIntegration
{
public:
    static const char* const TERMINATE_SELECTOR;
    static const char* const REOPEN_SELECTOR;

    ActivationPolicy activationPolicy() const override;
    void setActivationPolicy(ActivationPolicy policy) override;

    bool hasDelegate() const override;
    bool delegateHasMethod(const char* selector) const override;
    bool replaceDelegateMethod(const char* selector, DelegateHandler handler) override;
    bool addDelegateMethod(const char* selector, DelegateHandler handler) override;

    // Runs the handler kept for `selector`; false when there is none, else the handler's answer.
    bool invokeDelegateMethod(const char* selector, void* argument = nullptr);

private:
    ActivationPolicy m_policy = Regular;
    QMap<QByteArray, DelegateHandler> m_methods;
};
