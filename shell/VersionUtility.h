#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariantMap>

// Reads the version manifests installed beside the application: the installed packages and the
// firmware, screen-pack and host plug-in versions that ship with this build.
class VersionUtility
{
public:
    struct VersionNumber
    {
        qint16 major = 0;
        qint16 minor = 0;
        qint16 patch = 0;

        bool operator==(const VersionNumber& other) const
        {
            return major == other.major && minor == other.minor && patch == other.patch;
        }
        bool operator!=(const VersionNumber& other) const { return !(*this == other); }
    };

    struct Package
    {
        QString name;
        VersionNumber version;
        QString updateText;
        QString displayName;
        // False when a part of the "Version" text is a number that 16 bits cannot hold: `version`
        // then holds a wrapped value, which no comparison may trust.
        bool versionFits = true;
    };

    // Largest number a version part can hold.
    static constexpr qint64 kMaxVersionPart = 32767;
    // Bounds on the shape of a manifest: the XML reader's cost grows with the square of the
    // attributes of one element and of the namespaces in scope, so a document past these is not read.
    static constexpr int kMaxAttributesPerElement = 32;
    static constexpr int kMaxElementDepth = 32;
    static constexpr int kMaxNamespaceDeclarations = 16;

    // False when a part is a number larger than kMaxVersionPart (its low 16 bits are stored).
    static bool parse_version_number(QString text, VersionNumber* out);
    static QString versionToString(VersionNumber version);

    // False when the document is not well-formed to its end, declares a document type or exceeds the
    // shape bounds above (then nothing of it is read); the packages completed before a fault stay in
    // `out`.
    static bool parseXml(QIODevice* device, QList<Package>* out);
    static void getCurrentVersions(QList<Package>* out);
    static QString getAppVersionString();
    static QString getAllVersionsAsString();
    static QVariantMap getAllVersionsAsQMap();

    static void parseFirmwareXml(QIODevice* device, VersionNumber* out);
    static void getXmlFirmwareVersion(VersionNumber* out);
    static void getCurrentScreenPackVersion(VersionNumber* out);
    static void getCurrentNativePluginVersion(VersionNumber* out);

private:
    static void readVersionManifest(const QString& relativePath, VersionNumber* out);
};
