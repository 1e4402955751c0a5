#include "updates/SoftwareUpdater.h"

#include "platform/ProcessLauncher.h"
#include "platform/ReplySizeLimit.h"
#include "platform/NoFollowOpen.h"
#include "platform/PrivateFiles.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/SharedConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kMaintenanceToolSettings = QStringLiteral("../../../maintenancetool.ini");
const QString kHandOverScript = QStringLiteral("../Resources/setup/maint");
// The shell by its own path: one that PATH finds first is whatever the environment put there.
const QString kHandOverShell = QStringLiteral("/bin/bash");
// The maintenance tool as the hand-over script finds it, in the folder that holds the application;
// the first that exists is the one it starts.
const QStringList kMaintenanceTools = {
#if defined(Q_OS_MACOS)
    QStringLiteral("../../../maintenancetool.app/Contents/MacOS/maintenancetool"),
#endif
    QStringLiteral("../../../maintenancetool"),
};
const QString kPackageListSuffix = QStringLiteral("/Updates.xml");
const QString kRepositoryMarker = QStringLiteral("QInstaller::Repository");
const char* const kUpdateDetected = "Updater: update detected, launching update window.";
// The settings file is small; a larger one is not the maintenance tool's and is not read whole.
const qint64 kMaxSettingsBytes = 1024 * 1024;

bool isNewer(const VersionUtility::VersionNumber& offered, const VersionUtility::VersionNumber& installed)
{
    if (offered.major != installed.major)
        return offered.major > installed.major;
    if (offered.minor != installed.minor)
        return offered.minor > installed.minor;
    return offered.patch > installed.patch;
}

// The settings file sits beside the installation, which may lie in a folder that other users can
// write: whoever writes the file chooses where the application looks for updates.
QByteArray readSettingsFile(const QString& path, bool* untrusted)
{
    NoFollowOpen::Rules rules;
    rules.maxBytes = kMaxSettingsBytes;
    rules.ownedByRootOrUser = true;
    rules.notWritableByOthers = true;
    QByteArray content;
    NoFollowOpen::Refusal refusal;
    const bool read = NoFollowOpen::readRegular(path, rules, &content, &refusal);
    *untrusted = !read && !refusal.missing;
    if (*untrusted) {
        Logger::getStream() << Logger::WARNING << "Updater: " << path << " not read (" << refusal.reason
                            << "); no update check" << Qt::endl;
    }
    return content;
}

// Cuts each package's texts to what the update offer can lay out in a moment.
void boundNotes(QList<VersionUtility::Package>* packages)
{
    if (packages->size() > SoftwareUpdater::kMaxListedPackages)
        packages->erase(packages->begin() + SoftwareUpdater::kMaxListedPackages, packages->end());
    for (VersionUtility::Package& package : *packages) {
        package.displayName.truncate(SoftwareUpdater::kMaxDisplayNameLength);
        QStringList lines;
        int from = 0;
        while (lines.size() < SoftwareUpdater::kMaxNoteLines) {
            const int end = package.updateText.indexOf(QLatin1Char('\n'), from);
            const QString line = package.updateText.mid(from, end < 0 ? -1 : end - from);
            lines.append(line.left(SoftwareUpdater::kMaxNoteLineLength));
            if (end < 0)
                break;
            from = end + 1;
        }
        package.updateText = lines.join(QLatin1Char('\n'));
    }
}

} // namespace

QUrl getRepoUrl(const QString& settingsFile, bool* untrusted)
{
    bool passedOver = false;
    const QString text = QString::fromUtf8(readSettingsFile(settingsFile, &passedOver));
    if (untrusted)
        *untrusted = passedOver;
    const QStringList pieces = text.split(kRepositoryMarker);
    if (pieces.size() < 2)
        return QUrl();

    QString piece = pieces.at(1);
    piece.replace(QLatin1String("\\x5a"), QLatin1String("Z"));
    piece.replace(QLatin1String("\\x61"), QLatin1String("a"));

    // A stored address begins with the Base64 of "http" ("aH") or of "ftp"/"file" ("Zm"), whichever
    // comes first.
    const int http = piece.indexOf(QLatin1String("aH"));
    const int other = piece.indexOf(QLatin1String("Zm"));
    int start = 0;
    if (http >= 0 && other >= 0)
        start = qMin(http, other);
    else if (http >= 0 || other >= 0)
        start = qMax(http, other);
    QString kept = piece.mid(start);
    const int backslash = kept.indexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        kept.truncate(backslash);

    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(kept.toLatin1()));
    const QUrl url(decoded, QUrl::TolerantMode);
    // The stored address may carry the repository's user and password; neither it nor its Base64
    // form, from which both could be read back, reaches the log.
    Logger::getStream() << Logger::DEBUG << "base64: (" << kept.size() << " characters) decoded: "
                        << url.toString(QUrl::RemoveUserInfo) << Qt::endl;
    Logger::getStream() << Logger::DEBUG << "Updater : " << "Done reading maintenancetool.ini" << Qt::endl;
    return url;
}

