/*
 * Holds the toasts in a map keyed by id and announces each change by signal, so mirroring views
 * need not poll. Positions follow the sorted ids, which are random: an index says nothing about
 * age and can shift with any insertion or removal. The id is therefore the lasting handle to a
 * toast.
 */
#include "ui/ToastController.h"

#include "shell/Logger.h"

#include <QUuid>

ToastController* ToastController::_instance = nullptr;

ToastController::ToastController(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ToastModel>("ToastModel");
    // The signals carry the type by value; spies and queued receivers need it by name.
    qRegisterMetaType<ToastController::ToastType>("ToastController::ToastType");
}

ToastController::~ToastController() = default;

ToastController* ToastController::getInstance()
{
    if (!_instance)
        _instance = new ToastController(nullptr);
    return _instance;
}

QString ToastController::addToast(const QString& text, const ToastController::ToastType& type)
{
    ToastModel toast;
    toast.id = QUuid::createUuid().toString();
    toast.message = text;
    toast.type = type;
    toasts.insert(toast.id, toast);
    // Emitted after the insert, so a directly connected receiver already finds the toast in the
    // list.
    emit toastAdded(toast.id, text, type);
    return toast.id;
}

void ToastController::removeToast(const QString& id)
{
    if (toasts.remove(id) == 0)
        Logger::getStream() << Logger::WARNING << "Failed to remove toast, could not find a toast with the given ID"
                            << Qt::endl;
    emit toastRemoved(id);
}

int ToastController::toastCount() const
{
    return toasts.size();
}

ToastModel ToastController::getToast(int index) const
{
    // With two toasts, 0 and 1 pass, while -1 and 2 are turned away.
    if (index < 0 || index >= toasts.size())
        return ToastModel();
    return *std::next(toasts.cbegin(), index);
}

bool ToastController::hasToast(const QString& id) const
{
    return toasts.contains(id);
}
