/*
 * Routes detached starts to QProcess unless a replacement launcher is set.
 */
#include "platform/ProcessLauncher.h"

#include <QProcess>

namespace {

class DetachedProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

// Not owned: whoever sets it must reset it to null before destroying that launcher, or instance()
// returns a dangling pointer.
ProcessLauncher* s_replacement = nullptr;

} // namespace

ProcessLauncher* ProcessLauncher::instance()
{
    static DetachedProcessLauncher platformLauncher;
    return s_replacement ? s_replacement : &platformLauncher;
}

void ProcessLauncher::setInstance(ProcessLauncher* launcher)
{
    s_replacement = launcher;
}
