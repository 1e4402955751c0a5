#pragma once

#include "profiles/App.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>

// The applications that the application list's signals carry. To C++ it is the list of shared
// applications; QML, which can't read shared pointers, reads it as an array of the application
// objects themselves (the list registers itself with the meta-type system for that).
class AppList : public QList<QSharedPointer<App>>
{
public:
    AppList() = default;
    AppList(const QList<QSharedPointer<App>>& apps);

    // Once per process, before a list reaches QML or a queued connection.
    static void registerMetaType();

private:
    // The same applications as plain objects, for QML's reading.
    QList<QObject*> m_objects;
};

Q_DECLARE_METATYPE(AppList)
