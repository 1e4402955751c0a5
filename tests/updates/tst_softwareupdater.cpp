#include "LocalHttpServer.h"
#include "LogTail.h"
#include "TestEnvironment.h"

#include "platform/ProcessLauncher.h"
#include "shell/VersionUtility.h"
#include "updates/SoftwareUpdater.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kApp = QStringLiteral("com.trelquista.fabrane");
const QString kService = QStringLiteral("com.trelquista.service");

// The settings file as the maintenance tool writes it: the repository list is a serialised value
// in which the address's Base64 is preceded by length bytes, and some of its letters are written as
// hexadecimal escapes.
QByteArray toolSettings(const QString& address)
{
    QByteArray encoded = address.toUtf8().toBase64();
    encoded.replace("a", "\\x61");
    return "[General]\nDefaultRepositories=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QInstaller::Repository\\0\\0\\0\\0\\0\\x1e\\0"
           + encoded + "\\0\\0\\0\\x1\\x1\\0\\0\\0\\0)\nTargetDir=/opt/fabrane\n";
}

QByteArray packageList(const QList<QStringList>& packages)
{
    QByteArray xml = "<Updates><ApplicationName>Fabrane</ApplicationName>";
    for (const QStringList& package : packages) {
        xml += "<PackageUpdate><Name>" + package.value(0).toUtf8() + "</Name><DisplayName>"
               + package.value(2).toHtmlEscaped().toUtf8() + "</DisplayName><Version>" + package.value(1).toUtf8()
               + "</Version><UpdateText>" + package.value(3).toHtmlEscaped().toUtf8() + "</UpdateText></PackageUpdate>";
    }
    return xml + "</Updates>";
}

QByteArray gzip(const QByteArray& data)
{
    QProcess process;
    process.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    process.write(data);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// A server that takes connections and never answers.
class SilentServer
{
public:
    SilentServer() { m_server.listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/repo").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

class FailingLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return false;
    }
    QStringList started;
};

} // namespace

