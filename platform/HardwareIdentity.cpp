#include "platform/HardwareIdentity.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

const QString HardwareIdentity::DEFAULT_DMI_FOLDER = QStringLiteral("/sys/class/dmi/id");
const QStringList HardwareIdentity::DEFAULT_MACHINE_ID_FILES = {QStringLiteral("/etc/machine-id"),
                                                                QStringLiteral("/var/lib/dbus/machine-id")};

namespace {

// This application's own 128-bit id, the message of the keyed hash.
const char kApplicationId[] = "f13c434c2ccb4945bd8515b814f24f17";

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.read(256);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).trimmed();
}

} // namespace

HardwareIdentity::HardwareIdentity(const QString& dmiFolder, const QStringList& machineIdFiles)
    : m_dmiFolder(dmiFolder)
    , m_machineIdFiles(machineIdFiles)
{
}

QString HardwareIdentity::readDmi(const char* entry) const
{
    return readTrimmed(m_dmiFolder + QLatin1Char('/') + QLatin1String(entry));
}

QString HardwareIdentity::machineId() const
{
    static const QRegularExpression idForm(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const QString& path : m_machineIdFiles) {
        const QString id = readTrimmed(path);
        if (idForm.match(id).hasMatch())
            return applicationSpecificId(QByteArray::fromHex(id.toLatin1())).toUpper();
    }
    return QString();
}

QString HardwareIdentity::applicationSpecificId(const QByteArray& machineId)
{
    // The machine id is a secret of the machine: what leaves it (crash reports) is a keyed hash of
    // it for this application alone, which tells nothing about the machine id or other applications'
    // ids, and stays the same across runs. Made as a random-form UUID, as the system makes its own
    // application-specific ids.
    QByteArray id = QMessageAuthenticationCode::hash(QByteArray::fromHex(kApplicationId), machineId,
                                                     QCryptographicHash::Sha256)
                        .left(16);
    id[6] = char((id.at(6) & 0x0F) | 0x40);
    id[8] = char((id.at(8) & 0x3F) | 0x80);
    return QString::fromLatin1(id.toHex());
}

QString HardwareIdentity::hardwareUuid() const
{
    // The firmware's uuid and serial name the machine to anyone who knows it: what leaves it is the
    // id derived from them for this application, as for the machine id.
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}$"));
    const QString dmiUuid = readDmi("product_uuid");
    QString id;
    if (uuidForm.match(dmiUuid).hasMatch())
        id = applicationSpecificId(QByteArray::fromHex(dmiUuid.toLatin1())).toUpper();
    else if (!dmiUuid.isEmpty())
        id = applicationSpecificId(dmiUuid.toUtf8()).toUpper();
    else
        id = machineId();
    if (id.isEmpty())
        return QString();
    return id.left(8) + QLatin1Char('-') + id.mid(8, 4) + QLatin1Char('-') + id.mid(12, 4) + QLatin1Char('-')
           + id.mid(16, 4) + QLatin1Char('-') + id.mid(20);
}

QString HardwareIdentity::serialNumber() const
{
    const QString serial = readDmi("product_serial");
    if (serial.isEmpty())
        return machineId();
    // "0" is the firmware's word for no serial, which callers look for; it names no machine.
    return serial == QLatin1String("0") ? serial : applicationSpecificId(serial.toUtf8()).toUpper();
}
