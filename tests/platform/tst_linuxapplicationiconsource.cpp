#include "TestEnvironment.h"

#include "platform/LinuxApplicationIconSource.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString writeImage(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
}

QString writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

class TestLinuxApplicationIconSource : public QObject
{
    Q_OBJECT

private slots:
    void lookups();
    void desktopEntryIcon();
    void linksAndFifosAreNotRead();
    void anotherUsersIconOnlyAsARasterPicture();
};

void TestLinuxApplicationIconSource::lookups()
{
    QTemporaryDir folder;
    const QString small = writeImage(folder.filePath("small.png"), QSize(48, 48));
    const QString large = writeImage(folder.filePath("large.png"), QSize(512, 256));
    const QString entry = writeFile(folder.filePath("viewer.desktop"),
                                    "[Desktop Entry]\nName=Viewer\nIcon=" + small.toUtf8() + "\n");
    // Desktop entries of the user's data folder (a temporary one in tests).
    writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  + "/applications/fabrane-test-editor.desktop",
              "[Desktop Entry]\nIcon=" + large.toUtf8() + "\n");

    const LinuxApplicationIconSource source;
    QCOMPARE(source.iconImage(small, QString(), QString()).size(), QSize(48, 48));
    QCOMPARE(source.iconImage(large, QString(), QString()).size(), QSize(256, 128));
    QCOMPARE(source.iconImage(QString(), entry, QString()).size(), QSize(48, 48));
    QCOMPARE(source.iconImage(folder.filePath("missing.png"), "/usr/bin/fabrane-test-editor", "fabrane-test-editor")
                 .size(),
             QSize(256, 128));
    QVERIFY(source.iconImage(QString(), "/usr/bin/fabrane-no-such-app", "fabrane-no-such-app").isNull());
    // An executable name is looked up as a name, never as a path.
    QVERIFY(source.iconImage(QString(), QString(), "../" + QFileInfo(entry).completeBaseName()).isNull());
}

void TestLinuxApplicationIconSource::desktopEntryIcon()
{
    QTemporaryDir folder;
    const QString entry = writeFile(folder.filePath("a.desktop"), "[Desktop Action New]\nIcon=wrong\n"
                                                                  "[Desktop Entry]\n  Icon = ignored\nIcon=right\n"
                                                                  "[Other]\nIcon=late\n");
    QCOMPARE(LinuxApplicationIconSource::desktopEntryIcon(entry), QStringLiteral("right"));
    QCOMPARE(LinuxApplicationIconSource::desktopEntryIcon(folder.filePath("none.desktop")), QString());
}

// What another user may have swapped in under a name the service gave: neither a link nor a FIFO
// is opened (a FIFO would block the reader for good).
void TestLinuxApplicationIconSource::linksAndFifosAreNotRead()
{
    QTemporaryDir folder;
    const QString image = writeImage(folder.filePath("real.png"), QSize(48, 48));
    const QString entry = writeFile(folder.filePath("real.desktop"), "[Desktop Entry]\nIcon=" + image.toUtf8() + "\n");
    QVERIFY(QFile::link(image, folder.filePath("link.png")));
    QVERIFY(QFile::link(entry, folder.filePath("link.desktop")));
    for (const char* name : {"fifo.png", "fifo.desktop"})
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QLatin1String(name))).constData(), 0600), 0);

    const LinuxApplicationIconSource source;
    QCOMPARE(source.iconImage(image, QString(), QString()).size(), QSize(48, 48));
    QCOMPARE(source.iconImage(QString(), entry, QString()).size(), QSize(48, 48));
    QVERIFY(source.iconImage(folder.filePath("link.png"), QString(), QString()).isNull());
    QVERIFY(source.iconImage(folder.filePath("fifo.png"), QString(), QString()).isNull());
    QVERIFY(LinuxApplicationIconSource::desktopEntryIcon(folder.filePath("link.desktop")).isEmpty());
    QVERIFY(LinuxApplicationIconSource::desktopEntryIcon(folder.filePath("fifo.desktop")).isEmpty());
}

// A scalable icon costs the reader time that grows with the square of its attributes: one of another
// user's files is decoded only as PNG or JPEG, while the system's and this user's own stay as they are.
void TestLinuxApplicationIconSource::anotherUsersIconOnlyAsARasterPicture()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    QTemporaryDir folder;
    const QByteArray vector = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                              "<rect width=\"48\" height=\"48\" fill=\"red\"/></svg>";
    const QString ownVector = writeFile(folder.filePath("own.svg"), vector);
    const QString strangerVector = writeFile(folder.filePath("stranger.svg"), vector);
    const QString strangerRaster = writeImage(folder.filePath("stranger.png"), QSize(48, 48));
    const QString disguised = writeFile(folder.filePath("disguised.png"), vector);
    // More pixels than an icon has: the user's own is shown (scaled), another user's is not decoded.
    const QString ownLarge = writeImage(folder.filePath("own-large.png"), QSize(2048, 1024));
    const QString strangerLarge = writeImage(folder.filePath("stranger-large.png"), QSize(2048, 1024));
    for (const QString& path : {strangerVector, strangerRaster, disguised, strangerLarge})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    const LinuxApplicationIconSource source;
    QVERIFY(!source.iconImage(ownVector, QString(), QString()).isNull());
    QVERIFY(source.iconImage(strangerVector, QString(), QString()).isNull());
    QVERIFY(source.iconImage(disguised, QString(), QString()).isNull());
    QCOMPARE(source.iconImage(strangerRaster, QString(), QString()).size(), QSize(48, 48));
    QVERIFY(!source.iconImage(ownLarge, QString(), QString()).isNull());
    QVERIFY(source.iconImage(strangerLarge, QString(), QString()).isNull());
}

FABRANE_TEST_MAIN(TestLinuxApplicationIconSource)
#include "tst_linuxapplicationiconsource.moc"