// The installation as the maintenance tool leaves it: its settings file three folders above the
// executable's, the hand-over script in the setup folder beside it.
class Installation
{
public:
    Installation()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("bundle/Contents/MacOS"));
        QDir(m_root.path()).mkpath(QStringLiteral("bundle/Contents/Resources/setup"));
    }

    QString executableFolder() const { return m_root.filePath(QStringLiteral("bundle/Contents/MacOS")); }
    QString path(const QString& name) const { return m_root.filePath(name); }
    QString script() const { return m_root.filePath(QStringLiteral("bundle/Contents/Resources/setup/maint")); }

    void writeSettings(const QByteArray& content) const
    {
        QFile file(path(QStringLiteral("maintenancetool.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A stand-in for the script that starts the maintenance tool: it notes that it ran.
    void writeScript() const
    {
        QFile file(script());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("echo \"handed over: $0\" > \"$(dirname \"$0\")/handed-over\"\n");
    }

    // The script the build ships in the setup folder beside the tests' own executables.
    void copyShippedScript() const
    {
        const QString shipped = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../Resources/setup/maint"));
        QVERIFY2(QFile::copy(shipped, script()), qPrintable(shipped));
    }

    // A stand-in for the maintenance tool at `relativePath`: it notes its arguments and the folder it
    // runs in.
    void writeTool(const QString& relativePath) const
    {
        const QString tool = path(relativePath);
        QVERIFY(QDir().mkpath(QFileInfo(tool).path()));
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$PWD|$*\" > \"" + path(QStringLiteral("tool-ran")).toUtf8() + "\"\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    // The maintenance tool as `layout` leaves it: "tool" beside the application, "none", "bundle only"
    // (the other system's application bundle), or the tool beside the application where another user
    // could have put it ("another user's", "group-writable", "link", "open folder") or where only a
    // sticky folder is open to all ("sticky open folder"). False when the layout needs root.
    bool arrangeTool(const QString& layout) const
    {
        const QString tool = path(QStringLiteral("maintenancetool"));
        const QByteArray name = QFile::encodeName(tool);
        if (layout == QLatin1String("none"))
            return true;
        if (layout == QLatin1String("bundle only")) {
            writeTool(QStringLiteral("maintenancetool.app/Contents/MacOS/maintenancetool"));
            return true;
        }
        if (layout == QLatin1String("link")) {
            writeTool(QStringLiteral("elsewhere/maintenancetool"));
            return QFile::link(path(QStringLiteral("elsewhere/maintenancetool")), tool);
        }
        writeTool(QStringLiteral("maintenancetool"));
        const QByteArray root = QFile::encodeName(m_root.path());
        if (layout == QLatin1String("another user's"))
            return geteuid() == 0 && ::chown(name.constData(), 65533, 65533) == 0;
        if (layout == QLatin1String("group-writable"))
            return ::chmod(name.constData(), 0775) == 0;
        if (layout == QLatin1String("open folder"))
            return ::chmod(root.constData(), 0777) == 0;
        if (layout == QLatin1String("sticky open folder"))
            return ::chmod(root.constData(), 01777) == 0;
        return true;
    }

    void attach(SoftwareUpdater& updater, int* closes) const
    {
        updater.setExecutableFolder(executableFolder());
        updater.setCloseApplication([closes] { ++*closes; });
    }

private:
    QTemporaryDir m_root;
};

class TestSoftwareUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repositoryAddress_data();
    void repositoryAddress();
    void userInformationIsNotLogged();
    void untrustedSettingsFileIsNotRead_data();
    void untrustedSettingsFileIsNotRead();
    void newerVersion_data();
    void newerVersion();
    void updatesAnnouncedWithEscapedNotesInManifestOrder();
    void secondStartMakesNoSecondRequest();
    void packageListFailures_data();
    void packageListFailures();
    void releaseNotesAreBounded();
    void handOver_data();
    void handOver();
    void shippedScriptStartsTheMaintenanceTool_data();
    void shippedScriptStartsTheMaintenanceTool();

private:
    // Runs start() against `server`'s package list and waits for the reply to be handled.
    void startAgainst(SoftwareUpdater& updater, LocalHttpServer& server, const Installation& installation);

    QList<VersionUtility::Package> m_installed;
    LogTail m_log;
};

void TestSoftwareUpdater::initTestCase()
{
    VersionUtility::getCurrentVersions(&m_installed);
    QVERIFY(m_installed.size() >= 2);
    QCOMPARE(m_installed.at(0).name, kApp);
    QCOMPARE(m_installed.at(1).name, kService);
}

void TestSoftwareUpdater::repositoryAddress_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("address");

    QTest::newRow("as the tool writes it") << toolSettings(QStringLiteral("https://updates.example/fabrane/mac"))
                                           << "https://updates.example/fabrane/mac";
    QTest::newRow("no repository") << QByteArray("[General]\nTargetDir=/opt/fabrane\n") << QString();
    QTest::newRow("missing file") << QByteArray() << QString();
    QTest::newRow("only Zm, after other text")
        << QByteArray("QInstaller::Repository xyz ZmlsZTovLy9zcnYvcmVwbw==") << "file:///srv/repo";
    QTest::newRow("aH before Zm") << QByteArray("QInstaller::Repository aHR0cDovL2EvcmVwbw==\\0Zm9v")
                                  << "http://a/repo";
    QTest::newRow("Zm before aH") << QByteArray("QInstaller::Repository ZmlsZTovLy9y\\0aHR0cDovL2E=")
                                  << "file:///r";
    QTest::newRow("the first of two repositories")
        << QByteArray("QInstaller::Repository aHR0cDovL2EvcmVwbw==QInstaller::Repository aHR0cDovL2IvcmVwbw==")
        << "http://a/repo";
}

void TestSoftwareUpdater::repositoryAddress()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, address);

    Installation installation;
    if (!settings.isEmpty())
        installation.writeSettings(settings);
    QCOMPARE(getRepoUrl(installation.path(QStringLiteral("maintenancetool.ini"))).toString(), address);
}

