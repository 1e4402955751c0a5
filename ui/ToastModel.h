/*
 * Bundles a toast's id, text and type into one value that a QVariant can carry.
 */
#pragma once

#include "ui/ToastController.h"

#include <QMetaType>
#include <QString>

// One toast as QML reads it from ToastController::getToast.
class ToastModel
{
    // A gadget exposes its properties without being a QObject.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(ToastController::ToastType type MEMBER type)

public:
    QString id;
    QString message;
    ToastController::ToastType type = ToastController::INFO;
};

Q_DECLARE_METATYPE(ToastModel)
