/*
 * Runs a child process that prints an XML report of applications and turns its output into a
 * filtered list. fetchApps() stores the filter and starts the process; the finished signal leads
 * to appFetcherProcessFinished(), which parses the complete output with that stored filter and
 * emits didFetchApps(). A failed run is logged and emits nothing, so a receiver cannot count on
 * one answer per request. reportInstalledVersions() is a separate step that works on a list
 * already fetched.
 */
#include "profiles/System.h"

#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"

#include "BuildSettings.h"

#include <QXmlStreamReader>

namespace {

const QStringList kReportArguments = {QStringLiteral("-detailLevel"), QStringLiteral("mini"),
                                      QStringLiteral("SPApplicationsDataType"), QStringLiteral("-xml")};
// The helper that writes the same report from the desktop entries, built beside the executable.
const QString kDesktopEntryReportHelper = QStringLiteral("./fabrane-installed-apps");
constexpr int kTerminateWaitMs = 1000;

const QString kKey = QStringLiteral("key");
const QString kDict = QStringLiteral("dict");
const QString kArray = QStringLiteral("array");
const QString kItems = QStringLiteral("_items");
const QString kName = QStringLiteral("_name");
const QString kPath = QStringLiteral("path");
const QString kVersion = QStringLiteral("version");
const QString kLastModified = QStringLiteral("lastModified");

// Reads up to and including the first token that `stop` accepts; false when the input ended (or
// broke) first.
template <typename Stop>
bool readUntil(QXmlStreamReader& xml, Stop stop)
{
    // readNext() comes before the test, so the token the reader stands on at the call is not
    // tested and a repeated call moves on to a later match.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.hasError() && stop())
            return true;
    }
    return false;
}

} // namespace

System* System::_instance = nullptr;

System* System::getInstance(QObject* parent)
{
    if (!_instance)
        _instance = new System(parent);
    return _instance;
}

QString System::reportProgram()
{
    const QString configured = QStringLiteral(FABRANE_APP_SCAN_PROGRAM);
    // A program named in the build settings wins on every platform.
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_MACOS
    return QStringLiteral("system_profiler");
#else
    return OSUtilities::absoluteFilePath(kDesktopEntryReportHelper);
#endif
}

System::System(QObject* parent, const QString& program)
    : QObject(parent)
    , m_filter(QStringLiteral(".*"), Qt::CaseSensitive, QRegExp::RegExp)
{
    // Queued connections copy their arguments by run-time type, which needs both types registered.
    qRegisterMetaType<System::Application>();
    qRegisterMetaType<QList<System::Application>>();
    m_process.setProgram(program.isEmpty() ? reportProgram() : program);
    m_process.setArguments(kReportArguments);
    connect(&m_process, SIGNAL(finished(int, QProcess::ExitStatus)), this,
            SLOT(appFetcherProcessFinished(int, QProcess::ExitStatus)));
}

System::~System()
{
    // No finished signal may reach a half-destroyed object.
    disconnect(&m_process, SIGNAL(finished(int, QProcess::ExitStatus)), this,
               SLOT(appFetcherProcessFinished(int, QProcess::ExitStatus)));
    // terminate() only asks the program to end, so it gets up to a second to do so; the QProcess
    // destructor kills whatever still runs after that.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(kTerminateWaitMs);
    }
    // An instance made directly through the constructor must not clear the pointer to the
    // singleton.
    if (_instance == this)
        _instance = nullptr;
}

void System::fetchApps(const QRegExp& filter)
{
    if (m_process.state() != QProcess::NotRunning)
        return;
    // Set only after the check above: the filter is read when the process ends, so changing it
    // during a run would apply the new pattern to the old request.
    m_filter = filter;
    m_process.start(QIODevice::ReadWrite);
}

// The names One and Two give the pattern ^Adobe (One|Two). It has no end anchor, so "Adobe One
// Classic" matches too, while the ^ rejects a text with "Adobe" further in. An empty list gives
// ^Adobe (), which accepts whatever begins with "Adobe ".
void System::fetchAdobeApps(const QStringList& names)
{
    // The names go in as they are: the list is the shell's own, never outside input.
    fetchApps(QRegExp(QStringLiteral("^Adobe (") + names.join(QLatin1Char('|')) + QLatin1Char(')'),
                      Qt::CaseInsensitive, QRegExp::RegExp));
}