void TestSoftwareUpdater::userInformationIsNotLogged()
{
    Installation installation;
    const QString address = QStringLiteral("https://reader:s3cret@updates.example/repo");
    installation.writeSettings(toolSettings(address));
    m_log.reset();
    const QUrl url = getRepoUrl(installation.path(QStringLiteral("maintenancetool.ini")));
    QCOMPARE(url.password(), QStringLiteral("s3cret"));

    const QString logged = m_log.lines().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(QStringLiteral("decoded: https://updates.example/repo")), qPrintable(logged));
    QVERIFY(!logged.contains(QStringLiteral("s3cret")));
    QVERIFY(!logged.contains(QStringLiteral("reader")));
    // Nor the Base64 form, from which the password reads back.
    QVERIFY(!logged.contains(QString::fromLatin1(address.toUtf8().toBase64().left(20))));
}

void TestSoftwareUpdater::untrustedSettingsFileIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("trusted");

    QTest::newRow("own file") << "own" << true;
    QTest::newRow("another user's file") << "foreign" << false;
    QTest::newRow("writable by the group") << "group-writable" << false;
    QTest::newRow("writable by others") << "world-writable" << false;
    QTest::newRow("link to an own file") << "link" << false;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("larger than a settings file can be") << "oversized" << false;
}

// The installation may lie in a folder other users can write: only a settings file that the user or
// the superuser wrote, and nobody else can change, names the repository. A FIFO in its place neither
// blocks the reader nor is read.
void TestSoftwareUpdater::untrustedSettingsFileIsNotRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, trusted);
    LocalHttpServer server;
    Installation installation;
    const QString path = installation.path(QStringLiteral("maintenancetool.ini"));
    const QByteArray settings = toolSettings(server.url(QStringLiteral("/repo")).toString());
    const QByteArray name = QFile::encodeName(path);

    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("link")) {
        const QString target = installation.path(QStringLiteral("elsewhere.ini"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("oversized")) {
        // A sound file followed by padding: refused whole rather than read up to a bound.
        installation.writeSettings(settings + QByteArray(1024 * 1024, '\n'));
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    } else {
        installation.writeSettings(settings);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    }
    if (kind == QLatin1String("foreign")) {
        if (geteuid() != 0)
            QSKIP("needs root to give the file to another user");
        QCOMPARE(::chown(name.constData(), 65533, 65533), 0);
    } else if (kind == QLatin1String("group-writable")) {
        QCOMPARE(::chmod(name.constData(), 0664), 0);
    } else if (kind == QLatin1String("world-writable")) {
        QCOMPARE(::chmod(name.constData(), 0646), 0);
    }

    m_log.reset();
    bool untrusted = true;
    const QUrl url = getRepoUrl(path, &untrusted);
    QCOMPARE(untrusted, !trusted);
    QCOMPARE(url, trusted ? server.url(QStringLiteral("/repo")) : QUrl());
    if (trusted)
        return;
    QCOMPARE(m_log.lines().filter(QStringLiteral("no update check")).size(), 1);

    // The check is skipped: no request goes out, to any address.
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    m_log.reset();
    updater.start();
    QCOMPARE(m_log.lines().filter(QStringLiteral("no update check")).size(), 1);
    QVERIFY(!updater.checkForUpdateLoud());
    QVERIFY(server.requests.isEmpty());
}

void TestSoftwareUpdater::startAgainst(SoftwareUpdater& updater, LocalHttpServer& server,
                                       const Installation& installation)
{
    installation.writeSettings(toolSettings(server.url(QStringLiteral("/repo")).toString()));
    QSignalSpy answered(&server, &LocalHttpServer::answered);
    updater.start();
    QVERIFY(answered.wait(10000));
    // The reply is handled from the event loop once the answer has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.lines().filter(QStringLiteral("Updater: Request complete")).size() == 1, 10000);
}

void TestSoftwareUpdater::newerVersion_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("updateVersion");

    // The application is installed as 4.2.0.
    QTest::newRow("same version") << "4.2.0" << "";
    QTest::newRow("older major, higher rest") << "3.9.9" << "";
    QTest::newRow("older minor") << "4.1.9" << "";
    QTest::newRow("newer patch") << "4.2.1" << "4.2.1";
    QTest::newRow("newer minor, lower patch") << "4.3.0" << "4.3.0";
    QTest::newRow("two parts read as three") << "4.10" << "4.10.0";
    QTest::newRow("hyphen separates too") << "5.0-1" << "5.0.1";
    // A part that 16 bits cannot hold is not offered, whether it would wrap to a newer, an equal or
    // an older number.
    QTest::newRow("patch past 16 bits") << "4.2.999999" << "";
    QTest::newRow("minor past 16 bits") << "4.70000" << "";
    QTest::newRow("newer minor, patch past 16 bits") << "4.3.40000" << "";
}

