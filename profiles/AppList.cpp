#include "profiles/AppList.h"

AppList::AppList(const QList<QSharedPointer<App>>& apps)
    : QList<QSharedPointer<App>>(apps)
{
    m_objects.reserve(apps.size());
    for (const QSharedPointer<App>& app : apps)
        m_objects.append(app.data());
}

void AppList::registerMetaType()
{
    static const bool registered = []() {
        qRegisterMetaType<AppList>("AppList");
        // QML turns a value into an array through its sequential view; this one shows the objects.
        QMetaType::registerConverter<AppList, QtMetaTypePrivate::QSequentialIterableImpl>(
            [](const AppList& list) { return QtMetaTypePrivate::QSequentialIterableImpl(&list.m_objects); });
        // Receivers that read the value as the plain list (QSignalSpy, QVariant::value) still can.
        QMetaType::registerConverter<AppList, QList<QSharedPointer<App>>>(
            [](const AppList& list) { return QList<QSharedPointer<App>>(list); });
        return true;
    }();
    Q_UNUSED(registered)
}
