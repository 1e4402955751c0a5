#include "ServiceScript.h"
#include "ServiceSimulator.h"
#include "ServiceState.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The application starts the service with its own fixed arguments, so a data folder and a script
// for a run of the application are given by these variables instead of options.
const char* const kDataVariable = "FABRANE_SERVICE_SIM_DATA";
const char* const kScriptVariable = "FABRANE_SERVICE_SIM_SCRIPT";

constexpr int kExitBadInput = 2;
constexpr int kExitPortsTaken = 1;

// Takes the key out of the arguments and overwrites it where the kernel shows the command line
// (/proc/<pid>/cmdline) to every user of the machine. The application must keep passing it there,
// so the best the service can do is to make that window as short as it can.
QByteArray takeAuthKey(int argc, char* argv[])
{
    const char* const option = "--useAuth";
    const size_t optionLength = std::strlen(option);
    QByteArray key;
    for (int i = 1; i < argc; ++i) {
        char* value = nullptr;
        if (std::strcmp(argv[i], option) == 0 && i + 1 < argc)
            value = argv[++i];
        else if (std::strncmp(argv[i], option, optionLength) == 0 && argv[i][optionLength] == '=')
            value = argv[i] + optionLength + 1;
        if (!value)
            continue;
        key = QByteArray(value);
        std::memset(value, 0, std::strlen(value));
    }
    return key;
}

// The report file, open for the termination signal's handler, which may only write.
int s_reportDescriptor = -1;

void reportTerminationAndEnd(int)
{
    static const char line[] = "SIGTERM\n";
    if (s_reportDescriptor >= 0 && ::write(s_reportDescriptor, line, sizeof line - 1) < 0) {
        // Nothing left to tell it to.
    }
    ::_exit(0);
}

// A service that ends only on SIGTERM notes the signal in the report, after whatever the connection
// brought before it.
void endOnlyOnSigterm()
{
    const QByteArray report = qgetenv(ServiceSimulator::REPORT_VARIABLE);
    if (!report.isEmpty())
        s_reportDescriptor = ::open(report.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    struct sigaction action {};
    action.sa_handler = reportTerminationAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

int fail(int code, const QString& text)
{
    fprintf(stderr, "service-sim: %s\n", qPrintable(text));
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    // The service belongs to the process that started it: when that one ends without the exit
    // command (killed, crashed), the service ends too instead of holding the fixed ports for good.
    const pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != starter)
        return 0;

    const QByteArray authKey = takeAuthKey(argc, argv);
    if (qEnvironmentVariableIsSet(ServiceSimulator::ENDS_ONLY_ON_SIGTERM_VARIABLE))
        endOnlyOnSigterm();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vellacor Service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in for the Vellacor background service: serves the application's WebSocket link on "
        "127.0.0.1:59177 and pushes device data from UDP port 59178."));
    parser.addHelpOption();
    const QCommandLineOption authOption(QStringLiteral("useAuth"),
                                        QStringLiteral("The key the application must present as \"parentkey\"."),
                                        QStringLiteral("key"));
    const QCommandLineOption buildTypeOption(QStringLiteral("buildType"),
                                             QStringLiteral("Accepted for compatibility; has no effect."),
                                             QStringLiteral("type"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Data folder with the six topic documents (default: $%1, else the built-in demo kit).")
            .arg(QLatin1String(kDataVariable)),
        QStringLiteral("folder"));
    const QCommandLineOption scriptOption(
        QStringLiteral("script"),
        QStringLiteral("JSON-lines script of updates and actuations to replay (default: $%1).")
            .arg(QLatin1String(kScriptVariable)),
        QStringLiteral("file"));
    parser.addOptions({authOption, buildTypeOption, dataOption, scriptOption});
    parser.process(app);

    if (authKey.isEmpty())
        return fail(kExitBadInput, QStringLiteral("--useAuth <key> is required: only the application holding the key "
                                                  "may connect"));

    const QString dataFolder = parser.isSet(dataOption) ? parser.value(dataOption)
                                                        : QString::fromLocal8Bit(qgetenv(kDataVariable));
    ServiceState state;
    QString error;
    if (dataFolder.isEmpty() ? !state.loadDemoKit(&error) : !state.load(dataFolder, &error))
        return fail(kExitBadInput, error);

    const QString scriptPath = parser.isSet(scriptOption) ? parser.value(scriptOption)
                                                          : QString::fromLocal8Bit(qgetenv(kScriptVariable));
    ServiceScript script;
    if (!scriptPath.isEmpty() && !script.load(scriptPath, &error))
        return fail(kExitBadInput, error);

    ServiceSimulator simulator(authKey, &state, script);
    if (!simulator.listen(&error))
        return fail(kExitPortsTaken, error);
    QObject::connect(&simulator, &ServiceSimulator::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    return app.exec();
}
