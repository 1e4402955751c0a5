#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QRegExp>
#include <QString>
#include <QStringList>

// Finds the installed applications by running the report program (the system profiler on macOS, our
// desktop-entry helper elsewhere) and reading its XML report. The program runs as a child process, so
// the GUI thread never waits for a scan.
class System : public QObject
{
    Q_OBJECT

public:
    // One installed application of the report.
    struct Application
    {
        QString name;
        QString path;
        QString version;
        QDate lastModified;
    };

    static System* _instance;
    // The singleton, created with `parent` on the first call.
    static System* getInstance(QObject* parent = nullptr);

    // `program` replaces the report program of the build settings; the tests run their own.
    explicit System(QObject* parent = nullptr, const QString& program = QString());
    ~System() override;

    // Starts a scan whose result keeps the applications whose name (or else path) `filter` matches;
    // a request while a scan runs is dropped, and the running scan keeps its own filter.
    void fetchApps(const QRegExp& filter);
    // Scans for "Adobe " followed by one of `names`, in any letter case.
    void fetchAdobeApps(const QStringList& names);

    // The matching applications of one report, in report order; empty when it is not well-formed XML.
    QList<Application> parseApps(const QByteArray& output, const QRegExp& filter) const;

    // Reports the installed version of each of `names` to analytics as user properties ("<name>
    // Version"): the first application with a version whose name contains the name, in any letter
    // case. Nothing is reported when none was found.
    static void reportInstalledVersions(const QList<Application>& apps, const QStringList& names);

    // The report program of this build: the build setting, or the platform's own.
    static QString reportProgram();

signals:
    void didFetchApps(QList<System::Application> apps);

public slots:
    void appFetcherProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    QRegExp m_filter;
    QProcess m_process;
};

Q_DECLARE_METATYPE(System::Application)
