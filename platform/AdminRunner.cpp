#include "platform/AdminRunner.h"

#include "platform/ToolRun.h"
#include "shell/Logger.h"

#include <QDir>

namespace {

AdminRunner* s_replacement = nullptr;

} // namespace

const QString PkexecAdminRunner::PKEXEC_PROGRAM = QStringLiteral("/usr/bin/pkexec");

AdminRunner* AdminRunner::instance()
{
    static PkexecAdminRunner platformRunner;
    return s_replacement ? s_replacement : &platformRunner;
}

void AdminRunner::setInstance(AdminRunner* runner)
{
    s_replacement = runner;
}

PkexecAdminRunner::PkexecAdminRunner(const QString& pkexecProgram)
    : m_pkexecProgram(pkexecProgram)
{
}

bool PkexecAdminRunner::runAsAdministrator(const QString& program, const QStringList& arguments, int timeoutMs)
{
    // pkexec looks a bare name up in root's search path; only a fixed, absolute program is handed on.
    if (!QDir::isAbsolutePath(program)) {
        Logger::getStream() << Logger::WARNING << "PkexecAdminRunner refuses the relative program " << program
                            << Qt::endl;
        return false;
    }
    const ToolRun::Result result = ToolRun::run(m_pkexecProgram, QStringList{program} + arguments, timeoutMs);
    if (!result.succeeded)
        Logger::getStream() << Logger::WARNING << "PkexecAdminRunner: " << program << " " << result.failure
                            << Qt::endl;
    return result.succeeded;
}
