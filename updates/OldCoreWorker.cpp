#include "updates/OldCoreWorker.h"

#include "servicelink/SerialHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QMutexLocker>

OldCoreWorker::OldCoreWorker(QObject* parent)
    : QThread(parent)
{
    // Quitting ends the GUI thread's event loop; a worker still waiting for it there would never be
    // answered, and the process would end with the thread running.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this]() { stopAndWait(); });
}

OldCoreWorker::~OldCoreWorker()
{
    stopBeforeDestruction();
}

void OldCoreWorker::stopBeforeDestruction()
{
    // Every wait of a stopping worker is short, so this only falls back to an open-ended wait when
    // something outside it hangs; destroying a running thread would abort the process.
    if (!stopAndWait())
        wait();
}

void OldCoreWorker::setLinkCheck(const LinkCheck& linkCheck)
{
    m_linkCheck = linkCheck;
}

bool OldCoreWorker::isStopRequested() const
{
    return m_stopRequested;
}

bool OldCoreWorker::stopAndWait(int timeoutMs)
{
    if (!isRunning())
        return true;
    {
        QMutexLocker locker(&m_pauseMutex);
        m_stopRequested = true;
        m_pauseCondition.wakeAll();
    }
    SerialHandler* handler = SerialHandler::_instance;
    const bool onHandlerThread = handler && handler->thread() == QThread::currentThread();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!wait(10)) {
        // A call the worker handed over just before it saw the request waits for this very thread.
        if (onHandlerThread)
            QCoreApplication::sendPostedEvents(handler, QEvent::MetaCall);
        if (elapsed.hasExpired(timeoutMs))
            return false;
    }
    return true;
}

bool OldCoreWorker::isLinkOpen()
{
    return SerialHandler::getInstance()->state == SerialHandler::OPEN;
}

OldCoreWorker::LinkResult OldCoreWorker::waitForOpenLink()
{
    for (int poll = 0; poll < m_linkCheck.polls; ++poll) {
        if (poll > 0 && !pause(m_linkCheck.intervalMs))
            return LINK_CHECK_STOPPED;
        if (isLinkOpen())
            return LINK_OPEN;
    }
    return pause(m_linkCheck.intervalMs) ? LINK_NOT_DETECTED : LINK_CHECK_STOPPED;
}

bool OldCoreWorker::pause(int ms)
{
    QMutexLocker locker(&m_pauseMutex);
    QDeadlineTimer deadline(ms);
    while (!m_stopRequested) {
        if (!m_pauseCondition.wait(&m_pauseMutex, deadline))
            break;
    }
    return !m_stopRequested;
}

bool OldCoreWorker::invokeOnSerialHandler(const char* method, QGenericArgument argument)
{
    if (m_stopRequested || !QCoreApplication::instance() || QCoreApplication::closingDown())
        return false;
    return QMetaObject::invokeMethod(SerialHandler::getInstance(), method, Qt::BlockingQueuedConnection, argument);
}
