/*
 * Runs ProfileFileTypeRegistration against private data and settings folders and checks the files
 * it leaves, the tools it calls and the Exec line it writes. One test uses the desktop's real
 * tools; the others that run a registration to success use a shell script that logs its calls and
 * imitates the tools' output. Each run goes from start() to the finished(bool) signal, which
 * arrives through the event loop. runRegistration() wraps such a run and returns just the calls it
 * added to the log.
 */
#include "TestEnvironment.h"

#include "LogTail.h"
#include "platform/ProfileFileTypeRegistration.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A file that is missing or cannot be opened reads as empty text. calls() depends on this, as its
// log does not exist before the first tool has run.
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
    void toolsRunOnlyForWhatIsMissing();
    // Qt Test runs the slot ending in _data first and then the test itself once for each row it
    // added.
    void defaultChosenByTheUserIsKept_data();
    void defaultChosenByTheUserIsKept();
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
    // Stops before any tool runs if the data folder lies outside the test root. Otherwise the real
    // tools would change the MIME database of whoever runs the tests.
    QVERIFY(dataFolder.startsWith(TestEnvironment::root()));
    ProfileFileTypeRegistration registration(dataFolder,
                                             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                             QStringLiteral("/opt/Vellacor Fabrane/bin/VellacorFabrane"),
                                             ProfileFileTypeRegistration::Tools());
    QSignalSpy finished(&registration, &ProfileFileTypeRegistration::finished);
    registration.start();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);

    const QString entry = readText(registration.desktopEntryPath());
    // The executable's path contains a blank, so the entry must carry it in quotes; without them
    // the desktop would take the part before the blank as the program.
    QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/Vellacor Fabrane/bin/VellacorFabrane\" %f\n")));
    QVERIFY(entry.contains(QStringLiteral("MimeType=application/x-vellacor-profile;application/x-vellacor-legacy-profile;")));
    // The rebuilt MIME database knows both types, and the entry is their default handler.
    QVERIFY(QFile::exists(dataFolder + QStringLiteral("/mime/application/x-vellacor-profile.xml")));
    QVERIFY(QFile::exists(dataFolder + QStringLiteral("/mime/application/x-vellacor-legacy-profile.xml")));
    const QString associations =
        readText(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"));
    // Only the start of the association is compared, so the tool may add whatever it likes after
    // the entry's name. A mismatch prints the whole file.
    QVERIFY2(associations.contains(QStringLiteral("application/x-vellacor-profile=")
                                   + ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME),
             qPrintable(associations));
}

void TestProfileFileTypeRegistration::missingToolIsLogged()
{
    ApplicationMessageHandler handler;
    ProfileFileTypeRegistration::Tools tools;
    // Only the database tool is replaced by a path that does not exist; the other tool keeps its
    // default.
    tools.mimeDatabase = TestEnvironment::root() + QStringLiteral("/no-such-tool");
    ProfileFileTypeRegistration registration(TestEnvironment::root() + QStringLiteral("/other-data"),
                                             TestEnvironment::root() + QStringLiteral("/other-config"),
                                             QStringLiteral("/usr/bin/app"), tools);
    QSignalSpy finished(&registration, &ProfileFileTypeRegistration::finished);
    registration.start();
    QVERIFY(finished.wait(10000));
    // A tool that cannot start must still end the run, with exactly one signal that carries false.
    // A caller waiting for finished() would otherwise wait forever.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(LogTail::allText().contains(QStringLiteral("Warning: ProfileFileTypeRegistration: ") + tools.mimeDatabase
                                      + QStringLiteral(" could not be started")));
}

