#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGHUP, SIGINT and SIGTERM into an orderly close on the GUI thread: the POSIX handler only
// writes one byte into the signal's socket pair, and a notifier on the other end runs the slot.
class UnixSignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalHandler(QObject* parent = nullptr);

    // Installs the three POSIX handlers: 0 when all are installed, else 1, 2 or 3 for the first of
    // SIGHUP, SIGINT, SIGTERM that failed. A signal whose socket pair could not be made keeps its
    // default action.
    static int setup_unix_signal_handlers();

    static void hupSignalHandler(int unused);
    static void intSignalHandler(int unused);
    static void termSignalHandler(int unused);

public slots:
    void handleSigHup();
    void handleSigInt();
    void handleSigTerm();

private:
    static void quorvelCleanupSignalHandling(const char* signalName);
    void handleSignal(QSocketNotifier* notifier, int fd, const char* signalName);

    static int sighupFd[2];
    static int sigintFd[2];
    static int sigtermFd[2];

    QSocketNotifier* snHup = nullptr;
    QSocketNotifier* snInt = nullptr;
    QSocketNotifier* snTerm = nullptr;
};