void System::appFetcherProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // A crash and a non-zero exit code both count as failure, and the output of such a run is not
    // parsed because it may be cut short.
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        const QByteArray errorOutput = m_process.readAllStandardError();
        Logger::getStream() << Logger::CRITICAL
                            << "System::appFetcherProcessFinished() could not fetch installed application information"
                            << Qt::endl;
        Logger::getStream() << Logger::CRITICAL << m_process.program() << " failed with error code " << exitCode
                            << Qt::endl;
        Logger::getStream() << Logger::CRITICAL << "STDERR: " << QString::fromLatin1(errorOutput.constData())
                            << Qt::endl;
        return;
    }
    emit didFetchApps(parseApps(m_process.readAllStandardOutput(), m_filter));
}

// Relies on the report's layout, where a key element comes directly before the element with its
// value: the key "_items", then an array of dictionaries, one per application. The reader only
// moves forward, so each step continues where the last one stopped.
QList<System::Application> System::parseApps(const QByteArray& output, const QRegExp& filter) const
{
    QXmlStreamReader xml(output);
    QList<Application> apps;

    // The first test itself reads one token further, from the start of a key element to its text.
    // Without the list the loop below is skipped and the result is empty.
    const bool listFound = readUntil(xml, [&xml]() {
        if (!xml.isStartElement() || xml.name() != kKey)
            return false;
        xml.readNext();
        return xml.text() == kItems;
    }) && readUntil(xml, [&xml]() { return xml.isStartElement() && xml.name() == kArray; });

    while (listFound && readUntil(xml, [&xml]() { return xml.isStartElement() && xml.name() == kDict; })) {
        Application app;
        // The first end of a dictionary closes the entry, also a nested one's.
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == kDict)
                break;
            if (!xml.isStartElement() || xml.name() != kKey)
                continue;
            xml.readNext();
            const QString key = xml.text().toString();
            // Three keys select a string member to fill and the date is converted separately. Any
            // other key is passed over, and the outer loop then skips its value.
            QString* field = key == kName ? &app.name : key == kPath ? &app.path : key == kVersion ? &app.version : nullptr;
            const bool dated = key == kLastModified;
            if (!field && !dated)
                continue;
            // Passes the value's start tag and any indentation to reach its text. False means that
            // the input ended or broke within the entry.
            if (!readUntil(xml, [&xml]() { return xml.isCharacters() && !xml.isWhitespace(); }))
                break;
            // Only the first ten characters, the yyyy-MM-dd part of an ISO time, are read, so time
            // of day and zone are dropped. Text of another form gives an invalid QDate.
            if (field)
                *field = xml.text().toString();
            else
                app.lastModified = QDate::fromString(xml.text().left(10).toString(), Qt::ISODate);
        }
        // The entry is incomplete at this point and must not reach the filter.
        if (xml.hasError())
            break;
        // indexIn() searches anywhere in the text, so a pattern has to bring its own anchors.
        if (filter.indexIn(app.name) != -1 || filter.indexIn(app.path) != -1)
            apps.append(app);
    }

    // One error discards the entries already read as well, so a partial list is not taken for a
    // full one. The finished slot still emits this empty result, unlike after a failed run.
    if (xml.hasError()) {
        Logger::getStream() << Logger::WARNING << "Could not parse system_profiler XML source" << Qt::endl;
        Logger::getStream() << Logger::WARNING << "Error: " << xml.errorString() << Qt::endl;
        return {};
    }
    return apps;
}

void System::reportInstalledVersions(const QList<Application>& apps, const QStringList& names)
{
    QMap<QString, QString> versions;
    for (const QString& name : names) {
        for (const Application& app : apps) {
            // A match without a version does not end the search, so a later one can still supply
            // it. For the name One, "Adobe One Classic" with version 13.2 gives "One Version" =
            // "13.2".
            if (!app.version.isEmpty() && app.name.contains(name, Qt::CaseInsensitive)) {
                versions.insert(name + QStringLiteral(" Version"), app.version);
                break;
            }
        }
    }
    AnalyticsReporter* analytics = AnalyticsReporter::reporter();
    if (versions.isEmpty() || !analytics)
        return;
    analytics->sendUserProperties(QuorvelDefinitions::SYSTEM_INFO, versions);
    Logger::getStream() << Logger::INFO << "Sent installed Adobe application report (" << versions.size() << " apps)."
                        << Qt::endl;
}
