/*
 * Holds the shared notices object without owning it; its destructor withdraws it, and a toast
 * requested without one returns an empty id.
 */
#include "shell/UserNotices.h"

namespace {
UserNotices* s_notices = nullptr;
} // namespace

UserNotices::~UserNotices()
{
    if (s_notices == this)
        s_notices = nullptr;
}

UserNotices* UserNotices::instance()
{
    return s_notices;
}

void UserNotices::setInstance(UserNotices* notices)
{
    s_notices = notices;
}

QString UserNotices::toast(const QString& text, ToastKind kind)
{
    return s_notices ? s_notices->addToast(text, kind) : QString();
}
