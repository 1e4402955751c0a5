#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

// One application as a list of running applications shows it; owned by the UserApplicationList that
// holds it.
struct UserApplication
{
    qint64 pointer = 0; // an opaque number of the application, handed out unchanged
    QString title;
    QPixmap iconData;
    QString icon; // the icon's location
    QString executable;
    QString path;
};

Q_DECLARE_METATYPE(UserApplication*)
