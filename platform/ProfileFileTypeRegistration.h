#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Makes the desktop open the two profile file types (".vellacor" and the legacy ".qvp") with this
// application: a MIME package and a desktop entry in the user's data folder, then the desktop's
// tools to rebuild the MIME database and to make the entry the default handler of each type that has
// no other default (one the user chose is kept). Only what is missing is done: files that differ are
// written, the database is rebuilt when it lacks the types, and a type without a default in the user's
// associations is asked for once per executable path and version. The tools run one after the other
// as argument lists, never through a shell; a failure is logged and reported by `finished(false)`,
// and the application runs on.
class ProfileFileTypeRegistration : public QObject
{
    Q_OBJECT

public:
    static const QString PROFILE_MIME_TYPE;
    static const QString LEGACY_PROFILE_MIME_TYPE;
    static const QString DESKTOP_ENTRY_NAME;

    struct Tools
    {
        QString mimeDatabase = QStringLiteral("update-mime-database");
        QString mimeDefault = QStringLiteral("xdg-mime");
    };

    // `dataFolder`: the user's data folder ($XDG_DATA_HOME); `configFolder`: the user's configuration
    // folder ($XDG_CONFIG_HOME), which holds the associations; `executable`: what the desktop starts.
    ProfileFileTypeRegistration(const QString& dataFolder, const QString& configFolder, const QString& executable,
                                const Tools& tools, QObject* parent = nullptr);
    // The user's data folder, this application's executable and the system's tools.
    explicit ProfileFileTypeRegistration(QObject* parent = nullptr);

    // Looks at what the desktop knows, writes the files and starts the tools for what is missing;
    // returns at once.
    void start();

    QString mimePackagePath() const;
    QString desktopEntryPath() const;

    // The desktop entry's Exec value for `executable`, quoted as desktop entries require.
    static QString execLine(const QString& executable);

signals:
    void finished(bool succeeded);

private:
    bool writeFile(const QString& path, const QByteArray& contents);
    void runNext();
    void fail(const QString& reason);
    // The answer to the question for `m_queriedType`'s default application.
    void takeDefaultAnswer(const QString& handler);
    QString registrationStamp() const;
    QString databaseEntryPath(const QString& type) const;
    QByteArray desktopEntry() const;
    // The profile types that the user's associations give a default application.
    QStringList typesWithUserDefault() const;

    // One tool run; `queriedType` names the type whose default application it asks for.
    struct Step
    {
        QStringList command;
        QString queriedType;
    };

    QString m_dataFolder;
    QString m_configFolder;
    QString m_executable;
    Tools m_tools;
    QList<Step> m_steps;
    QString m_queriedType;
    QStringList m_typesToClaim;
    QProcess m_process;
};