void TestSoftwareUpdater::newerVersion()
{
    QFETCH(QString, offered);
    QFETCH(QString, updateVersion);
    QCOMPARE(VersionUtility::versionToString(m_installed.at(0).version), QStringLiteral("4.2.0"));

    LocalHttpServer server;
    server.body = packageList({{kApp, offered, QStringLiteral("Vellacor Fabrane"), QStringLiteral("Notes")},
                               {QStringLiteral("com.example.other"), QStringLiteral("9.0.0"), QStringLiteral("Other"),
                                QStringLiteral("Not installed here")}});
    Installation installation;
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    QSignalSpy triggers(&updater, &SoftwareUpdater::triggerUpdateWindow);
    m_log.reset();
    startAgainst(updater, server, installation);

    const bool found = !updateVersion.isEmpty();
    QCOMPARE(updater.checkForUpdateQuiet(), found);
    QCOMPARE(updater.getUpdateVersion(), updateVersion);
    QCOMPARE(triggers.size(), found ? 1 : 0);
    QCOMPARE(updater.releaseNotes().isEmpty(), !found);
    QCOMPARE(m_log.lines().filter(QStringLiteral("update detected")).size(), found ? 1 : 0);
}

void TestSoftwareUpdater::updatesAnnouncedWithEscapedNotesInManifestOrder()
{
    LocalHttpServer server;
    // Listed in the other order than the manifest's; the service's texts carry markup and an image.
    server.body = packageList(
        {{kService, QStringLiteral("4.3"), QStringLiteral("<b>Service</b>"),
          QStringLiteral("Reconnects <img src=\"http://tracker.example/x.png\">\nFaster\n")},
         {kApp, QStringLiteral("4.2.1"), QStringLiteral("Vellacor Fabrane"), QStringLiteral("One fix")}});
    Installation installation;
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    QCOMPARE(updater.version(), VersionUtility::getAppVersionString());
    QSignalSpy triggers(&updater, &SoftwareUpdater::triggerUpdateWindow);
    m_log.reset();
    startAgainst(updater, server, installation);

    QCOMPARE(server.requests, QStringList{QStringLiteral("GET /repo/Updates.xml HTTP/1.1")});
    QCOMPARE(triggers.size(), 1);
    QCOMPARE(updater.getUpdateVersion(), QStringLiteral("4.2.1"));
    QCOMPARE(updater.version(), QStringLiteral("4.2.0"));
    QCOMPARE(updater.releaseNotes(),
             QStringLiteral("<p><h4>Vellacor Fabrane</h4> - v4.2.1<ul><li>One fix</li></ul></p>"
                            "<p><h4>&lt;b&gt;Service&lt;/b&gt;</h4> - v4.3.0<ul>"
                            "<li>Reconnects &lt;img src=&quot;http://tracker.example/x.png&quot;&gt;</li>"
                            "<li>Faster</li><li></li></ul></p>"));
    QVERIFY(updater.checkForUpdateLoud());
    QCOMPARE(triggers.size(), 2);
}

