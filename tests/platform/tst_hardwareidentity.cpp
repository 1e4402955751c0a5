/*
 * Checks which UUID and serial number HardwareIdentity derives from firmware records and a machine
 * id. Each row's byte arrays are written as files into a temporary folder, whose paths are passed
 * to the constructor, so the results do not depend on the computer running the test.
 */
#include "TestEnvironment.h"

#include "platform/HardwareIdentity.h"

#include <QDir>
#include <QFile>

namespace {

// The parent folder is created first because QFile does not create missing folders. The file is
// flushed and closed when it goes out of scope, before the identity reads it.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

class TestHardwareIdentity : public QObject
{
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
};

void TestHardwareIdentity::ids_data()
{
    QTest::addColumn<QByteArray>("dmiUuid");
    QTest::addColumn<QByteArray>("dmiSerial");
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("serial");

    const QByteArray id = "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
    // The firmware's records never leave the machine as they are: the same keyed hash is made of
    // the uuid's 16 bytes and of the serial's text.
    QTest::newRow("firmware records") << QByteArray("4c4c4544-0042-3510-8052-b7c04f4a3132\n")
                                      << QByteArray("  C02XK1ABJGH5\n") << id
                                      << "01BCE828-947F-46A1-B519-9E284E5A984D" << "3F862B4580CF437F9A7C6130B211F7D2";
    // Not the machine id itself but HMAC-SHA256 keyed with it over the application's id, cut to a
    // random-form UUID (worked out independently of this code).
    QTest::newRow("machine id only") << QByteArray() << QByteArray() << id
                                     << "369D519F-B8F5-42E0-ABB1-9E2CC7FE56E0"
                                     << "369D519FB8F542E0ABB19E2CC7FE56E0";
    // A serial of "0" is returned as it stands, without its line break and without hashing, while
    // the UUID still comes from the machine id.
    QTest::newRow("firmware serial 0 is kept") << QByteArray() << QByteArray("0\n") << id
                                               << "369D519F-B8F5-42E0-ABB1-9E2CC7FE56E0" << "0";
    QTest::newRow("malformed machine id") << QByteArray() << QByteArray() << QByteArray("not-an-id\n") << ""
                                          << "";
    QTest::newRow("nothing readable") << QByteArray() << QByteArray() << QByteArray() << "" << "";
}

void TestHardwareIdentity::ids()
{
    QFETCH(QByteArray, dmiUuid);
    QFETCH(QByteArray, dmiSerial);
    QFETCH(QByteArray, machineId);
    QFETCH(QString, uuid);
    QFETCH(QString, serial);

    QTemporaryDir root;
    const QString dmi = root.path() + QStringLiteral("/dmi");
    const QString machineIdFile = root.path() + QStringLiteral("/machine-id");
    // A null array means that the file does not exist at all, which differs from an existing but
    // empty file.
    if (!dmiUuid.isNull())
        writeFile(dmi + QStringLiteral("/product_uuid"), dmiUuid);
    if (!dmiSerial.isNull())
        writeFile(dmi + QStringLiteral("/product_serial"), dmiSerial);
    if (!machineId.isNull())
        writeFile(machineIdFile, machineId);

    // The first path in the list never exists, so each row that uses the machine id also shows
    // that the search goes on to the next path.
    const HardwareIdentity identity(dmi, {root.path() + QStringLiteral("/missing"), machineIdFile});
    QCOMPARE(identity.hardwareUuid(), uuid);
    QCOMPARE(identity.serialNumber(), serial);
}

FABRANE_TEST_MAIN(TestHardwareIdentity)
#include "tst_hardwareidentity.moc"
