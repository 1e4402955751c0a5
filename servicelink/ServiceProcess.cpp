#include "servicelink/ServiceProcess.h"

#include "shell/Logger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// How long the shut-down waits for the service to end after asking it to terminate.
constexpr int kTerminateWaitMs = 3000;

const QString kServiceOutputPrefix = QStringLiteral("[BRENIX] ");

} // namespace

ServiceProcess::ServiceProcess(const QString& program, const QByteArray& authKey, QObject* parent)
    : QObject(parent)
{
    m_serviceProcess = new QProcess(this);
    m_serviceProcess->setProgram(program);
    m_serviceProcess->setArguments({QStringLiteral("--useAuth"), QString::fromLatin1(authKey),
                                    QStringLiteral("--buildType"), QStringLiteral("external")});
    m_serviceProcess->setWorkingDirectory(QFileInfo(program).absolutePath());

    connect(m_serviceProcess, &QProcess::readyReadStandardOutput, this,
            [this]() { logServiceOutput(m_serviceProcess->readAllStandardOutput()); });
    connect(m_serviceProcess, &QProcess::readyReadStandardError, this,
            [this]() { logServiceOutput(m_serviceProcess->readAllStandardError()); });
    connect(m_serviceProcess, &QProcess::started, this, []() {
        Logger::getStream() << Logger::INFO << "Brenix process started." << Qt::endl;
    });
    connect(m_serviceProcess, &QProcess::errorOccurred, this, [](QProcess::ProcessError error) {
        Logger::getStream() << Logger::CRITICAL << "Brenix process error! Code: " << static_cast<int>(error)
                            << Qt::endl;
    });
    connect(m_serviceProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ServiceProcess::finished);
}

void ServiceProcess::start()
{
    if (m_serviceProcess->state() == QProcess::NotRunning)
        m_serviceProcess->start(QIODevice::ReadWrite);
}

void ServiceProcess::stopReporting()
{
    m_serviceProcess->disconnect(this);
}

void ServiceProcess::waitForServiceToTakeTheClose()
{
    // The service ends on the exit command. One that ends on SIGTERM instead would never see the close
    // frame still on its way: it gets a moment to take it before it is asked to end.
    if (m_serviceProcess->state() == QProcess::NotRunning)
        return;
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        m_serviceProcess->waitForFinished(CLOSE_WAIT_MS);
        return;
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_serviceProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
            &QEventLoop::quit);
    timeout.start(CLOSE_WAIT_MS);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ServiceProcess::terminate()
{
    if (m_serviceProcess->state() != QProcess::NotRunning) {
        m_serviceProcess->terminate();
        if (!m_serviceProcess->waitForFinished(kTerminateWaitMs)) {
            m_serviceProcess->kill();
            m_serviceProcess->waitForFinished(kTerminateWaitMs);
        }
    }
}

void ServiceProcess::logServiceOutput(const QByteArray& output)
{
    // Lines are not reassembled across reads: a line that arrives in two reads is logged as two.
    const QList<QByteArray> pieces = output.split('\n');
    for (const QByteArray& piece : pieces) {
        if (!piece.isEmpty())
            Logger::getStream() << Logger::INFO << kServiceOutputPrefix << QString::fromUtf8(piece) << Qt::endl;
    }
}