void TestSoftwareUpdater::secondStartMakesNoSecondRequest()
{
    LocalHttpServer server;
    server.body = packageList({{kApp, QStringLiteral("4.3.0"), QStringLiteral("Vellacor Fabrane"), QStringLiteral("Fixes")}});
    Installation installation;
    installation.writeSettings(toolSettings(server.url(QStringLiteral("/repo")).toString()));
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    QSignalSpy triggers(&updater, &SoftwareUpdater::triggerUpdateWindow);
    QSignalSpy answered(&server, &LocalHttpServer::answered);

    // The second call comes before the reply: it finds nothing yet and asks nothing.
    updater.start();
    updater.start();
    QCOMPARE(triggers.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(triggers.size(), 1, 10000);

    // Later calls repeat the check, never the request.
    updater.start();
    QCOMPARE(triggers.size(), 2);
    QTest::qWait(200);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(server.requests.size(), 1);
}

void TestSoftwareUpdater::packageListFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("not found") << "404" << QStringList{"Updater: Request complete 404", "Updater: Response code: 404"};
    QTest::newRow("redirect not followed") << "301"
                                           << QStringList{"Updater: Request complete 301", "Updater: Response code: 301"};
    QTest::newRow("no settings file")
        << "no settings" << QStringList{"network error signal: ", "Updater: Request complete 0", "Updater: Response code: 0"};
    QTest::newRow("larger than the cap") << "oversize" << QStringList{"Updater: package list larger than"};
    QTest::newRow("no answer in time") << "silent"
                                       << QStringList{"network error signal: ", "Updater: Request complete 0"};
    // Hostile lists: a small compressed body that unpacks past the cap, entities, a list cut short.
    QTest::newRow("compressed past the cap")
        << "compressed"
        << QStringList{"Updater: Request complete 200", "Updater: package list compressed though not asked to be"};
    QTest::newRow("document type with entities")
        << "doctype" << QStringList{"Malformed XML.", "Updater: package list malformed, ignored"};
    QTest::newRow("list broken after a package")
        << "broken" << QStringList{"Updater: package list malformed, ignored"};
    QTest::newRow("element of endless attributes")
        << "attributes"
        << QStringList{"Malformed XML. Not read: an element with more than", "Updater: package list malformed, ignored"};
    // Never silent for long, never done.
    QTest::newRow("trickled past the deadline")
        << "trickle" << QStringList{"Updater: Request complete 200", "Updater: package list incomplete, not read"};
}

void TestSoftwareUpdater::packageListFailures()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, logged);

    LocalHttpServer server;
    SilentServer silent;
    server.body = packageList({{kApp, QStringLiteral("4.3.0"), QStringLiteral("Vellacor Fabrane"), QStringLiteral("Fixes")}});
    Installation installation;
    if (failure == QLatin1String("oversize")) {
        // Valid, and newer, but padded past the cap.
        server.body.insert(server.body.indexOf("</Updates>"),
                           "<!--" + QByteArray(SoftwareUpdater::kMaxPackageListBytes, 'x') + "-->");
    } else if (failure == QLatin1String("compressed")) {
        server.body.insert(server.body.indexOf("</Updates>"),
                           "<!--" + QByteArray(8 * SoftwareUpdater::kMaxPackageListBytes, ' ') + "-->");
        server.body = gzip(server.body);
        QVERIFY(server.body.size() < SoftwareUpdater::kMaxPackageListBytes / 8);
        server.headers = "Content-Encoding: gzip\r\n";
    } else if (failure == QLatin1String("doctype")) {
        QByteArray list = server.body;
        list.replace("Fixes", "&m;&m;&m;&m;");
        server.body = "<!DOCTYPE Updates [<!ENTITY n \"Fixes\"><!ENTITY m \"&n;&n;&n;&n;&n;&n;&n;&n;\">]>" + list;
    } else if (failure == QLatin1String("broken")) {
        server.body.replace("</Updates>", "<PackageUpdate><Name>");
    } else if (failure == QLatin1String("attributes")) {
        QByteArray element = "<UpdateFile";
        for (int i = 0; i < 100000; ++i)
            element.append(" a").append(QByteArray::number(i)).append("=\"\"");
        server.body.insert(server.body.indexOf("<PackageUpdate>"), element + "/>");
        QVERIFY(server.body.size() < SoftwareUpdater::kMaxPackageListBytes);
    } else if (failure == QLatin1String("trickle")) {
        server.dribbleMs = 50;
    } else if (failure == QLatin1String("silent")) {
        installation.writeSettings(toolSettings(silent.url().toString()));
    } else if (failure != QLatin1String("no settings")) {
        server.status = failure.toInt();
        server.headers = "Location: " + server.url(QStringLiteral("/elsewhere")).toEncoded() + "\r\n";
    }
    if (QStringList{"oversize", "404", "301", "compressed", "doctype", "broken", "attributes", "trickle"}.contains(failure))
        installation.writeSettings(toolSettings(server.url(QStringLiteral("/repo")).toString()));

    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    updater.setRequestTimeout(500);
    updater.setRequestDeadline(1500);
    QSignalSpy triggers(&updater, &SoftwareUpdater::triggerUpdateWindow);
    m_log.reset();
    updater.start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_log.lines().filter(QStringLiteral("Updater: Request complete")).isEmpty(), 15000);

    const QString log = m_log.lines().join(QLatin1Char('\n'));
    for (const QString& line : logged)
        QVERIFY2(log.contains(line), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("parsing update info")));
    QCOMPARE(triggers.size(), 0);
    QVERIFY(!updater.checkForUpdateQuiet());
    QCOMPARE(updater.getUpdateVersion(), QString());
    if (failure == QLatin1String("301"))
        QCOMPARE(server.requests, QStringList{QStringLiteral("GET /repo/Updates.xml HTTP/1.1")});
}

