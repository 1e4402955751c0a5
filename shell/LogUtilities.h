#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// Facts and housekeeping around the log folder: which entries are old logs or crash reports, the
// clean-up before a new log is opened, the build and system labels of reports, the analytics client
// id and the storage addresses of the last log upload.
class LogUtilities : public QObject
{
    Q_OBJECT

public:
    enum BuildType { INTERNAL = 0, BETA = 1, PUBLIC = 2 };
    Q_ENUM(BuildType)
    enum OsName { OSX = 0, WINDOWS = 1 };
    Q_ENUM(OsName)
    enum OsxVersion { V_10_12 = 0, V_10_11 = 1, V_10_10 = 2, V_10_9 = 3, V_10_8 = 4 };
    Q_ENUM(OsxVersion)
    enum WindowsVersion { V_10 = 0, V_8_1 = 1, V_8 = 2, V_7 = 3 };
    Q_ENUM(WindowsVersion)
    enum CrashFileExtension { WIN_CRASH_EXT = 0, OSX_CRASH_EXT = 1 };
    Q_ENUM(CrashFileExtension)

    // Settings key of the analytics client id, which also buckets the feature roll-outs.
    static const QString ANALYTICS_CID_KEY;

    static const QMap<BuildType, QString> BUILD_TYPE_NAMES;
    static const QMap<OsName, QString> OS_NAMES;
    static const QMap<OsxVersion, QString> OSX_VERSION_NAMES;
    static const QMap<OsxVersion, QString> OSX_VERSION_LONG_NAMES;
    static const QMap<WindowsVersion, QString> WINDOWS_VERSION_NAMES;
    static const QMap<WindowsVersion, QString> WINDOWS_VERSION_LONG_NAMES;
    static const QMap<CrashFileExtension, QString> CRASH_FILE_EXTENSIONS;

    explicit LogUtilities(QObject* parent = nullptr);

    // Entries of the log folder that are neither the current log nor crash reports, as files named
    // by their canonical paths. Seeing a crash report on the way sets the crash-report flag.
    static QList<QSharedPointer<QFile>> getLogFiles(QDir::SortFlags sort);
    static bool isNotCurrentLogFile(const QFileInfo& info);
    static bool isDumpFile(const QFileInfo& info);
    static bool isLogFile(const QFileInfo& info);
    static void cleanUpLogDirectory();
    static QString getCrashFileExtension();

    Q_INVOKABLE static bool isDiagFileExists();
    static void setDiagFileExists(bool exists);

    static QString getBuildType();
    static QString getOsName();
    static QString getOsVersion(bool longName);
    static QString getOsxVersionFromKernelVersion(const QMap<OsxVersion, QString>& names,
                                                  const QString& kernelVersion = QString());
    static QString getWindowsVersionFromKernelVersion(const QMap<WindowsVersion, QString>& names,
                                                      const QString& kernelVersion = QString());

    static QString getAnalyticsUserCid();

    Q_INVOKABLE static QString getAwsCrashLogsUrl();
    static void setAwsCrashLogsUrl(const QString& url);
    static QString getAwsUserFolderUrl();
    static void setAwsUserFolderUrl(const QString& url);

private:
    static bool _isDiagFileExists;
    static QString _awsCrashLogsUrl;
    static QString _awsUserFolderUrl;
};