SoftwareUpdater::SoftwareUpdater(QObject* parent)
    : QObject(parent)
    , networkManager(this)
    , m_closeApplication([] { QCoreApplication::quit(); })
{
    connect(&networkManager, &QNetworkAccessManager::finished, this, &SoftwareUpdater::handleReply);
}

void SoftwareUpdater::setExecutableFolder(const QString& folder)
{
    m_executableFolder = folder;
}

void SoftwareUpdater::setCloseApplication(std::function<void()> closeApplication)
{
    m_closeApplication = std::move(closeApplication);
}

void SoftwareUpdater::setRequestTimeout(int milliseconds)
{
    m_requestTimeout = milliseconds;
}

void SoftwareUpdater::setRequestDeadline(int milliseconds)
{
    m_requestDeadline = milliseconds;
}

QString SoftwareUpdater::resolve(const QString& relativePath) const
{
    if (m_executableFolder.isEmpty())
        return OSUtilities::absoluteFilePath(relativePath);
    return QDir::cleanPath(QDir(m_executableFolder).absoluteFilePath(relativePath));
}

void SoftwareUpdater::start()
{
    if (updateStarted) {
        if (checkForUpdateQuiet())
            announceUpdate();
        return;
    }
    updateStarted = true;
    VersionUtility::getCurrentVersions(&currentPackages);
    bool untrusted = false;
    QUrl url = getRepoUrl(resolve(kMaintenanceToolSettings), &untrusted);
    if (untrusted)
        return;
    url.setPath(url.path(QUrl::FullyDecoded) + kPackageListSuffix, QUrl::DecodedMode);
    getUpdate(url);
}

void SoftwareUpdater::getUpdate(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_requestTimeout);
    ReplySizeLimit::askUncompressed(request);
    QNetworkReply* reply = networkManager.get(request);
    connect(reply, &QNetworkReply::errorOccurred, this, [](QNetworkReply::NetworkError code) {
        Logger::getStream() << Logger::WARNING << "network error signal: " << static_cast<int>(code) << Qt::endl;
    });
    ReplySizeLimit::apply(reply, kMaxPackageListBytes, m_requestDeadline);
    // The handler connected in the constructor runs first; the reply goes once it has been read.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void SoftwareUpdater::handleReply(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Logger::getStream() << Logger::WARNING << "Updater: Request complete " << status << Qt::endl;
    if (status < 200 || status > 299) {
        Logger::getStream() << Logger::WARNING << "Updater: Response code: " << status << Qt::endl;
        return;
    }
    if (!updateStarted)
        return;
    // A list that was cut off, by the size cap or the time-out, is not read at all.
    if (ReplySizeLimit::exceeded(reply)) {
        Logger::getStream() << Logger::WARNING << "Updater: package list larger than "
                            << static_cast<int>(kMaxPackageListBytes) << " bytes, not read" << Qt::endl;
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Logger::getStream() << Logger::WARNING << "Updater: package list incomplete, not read: "
                            << reply->errorString() << Qt::endl;
        return;
    }
    if (ReplySizeLimit::encodedAnyway(reply)) {
        Logger::getStream() << Logger::WARNING << "Updater: package list compressed though not asked to be, not read"
                            << Qt::endl;
        return;
    }
    QList<VersionUtility::Package> packages;
    if (!VersionUtility::parseXml(reply, &packages)) {
        Logger::getStream() << Logger::WARNING << "Updater: package list malformed, ignored" << Qt::endl;
        return;
    }
    // A version the installed ones cannot be compared with is not offered: stored wrapped, 4.2.999999
    // would pass for 4.2.16959.
    const int offered = packages.size();
    packages.erase(std::remove_if(packages.begin(), packages.end(),
                                  [](const VersionUtility::Package& package) { return !package.versionFits; }),
                   packages.end());
    if (packages.size() < offered) {
        Logger::getStream() << Logger::WARNING << "Updater: " << offered - packages.size()
                            << " package(s) with a version part above " << VersionUtility::kMaxVersionPart
                            << " ignored" << Qt::endl;
    }
    boundNotes(&packages);
    updatePackages = packages;
    Logger::getStream() << Logger::WARNING << "Updater: parsing update info" << Qt::endl;
    if (checkForUpdateQuiet())
        announceUpdate();
}

