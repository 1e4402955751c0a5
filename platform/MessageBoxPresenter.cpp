/*
 * Shows modal message boxes through a QMessageBox built for each call, unless setInstance has put
 * another presenter in its place.
 */
#include "platform/MessageBoxPresenter.h"

namespace {

class WidgetMessageBoxPresenter : public MessageBoxPresenter
{
public:
    QMessageBox::StandardButton exec(const Message& message) override
    {
        QMessageBox box(message.icon, message.title, message.text, message.buttons);
        box.setInformativeText(message.informativeText);
        box.exec();
        return box.standardButton(box.clickedButton());
    }
};

// Not owned: whoever sets it must set null before destroying it, or instance() hands out a
// dangling pointer.
MessageBoxPresenter* s_replacement = nullptr;

} // namespace

MessageBoxPresenter* MessageBoxPresenter::instance()
{
    static WidgetMessageBoxPresenter platformPresenter;
    return s_replacement ? s_replacement : &platformPresenter;
}

void MessageBoxPresenter::setInstance(MessageBoxPresenter* presenter)
{
    s_replacement = presenter;
}