// A repository's notes reach the update offer cut to a size the window lays out at once: so many
// packages, lines per package and characters per line or name.
void TestSoftwareUpdater::releaseNotesAreBounded()
{
    const QString longLine(SoftwareUpdater::kMaxNoteLineLength + 1000, QLatin1Char('x'));
    QStringList lines{longLine};
    for (int i = 0; i < 100000; ++i)
        lines.append(QStringLiteral("l"));
    QList<QStringList> packages{{kApp, QStringLiteral("4.3.0"), QString(5000, QLatin1Char('N')), lines.join(QLatin1Char('\n'))}};
    for (int i = 0; i < 2 * SoftwareUpdater::kMaxListedPackages; ++i)
        packages.append({kService, QStringLiteral("9.0.%1").arg(i), QStringLiteral("Service"), QStringLiteral("Fix")});
    LocalHttpServer server;
    server.body = packageList(packages);
    QVERIFY(server.body.size() < SoftwareUpdater::kMaxPackageListBytes);
    Installation installation;
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    m_log.reset();
    startAgainst(updater, server, installation);
    QVERIFY(updater.checkForUpdateQuiet());

    const QString notes = updater.releaseNotes();
    QCOMPARE(notes.count(QStringLiteral("<h4>")), SoftwareUpdater::kMaxListedPackages);
    QCOMPARE(notes.count(QStringLiteral("<li>")),
             SoftwareUpdater::kMaxNoteLines + SoftwareUpdater::kMaxListedPackages - 1);
    QVERIFY(notes.startsWith(QStringLiteral("<p><h4>") + QString(SoftwareUpdater::kMaxDisplayNameLength, QLatin1Char('N'))
                             + QStringLiteral("</h4> - v4.3.0<ul><li>")
                             + QString(SoftwareUpdater::kMaxNoteLineLength, QLatin1Char('x')) + QStringLiteral("</li><li>l</li>")));
}

void TestSoftwareUpdater::handOver_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("logged");

    QTest::newRow("script in place") << "present" << "tool" << true << "";
    QTest::newRow("script missing") << "missing" << "tool" << false << "(no such script)";
    QTest::newRow("shell does not start") << "launcher fails" << "tool" << false << "ERROR STARTING MAINTINANCE APP at";
    QTest::newRow("no tool") << "present" << "none" << false << "(no maintenance tool)";
    QTest::newRow("only the other system's bundle") << "present" << "bundle only" << false << "(no maintenance tool)";
    QTest::newRow("tool of another user") << "present" << "another user's" << false << "belongs to another user";
    QTest::newRow("tool others may write") << "present" << "group-writable" << false << "may be written by other";
    QTest::newRow("tool is a link") << "present" << "link" << false << "is a link";
    QTest::newRow("folder open to all") << "present" << "open folder" << false << "may be written by other";
    QTest::newRow("sticky folder open to all") << "present" << "sticky open folder" << true << "";
}

