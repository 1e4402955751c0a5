#include "TestEnvironment.h"

#include "LogTail.h"
#include "platform/ProfileFileTypeRegistration.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestProfileFileTypeRegistration : public QObject
{
    Q_OBJECT

private slots:
    void registersBothFileTypes();
    void missingToolIsLogged();
    void execLineQuotesThePath_data();
    void execLineQuotesThePath();
};

void TestProfileFileTypeRegistration::registersBothFileTypes()
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QSKIP("the desktop's MIME tools are not installed");

    // The tools write into this test's own data and settings folders.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QVERIFY(dataFolder.startsWith(TestEnvironment::root()));
    ProfileFileTypeRegistration registration(dataFolder, QStringLiteral("/opt/Vellacor Fabrane/bin/VellacorFabrane"),
                                             ProfileFileTypeRegistration::Tools());
    QSignalSpy finished(&registration, &ProfileFileTypeRegistration::finished);
    registration.start();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);

    const QString entry = readText(registration.desktopEntryPath());
    QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/Vellacor Fabrane/bin/VellacorFabrane\" %f\n")));
    QVERIFY(entry.contains(QStringLiteral("MimeType=application/x-vellacor-profile;application/x-vellacor-legacy-profile;")));
    // The rebuilt MIME database knows both types, and the entry is their default handler.
    QVERIFY(QFile::exists(dataFolder + QStringLiteral("/mime/application/x-vellacor-profile.xml")));
    QVERIFY(QFile::exists(dataFolder + QStringLiteral("/mime/application/x-vellacor-legacy-profile.xml")));
    const QString associations =
        readText(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"));
    QVERIFY2(associations.contains(QStringLiteral("application/x-vellacor-profile=")
                                   + ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME),
             qPrintable(associations));
}

void TestProfileFileTypeRegistration::missingToolIsLogged()
{
    ProfileFileTypeRegistration::Tools tools;
    tools.mimeDatabase = TestEnvironment::root() + QStringLiteral("/no-such-tool");
    ProfileFileTypeRegistration registration(TestEnvironment::root() + QStringLiteral("/other-data"),
                                             QStringLiteral("/usr/bin/app"), tools);
    QSignalSpy finished(&registration, &ProfileFileTypeRegistration::finished);
    registration.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: ProfileFileTypeRegistration: ") + tools.mimeDatabase
                                      + QStringLiteral(" could not be started")));
}

void TestProfileFileTypeRegistration::execLineQuotesThePath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "/usr/bin/app" << "\"/usr/bin/app\" %f";
    QTest::newRow("blank") << "/opt/My App/app" << "\"/opt/My App/app\" %f";
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/app" << "\"/opt/a\\\\\"b\\\\$c/app\" %f";
    QTest::newRow("backslash") << "/opt/a\\b/app" << "\"/opt/a\\\\\\\\b/app\" %f";
    QTest::newRow("percent") << "/opt/100%/app" << "\"/opt/100%%/app\" %f";
    QTest::newRow("line end cannot start a new key") << "/opt/a\nExec=x/app" << "\"/opt/a\\nExec=x/app\" %f";
}

void TestProfileFileTypeRegistration::execLineQuotesThePath()
{
    QFETCH(QString, executable);
    QFETCH(QString, line);
    QCOMPARE(ProfileFileTypeRegistration::execLine(executable), line);
}

FABRANE_TEST_MAIN(TestProfileFileTypeRegistration)
#include "tst_profilefiletyperegistration.moc"
