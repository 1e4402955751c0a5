/*
 * Lists, sorts out and trims the entries of the log folder, and supplies the labels, client id and
 * upload addresses that go with reports. getLogFiles() asks the live logger for the folder, or
 * takes the default path when there is none, and leaves out links, crash reports and the current
 * log; cleanUpLogDirectory() deletes from that list. The crash-report flag and the two addresses
 * are static, so the whole process shares them and they end with it, while the client id lasts in
 * QSettings.
 */
#include "shell/LogUtilities.h"

#include "platform/OperatingSystem.h"
#include "shell/Logger.h"

#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {

// The first two dot-separated parts of a kernel version (19.6.0 gives 19.6), or the whole text
// when it has fewer parts.
QString firstTwoParts(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return version;
    return parts.at(0) + QLatin1Char('.') + parts.at(1);
}

} // namespace

const QString LogUtilities::ANALYTICS_CID_KEY = QStringLiteral("Analytics-cid");

const QMap<LogUtilities::BuildType, QString> LogUtilities::BUILD_TYPE_NAMES = {
    {INTERNAL, QStringLiteral("internal")},
    {BETA, QStringLiteral("beta")},
    {PUBLIC, QStringLiteral("public")},
};

const QMap<LogUtilities::OsName, QString> LogUtilities::OS_NAMES = {
    {OSX, QStringLiteral("OSX")},
    {WINDOWS, QStringLiteral("Windows")},
};

const QMap<LogUtilities::OsxVersion, QString> LogUtilities::OSX_VERSION_NAMES = {
    {V_10_12, QStringLiteral("10.12")}, {V_10_11, QStringLiteral("10.11")}, {V_10_10, QStringLiteral("10.10")},
    {V_10_9, QStringLiteral("10.9")},   {V_10_8, QStringLiteral("10.8")},
};

// Needs the same keys as the short table: getOsVersion() picks one of the two and looks the
// release up in it, and a missing key would give an empty text.
const QMap<LogUtilities::OsxVersion, QString> LogUtilities::OSX_VERSION_LONG_NAMES = {
    {V_10_12, QStringLiteral("10.12 - Sierra")},    {V_10_11, QStringLiteral("10.11 - El Capitain")},
    {V_10_10, QStringLiteral("10.10 - Yosemite")},  {V_10_9, QStringLiteral("10.9 - Mavericks")},
    {V_10_8, QStringLiteral("10.8 - Mountain Lion")},
};

const QMap<LogUtilities::WindowsVersion, QString> LogUtilities::WINDOWS_VERSION_NAMES = {
    {V_10, QStringLiteral("10")}, {V_8_1, QStringLiteral("8.1")}, {V_8, QStringLiteral("8")}, {V_7, QStringLiteral("7")},
};

const QMap<LogUtilities::WindowsVersion, QString> LogUtilities::WINDOWS_VERSION_LONG_NAMES = {
    {V_10, QStringLiteral("Windows 10")},
    {V_8_1, QStringLiteral("Windows 8.1")},
    {V_8, QStringLiteral("Windows 8")},
    {V_7, QStringLiteral("Windows 7")},
};

const QMap<LogUtilities::CrashFileExtension, QString> LogUtilities::CRASH_FILE_EXTENSIONS = {
    {WIN_CRASH_EXT, QStringLiteral("dmp")},
    {OSX_CRASH_EXT, QStringLiteral("diag")},
};

// getLogFiles() only ever raises this flag; it goes down again through setDiagFileExists(false).
bool LogUtilities::_isDiagFileExists = false;
QString LogUtilities::_awsCrashLogsUrl;
QString LogUtilities::_awsUserFolderUrl;

LogUtilities::LogUtilities(QObject* parent)
    : QObject(parent)
{
}

QList<QSharedPointer<QFile>> LogUtilities::getLogFiles(QDir::SortFlags sort)
{
    QList<QSharedPointer<QFile>> files;
    const QDir logDir = Logger::pLogger ? Logger::pLogger->logDir() : QDir(Logger::defaultLogDirPath());
    // The folder is taken as it is named and never through a link in its place, and so is each entry:
    // a link in it points at a file that is not a log of this application, which the clean-up would
    // delete and an upload would send.
    const QString folder = logDir.absolutePath();
    // isDir() follows a link, hence the separate isSymLink() test. It is false for a missing
    // folder, so that case gives an empty list too.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return files;

    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*")}, QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoSymLinks, sort);
    for (const QFileInfo& entry : entries) {
        // This also drops the "." and ".." entries, which the directory filter lets through: their
        // base name is empty.
        if (!isNotCurrentLogFile(entry))
            continue;
        if (isDumpFile(entry)) {
            // The report raises the flag but stays out of the list, so the clean-up does not
            // delete it.
            _isDiagFileExists = true;
            continue;
        }
        files.append(QSharedPointer<QFile>::create(entry.absoluteFilePath()));
    }
    return files;
}

bool LogUtilities::isNotCurrentLogFile(const QFileInfo& info)
{
    // Decided before the names are compared: a crash report that shares the current log's base
    // name would otherwise be dropped by getLogFiles() before it could raise the flag.
    if (isDumpFile(info))
        return true;
    // baseName() ends at the first dot, so "run-5.log" gives "run-5", the form in which the logger
    // keeps its own name. While no log file has been named, `current` is empty and every entry
    // with a base name counts as old.
    const QString baseName = info.baseName();
    const QString current = Logger::pLogger ? Logger::pLogger->logBaseName() : QString();
    return !baseName.isEmpty() && baseName != current;
}

