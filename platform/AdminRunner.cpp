/*
 * Runs a program as administrator by passing it to pkexec through ToolRun, and reduces the outcome
 * to a bool, logging the reason for a failure. Callers get their runner from instance(), which
 * prefers a replacement over the built-in one.
 */
#include "platform/AdminRunner.h"

#include "platform/ToolRun.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdminRunner, "fabrane.platform.adminrunner")

namespace {

AdminRunner* s_replacement = nullptr;

} // namespace

const QString PkexecAdminRunner::PKEXEC_PROGRAM = QStringLiteral("/usr/bin/pkexec");

AdminRunner* AdminRunner::instance()
{
    // Made on the first call, because its constructor copies PKEXEC_PROGRAM, which must be
    // initialised by then.
    static PkexecAdminRunner platformRunner;
    return s_replacement ? s_replacement : &platformRunner;
}

void AdminRunner::setInstance(AdminRunner* runner)
{
    // Only the pointer is kept, so null must be set before the replacement is destroyed.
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
        qCWarning(lcAdminRunner).noquote().nospace() << "PkexecAdminRunner refuses the relative program " << program;
        return false;
    }
    const ToolRun::Result result = ToolRun::run(m_pkexecProgram, QStringList{program} + arguments, timeoutMs);
    if (!result.succeeded)
        qCWarning(lcAdminRunner).noquote().nospace() << "PkexecAdminRunner: " << program << " " << result.failure;
    return result.succeeded;
}
