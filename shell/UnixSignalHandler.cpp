/*
 * Carries three termination signals out of signal context into the event loop. The constructor
 * must run before setup_unix_signal_handlers(), because a pair still at -1 gets no handler. Each
 * handler writes to end 0 of its static pair; the notifier on end 1 then leads to handleSignal(),
 * which takes one byte and closes the main window or quits the application.
 */
#include "shell/UnixSignalHandler.h"

#include "shell/Logger.h"
#include "shell/MainWindowHandle.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// Static because a POSIX handler receives only the signal number. End 0 is written in signal
// context, end 1 is watched by the notifier; -1 means there is no pair.
int UnixSignalHandler::sighupFd[2] = {-1, -1};
int UnixSignalHandler::sigintFd[2] = {-1, -1};
int UnixSignalHandler::sigtermFd[2] = {-1, -1};

namespace {

bool createPair(int (&fds)[2])
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        fds[0] = fds[1] = -1;
        return false;
    }
    // A burst of signals must never block the handler: a full pair already holds a wake-up.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return true;
}

void writeWakeUp(int fd)
{
    // The interrupted code may be about to read errno, so a failed write here must not change it.
    // Only async-signal-safe calls are allowed in this function.
    const int savedErrno = errno;
    const char a = 1;
    if (::write(fd, &a, sizeof a) < 0) {
        // Nothing more can be done in signal context.
    }
    errno = savedErrno;
}

int installHandler(int signalNumber, void (*handler)(int), const int (&fds)[2])
{
    // A missing pair counts as success, so setup goes on to the next signal.
    if (fds[0] < 0)
        return 0;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls that support it resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

UnixSignalHandler::UnixSignalHandler(QObject* parent)
    : QObject(parent)
{
    if (!createPair(sighupFd))
        Logger::getStream() << "Couldn't create HUP socketpair" << Qt::endl;
    if (!createPair(sigintFd))
        Logger::getStream() << "Couldn't create INT socketpair" << Qt::endl;
    if (!createPair(sigtermFd))
        Logger::getStream() << "Couldn't create TERM socketpair" << Qt::endl;

    if (sighupFd[1] >= 0) {
        snHup = new QSocketNotifier(sighupFd[1], QSocketNotifier::Read, this);
        connect(snHup, &QSocketNotifier::activated, this, &UnixSignalHandler::handleSigHup);
    }
    if (sigintFd[1] >= 0) {
        snInt = new QSocketNotifier(sigintFd[1], QSocketNotifier::Read, this);
        connect(snInt, &QSocketNotifier::activated, this, &UnixSignalHandler::handleSigInt);
    }
    if (sigtermFd[1] >= 0) {
        snTerm = new QSocketNotifier(sigtermFd[1], QSocketNotifier::Read, this);
        connect(snTerm, &QSocketNotifier::activated, this, &UnixSignalHandler::handleSigTerm);
    }
}

int UnixSignalHandler::setup_unix_signal_handlers()
{
    // Stops at the first failure; handlers installed before it stay in place.
    if (installHandler(SIGHUP, hupSignalHandler, sighupFd) != 0)
        return 1;
    if (installHandler(SIGINT, intSignalHandler, sigintFd) != 0)
        return 2;
    if (installHandler(SIGTERM, termSignalHandler, sigtermFd) != 0)
        return 3;
    return 0;
}

void UnixSignalHandler::hupSignalHandler(int)
{
    writeWakeUp(sighupFd[0]);
}

void UnixSignalHandler::intSignalHandler(int)
{
    writeWakeUp(sigintFd[0]);
}

void UnixSignalHandler::termSignalHandler(int)
{
    writeWakeUp(sigtermFd[0]);
}

void UnixSignalHandler::handleSigHup()
{
    handleSignal(snHup, sighupFd[1], "SIGHUP");
}

void UnixSignalHandler::handleSigInt()
{
    handleSignal(snInt, sigintFd[1], "SIGINT");
}

void UnixSignalHandler::handleSigTerm()
{
    handleSignal(snTerm, sigtermFd[1], "SIGTERM");
}

void UnixSignalHandler::handleSignal(QSocketNotifier* notifier, int fd, const char* signalName)
{
    // Bytes still waiting would activate the notifier again if closing the window ran a nested
    // event loop.
    notifier->setEnabled(false);
    Logger::getStream() << signalName << " signal caught" << Qt::endl;
    char byte;
    // Takes one byte per activation: three signals in a burst leave three bytes, so the slot runs
    // three times. A failed read is logged and the close still goes ahead.
    if (::read(fd, &byte, sizeof byte) < 0)
        Logger::getStream() << Logger::WARNING << signalName << " wake-up could not be read" << Qt::endl;
    quorvelCleanupSignalHandling(signalName);
    notifier->setEnabled(true);
}

void UnixSignalHandler::quorvelCleanupSignalHandling(const char* signalName)
{
    // Before the main window exists, or after its clean-up, there is nothing to close: the
    // application quits directly (queued, so that it also works before the event loop runs).
    if (MainWindowHandle* window = MainWindowHandle::instance())
        window->forceClose();
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    Logger::getStream() << signalName << " signal handling finished" << Qt::endl;
}
