#include "platform/ToolRun.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

// A tool that talks a lot must not fill the log: only the start of its error output is kept.
constexpr int kMaxErrorOutput = 400;

} // namespace

ToolRun::Result ToolRun::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(timeoutMs)) {
        result.failure = QStringLiteral("could not be started: ") + process.errorString();
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // Nothing is ever typed into a tool; one that asks for input ends instead of waiting.
    process.closeWriteChannel();
    const int remainingMs = qMax(0, timeoutMs - int(elapsed.elapsed()));
    if (!process.waitForFinished(remainingMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.failure = QStringLiteral("did not end within %1 ms").arg(timeoutMs);
        return result;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        result.failure = QStringLiteral("crashed");
        return result;
    }
    if (process.exitCode() != 0) {
        const QString errorOutput =
            QString::fromLocal8Bit(process.readAllStandardError().left(kMaxErrorOutput)).simplified();
        result.failure = QStringLiteral("exited with code %1: %2").arg(process.exitCode()).arg(errorOutput);
        return result;
    }
    result.succeeded = true;
    return result;
}