namespace {

// Stand-ins for the desktop's tools: each call is appended to "calls"; `xdg-mime query default`
// answers with the text in "default-<type with / as _>", if any; `update-mime-database` leaves the
// types' files in the database and `xdg-mime default` writes the associations in "config", as the
// real ones do.
ProfileFileTypeRegistration::Tools fakeTools(const QString& folder)
{
    const QString script = folder + QStringLiteral("/tool.sh");
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // The script tells the tools apart by the name it was called under and finds its folder from
    // the same path. update-mime-database is tested first because its first argument is a folder,
    // not a verb. For a query, $3 is the type: application/x-vellacor-profile is looked up in
    // default-application_x-vellacor-profile. For a claim, $2 is the entry and `shift 2` leaves
    // the types. The closing `exit 0` matters for a query without an answer file, where the failed
    // `[ -f ]` test would otherwise become the exit status.
    file.write("#!/bin/sh\n"
               "here=\"$(dirname \"$0\")\"\n"
               "echo \"$(basename \"$0\") $*\" >> \"$here/calls\"\n"
               "if [ \"$(basename \"$0\")\" = update-mime-database ]; then\n"
               "  mkdir -p \"$1/application\"\n"
               "  touch \"$1/application/x-vellacor-profile.xml\" \"$1/application/x-vellacor-legacy-profile.xml\"\n"
               "elif [ \"$1\" = query ]; then\n"
               "  answer=\"$here/default-$(echo \"$3\" | tr / _)\"\n"
               "  [ -f \"$answer\" ] && cat \"$answer\"\n"
               "elif [ \"$1\" = default ]; then\n"
               "  entry=\"$2\"; shift 2\n"
               "  mkdir -p \"$here/config\"\n"
               "  echo '[Default Applications]' > \"$here/config/mimeapps.list\"\n"
               "  for type in \"$@\"; do echo \"$type=$entry;\" >> \"$here/config/mimeapps.list\"; done\n"
               "fi\n"
               "exit 0\n");
    file.close();
    // A file created by QFile is not executable, so the script could not be started through its
    // links without this.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both tools are links to the one script. The shell passes the link's path as $0, so basename
    // gives the tool's name and dirname gives this folder, where the log and the answers lie.
    QFile::link(script, folder + QStringLiteral("/update-mime-database"));
    QFile::link(script, folder + QStringLiteral("/xdg-mime"));
    ProfileFileTypeRegistration::Tools tools;
    tools.mimeDatabase = folder + QStringLiteral("/update-mime-database");
    tools.mimeDefault = folder + QStringLiteral("/xdg-mime");
    return tools;
}

QStringList calls(const QString& folder)
{
    // Each logged call ends with a line end, so splitting leaves an empty last piece, which is
    // skipped. The size of the list is therefore the number of calls.
    return readText(folder + QStringLiteral("/calls")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs a registration in `folder` (data in "data", associations in "config") and returns the tool
// calls it made.
QStringList runRegistration(const QString& folder, const QString& executable,
                            const ProfileFileTypeRegistration::Tools& tools, bool* succeeded = nullptr)
{
    // The log is only appended to, so what lies past this count afterwards was added by this run.
    // After 4 earlier calls, mid(4) starts at the fifth.
    const int before = calls(folder).size();
    ProfileFileTypeRegistration registration(folder + QStringLiteral("/data"), folder + QStringLiteral("/config"),
                                             executable, tools);
    QSignalSpy finished(&registration, &ProfileFileTypeRegistration::finished);
    registration.start();
    // QSignalSpy::wait() counts only signals that arrive while it waits. A registration that finds
    // nothing to do must therefore not emit finished() from within start(), or this would time out
    // and report failure. A second signal already received also counts as failure.
    const bool ok = finished.wait(10000) && finished.count() == 1 && finished.first().first().toBool();
    if (succeeded)
        *succeeded = ok;
    return calls(folder).mid(before);
}

} // namespace

// The steps share one folder and build on each other: each finds the files and settings left by
// the one before, so they cannot be reordered. The settings are cleared first so that nothing
// remembered from another test suppresses a tool call.
void TestProfileFileTypeRegistration::toolsRunOnlyForWhatIsMissing()
{
    TestEnvironment::clearSettings();
    QTemporaryDir folder;
    const auto tools = fakeTools(folder.path());
    const QString database = QStringLiteral("update-mime-database ") + folder.filePath(QStringLiteral("data/mime"));
    const QStringList questions = {QStringLiteral("xdg-mime query default application/x-vellacor-profile"),
                                   QStringLiteral("xdg-mime query default application/x-vellacor-legacy-profile")};
    // Both types go into a single call, in this order. The comparison is by text, so two separate
    // calls would not match.
    const QString claim = QStringLiteral("xdg-mime default ") + ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME
                          + QStringLiteral(" application/x-vellacor-profile application/x-vellacor-legacy-profile");
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));

