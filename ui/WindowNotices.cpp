/*
 * Forwards notices raised through the UserNotices interface to the window's singletons, fetching
 * them at each call instead of holding pointers. Toast ids pass through unchanged, so the id from
 * addToast is the one hasToast and removeToast expect.
 */
#include "ui/WindowNotices.h"

#include "ui/HeadsUpDisplay.h"
#include "ui/PreviewLayoutDialog.h"
#include "ui/ToastController.h"

// addToast converts the kind by number alone, so a renumbered enum must stop the build here.
static_assert(int(UserNotices::SUCCESS_TOAST) == int(ToastController::SUCCESS)
                  && int(UserNotices::FAILURE_TOAST) == int(ToastController::FAILURE)
                  && int(UserNotices::INFO_TOAST) == int(ToastController::INFO),
              "the toast kinds name the toast list's types");

void WindowNotices::install()
{
    // Static, because the pointer handed over below must outlive this call.
    static WindowNotices notices;
    UserNotices::setInstance(&notices);
}

void WindowNotices::showHeadsUp(HeadsUpKind kind, const QString& text)
{
    HeadsUpDisplay::getInstance()->show(kind, text);
}

QString WindowNotices::addToast(const QString& text, ToastKind kind)
{
    return ToastController::getInstance()->addToast(text, static_cast<ToastController::ToastType>(kind));
}

bool WindowNotices::hasToast(const QString& id) const
{
    return ToastController::getInstance()->hasToast(id);
}

void WindowNotices::removeToast(const QString& id)
{
    ToastController::getInstance()->removeToast(id);
}

void WindowNotices::showPreview(bool show)
{
    if (show)
        PreviewLayoutDialog::getInstance()->show();
    else
        PreviewLayoutDialog::getInstance()->hide();
}
