#include "profiles/App.h"

#include "profiles/RunningAppRecord.h"

#include "BuildSettings.h"

#include "platform/NoFollowOpen.h"
#include "platform/OutsideImage.h"
#include "profiles/LocalIconImageProvider.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QQmlEngine>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

const QString kDefaultIconPath = QStringLiteral(":/img/app_logo.png");
const QString kHelpKey = QStringLiteral("help");
const QString kHelpUrlKey = QStringLiteral("url");
const QString kCategoryKey = QStringLiteral("category");
const QString kInstallMessageKey = QStringLiteral("message");
const QString kInstallStatusKey = QStringLiteral("status");
const QString kKeyNameKey = QStringLiteral("name");
const QString kKeyBundleKey = QStringLiteral("bundle");
const QString kDefaultHelpUrl = QStringLiteral("https://" FABRANE_ORGANIZATION_DOMAIN "/support");

// Made once for the whole process; statusColor() hands out references to them.
const QColor kConnectedColor(Qt::darkGreen);
const QColor kDisconnectedColor(255, 140, 0);
const QColor kNoConnectionColor(Qt::darkGray);

} // namespace

const QUrl App::DEFAULT_ICON_URL = QUrl(QStringLiteral("qrc:/img/app_logo.png"));

App::App(QObject* parent)
    : QObject(parent)
    , m_iconUrl(DEFAULT_ICON_URL)
{
    setIconSource(kDefaultIconPath);
    connectFilters();
}

App::App(QString name, QString dummyText, QString iconPath, QString dummyUrl)
    : QObject(nullptr)
    , m_name(std::move(name))
    , m_iconUrl(iconPath.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + iconPath)
                                                         : QUrl::fromLocalFile(iconPath))
    , m_isSigned(true)
    , m_isDummy(true)
    , m_dummyText(std::move(dummyText))
    , m_dummyUrl(std::move(dummyUrl))
{
    setIconSource(iconPath);
    // A placeholder has no quick-start profiles, so nothing to filter.
    keepFiltersOwned();
}

App::App(QJsonObject record)
    : QObject(nullptr)
{
    const RunningAppRecord running = RunningAppRecord::fromJson(record);
    m_path = running.path;
    m_name = running.title;
    m_id = running.title;
    m_iconUrl = QUrl::fromLocalFile(running.icon);
    setIconSource(running.icon);
    m_executableName = running.executableName;
    m_processIdentifiers.insert(running.executableName);
    connectFilters();
}

void App::keepFiltersOwned()
{
    // The filter object is a member without a parent. getQuickStartFilters() hands it to QML, and an
    // object returned by an invokable without an explicit owner passes to the script engine, whose
    // collector would delete it under the application.
    QQmlEngine::setObjectOwnership(&m_filters, QQmlEngine::CppOwnership);
}

void App::connectFilters()
{
    keepFiltersOwned();
    connect(&m_filters, &QuickStartFilters::filtersChanged, this, &App::handleFiltersChange);
    connect(this, &App::profilesChanged, this, &App::handleFiltersChange);
}

QVariant App::key() const
{
    return QVariantMap{{kKeyNameKey, m_name}, {kKeyBundleKey, processIdentifiers()}};
}

QImage App::iconData() const
{
    return QImage();
}

bool App::builtIn() const
{
    return false;
}

bool App::customApp() const
{
    return false;
}

QString App::iconFilePath(const App& app)
{
    const QUrl url = app.iconUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return QLatin1Char(':') + url.path(QUrl::FullyDecoded);
}

bool App::isOpenableHelpUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !parsed.host().isEmpty();
}

void App::setStatus(App::ConnectionStatus s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged();
}

App::ConnectionStatus App::status() const
{
    // Running applications, the built-in default application and placeholders have no host
    // integration, so whatever was stored for them means nothing.
    if (m_isSecondary || m_id.isEmpty())
        return UNDEFINED_CONNECTION;
    return m_status;
}

const QColor& App::statusColor() const
{
    switch (status()) {
    case CONNECTED:
        return kConnectedColor;
    case DISCONNECTED:
        return kDisconnectedColor;
    case CLOSED:
    case UNDEFINED_CONNECTION:
        break;
    }
    return kNoConnectionColor;
}

