#include "shell/VersionUtility.h"

#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/SharedConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString kFallbackAppVersion = QStringLiteral("4.0");
const QString kMalformedXml = QStringLiteral("Malformed XML.");

qint16 versionField(const QStringList& parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const qlonglong value = parts.at(index).toLongLong(&ok, 10);
    // Stored in 16 bits like the version fields of the manifests' producers: 70000 becomes 4464.
    return ok ? static_cast<qint16>(static_cast<quint16>(value & 0xFFFF)) : 0;
}

// The manifests are found relative to the executable; the readers also leave the process in that
// folder, which later relative paths of the updaters rely on.
bool openManifest(QFile& file, const QString& relativePath)
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    file.setFileName(OSUtilities::absoluteFilePath(relativePath));
    if (file.open(QIODevice::ReadOnly))
        return true;
    Logger::getStream() << Logger::WARNING << "Error opening " << relativePath << ": " << file.errorString()
                        << " (Code " << static_cast<int>(file.error()) << ")" << Qt::endl;
    return false;
}

// Moves to the token after a start element and returns its text; false when it is not text.
bool readElementText(QXmlStreamReader& xml, QString* text)
{
    xml.readNext();
    if (!xml.isCharacters())
        return false;
    *text = xml.text().toString();
    return true;
}

} // namespace

void VersionUtility::parse_version_number(QString text, VersionNumber* out)
{
    static const QRegularExpression separators(QStringLiteral("[.-]"));
    const QStringList parts = text.split(separators);
    out->major = versionField(parts, 0);
    out->minor = versionField(parts, 1);
    out->patch = versionField(parts, 2);
}

QString VersionUtility::versionToString(VersionNumber version)
{
    return QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor) + QLatin1Char('.')
           + QString::number(version.patch);
}

bool VersionUtility::parseXml(QIODevice* device, QList<Package>* out)
{
    out->clear();
    QXmlStreamReader xml(device);
    Package package;
    bool nameSeen = false;

    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        // No manifest of ours declares a document type; one that does is read no further, before any
        // of its entities could be expanded.
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            Logger::getStream() << Logger::WARNING << kMalformedXml << Qt::endl;
            return false;
        }
        if (!xml.isStartElement())
            continue;

        const QStringRef element = xml.name();
        const bool isName = element == QLatin1String("Name");
        const bool isVersion = element == QLatin1String("Version");
        const bool isUpdateText = element == QLatin1String("UpdateText");
        const bool isDisplayName = element == QLatin1String("DisplayName") || element == QLatin1String("Title");
        if (!isName && !isVersion && !isUpdateText && !isDisplayName)
            continue;

        if (isName) {
            if (nameSeen)
                out->append(package);
            // Each package starts from a fresh record, so nothing of the previous one carries over.
            package = Package();
            nameSeen = true;
        }
        QString text;
        if (!readElementText(xml, &text)) {
            Logger::getStream() << Logger::WARNING << kMalformedXml << Qt::endl;
            return false;
        }
        if (isName) {
            package.name = text;
        } else if (isVersion) {
            package.version = VersionNumber();
            parse_version_number(text, &package.version);
        } else if (isUpdateText) {
            package.updateText = text;
        } else {
            package.displayName = text;
        }
    }

    if (nameSeen)
        out->append(package);
    return !xml.hasError();
}

void VersionUtility::getCurrentVersions(QList<Package>* out)
{
    QFile file;
    if (!openManifest(file, sharedConstants::COMPONENTS_XML_PATH))
        return;
    parseXml(&file, out);
    file.close();
}

QString VersionUtility::getAppVersionString()
{
    QList<Package> packages;
    getCurrentVersions(&packages);
    for (const Package& package : qAsConst(packages)) {
        if (package.name == sharedConstants::APP_BUNDLE_ID)
            return versionToString(package.version);
    }
    return kFallbackAppVersion;
}

QString VersionUtility::getAllVersionsAsString()
{
    QList<Package> packages;
    getCurrentVersions(&packages);
    QString fingerprint;
    for (const Package& package : qAsConst(packages))
        fingerprint += package.name + versionToString(package.version);
    return fingerprint;
}

QVariantMap VersionUtility::getAllVersionsAsQMap()
{
    QList<Package> packages;
    getCurrentVersions(&packages);
    QVariantMap versions;
    for (const Package& package : qAsConst(packages))
        versions.insert(package.displayName, versionToString(package.version));
    return versions;
}

void VersionUtility::parseFirmwareXml(QIODevice* device, VersionNumber* out)
{
    QXmlStreamReader xml(device);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Version"))
            continue;
        QString text;
        if (!readElementText(xml, &text)) {
            Logger::getStream() << Logger::WARNING << kMalformedXml << Qt::endl;
            return;
        }
        parse_version_number(text, out);
        return;
    }
}

void VersionUtility::readVersionManifest(const QString& relativePath, VersionNumber* out)
{
    QFile file;
    if (!openManifest(file, relativePath))
        return;
    parseFirmwareXml(&file, out);
    file.close();
}

void VersionUtility::getXmlFirmwareVersion(VersionNumber* out)
{
    readVersionManifest(sharedConstants::FIRMWARE_XML_PATH, out);
}

void VersionUtility::getCurrentScreenPackVersion(VersionNumber* out)
{
    readVersionManifest(sharedConstants::SCREENPACK_XML_PATH, out);
}

void VersionUtility::getCurrentNativePluginVersion(VersionNumber* out)
{
    readVersionManifest(sharedConstants::NATIVEPLUGIN_XML_PATH, out);
}
