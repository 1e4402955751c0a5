#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class ToastModel;

// The toasts currently on show: lasting conditions (an offered firmware update, a service that stopped
// responding) that stay until the user closes them or their owner removes them. Every tab's toast list
// mirrors this one list, so closing a toast in one tab closes it everywhere.
class ToastController : public QObject
{
    Q_OBJECT

public:
    enum ToastType : int {
        SUCCESS = 0,
        FAILURE = 1,
        INFO = 2,
    };
    Q_ENUM(ToastType)

    // QML creates instances only to name the ToastType values; the toasts live in getInstance().
    explicit ToastController(QObject* parent = nullptr);
    ~ToastController() override;

    // The process-wide list, created without parent on the first call and never deleted.
    static ToastController* getInstance();
    static ToastController* _instance;

    // Stores a toast under a fresh id (a random UUID with braces) and returns that id; callers keep it
    // when they may want to withdraw the toast later.
    Q_INVOKABLE QString addToast(const QString& text, const ToastController::ToastType& type);
    // Removes the toast with that id; toastRemoved(id) is emitted even when there was none.
    Q_INVOKABLE void removeToast(const QString& id);
    Q_INVOKABLE int toastCount() const;
    // The toast at that position in id order; outside the list an empty INFO toast.
    Q_INVOKABLE ToastModel getToast(int index) const;
    // Whether a toast with that id is still on show (the user may have closed it).
    Q_INVOKABLE bool hasToast(const QString& id) const;

signals:
    void toastAdded(QString id, QString message, ToastController::ToastType type);
    void toastRemoved(QString id);

private:
    QMap<QString, ToastModel> toasts;
};

// ToastModel needs the complete ToastType, and the map above a complete ToastModel wherever it is used.
#include "ui/ToastModel.h"