QString App::statusHelpText() const
{
    switch (status()) {
    case CONNECTED:
        return tr("Your console is ready to control %1").arg(m_name);
    case DISCONNECTED:
        return tr("Fabrane cannot connect to %1. If this keeps happening, press to view troubleshooting steps")
            .arg(m_name);
    case CLOSED:
        return tr("%1 is not running").arg(m_name);
    case UNDEFINED_CONNECTION:
        break;
    }
    return QString();
}

QString App::statusHelpUrl() const
{
    // The views open this address in the browser, and an integration package may come from anyone:
    // anything but a web page (a local file, a script or application URL) falls back to our own page.
    const QString url = configuredHelpUrl();
    if (url.isEmpty() || !isOpenableHelpUrl(url))
        return kDefaultHelpUrl;
    return url;
}

void App::setMessages(const QStringList& list)
{
    if (list == m_messages)
        return;
    m_messages = list;
    emit messagesChanged();
}

void App::addInstallMessage(const QString& text, bool ok)
{
    m_installMessages.append(QVariantMap{{kInstallMessageKey, text}, {kInstallStatusKey, ok}});
    emit installMessagesChanged();
}

void App::clearInstallMessages()
{
    m_installMessages.clear();
    emit installMessagesChanged();
}

QString App::i18n(QString key) const
{
    if (m_translations.isEmpty())
        return key;
    return i18n(key, m_translations);
}

QString App::i18n(QString key, QVariantMap map) const
{
    // An exact entry wins over a walk, so keys that contain dots can be translated as a whole.
    const auto exact = map.constFind(key);
    if (exact != map.constEnd())
        return exact->userType() == QMetaType::QString ? exact->toString() : key;

    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return key;
    const QString head = key.left(dot);
    const QString rest = key.mid(dot + 1);
    const auto nested = map.constFind(head);
    if (!rest.isEmpty() && nested != map.constEnd() && nested->userType() == QMetaType::QVariantMap)
        return i18n(rest, nested->toMap());
    return key;
}

QSet<QuorvelDefinitions::ProfileCategory> App::category() const
{
    QSet<QuorvelDefinitions::ProfileCategory> categories;
    const QStringList keys = m_config.value(kCategoryKey).toStringList();
    for (const QString& key : keys)
        categories.insert(QuorvelDefinitions::getCategoryByKey(key));
    if (m_isSecondary)
        categories.insert(QuorvelDefinitions::RUNNING);
    return categories;
}

QVariantList App::presetsForModuleType(QString moduleTypeName)
{
    return m_presets.value(moduleTypeName);
}

void App::setId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
    emit keyChanged();
}

void App::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void App::setProcessIdentifiers(const QStringList& identifiers)
{
    const QSet<QString> set(identifiers.cbegin(), identifiers.cend());
    if (set == m_processIdentifiers)
        return;
    m_processIdentifiers = set;
    emit processIdentifiersChanged();
}

