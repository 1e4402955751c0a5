/*
 * Checks process-wide helpers of the shell: a utilities object made on demand, path resolving, the
 * dock icon's policy and the holder of the QML engine. Except for path resolving, they keep state
 * that outlives a test function. A test that changes such state therefore checks the way back as
 * well.
 */
#include "TestEnvironment.h"

#include "platform/DesktopIntegration.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/MacUtilities.h"
#include "shell/OSUtilities.h"
#include "shell/QMLAdder.h"

#include <QDir>
#include <QQmlApplicationEngine>

class TestOSUtilities : public QObject
{
    Q_OBJECT

private slots:
    void utilitiesAreRemadeAfterDeletion();
    void absoluteFilePath_data();
    void absoluteFilePath();
    void dockIconFollowsTheActivationPolicy();
    void qmlEngineIsHeldUntilReplaced();
};

void TestOSUtilities::utilitiesAreRemadeAfterDeletion()
{
    OSUtilities* utilities = OSUtilities::getUtilities();
    QVERIFY(utilities->m_macUtilities);
    QCOMPARE(OSUtilities::getUtilities(), utilities);
    // Deletion has to clear the static pointer too, or the next getUtilities() would hand out
    // freed memory instead of making a new object.
    delete utilities;
    QCOMPARE(OSUtilities::m_staticUtilities, nullptr);
    QVERIFY(OSUtilities::getUtilities());
}

void TestOSUtilities::absoluteFilePath_data()
{
    const QString bin = QCoreApplication::applicationDirPath();
    // Relative paths count from the executable's folder, not the working directory: for a program
    // in /a/bin the first row expects /a/Resources/setup/components.xml.
    const QString parent = QDir::cleanPath(bin + QStringLiteral("/.."));
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("setup manifest") << "../Resources/setup/components.xml"
                                    << parent + "/Resources/setup/components.xml";
    QTest::newRow("beside the executable") << "./crashpad_handler" << bin + "/crashpad_handler";
    QTest::newRow("absolute stays") << "/opt/x/../y" << "/opt/y";
}

void TestOSUtilities::absoluteFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(OSUtilities::absoluteFilePath(path), expected);
}

void TestOSUtilities::dockIconFollowsTheActivationPolicy()
{
    MacUtilities::hideDockIcon();
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Accessory);
    MacUtilities::showDockIcon();
    QCOMPARE(DesktopIntegration::instance()->activationPolicy(), DesktopIntegration::Regular);
}

void TestOSUtilities::qmlEngineIsHeldUntilReplaced()
{
    QCOMPARE(QMLAdder::getGlobalQMLEngine(), nullptr);
    QQmlApplicationEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    QMLAdder::setGlobalQMLEngine(&engine);
    QCOMPARE(QMLAdder::getGlobalQMLEngine(), &engine);
    // The engine is on the stack, so the holder must not delete what it replaces, and must let go
    // before the engine is destroyed.
    QMLAdder::setGlobalQMLEngine(nullptr);
}

FABRANE_TEST_MAIN(TestOSUtilities)
#include "tst_osutilities.moc"