void SoftwareUpdater::announceUpdate()
{
    Logger::getStream() << Logger::INFO << kUpdateDetected << Qt::endl;
    emit triggerUpdateWindow();
}

template<typename Visit>
void SoftwareUpdater::forEachNewerPair(Visit visit) const
{
    for (const VersionUtility::Package& installed : currentPackages) {
        for (const VersionUtility::Package& offered : updatePackages) {
            if (offered.name == installed.name && isNewer(offered.version, installed.version)) {
                if (!visit(offered))
                    return;
            }
        }
    }
}

bool SoftwareUpdater::checkForUpdateQuiet() const
{
    bool found = false;
    forEachNewerPair([&found](const VersionUtility::Package&) {
        found = true;
        return false;
    });
    return found;
}

bool SoftwareUpdater::checkForUpdateLoud()
{
    const bool found = checkForUpdateQuiet();
    if (found)
        announceUpdate();
    return found;
}

QString SoftwareUpdater::getUpdateVersion() const
{
    QString version;
    forEachNewerPair([&version](const VersionUtility::Package& offered) {
        version = VersionUtility::versionToString(offered.version);
        return false;
    });
    return version;
}

QString SoftwareUpdater::version() const
{
    for (const VersionUtility::Package& installed : currentPackages) {
        if (installed.name == sharedConstants::APP_BUNDLE_ID)
            return VersionUtility::versionToString(installed.version);
    }
    return VersionUtility::getAppVersionString();
}

QString SoftwareUpdater::releaseNotes() const
{
    // The texts come from the repository and are shown as rich text: they are escaped, so that they
    // read as written and cannot add markup, links or images of their own.
    QString notes;
    forEachNewerPair([&notes](const VersionUtility::Package& offered) {
        notes += QStringLiteral("<p><h4>") + offered.displayName.toHtmlEscaped() + QStringLiteral("</h4>")
                 + QStringLiteral(" - v") + VersionUtility::versionToString(offered.version).toHtmlEscaped();
        notes += QStringLiteral("<ul>");
        for (const QString& line : offered.updateText.split(QLatin1Char('\n')))
            notes += QStringLiteral("<li>") + line.toHtmlEscaped() + QStringLiteral("</li>");
        notes += QStringLiteral("</ul></p>");
        return true;
    });
    return notes;
}

void SoftwareUpdater::relaunchToInstallUpdate()
{
    // Found from the application's folder, not from whatever the working folder is now, and checked
    // first: quitting for a hand-over that cannot happen would leave the user with neither the
    // application nor the update.
    const QString script = resolve(kHandOverScript);
    const QString command = kHandOverShell + QLatin1Char(' ') + script;
    if (!QFileInfo(script).isFile()) {
        Logger::getStream() << Logger::WARNING << "UPDATER:: ERROR STARTING MAINTINANCE APP at" << command
                            << " (no such script)" << Qt::endl;
        return;
    }
    // The tool runs as this user, or as root when root installs: like its settings file, it must be
    // root's or this user's, and so must every folder above it, or another user could have put it
    // there or could swap it.
    QString tool;
    for (const QString& candidate : kMaintenanceTools) {
        const QString path = resolve(candidate);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
            tool = path;
            break;
        }
    }
    QString refusal;
    if (tool.isEmpty())
        refusal = QStringLiteral("no maintenance tool");
    else if (!PrivateFiles::isKeptFromOthers(tool, &refusal))
        refusal = QStringLiteral("maintenance tool refused: ") + refusal;
    else if (!QFileInfo(tool).isFile() || !QFileInfo(tool).isExecutable())
        refusal = tool + QStringLiteral(" is not a program");
    if (!refusal.isEmpty()) {
        Logger::getStream() << Logger::WARNING << "UPDATER:: ERROR STARTING MAINTINANCE APP at" << command << " ("
                            << refusal << ")" << Qt::endl;
        return;
    }
    if (!ProcessLauncher::instance()->startDetached(kHandOverShell, {script})) {
        Logger::getStream() << Logger::WARNING << "UPDATER:: ERROR STARTING MAINTINANCE APP at" << command << Qt::endl;
        return;
    }
    if (m_closeApplication)
        m_closeApplication();
}
