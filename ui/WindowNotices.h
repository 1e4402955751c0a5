#pragma once

#include "shell/UserNotices.h"

// The lower rooms' notices as the window shows them: the heads-up display, the toast list and the
// preview dialog, each created on first use.
class WindowNotices : public UserNotices
{
public:
    // Hands the one instance to the lower rooms; calling it again changes nothing.
    static void install();

    void showHeadsUp(HeadsUpKind kind, const QString& text) override;
    QString addToast(const QString& text, ToastKind kind) override;
    bool hasToast(const QString& id) const override;
    void removeToast(const QString& id) override;
    void showPreview(bool show) override;
};
