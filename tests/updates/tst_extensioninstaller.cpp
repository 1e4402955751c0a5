/*
 * Checks what a call to ExtensionInstaller::install puts on the service link, and that unsuitable
 * names put nothing there. One connected link is made before the first row and shared by all of
 * them; each row calls the installer, takes what the service side received and keeps the install
 * messages. The rows pair a name and a force flag with the expected command.
 */
#include "ServiceTestDoubles.h"
#include "TestEnvironment.h"

#include "updates/ExtensionInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

class TestExtensionInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void install_data();
    void install();

private:
    ConnectedServiceLink* link = nullptr;
};

void TestExtensionInstaller::initTestCase()
{
    link = new ConnectedServiceLink();
    QVERIFY(link->connect(10000));
}

void TestExtensionInstaller::cleanupTestCase()
{
    delete link;
}

void TestExtensionInstaller::install_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("force");
    // An empty command marks a row in which no install message may be sent; otherwise it is the
    // sole key of the expected JSON object.
    QTest::addColumn<QString>("command");
    // The description need not exist: a missing file is the service's to report.
    QTest::newRow("install") << "adobe" << false << "installApp";
    QTest::newRow("forced install") << "adobe" << true << "forceInstallApp";
    QTest::newRow("a description not shipped") << "nothing-here" << false << "installApp";
    // Only a plain name is taken; anything that would reach another folder sends nothing.
    QTest::newRow("parent folder") << "../adobe" << false << QString();
    QTest::newRow("sub-folder") << "sub/adobe" << true << QString();
    QTest::newRow("hidden") << ".adobe" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
}

void TestExtensionInstaller::install()
{
    QFETCH(QString, name);
    QFETCH(bool, force);
    QFETCH(QString, command);
    ExtensionInstaller::install(name, force);
    QList<QByteArray> sent;
    QVERIFY(link->take(&sent));
    QList<QByteArray> installs;
    for (const QByteArray& message : qAsConst(sent)) {
        // The search leaves out the first letter because its case differs: "installApp" and
        // "forceInstallApp" both contain "nstallApp".
        if (message.contains("nstallApp\""))
            installs.append(message);
    }
    if (command.isEmpty()) {
        QVERIFY(installs.isEmpty());
        return;
    }
    QCOMPARE(installs.size(), 1);
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath()) + QStringLiteral("/../Resources/setup");
    const QJsonObject object = QJsonDocument::fromJson(installs.at(0)).object();
    QCOMPARE(object.keys(), QStringList{command});
    // With the program in /a/bin, the folder cleans from /a/bin/../Resources/setup to
    // /a/Resources/setup, so the name "x" must arrive as /a/Resources/setup/x.json.
    QCOMPARE(object.value(command).toString(),
             QDir::cleanPath(expected) + QLatin1Char('/') + name + QStringLiteral(".json"));
    QVERIFY(!object.value(command).toString().contains(QStringLiteral("..")));
}

FABRANE_TEST_MAIN(TestExtensionInstaller)
#include "tst_extensioninstaller.moc"