    bool ok = false;
    // Nothing exists yet, so the full sequence runs: build the database, ask for each type's
    // default, then claim both. No answer file was written, so neither type has a default that
    // would hold back the claim.
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/a/app"), tools, &ok),
             QStringList{database} + questions + QStringList{claim});
    QVERIFY(ok);
    // Everything in place: no tool runs, also for a new version.
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/a/app"), tools, &ok), QStringList());
    QVERIFY(ok);
    // The associations written by the first run are still there, so the new version alone gives no
    // reason to ask again.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.4"));
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/a/app"), tools), QStringList());
    // A moved executable gets its desktop entry rewritten; the types keep their defaults.
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/b/app"), tools, &ok), QStringList());
    QVERIFY(ok);
    QVERIFY(readText(folder.filePath(QStringLiteral("data/applications/") + ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME))
                .contains(QStringLiteral("Exec=\"/opt/b/app\" %f")));
    // A database without the types is rebuilt, and nothing else is done.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("data/mime/application/x-vellacor-profile.xml"))));
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/b/app"), tools), QStringList{database});
    // Associations that lost the defaults are asked for again once a new version runs.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("config/mimeapps.list"))));
    // Version 1.2.4 has run before, so the lost associations go unnoticed until the version
    // changes to 1.2.5. The questions are then asked again before the claim, while the database is
    // left alone.
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/b/app"), tools), QStringList());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    QCOMPARE(runRegistration(folder.path(), QStringLiteral("/opt/b/app"), tools), questions + QStringList{claim});
    // The version belongs to the whole application and would otherwise carry over into the tests
    // that follow.
    QCoreApplication::setApplicationVersion(QString());
}

// The first two columns are what the tool answers for each type, the third is the claim expected
// after the questions. A type whose default is another program's entry is left out of the claim;
// when that holds for both, no claim is made.
void TestProfileFileTypeRegistration::defaultChosenByTheUserIsKept_data()
{
    QTest::addColumn<QString>("profileDefault");
    QTest::addColumn<QString>("legacyDefault");
    QTest::addColumn<QString>("claim");

    const QString ours = ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME;
    const QString both = QStringLiteral("xdg-mime default ") + ours
                         + QStringLiteral(" application/x-vellacor-profile application/x-vellacor-legacy-profile");
    QTest::newRow("no defaults") << "" << "" << both;
    // An answer naming the application's own entry is no foreign choice, so both types are claimed
    // just as if there were no answer.
    QTest::newRow("ours already") << ours << ours << both;
    QTest::newRow("the user's editor for the legacy type")
        << "" << "texteditor.desktop"
        << QStringLiteral("xdg-mime default ") + ours + QStringLiteral(" application/x-vellacor-profile");
    QTest::newRow("the user's choice for both") << "other.desktop" << "texteditor.desktop" << QString();
}

void TestProfileFileTypeRegistration::defaultChosenByTheUserIsKept()
{
    QFETCH(QString, profileDefault);
    QFETCH(QString, legacyDefault);
    QFETCH(QString, claim);
    TestEnvironment::clearSettings();
    QTemporaryDir folder;
    const auto tools = fakeTools(folder.path());
    // Writes the answer the script will print for one type, under the name the script forms from
    // that type. For an empty text it creates no file and still returns true, so the script then
    // prints nothing.
    const auto answer = [&folder](const char* type, const QString& text) {
        QFile file(folder.filePath(QStringLiteral("default-application_") + QLatin1String(type)));
        return text.isEmpty() || (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8() + '\n') > 0);
    };
    QVERIFY(answer("x-vellacor-profile", profileDefault));
    QVERIFY(answer("x-vellacor-legacy-profile", legacyDefault));

    bool ok = false;
    const QStringList made = runRegistration(folder.path(), QStringLiteral("/opt/a/app"), tools, &ok);
    QVERIFY(ok);
    // The database and both questions come first in every row, also when the user's choices leave
    // nothing to claim. The rows differ only in the last call.
    QStringList expected = {QStringLiteral("update-mime-database ") + folder.filePath(QStringLiteral("data/mime")),
                            QStringLiteral("xdg-mime query default application/x-vellacor-profile"),
                            QStringLiteral("xdg-mime query default application/x-vellacor-legacy-profile")};
    if (!claim.isEmpty())
        expected.append(claim);
    QCOMPARE(made, expected);
}

// Two layers of escaping are stacked here. Quoting puts a backslash before a quote, a dollar or a
// backslash, and the entry's string format then doubles each backslash. The C++ literals double
// them once more, so the source shows twice as many as the line holds.
void TestProfileFileTypeRegistration::execLineQuotesThePath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "/usr/bin/app" << "\"/usr/bin/app\" %f";
    QTest::newRow("blank") << "/opt/My App/app" << "\"/opt/My App/app\" %f";
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/app" << "\"/opt/a\\\\\"b\\\\$c/app\" %f";
    // One backslash in the path becomes two by quoting and four by the string format, which the
    // literal shows as eight.
    QTest::newRow("backslash") << "/opt/a\\b/app" << "\"/opt/a\\\\\\\\b/app\" %f";
    // A single % would start a field code such as the %f at the end, so a literal one is doubled.
    QTest::newRow("percent") << "/opt/100%/app" << "\"/opt/100%%/app\" %f";
    // The path holds a real line end; the result holds a backslash and an n. The text after it
    // stays within the quoted value instead of beginning a second Exec line.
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
