#pragma once

#include <QString>

// How the rooms below the window tell the user something: the heads-up display, the toasts and the
// preview of the layout. The window's room implements it and start-up hands it in; until then (and in
// tests of the lower rooms that hand in none) nothing is shown and a toast gets no id.
class UserNotices
{
public:
    // What happened, for the heads-up display; each kind has its own title and display time.
    enum HeadsUpKind {
        PROFILE_SWITCHED = 0,
        MODE_SWITCHED = 1,
        NEW_PROFILE = 2,
        MODULE_ACTUATION = 3,
        HUD_RESET = 4,
        PLUGIN_CONNECTION = 5,
    };
    enum ToastKind {
        SUCCESS_TOAST = 0,
        FAILURE_TOAST = 1,
        INFO_TOAST = 2,
    };

    virtual void showHeadsUp(HeadsUpKind kind, const QString& text) = 0;
    // Stores a toast and returns its id, which withdraws it again.
    virtual QString addToast(const QString& text, ToastKind kind) = 0;
    // Whether the toast is still on show (the user may have closed it).
    virtual bool hasToast(const QString& id) const = 0;
    virtual void removeToast(const QString& id) = 0;
    // Shows or hides the preview of the layout.
    virtual void showPreview(bool show) = 0;

    // A toast through the instance, if there is one; its id, or none.
    static QString toast(const QString& text, ToastKind kind);

    static UserNotices* instance();
    static void setInstance(UserNotices* notices);

protected:
    ~UserNotices();
};