bool LogUtilities::isDumpFile(const QFileInfo& info)
{
    return info.suffix().compare(getCrashFileExtension(), Qt::CaseInsensitive) == 0;
}

bool LogUtilities::isLogFile(const QFileInfo& info)
{
    return info.suffix().compare(QLatin1String("log"), Qt::CaseInsensitive) == 0;
}

void LogUtilities::cleanUpLogDirectory()
{
    constexpr int kLogsKept = 5;
    // QDir::Time puts the newest first, so indexes 0 to 4 are the logs that stay. With eight files
    // the loop removes 7, 6 and 5; with five or fewer it does not run. A file that cannot be
    // removed does not stop the others.
    const QList<QSharedPointer<QFile>> files = getLogFiles(QDir::Time);
    // Oldest first, so that an interrupted clean-up has removed the least valuable logs.
    for (int i = files.size() - 1; i >= kLogsKept; --i)
        files.at(i)->remove();
}

QString LogUtilities::getCrashFileExtension()
{
    // Given without a leading dot, as QFileInfo::suffix() returns it, because isDumpFile()
    // compares the two directly.
    return CRASH_FILE_EXTENSIONS.value(OSX_CRASH_EXT);
}

bool LogUtilities::isDiagFileExists()
{
    return _isDiagFileExists;
}

void LogUtilities::setDiagFileExists(bool exists)
{
    _isDiagFileExists = exists;
}

QString LogUtilities::getBuildType()
{
    return BUILD_TYPE_NAMES.value(PUBLIC);
}

QString LogUtilities::getOsName()
{
#if defined(Q_OS_MACOS)
    return OS_NAMES.value(OSX);
#elif defined(Q_OS_WIN)
    return OS_NAMES.value(WINDOWS);
#else
    // No release table fits other systems: the platform layer's name, which analytics report too.
    return OperatingSystem::name();
#endif
}

QString LogUtilities::getOsVersion(bool longName)
{
#if defined(Q_OS_MACOS)
    const QMap<OsxVersion, QString>& names = longName ? OSX_VERSION_LONG_NAMES : OSX_VERSION_NAMES;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    switch (QSysInfo::macVersion()) {
    case QSysInfo::MV_10_10:
        return names.value(V_10_10);
    case QSysInfo::MV_10_9:
        return names.value(V_10_9);
    case QSysInfo::MV_10_8:
        return names.value(V_10_8);
    // Releases without a case above, 10.11 and 10.12 among them, are told by the kernel's number
    // instead.
    default:
        return getOsxVersionFromKernelVersion(names);
    }
    QT_WARNING_POP
#else
    // The kernel's release stands where a macOS version would, and the long form names the
    // distribution as the macOS table names the release: "6.1 - Debian GNU/Linux 12 (bookworm)".
    const QString version = OperatingSystem::version();
    return longName ? version + QStringLiteral(" - ") + QSysInfo::prettyProductName() : version;
#endif
}

QString LogUtilities::getOsxVersionFromKernelVersion(const QMap<OsxVersion, QString>& names,
                                                     const QString& kernelVersion)
{
    // Only a null text, the default argument, stands for the running kernel; a given version is
    // used as it is.
    const QString kernel = kernelVersion.isNull() ? QSysInfo::kernelVersion() : kernelVersion;
    // The major kernel number selects the release: 15.6.0 gives the table's entry for 10.11 and
    // 16.6.0 the one for 10.12. Anything else gives the kernel's own number, so 19.6.0 becomes
    // "19.6", which is not a macOS release. Text that is no number converts to 0 and takes that
    // last path too.
    const int major = kernel.split(QLatin1Char('.')).first().toInt();
    if (major == 15)
        return names.value(V_10_11);
    if (major == 16)
        return names.value(V_10_12);
    return firstTwoParts(kernel);
}

QString LogUtilities::getWindowsVersionFromKernelVersion(const QMap<WindowsVersion, QString>& names,
                                                         const QString& kernelVersion)
{
    const QString kernel = kernelVersion.isNull() ? QSysInfo::kernelVersion() : kernelVersion;
    const QString version = firstTwoParts(kernel);
    // Only kernel 10.0 is looked up in the table; 6.1.0, for example, comes back as "6.1", a
    // kernel number and not a product name.
    return version == QLatin1String("10.0") ? names.value(V_10) : version;
}

QString LogUtilities::getAnalyticsUserCid()
{
    // The id names this installation to the analytics service, so it is made once and kept.
    QSettings settings;
    QString cid = settings.value(ANALYTICS_CID_KEY).toString();
    if (cid.isEmpty()) {
        // createUuid().toString() puts braces around the id, and it is saved in that form.
        cid = QUuid::createUuid().toString();
        settings.setValue(ANALYTICS_CID_KEY, cid);
    }
    // Edits the local copy only: a saved "{ab-cd}" is returned as "ab-cd", while code that reads
    // the settings key directly still sees the braces.
    return cid.remove(QLatin1Char('{')).remove(QLatin1Char('}')).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString LogUtilities::getAwsCrashLogsUrl()
{
    return _awsCrashLogsUrl;
}

void LogUtilities::setAwsCrashLogsUrl(const QString& url)
{
    _awsCrashLogsUrl = url;
}

QString LogUtilities::getAwsUserFolderUrl()
{
    return _awsUserFolderUrl;
}

void LogUtilities::setAwsUserFolderUrl(const QString& url)
{
    _awsUserFolderUrl = url;
}
