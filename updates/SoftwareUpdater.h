#pragma once

#include "platform/ReplySizeLimit.h"
#include "shell/VersionUtility.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

// The repository address stored in the maintenance tool's settings file: the first repository, kept
// there in Base64. Empty when the file is missing, unreadable or names no repository. The file is
// read only when it is a regular file (not through a link) owned by the superuser or this user and
// writable by nobody else; `untrusted`, when given, tells whether it was passed over for that.
QUrl getRepoUrl(const QString& settingsFile, bool* untrusted = nullptr);

// Tells whether the update repository offers a newer version of an installed component, composes
// the release notes of those versions and hands over to the maintenance tool when the user accepts.
// It downloads and installs nothing itself; the maintenance tool beside the application does that.
// The package list is fetched once per run.
class SoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    explicit SoftwareUpdater(QObject* parent = nullptr);

    Q_INVOKABLE void start();
    Q_INVOKABLE bool checkForUpdateQuiet() const;
    Q_INVOKABLE bool checkForUpdateLoud();
    Q_INVOKABLE QString getUpdateVersion() const;
    Q_INVOKABLE QString version() const;
    Q_INVOKABLE QString releaseNotes() const;
    Q_INVOKABLE void relaunchToInstallUpdate();

    // The folder the maintenance tool's settings file and the hand-over script are found from; by
    // default the executable's.
    void setExecutableFolder(const QString& folder);
    // How the application ends once the maintenance tool has been started; by default it quits. The
    // main window makes it its orderly close.
    void setCloseApplication(std::function<void()> closeApplication);
    // How long the package list may take, in milliseconds.
    void setRequestTimeout(int milliseconds);
    // The longest the package list request may take in all, however steadily the server sends.
    void setRequestDeadline(int milliseconds);

    // A package list larger than this is not read.
    static constexpr qint64 kMaxPackageListBytes = 1024 * 1024;
    // What of a package list reaches the update offer: the repository is outside the application,
    // and the offer lays out every package, line and character it is given.
    static constexpr int kMaxListedPackages = 100;
    static constexpr int kMaxNoteLines = 50;
    static constexpr int kMaxNoteLineLength = 500;
    static constexpr int kMaxDisplayNameLength = 200;

signals:
    void triggerUpdateWindow();

private:
    // Every (installed, repository) pair in which the repository offers a newer version, in the
    // order of the components manifest, then of the package list.
    template<typename Visit>
    void forEachNewerPair(Visit visit) const;
    QString resolve(const QString& relativePath) const;
    void getUpdate(const QUrl& url);
    void handleReply(QNetworkReply* reply);
    void announceUpdate();

    QList<VersionUtility::Package> currentPackages;
    QList<VersionUtility::Package> updatePackages;
    QNetworkAccessManager networkManager;
    bool updateStarted = false;

    QString m_executableFolder;
    std::function<void()> m_closeApplication;
    int m_requestTimeout = 30000;
    int m_requestDeadline = ReplySizeLimit::kDefaultDeadlineMs;
};
