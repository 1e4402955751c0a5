#include "platform/HardwareIdentity.h"

#include <QFile>
#include <QRegularExpression>

const QString HardwareIdentity::DEFAULT_DMI_FOLDER = QStringLiteral("/sys/class/dmi/id");
const QStringList HardwareIdentity::DEFAULT_MACHINE_ID_FILES = {QStringLiteral("/etc/machine-id"),
                                                                QStringLiteral("/var/lib/dbus/machine-id")};

namespace {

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
            return id.toUpper();
    }
    return QString();
}

QString HardwareIdentity::hardwareUuid() const
{
    const QString dmiUuid = readDmi("product_uuid");
    if (!dmiUuid.isEmpty())
        return dmiUuid.toUpper();
    const QString id = machineId();
    if (id.isEmpty())
        return QString();
    return id.left(8) + QLatin1Char('-') + id.mid(8, 4) + QLatin1Char('-') + id.mid(12, 4) + QLatin1Char('-')
           + id.mid(16, 4) + QLatin1Char('-') + id.mid(20);
}

QString HardwareIdentity::serialNumber() const
{
    const QString serial = readDmi("product_serial");
    return serial.isEmpty() ? machineId() : serial;
}
