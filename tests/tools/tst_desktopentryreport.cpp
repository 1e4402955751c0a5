/*
 * Checks which desktop entries a scan of folders lists, in what order, and whether the XML made
 * from them can be read back. The scan tests write small .desktop files into temporary folders and
 * compare the names found; the report test skips the disk and builds an entry by hand. In the data
 * table, an empty name means that the entry must not be listed.
 */
#include "TestEnvironment.h"

#include "DesktopEntryReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Creates the parent folders as well. A failed QVERIFY here returns from this helper only: the
// failure is recorded, but the calling test runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The extra lines land in the same group after Exec, so each must end with its own newline.
QByteArray entry(const QByteArray& name, const QByteArray& extra = QByteArray())
{
    return "# comment\n[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

QStringList names(const QList<DesktopEntryReport::Entry>& entries)
{
    QStringList list;
    for (const DesktopEntryReport::Entry& e : entries)
        list.append(e.name);
    return list;
}

} // namespace

class TestDesktopEntryReport : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void userFolderHidesSystemEntry();
    void reportIsWellFormed();
};

void TestDesktopEntryReport::entries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << entry("Editor") << "Editor";
    QTest::newRow("localised names don't count") << entry("Editor", "Name[de]=Bearbeiter\n") << "Editor";
    QTest::newRow("escapes") << entry("Two\\sWords\\\\") << "Two Words\\";
    QTest::newRow("other group's name") << QByteArray("[Desktop Action New]\nName=New\n[Desktop Entry]\nType=Application\nName=Main\n") << "Main";
    QTest::newRow("hidden") << entry("Gone", "Hidden=true\n") << "";
    QTest::newRow("link") << QByteArray("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n") << "";
    QTest::newRow("program missing") << entry("Missing", "TryExec=/nonexistent/program\n") << "";
    QTest::newRow("program found") << entry("Shell", "TryExec=sh\n") << "Shell";
    QTest::newRow("no name") << QByteArray("[Desktop Entry]\nType=Application\n") << "";
    // The padding alone has the maximum size and the lines before it add 62 bytes. Being a
    // comment, it leaves the entry valid, so size is the one reason to drop it.
    QTest::newRow("oversized") << entry("Big", QByteArray(DesktopEntryReport::MAX_ENTRY_SIZE, '#')) << "";
}

void TestDesktopEntryReport::entries()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QTemporaryDir folder;
    writeFile(folder.filePath("app.desktop"), content);
    const QList<DesktopEntryReport::Entry> found = DesktopEntryReport::scan({folder.path()});
    QCOMPARE(names(found), name.isEmpty() ? QStringList() : QStringList{name});
    if (!found.isEmpty()) {
        QCOMPARE(found.first().path, folder.filePath("app.desktop"));
        QVERIFY(found.first().lastModified.isValid());
    }
}

void TestDesktopEntryReport::userFolderHidesSystemEntry()
{
    QTemporaryDir user;
    QTemporaryDir system;
    // A subfolder counts in an entry's identity as "vendor-", so this file and the system's
    // vendor-editor.desktop are the same entry, and the folder listed first wins.
    writeFile(user.filePath("vendor/editor.desktop"), entry("Mine"));
    writeFile(system.filePath("vendor-editor.desktop"), entry("Theirs"));
    writeFile(system.filePath("zeta.desktop"), entry("zeta"));
    writeFile(system.filePath("Alpha.desktop"), entry("Alpha"));
    // The result is ordered by name across the folders, and the folder that doesn't exist is
    // passed over.
    QCOMPARE(names(DesktopEntryReport::scan({user.path(), system.path(), user.filePath("missing")})),
             (QStringList{"Alpha", "Mine", "zeta"}));
}

void TestDesktopEntryReport::reportIsWellFormed()
{
    // The markup characters must come back unchanged, while the control character, which XML 1.0
    // can't hold, must be dropped.
    DesktopEntryReport::Entry odd{QString("Tom & <Jerry>\x01"), "/apps/x.desktop", QString(),
                                  QDateTime(QDate(2019, 11, 5), QTime(9, 14, 2), Qt::UTC)};
    const QByteArray xml = DesktopEntryReport::toXml({odd});
    QXmlStreamReader reader(xml);
    QStringList texts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters() && !reader.isWhitespace())
            texts.append(reader.text().toString());
    }
    // atEnd() is also true after an error, so the loop alone would not reveal broken XML.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(texts.mid(0, 7), (QStringList{"_items", "_name", "Tom & <Jerry>", "lastModified", "2019-11-05T09:14:02Z",
                                           "path", "/apps/x.desktop"}));
}

FABRANE_TEST_MAIN(TestDesktopEntryReport)
#include "tst_desktopentryreport.moc"
