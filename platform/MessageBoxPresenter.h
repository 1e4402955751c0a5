#pragma once

#include <QMessageBox>
#include <QString>

// Modal message boxes without a parent window. A plain interface, so that tests can answer them
// instead of a user.
class MessageBoxPresenter
{
public:
    struct Message
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    };

    virtual ~MessageBoxPresenter() = default;

    // Shows the message and returns once it is dismissed, with the button that dismissed it
    // (QMessageBox::NoButton when it was closed otherwise).
    virtual QMessageBox::StandardButton exec(const Message& message) = 0;

    // The presenter in use: the one a test set, else the platform's own; never null.
    static MessageBoxPresenter* instance();
    // Replaces the presenter (tests); null restores the platform's own. The caller keeps ownership.
    static void setInstance(MessageBoxPresenter* presenter);
};
