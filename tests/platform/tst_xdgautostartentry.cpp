/*
 * Checks XdgAutostartEntry against real files: where the entry lies, how a program path is written
 * into its Exec key, and how enabling, disabling and reading it treat the file's text. The tests
 * share one label and hence one file below the test environment's config folder, so init() deletes
 * that file before each test function and each data row. Tests that need a starting text write it
 * with writeAll(), call the entry, and may then compare the whole file through readAll().
 */
#include "TestEnvironment.h"

#include "platform/XdgAutostartEntry.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

const QString kLabel = QStringLiteral("com.example.Entry");

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates missing folders first, since QFile creates only the file itself. A failed open marks the
// running test as failed and leaves this helper.
void writeAll(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class TestXdgAutostartEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void locationFollowsTheConfigFolder();
    void execArgument_data();
    void execArgument();
    void runAtLoad_data();
    void runAtLoad();
    void enableKeepsWhatOthersAdded();
    void disableRemovesTheEntry();
};

void TestXdgAutostartEntry::init()
{
    QFile::remove(XdgAutostartEntry(kLabel, QString()).location());
}

void TestXdgAutostartEntry::locationFollowsTheConfigFolder()
{
    QCOMPARE(XdgAutostartEntry(kLabel, QString()).location(),
             TestEnvironment::root() + QStringLiteral("/config/autostart/com.example.Entry.desktop"));
}

void TestXdgAutostartEntry::execArgument_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "/opt/vellacor/bin/VellacorFabrane" << "/opt/vellacor/bin/VellacorFabrane";
    QTest::newRow("blank") << "/opt/My Apps/Fabrane" << "\"/opt/My Apps/Fabrane\"";
    // Two levels of escaping add up: inside quotes the dollar needs a backslash, and the string
    // value of a desktop file doubles that backslash. The file therefore holds "/tmp/a\\$b",
    // quotes included.
    QTest::newRow("dollar") << "/tmp/a$b" << "\"/tmp/a\\\\$b\"";
    QTest::newRow("double quote") << "/tmp/a\"b" << "\"/tmp/a\\\\\"b\"";
    // The same two steps turn one backslash into two and then into four.
    QTest::newRow("backslash") << "/tmp/a\\b" << "\"/tmp/a\\\\\\\\b\"";
    // A percent sign starts a field code in Exec and is doubled to stand for itself. On its own it
    // calls for no quotes.
    QTest::newRow("percent") << "/tmp/100%" << "/tmp/100%%";
    QTest::newRow("percent and blank") << "/tmp/a %f" << "\"/tmp/a %%f\"";
    QTest::newRow("non-ASCII") << "/home/jörg/Fabrane" << "/home/jörg/Fabrane";
}

void TestXdgAutostartEntry::execArgument()
{
    QFETCH(QString, program);
    QFETCH(QString, value);
    QCOMPARE(XdgAutostartEntry::execArgument(program), value);
}

void TestXdgAutostartEntry::runAtLoad_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("runAtLoad");

    QTest::newRow("no entry") << QString() << false;
    QTest::newRow("plain entry") << "[Desktop Entry]\nType=Application\nExec=/bin/true\n" << true;
    QTest::newRow("hidden") << "[Desktop Entry]\nExec=/bin/true\nHidden=true\n" << false;
    QTest::newRow("not hidden") << "[Desktop Entry]\nExec=/bin/true\nHidden=false\n" << true;
    QTest::newRow("switched off for the session")
        << "[Desktop Entry]\nExec=/bin/true\nX-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("key of another group") << "[Desktop Entry]\nExec=/bin/true\n[Desktop Action x]\nHidden=true\n"
                                          << true;
    QTest::newRow("blanks around the sign") << "[Desktop Entry]\nHidden = true\n" << false;
}

void TestXdgAutostartEntry::runAtLoad()
{
    QFETCH(QString, content);
    QFETCH(bool, runAtLoad);
    XdgAutostartEntry entry(kLabel, QStringLiteral("Fabrane"));
    // Only the row with a null string writes nothing, so that row tests a missing file and not an
    // empty one.
    if (!content.isNull())
        writeAll(entry.location(), content);
    QCOMPARE(entry.runAtLoad(), runAtLoad);
}

void TestXdgAutostartEntry::enableKeepsWhatOthersAdded()
{
    XdgAutostartEntry entry(kLabel, QStringLiteral("Vellacor Fabrane"));
    writeAll(entry.location(), QStringLiteral("# chosen by the user\n[Desktop Entry]\nComment=Mine\nHidden=true\n"
                                              "Exec=/old/path\n\n[Desktop Action quiet]\nExec=/old/path --quiet\n"));
    QVERIFY(!entry.runAtLoad());

    QVERIFY(entry.enable(QStringLiteral("/new/path/VellacorFabrane")));
    QVERIFY(entry.runAtLoad());
    // Keys already in the main group are changed in place, and missing ones are added at its end,
    // before the blank line. The remark, Comment=Mine and the Exec of the other group stay as they
    // were.
    QCOMPARE(readAll(entry.location()),
             QStringLiteral("# chosen by the user\n[Desktop Entry]\nComment=Mine\nHidden=false\n"
                            "Exec=/new/path/VellacorFabrane\nType=Application\nName=Vellacor Fabrane\n"
                            "X-GNOME-Autostart-enabled=true\n\n[Desktop Action quiet]\nExec=/old/path --quiet\n"));
}

void TestXdgAutostartEntry::disableRemovesTheEntry()
{
    XdgAutostartEntry entry(kLabel, QStringLiteral("Vellacor Fabrane"));
    // init() has removed the file, so this also fixes that disabling an absent entry succeeds.
    QVERIFY(entry.disable());
    QVERIFY(!QFile::exists(entry.location()));

    QVERIFY(entry.enable(QStringLiteral("/usr/bin/VellacorFabrane")));
    QCOMPARE(readAll(entry.location()),
             QStringLiteral("[Desktop Entry]\nType=Application\nName=Vellacor Fabrane\nExec=/usr/bin/VellacorFabrane\n"
                            "Hidden=false\nX-GNOME-Autostart-enabled=true\n"));
    QVERIFY(entry.disable());
    QVERIFY(!QFile::exists(entry.location()));
    QVERIFY(!entry.runAtLoad());
}

FABRANE_TEST_MAIN(TestXdgAutostartEntry)
#include "tst_xdgautostartentry.moc"
