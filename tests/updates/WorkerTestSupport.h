#pragma once

#include "ServiceTestDoubles.h"

#include "shell/SessionBreadcrumbs.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>

// What a worker reported, in the order it reported it: each signal as one text ("connected",
// "progress Erasing... 33", "error <text> | <version>", ...), collected on the GUI thread.
class WorkerEvents : public QObject
{
public:
    template<typename Worker>
    void follow(Worker* worker)
    {
        connect(worker, &Worker::connected, this, [this]() { events.append(QStringLiteral("connected")); });
        connect(worker, &Worker::connectedNotDetected, this,
                [this]() { events.append(QStringLiteral("not detected")); });
        connect(worker, &Worker::updateProgress, this, [this](const QString& status, unsigned char progress) {
            events.append(QStringLiteral("progress %1 %2").arg(status).arg(progress));
        });
    }

    QStringList events;
};

// Every breadcrumb written from now on, from any thread.
class Breadcrumbs
{
public:
    Breadcrumbs()
    {
        QMutexLocker locker(&mutex());
        written().clear();
        SessionBreadcrumbs::setObserver(&Breadcrumbs::observe);
    }
    ~Breadcrumbs() { SessionBreadcrumbs::setObserver(nullptr); }

    // Those that name `word`: the worker's own, without the link's and the layout's.
    QStringList about(const QString& word) const
    {
        QMutexLocker locker(&mutex());
        return written().filter(word);
    }

private:
    static void observe(const QString& state)
    {
        QMutexLocker locker(&mutex());
        written().append(state);
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& written()
    {
        static QStringList list;
        return list;
    }
};

// What the service received since the last look, without the layout requests that the link's opening
// makes and the analytics events; false when the service could not be reached.
inline bool takeDeviceCommands(ConnectedServiceLink& link, QList<QByteArray>* commands)
{
    QList<QByteArray> all;
    if (!link.take(&all))
        return false;
    commands->clear();
    for (const QByteArray& message : qAsConst(all)) {
        if (!message.startsWith("{\"get\":") && !message.startsWith("{\"sendAnalytics\":"))
            commands->append(message);
    }
    return true;
}
