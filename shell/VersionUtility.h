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
    };

    static void parse_version_number(QString text, VersionNumber* out);
    static QString versionToString(VersionNumber version);

    // False when the document is not well-formed to its end or declares a document type; the
    // packages completed before the fault stay in `out`.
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