QStringList App::processIdentifiers() const
{
    // Sorted, so that a profile's stored key does not depend on the set's hash order.
    QStringList identifiers = m_processIdentifiers.values();
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

void App::handleFiltersChange()
{
    QVariantList working = m_profiles;
    working.erase(std::remove_if(working.begin(), working.end(),
                                 [this](const QVariant& profile) { return !m_filters.accepts(profile.toMap()); }),
                  working.end());
    m_filteredProfiles = working;
    emit quickstartFiltersChanged();
}

QString App::configuredHelpUrl() const
{
    return m_config.value(kHelpKey).toMap().value(kHelpUrlKey).toString();
}

void App::setIconFromPath(const QString& iconPath)
{
    m_iconUrl = QUrl::fromLocalFile(iconPath);
    setIconSource(iconPath);
}

void App::setIconSource(const QString& path)
{
    m_icon = QIcon();
    m_pendingIconPath = path;
    m_iconPending = true;
}

QIcon App::icon() const
{
    if (m_iconPending) {
        m_iconPending = false;
        m_icon = iconFromFile(m_pendingIconPath);
        m_pendingIconPath.clear();
    }
    return m_icon;
}

namespace {

bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

bool hasIconSize(QImageReader& reader, qint64 maxPixels)
{
    // Only the header is read; a format the reader cannot size is left to the reader's own checks.
    const QSize size = reader.size();
    return !size.isValid() || qint64(size.width()) * size.height() <= maxPixels;
}

// The picture of the file open at `fd` (checked already), read whole and decoded from memory, or with
// `headerOnly` only whether it would be. Another user's file is decoded only in the raster formats of
// outside pictures, cut down to what its pixels need (OutsideImage); this user's and root's own files
// in any format Qt reads, as the desktop's icons are.
QImage readIconFile(int fd, bool headerOnly, bool* accepted)
{
    *accepted = false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QImage();
    }
    const bool outside = OutsideImage::isOutsideFile(fd);
    if (headerOnly) {
        if (outside) {
            const QByteArray format = OutsideImage::rasterFormat(&file);
            *accepted = !format.isEmpty() && OutsideImage::announcesIconSize(&file, format);
        } else {
            QImageReader reader(&file);
            *accepted = reader.canRead() && hasIconSize(reader, App::MAX_ICON_PIXELS);
        }
        return QImage();
    }
    // Read no further than the bound, however the file grows meanwhile; read before anything peeks
    // at the file, which would have the rest read through the file's small buffer.
    QByteArray bytes = file.read(App::MAX_ICON_FILE_BYTES + 1);
    if (bytes.size() > App::MAX_ICON_FILE_BYTES)
        return QImage();
    QByteArray format;
    if (outside) {
        QBuffer head(&bytes);
        head.open(QIODevice::ReadOnly);
        format = OutsideImage::rasterFormat(&head);
        if (format.isEmpty() || !OutsideImage::makeQuickToDecode(format, &bytes))
            return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(!outside);
    const QSize size = reader.size();
    if (outside ? !size.isValid() || qint64(size.width()) * size.height() > OutsideImage::kMaxPixels
                : !hasIconSize(reader, App::MAX_ICON_PIXELS))
        return QImage();
    QImage image = reader.read();
    *accepted = !image.isNull();
    return image;
}

} // namespace

bool App::isIconFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (isResourcePath(path)) {
        if (!QFileInfo(path).isFile())
            return false;
        QImageReader reader(path);
        return hasIconSize(reader, MAX_ICON_PIXELS);
    }
    // A FIFO, a device or a socket would block the reader for ever, and a file may be swapped for one
    // after any check by path: the checks are made on the opened descriptor, and only regular files
    // of a size an icon can have pass.
    const int fd = NoFollowOpen::openRegular(path, {MAX_ICON_FILE_BYTES, false, false});
    if (fd < 0)
        return false;
    bool accepted = false;
    readIconFile(fd, true, &accepted);
    return accepted;
}

QUrl App::viewableIconUrl(const QUrl& url, const QUrl& fallback)
{
    if (!url.isLocalFile())
        return url.scheme() == QLatin1String("qrc") ? url : fallback;
    // The views read the file through the provider, which checks it again at every read, since the
    // file may change.
    const QString path = url.toLocalFile();
    if (!isIconFile(path))
        return fallback;
    // An embedded picture named as a file path is shown from the resources.
    return isResourcePath(path) ? QUrl(QStringLiteral("qrc") + path) : LocalIconImageProvider::urlOf(path);
}

QIcon App::iconFromFile(const QString& path)
{
    if (isResourcePath(path))
        return isIconFile(path) ? QIcon(path) : QIcon();
    const QImage image = imageFromFile(path);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QImage App::imageFromFile(const QString& path)
{
    if (isResourcePath(path))
        return isIconFile(path) ? QImage(path) : QImage();
    // Read once through a checked descriptor, then decoded from memory: nothing opens the path again.
    const int fd = NoFollowOpen::openRegular(path, {MAX_ICON_FILE_BYTES, false, false});
    if (fd < 0)
        return QImage();
    bool accepted = false;
    return readIconFile(fd, false, &accepted);
}
