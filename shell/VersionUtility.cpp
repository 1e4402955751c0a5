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

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Stored in 16 bits like the version fields of the manifests' producers: 70000 becomes 4464, and
// `fits` turns false, as it does for a run of digits too long for any integer.
qint16 versionField(const QStringList& parts, int index, bool* fits)
{
    if (index >= parts.size())
        return 0;
    const QString& part = parts.at(index);
    bool ok = false;
    const qlonglong value = part.toLongLong(&ok, 10);
    if (ok ? (value > VersionUtility::kMaxVersionPart || value < -VersionUtility::kMaxVersionPart - 1)
           : isDigits(part))
        *fits = false;
    return ok ? static_cast<qint16>(static_cast<quint16>(value & 0xFFFF)) : 0;
}

// Whether the markup of `xml` keeps the shape bounds. A light scan of the bytes, linear in their
// number: tags are found outside comments, character data and processing instructions, and their
// attributes counted by the '=' outside quoted values. A document type ends the scan, since the reader
// refuses it anyway; a document cut short passes, for the reader to report.
QString shapeFault(const QByteArray& xml)
{
    const int size = xml.size();
    const char* const data = xml.constData();
    int depth = 0;
    int namespaces = 0;
    int at = 0;
    const auto skipPast = [&](const char* opening, const char* closing) {
        if (!xml.mid(at, int(qstrlen(opening))).startsWith(opening))
            return false;
        const int end = xml.indexOf(closing, at + int(qstrlen(opening)));
        at = end < 0 ? size : end + int(qstrlen(closing));
        return true;
    };
    while (at < size) {
        if (data[at] != '<') {
            ++at;
            continue;
        }
        if (skipPast("<!--", "-->") || skipPast("<![CDATA[", "]]>") || skipPast("<?", "?>"))
            continue;
        if (at + 1 < size && data[at + 1] == '!')
            return QString();
        const int start = at;
        int attributes = 0;
        char quote = 0;
        for (++at; at < size; ++at) {
            const char c = data[at];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        if (at >= size)
            return QString();
        if (attributes > VersionUtility::kMaxAttributesPerElement)
            return QStringLiteral("an element with more than %1 attributes")
                .arg(VersionUtility::kMaxAttributesPerElement);
        namespaces += xml.mid(start, at - start).count("xmlns");
        if (namespaces > VersionUtility::kMaxNamespaceDeclarations)
            return QStringLiteral("more than %1 namespace declarations").arg(VersionUtility::kMaxNamespaceDeclarations);
        if (data[start + 1] == '/')
            --depth;
        else if (data[at - 1] != '/' && ++depth > VersionUtility::kMaxElementDepth)
            return QStringLiteral("elements nested deeper than %1").arg(VersionUtility::kMaxElementDepth);
        ++at;
    }
    return QString();
}

// Reads the whole document into `xml`; false (and logged) when its shape would keep the reader long.
bool readBoundedDocument(QIODevice* device, QByteArray* xml)
{
    *xml = device->readAll();
    const QString fault = shapeFault(*xml);
    if (fault.isEmpty())
        return true;
    Logger::getStream() << Logger::WARNING << kMalformedXml << " Not read: " << fault << Qt::endl;
    return false;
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

bool VersionUtility::parse_version_number(QString text, VersionNumber* out)
{
    static const QRegularExpression separators(QStringLiteral("[.-]"));
    const QStringList parts = text.split(separators);
    bool fits = true;
    out->major = versionField(parts, 0, &fits);
    out->minor = versionField(parts, 1, &fits);
    out->patch = versionField(parts, 2, &fits);
    return fits;
}

QString VersionUtility::versionToString(VersionNumber version)
{
    return QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor) + QLatin1Char('.')
           + QString::number(version.patch);
}

bool VersionUtility::parseXml(QIODevice* device, QList<Package>* out)
{
    out->clear();
    QByteArray document;
    if (!readBoundedDocument(device, &document))
        return false;
    QXmlStreamReader xml(document);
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
            package.versionFits = parse_version_number(text, &package.version);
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
    QByteArray document;
    if (!readBoundedDocument(device, &document))
        return;
    QXmlStreamReader xml(document);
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
