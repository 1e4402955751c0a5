#pragma once

#include <QString>
#include <QStringList>

// Runs one program with administrator rights, after the system has asked the user for them. A plain
// interface, so that tests can see what would be run, and refuse, without any password prompt.
class AdminRunner
{
public:
    virtual ~AdminRunner() = default;

    // Runs the absolute path `program` with exactly `arguments` as the administrator; true when it
    // ran and exited with 0 within `timeoutMs`. The user's refusal counts as a failure.
    virtual bool runAsAdministrator(const QString& program, const QStringList& arguments, int timeoutMs) = 0;

    // The runner in use: the one a test set, else the platform's own; never null.
    static AdminRunner* instance();
    // Replaces the runner (tests); null restores the platform's own. The caller keeps ownership.
    static void setInstance(AdminRunner* runner);
};

// The platform's runner: polkit's pkexec, which asks through the desktop's authentication agent.
class PkexecAdminRunner : public AdminRunner
{
public:
    static const QString PKEXEC_PROGRAM;

    // `pkexecProgram`: another program with pkexec's command line (tests).
    explicit PkexecAdminRunner(const QString& pkexecProgram = PKEXEC_PROGRAM);

    bool runAsAdministrator(const QString& program, const QStringList& arguments, int timeoutMs) override;

private:
    QString m_pkexecProgram;
};
