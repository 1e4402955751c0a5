#pragma once

#include <QString>
#include <QStringList>

// The machine's hardware ids: the firmware's DMI records where this user may read them, else an id
// derived for this application from the system's machine id, which every installation has and which
// stays the same across boots.
class HardwareIdentity
{
public:
    static const QString DEFAULT_DMI_FOLDER;
    static const QStringList DEFAULT_MACHINE_ID_FILES;

    explicit HardwareIdentity(const QString& dmiFolder = DEFAULT_DMI_FOLDER,
                              const QStringList& machineIdFiles = DEFAULT_MACHINE_ID_FILES);

    // The hardware UUID in upper case (8-4-4-4-12 hexadecimal digits), or an empty text: derived for
    // this application from the firmware's uuid, else from the machine id.
    QString hardwareUuid() const;

    // The machine's serial number derived for this application (32 upper-case hexadecimal digits),
    // else the same from the machine id when the firmware's serial can't be read; empty when neither
    // exists, and the firmware's "0" as it is. Callers count an empty text or "0" as a missing id.
    QString serialNumber() const;

    // 32 lower-case hexadecimal digits derived from the 16 bytes of a machine id for this application
    // alone; the machine id itself never leaves the machine.
    static QString applicationSpecificId(const QByteArray& machineId);

private:
    QString readDmi(const char* entry) const;
    QString machineId() const;

    QString m_dmiFolder;
    QStringList m_machineIdFiles;
};