// The tool runs as this user, or as root at an installation: a tool that someone else could have
// put there or swapped is not started, and the application stays.
void TestSoftwareUpdater::handOver()
{
    QFETCH(QString, situation);
    QFETCH(QString, tool);
    QFETCH(bool, handedOver);
    QFETCH(QString, logged);

    Installation installation;
    if (!installation.arrangeTool(tool))
        QSKIP("needs root to give the tool to another user");
    if (situation != QLatin1String("missing"))
        installation.writeScript();
    FailingLauncher failing;
    if (situation == QLatin1String("launcher fails"))
        ProcessLauncher::setInstance(&failing);
    SoftwareUpdater updater;
    int closes = 0;
    installation.attach(updater, &closes);
    // The script is found from the application's folder, wherever the working folder is.
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(installation.path(QString()));
    m_log.reset();
    updater.relaunchToInstallUpdate();
    QDir::setCurrent(workingFolder);
    ProcessLauncher::setInstance(nullptr);

    QCOMPARE(closes, handedOver ? 1 : 0);
    const QString marker = QFileInfo(installation.script()).dir().filePath(QStringLiteral("handed-over"));
    if (handedOver) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
        QFile note(marker);
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(note.readAll().trimmed(), "handed over: " + installation.script().toUtf8());
        QVERIFY(m_log.lines().filter(QStringLiteral("MAINTINANCE")).isEmpty());
    } else {
        const QStringList lines = m_log.lines().filter(QStringLiteral("UPDATER:: ERROR STARTING MAINTINANCE APP at"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(logged), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QStringLiteral("/bin/bash ") + installation.script()));
        QVERIFY(!QFile::exists(marker));
    }
    if (situation == QLatin1String("launcher fails"))
        QCOMPARE(failing.started, QStringList{QStringLiteral("/bin/bash ") + installation.script()});
}

void TestSoftwareUpdater::shippedScriptStartsTheMaintenanceTool_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("refusal");

    QTest::newRow("tool beside the application") << "tool" << QByteArray();
    QTest::newRow("no tool") << "none" << QByteArray("no maintenance tool");
    QTest::newRow("only the other system's bundle") << "bundle only" << QByteArray("no maintenance tool");
    QTest::newRow("tool of another user") << "another user's" << QByteArray("may be changed by another user");
    QTest::newRow("tool others may write") << "group-writable" << QByteArray("may be changed by another user");
    QTest::newRow("tool is a link") << "link" << QByteArray("may be changed by another user");
    QTest::newRow("folder open to all") << "open folder" << QByteArray("may be changed by another user");
    QTest::newRow("sticky folder open to all") << "sticky open folder" << QByteArray();
}

// The script as the application runs it: bash with the script's path relative to the executable's
// folder, from that folder. It makes the same checks of the tool as the application, for the tool
// may change in between.
void TestSoftwareUpdater::shippedScriptStartsTheMaintenanceTool()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, refusal);

    Installation installation;
    installation.copyShippedScript();
    if (!installation.arrangeTool(tool))
        QSKIP("needs root to give the tool to another user");

    QProcess shell;
    shell.setWorkingDirectory(installation.executableFolder());
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("../Resources/setup/maint")});
    QVERIFY(shell.waitForFinished(10000));

    QFile ran(installation.path(QStringLiteral("tool-ran")));
    if (!refusal.isEmpty()) {
        QVERIFY(shell.exitCode() != 0);
        const QByteArray error = shell.readAllStandardError();
        QVERIFY2(error.contains(refusal), error.constData());
        QVERIFY(!ran.exists());
        return;
    }
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    const QString expected = QDir(installation.path(QString())).canonicalPath() + QStringLiteral("|--start-updater");
    QCOMPARE(QString::fromUtf8(ran.readAll()).trimmed(), expected);
}

FABRANE_TEST_MAIN(TestSoftwareUpdater)
#include "tst_softwareupdater.moc"
