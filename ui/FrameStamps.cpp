/*
 * Installs one event filter on the application object and lets it append a time to the open file
 * whenever a QQuickWidget is about to paint.
 */
#include "ui/FrameStamps.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QQuickWidget>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

FrameStamps::FrameStamps(int descriptor)
    : QObject(QCoreApplication::instance())
    , m_descriptor(descriptor)
{
}

void FrameStamps::installFromEnvironment()
{
    // Set only after the file has opened, so a later call can try again after a failure, while a
    // success is never repeated.
    static bool installed = false;
    const QByteArray path = qgetenv(VARIABLE);
    if (installed || path.isEmpty() || !QCoreApplication::instance())
        return;
    // Only ever a file of this user's own: never through a link.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return;
    installed = true;
    // The filter's parent is the application, which deletes it at its own end.
    QCoreApplication::instance()->installEventFilter(new FrameStamps(descriptor));
}

bool FrameStamps::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && qobject_cast<QQuickWidget*>(watched)) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const QByteArray line = QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n';
        if (::write(m_descriptor, line.constData(), size_t(line.size())) < 0) {
            // A stamp that cannot be written is only a missing figure.
        }
    }
    // Passes the event on, so the widget still paints.
    return QObject::eventFilter(watched, event);
}
