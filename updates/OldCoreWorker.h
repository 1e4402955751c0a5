#pragma once

#include <QGenericArgument>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// What the older core's two update workers share: a thread that runs once, talks to the core through
// the device-state proxy (`SerialHandler`) by blocking queued calls, waits for the device link and
// pauses between steps.
//
// Neither update can be cancelled by the user; a worker only stops early when the application quits
// or its owner deletes it while it runs. Then every pause ends at once, no further call is handed to
// the GUI thread, and a call that is already waiting there is carried out by the stopping thread, so
// neither side waits for the other.
class OldCoreWorker : public QThread
{
    Q_OBJECT

public:
    // Pauses of the link check; the defaults are the ones the core is known to need.
    struct LinkCheck
    {
        int polls = 5;
        int intervalMs = 1000;
    };

    // How long a stopping worker may take before the caller gives up waiting for it.
    static constexpr int STOP_WAIT_MS = 3000;

    explicit OldCoreWorker(QObject* parent = nullptr);
    ~OldCoreWorker() override;

    void setLinkCheck(const LinkCheck& linkCheck);

    // Asks a running worker to end as soon as it can, and waits (at most `timeoutMs`) until it has.
    // GUI thread only. True when the thread is not running any more.
    bool stopAndWait(int timeoutMs = STOP_WAIT_MS);
    bool isStopRequested() const;

protected:
    enum LinkResult { LINK_OPEN, LINK_NOT_DETECTED, LINK_CHECK_STOPPED };

    // The device link as the proxy reports it right now.
    static bool isLinkOpen();
    // Reads the link state `polls` times, `intervalMs` apart, and after the last closed read waits one
    // interval more, so that a link that opens during that last interval is not taken.
    LinkResult waitForOpenLink();
    // Sleeps `ms`; false when the worker was asked to stop meanwhile.
    bool pause(int ms);
    // For the subclasses' destructors: the thread must be over before their members go.
    void stopBeforeDestruction();
    // Invokes the proxy's slot `method` by name and waits until it has run on the GUI thread; false
    // (nothing invoked) once the worker was asked to stop or the application is going down.
    bool invokeOnSerialHandler(const char* method, QGenericArgument argument);

private:
    LinkCheck m_linkCheck;
    std::atomic<bool> m_stopRequested{false};
    QMutex m_pauseMutex;
    QWaitCondition m_pauseCondition;
};
