#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

// The service process of one client: launched with the client's key, its output logged line by line,
// its start and errors logged, and its end reported. It is asked to end only by the client's shut-down.
class ServiceProcess : public QObject
{
    Q_OBJECT

public:
    // How long the shut-down waits for the service to end by itself after the exit command and the
    // close frame, before it terminates it.
    static constexpr int CLOSE_WAIT_MS = 500;

    ServiceProcess(const QString& program, const QByteArray& authKey, QObject* parent = nullptr);

    // Launches the process unless it runs already.
    void start();
    QProcess::ProcessState state() const { return m_serviceProcess->state(); }
    qint64 processId() const { return m_serviceProcess->processId(); }
    QString program() const { return m_serviceProcess->program(); }

    // The process's output, errors and end reach nobody any more: the shut-down has begun.
    void stopReporting();
    // Gives a running service its bounded moment to take the close frame and end by itself.
    void waitForServiceToTakeTheClose();
    // Terminates a service that still runs, and kills it when it does not end in time.
    void terminate();

signals:
    void finished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void logServiceOutput(const QByteArray& output);

    QProcess* m_serviceProcess = nullptr;
};
