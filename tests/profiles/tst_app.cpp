/*
 * Checks how App turns an application's record, connection status and icon into the values that
 * QML views read, and which picture files it agrees to decode. Most tests build a fresh App, set
 * its state through its setters or through TestableApp, and compare the getters; a function ending
 * in _data supplies the rows for the test it is named after. The icon tests write crafted files
 * into a temporary folder, with PngChunks supplying checksums and chunks. Some then give a file to
 * another user or group, which takes root, and are skipped without it.
 */
#include "PngChunks.h"
#include "TestEnvironment.h"

#include "profiles/App.h"
#include "profiles/LocalIconImageProvider.h"
#include "shell/LocalOnlyNetworkAccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QJSValue>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An App whose record-owned fields a test can set directly, as an integration's synchronisation would.
class TestableApp : public App
{
public:
    using App::App;
    // These setters assign the inherited fields and emit nothing, so a test has to call the
    // getters afterwards and cannot wait for a signal.
    void setConfig(const QVariantMap& config) { m_config = config; }
    void setTranslations(const QVariantMap& translations) { m_translations = translations; }
    void setIconUrl(const QUrl& url) { m_iconUrl = url; }
};

// The colours that the status table expects: grey for closed and undefined, green for connected,
// orange for disconnected. They are opaque, since QColor defaults to an alpha of 255.
const QColor kDarkGrey(128, 128, 128);
const QColor kDarkGreen(0, 128, 0);
const QColor kOrange(255, 140, 0);
// What statusHelpUrl() must fall back to whenever the configuration holds no usable web address.
const QString kDefaultHelpUrl = QStringLiteral("https://vellacor.example/support");

using Categories = QSet<QuorvelDefinitions::ProfileCategory>;

} // namespace

// Lets QVariant carry these types, which the test tables and QFETCH rely on. The macro specialises
// a Qt template and so has to stand outside every namespace, after the alias it names.
Q_DECLARE_METATYPE(App::ConnectionStatus)
Q_DECLARE_METATYPE(Categories)

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void plainConstructorDefaults();
    void statusTable_data();
    void statusTable();
    void setStatusAndSetMessagesEmitOnlyOnChange();
    void runningApplicationFromRecord();
    void runningApplicationWithoutExecutableName();
    void placeholderTile();
    void statusHelpUrl_data();
    void statusHelpUrl();
    void i18n_data();
    void i18n();
    void category_data();
    void category();
    void installMessages();
    void onlyBoundedRegularIconFilesReachQml_data();
    void onlyBoundedRegularIconFilesReachQml();
    void anotherUsersPngDecodedWithoutItsExtras();
    void jpegOfEndlessScansIsNotDecoded();
    void iconFilePath_data();
    void iconFilePath();
    void germanStatusTexts();
    void filtersHandedToQmlStayTheApplications();
};

void TestApp::plainConstructorDefaults()
{
    // Declared before the App so that it is destroyed after it. In the other order the parent
    // would delete a child that lives on the stack.
    QObject parent;
    App app(&parent);
    QCOMPARE(app.parent(), &parent);
    QCOMPARE(app.iconUrl(), QUrl(QStringLiteral("qrc:/img/app_logo.png")));
    QCOMPARE(app.status(), App::UNDEFINED_CONNECTION);
    QVERIFY(app.valid());
    QVERIFY(!app.isSecondary() && !app.isDummy() && !app.isSigned() && !app.builtIn() && !app.customApp());
    QCOMPARE(app.getQuickStartFilters()->getValidNums(), QuickStartFilters::emptyValidNums());
    // The property and the getter must hand out the same object, because a search text set through
    // one has to be seen through the other.
    QCOMPARE(app.property("filters").value<QuickStartFilters*>(), app.getQuickStartFilters());
    QVERIFY(app.iconData().isNull());
    QVERIFY(app.presetsForModuleType(QStringLiteral("rotunel")).isEmpty());
    // Even a blank App has a key with both entries present: an empty name and an empty list, not
    // an empty map.
    QCOMPARE(app.key(), QVariant(QVariantMap{{QStringLiteral("name"), QString()},
                                             {QStringLiteral("bundle"), QStringList()}}));
}

void TestApp::statusTable_data()
{
    QTest::addColumn<App::ConnectionStatus>("stored");
    QTest::addColumn<bool>("secondary");
    QTest::addColumn<QString>("id");
    QTest::addColumn<App::ConnectionStatus>("status");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("helpText");

    const QString id = QStringLiteral("com.example.editor");
    QTest::newRow("connected") << App::CONNECTED << false << id << App::CONNECTED << kDarkGreen
                               << QStringLiteral("Your console is ready to control Editor");
    QTest::newRow("disconnected")
        << App::DISCONNECTED << false << id << App::DISCONNECTED << kOrange
        << QStringLiteral("Fabrane cannot connect to Editor. If this keeps happening, press to view troubleshooting steps");
    QTest::newRow("closed") << App::CLOSED << false << id << App::CLOSED << kDarkGrey
                            << QStringLiteral("Editor is not running");
    QTest::newRow("undefined") << App::UNDEFINED_CONNECTION << false << id << App::UNDEFINED_CONNECTION << kDarkGrey
                               << QString();
    // Being a running application outranks the stored status: CONNECTED goes in, but
    // UNDEFINED_CONNECTION, grey and no help text come out.
    QTest::newRow("running app stored connected")
        << App::CONNECTED << true << id << App::UNDEFINED_CONNECTION << kDarkGrey << QString();
    // An empty id has the same effect as the running flag. The stored DISCONNECTED would otherwise
    // show orange and a troubleshooting text.
    QTest::newRow("empty id stored disconnected")
        << App::DISCONNECTED << false << QString() << App::UNDEFINED_CONNECTION << kDarkGrey << QString();
}

void TestApp::statusTable()
{
    QFETCH(App::ConnectionStatus, stored);
    QFETCH(bool, secondary);
    QFETCH(QString, id);

    App app;
    app.setId(id);
    // The help texts of the table name "Editor", which comes from here and not from the id.
    app.setName(QStringLiteral("Editor"));
    app.setIsSecondary(secondary);
    app.setStatus(stored);

    QTEST(app.status(), "status");
    QTEST(app.statusColor(), "color");
    QCOMPARE(app.statusColor().alpha(), 255);
    QTEST(app.statusHelpText(), "helpText");
    // The views read the same values through the properties.
    QTEST(app.property("status").value<App::ConnectionStatus>(), "status");
    QTEST(app.property("statusColor").value<QColor>(), "color");
}

void TestApp::setStatusAndSetMessagesEmitOnlyOnChange()
{
    App app;
    QSignalSpy statusSpy(&app, &App::statusChanged);
    // A new App already has this status, so setting it again must stay silent. Of the two CLOSED
    // calls below only the first is a change, which leaves the count at 1.
    app.setStatus(App::UNDEFINED_CONNECTION);
    QCOMPARE(statusSpy.count(), 0);
    app.setStatus(App::CLOSED);
    app.setStatus(App::CLOSED);
    QCOMPARE(statusSpy.count(), 1);

    QSignalSpy messagesSpy(&app, &App::messagesChanged);
    app.setMessages({QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(messagesSpy.count(), 1);
    // An App is valid exactly as long as its message list is empty in this sequence: two messages
    // make it invalid, and the empty list at the end makes it valid again.
    QVERIFY(!app.valid());
    // A separately built list with equal contents is no change, so lists are compared by value.
    // The next call keeps the length and replaces only the second text, and that does count.
    app.setMessages({QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(messagesSpy.count(), 1);
    app.setMessages({QStringLiteral("a"), QStringLiteral("c")});
    QCOMPARE(messagesSpy.count(), 2);
    app.setMessages({});
    QCOMPARE(messagesSpy.count(), 3);
    QVERIFY(app.valid());
}

void TestApp::runningApplicationFromRecord()
{
    const QString iconPath = TestEnvironment::root() + QStringLiteral("/x.png");
    // The pixels of a new QImage are uninitialised, hence the fill. The file has to be a real
    // picture because icon() is expected to decode it further down.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(iconPath));

    App app(QJsonObject{{QStringLiteral("path"), QStringLiteral("/usr/bin/x")},
                        {QStringLiteral("title"), QStringLiteral("X")},
                        {QStringLiteral("icon"), iconPath},
                        {QStringLiteral("executableName"), QStringLiteral("x")},
                        {QStringLiteral("signed"), true}});
    QCOMPARE(app.parent(), nullptr);
    QCOMPARE(app.path(), QStringLiteral("/usr/bin/x"));
    QCOMPARE(app.name(), QStringLiteral("X"));
    // The record has no id of its own, so the title serves as id as well as name.
    QCOMPARE(app.id(), QStringLiteral("X"));
    // The record says "signed" is true, yet the App does not report itself as signed: that claim
    // is not taken over from a record.
    QVERIFY(!app.isSigned());
    QVERIFY(!app.isSecondary());
    QCOMPARE(app.executableName(), QStringLiteral("x"));
    QCOMPARE(app.processIdentifiers(), QStringList{QStringLiteral("x")});
    QCOMPARE(app.iconUrl(), QUrl::fromLocalFile(iconPath));
    QVERIFY(!app.icon().isNull());
    // The executable name ends up as the only element of "bundle", the same list that
    // processIdentifiers() returns.
    QCOMPARE(app.key(), QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("X")},
                                             {QStringLiteral("bundle"), QStringList{QStringLiteral("x")}}}));

    // As the application list marks it.
    app.setIsSecondary(true);
    // The status is set after the running flag here and before nothing else, so the result shows
    // that the flag is applied when the status is read.
    app.setStatus(App::CONNECTED);
    QCOMPARE(app.status(), App::UNDEFINED_CONNECTION);
    QCOMPARE(app.statusColor(), kDarkGrey);
    QCOMPARE(app.statusHelpText(), QString());

    // Running applications filter their quick-start state like any other.
    QSignalSpy filteredSpy(&app, &App::quickstartFiltersChanged);
    // The change is made on the filter object, but the signal counted is the App's own. One new
    // search text must be forwarded exactly once.
    app.getQuickStartFilters()->setSearchText(QStringLiteral("x"));
    QCOMPARE(filteredSpy.count(), 1);
}

void TestApp::runningApplicationWithoutExecutableName()
{
    // The record lacks a path and an executable name, and its icon is a number. A value of the
    // wrong type has to read as an empty address instead of being turned into the text "5".
    App app(QJsonObject{{QStringLiteral("title"), QStringLiteral("X")}, {QStringLiteral("icon"), 5}});
    // A missing executable name still gives a list of one element, an empty string. Code that
    // walks the identifiers must expect that and not an empty list.
    QCOMPARE(app.processIdentifiers(), QStringList{QString()});
    QCOMPARE(app.executableName(), QString());
    QCOMPARE(app.path(), QString());
    QVERIFY(app.iconUrl().isEmpty());
}

void TestApp::placeholderTile()
{
    // The four-text constructor makes a tile that is a dummy and counts as signed, in contrast to
    // an App built from a record.
    App tile(QStringLiteral("Coming soon"), QStringLiteral("Tell us what to build next"),
             QStringLiteral(":/img/tile.png"), QStringLiteral("https://vellacor.example/vote"));
    QCOMPARE(tile.parent(), nullptr);
    QVERIFY(tile.isDummy());
    QVERIFY(tile.isSigned());
    QCOMPARE(tile.name(), QStringLiteral("Coming soon"));
    QCOMPARE(tile.dummyText(), QStringLiteral("Tell us what to build next"));
    QCOMPARE(tile.dummyUrl(), QStringLiteral("https://vellacor.example/vote"));
    // A resource picture is addressed as a resource, so that the views can load it.
    QCOMPARE(tile.iconUrl(), QUrl(QStringLiteral("qrc:/img/tile.png")));
    // The way back from the address to the path: "qrc:/img/tile.png" becomes ":/img/tile.png"
    // again, the form that QFile and QImage open.
    QCOMPARE(App::iconFilePath(tile), QStringLiteral(":/img/tile.png"));
    QVERIFY(tile.id().isEmpty() && tile.path().isEmpty());
    QCOMPARE(tile.status(), App::UNDEFINED_CONNECTION);

    // A placeholder has no quick-start profiles and so does not follow its filters.
    QSignalSpy filteredSpy(&tile, &App::quickstartFiltersChanged);
    tile.getQuickStartFilters()->setSearchText(QStringLiteral("x"));
    QCOMPARE(filteredSpy.count(), 0);
}

void TestApp::statusHelpUrl_data()
{
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QString>("expected");

    // Wraps an address in the nested maps of a configuration, help and then url, so that each row
    // shows only the address under test.
    const auto help = [](const QVariant& url) {
        return QVariantMap{{QStringLiteral("help"), QVariantMap{{QStringLiteral("url"), url}}}};
    };
    QTest::newRow("no help entry") << QVariantMap() << kDefaultHelpUrl;
    QTest::newRow("empty url") << help(QString()) << kDefaultHelpUrl;
    // The entry exists but is plain text, so there is no url to look up inside it.
    QTest::newRow("help not a map") << QVariantMap{{QStringLiteral("help"), QStringLiteral("x")}} << kDefaultHelpUrl;
    QTest::newRow("https") << help(QStringLiteral("https://example.org/help?a=1"))
                           << QStringLiteral("https://example.org/help?a=1");
    // The scheme is recognised whatever its case, and the address is returned exactly as written,
    // without being normalised to lower case.
    QTest::newRow("http, upper-case scheme") << help(QStringLiteral("HTTP://example.org/help"))
                                             << QStringLiteral("HTTP://example.org/help");
    // Addresses from an integration package are opened by the browser helper; only web pages may pass.
    QTest::newRow("local file") << help(QStringLiteral("file:///etc/passwd")) << kDefaultHelpUrl;
    QTest::newRow("script") << help(QStringLiteral("javascript:alert(1)")) << kDefaultHelpUrl;
    QTest::newRow("other scheme") << help(QStringLiteral("smb://host/share")) << kDefaultHelpUrl;
    QTest::newRow("relative path") << help(QStringLiteral("/Applications/Tool.app")) << kDefaultHelpUrl;
    // An accepted scheme is not enough: three slashes leave the host empty, so nothing names a web
    // server.
    QTest::newRow("web scheme without host") << help(QStringLiteral("https:///nohost")) << kDefaultHelpUrl;
}

void TestApp::statusHelpUrl()
{
    QFETCH(QVariantMap, config);
    // The status and the running flag play no part.
    for (const bool secondary : {false, true}) {
        // A new App for each pass keeps the first pass from influencing the second.
        TestableApp app;
        app.setConfig(config);
        app.setIsSecondary(secondary);
        app.setStatus(App::CLOSED);
        QTEST(app.statusHelpUrl(), "expected");
    }
}

void TestApp::i18n_data()
{
    QTest::addColumn<QVariantMap>("translations");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString abc = QStringLiteral("a.b.c");
    const QVariantMap nested{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), QStringLiteral("Text")}}}}}};
    QTest::newRow("no translations") << QVariantMap() << abc << abc;
    QTest::newRow("nested") << nested << abc << QStringLiteral("Text");
    // Shows how far the lookup got: "a" is found and used up, "b" is missing from its map, and the
    // part not yet resolved, "b.c", is returned.
    QTest::newRow("a is a map without b")
        << QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("x"), QStringLiteral("X")}}}} << abc
        << QStringLiteral("b.c");
    // A text cannot be entered like a map, so "a" is not used up and the full key comes back,
    // unlike in the row above.
    QTest::newRow("a is a string") << QVariantMap{{QStringLiteral("a"), QStringLiteral("A")}} << abc << abc;
    QTest::newRow("first segment unknown") << nested << QStringLiteral("z.b.c") << QStringLiteral("z.b.c");
    // The map holds both "a.b.c" as one key and the nested path. The whole key is looked up first,
    // giving "Flat" where the nested path would give "Text".
    QTest::newRow("flat dotted key wins")
        << QVariantMap{{abc, QStringLiteral("Flat")}, {QStringLiteral("a"), nested.value(QStringLiteral("a"))}}
        << abc << QStringLiteral("Flat");
    // Only a text counts as a translation. After "a" is used up, the number found under "b" is
    // passed over and the remaining key "b" is shown.
    QTest::newRow("leaf is a number")
        << QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), 7}}}} << QStringLiteral("a.b")
        << QStringLiteral("b");
    QTest::newRow("leaf is a map") << nested << QStringLiteral("a.b") << QStringLiteral("b");
    // Nothing follows the dot, and the whole key is returned instead of an empty text.
    QTest::newRow("trailing dot") << nested << QStringLiteral("a.") << QStringLiteral("a.");
    QTest::newRow("plain key") << QVariantMap{{QStringLiteral("Develop"), QStringLiteral("Entwickeln")}}
                               << QStringLiteral("Develop") << QStringLiteral("Entwickeln");
}

void TestApp::i18n()
{
    QFETCH(QVariantMap, translations);
    QFETCH(QString, key);
    TestableApp app;
    app.setTranslations(translations);
    QTEST(app.i18n(key), "expected");
}

void TestApp::category_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("secondary");
    QTest::addColumn<Categories>("expected");

    QTest::newRow("running, empty config") << QStringList() << true << Categories{QuorvelDefinitions::RUNNING};
    // A key that is not one of the known names becomes CUSTOM_CATEGORY, while "photo" beside it
    // keeps its own category.
    QTest::newRow("photo and unknown") << QStringList{QStringLiteral("photo"), QStringLiteral("3d")} << false
                                       << Categories{QuorvelDefinitions::PHOTO, QuorvelDefinitions::CUSTOM_CATEGORY};
    QTest::newRow("repeated key") << QStringList{QStringLiteral("audio"), QStringLiteral("audio")} << false
                                  << Categories{QuorvelDefinitions::AUDIO};
    QTest::newRow("all four known")
        << QStringList{QStringLiteral("photo"), QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("design")}
        << false
        << Categories{QuorvelDefinitions::PHOTO, QuorvelDefinitions::VIDEO, QuorvelDefinitions::AUDIO,
                      QuorvelDefinitions::DESIGN};
    // The running flag adds RUNNING to the configured categories and does not replace them.
    QTest::newRow("running with a category") << QStringList{QStringLiteral("video")} << true
                                             << Categories{QuorvelDefinitions::VIDEO, QuorvelDefinitions::RUNNING};
    QTest::newRow("no category") << QStringList() << false << Categories();
}

void TestApp::category()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, secondary);
    TestableApp app;
    // For a row without keys the configuration stays untouched, so those rows test a missing
    // category entry, not an empty list.
    if (!keys.isEmpty())
        app.setConfig({{QStringLiteral("category"), keys}});
    app.setIsSecondary(secondary);
    QTEST(app.category(), "expected");
}

void TestApp::installMessages()
{
    App app;
    QSignalSpy spy(&app, &App::installMessagesChanged);
    // Clearing emits even when there is nothing to clear, unlike setMessages(), which stays silent
    // without a change. Two additions then bring the count to 3 and the last clearing to 4.
    app.clearInstallMessages();
    QCOMPARE(spy.count(), 1);

    app.addInstallMessage(QStringLiteral("Plug-in installed"), true);
    app.addInstallMessage(QStringLiteral("Extension failed"), false);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(app.installMessages(),
             (QVariantList{QVariantMap{{QStringLiteral("message"), QStringLiteral("Plug-in installed")}, {QStringLiteral("status"), true}},
                           QVariantMap{{QStringLiteral("message"), QStringLiteral("Extension failed")}, {QStringLiteral("status"), false}}}));
    app.clearInstallMessages();
    QVERIFY(app.installMessages().isEmpty());
    QCOMPARE(spy.count(), 4);
}

namespace {

using PngChunks::crc32;

// A small PNG file whose header announces `width` × `height` pixels.
QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Only the structure of this file matters. Its single pixel is never set, and the header that
    // describes it is replaced below.
    QImage(1, 1, QImage::Format_RGB32).save(&buffer, "PNG");
    QByteArray png = buffer.data();
    // Signature (8), chunk length (4), "IHDR", then width and height, big-endian; the chunk's CRC follows.
    QByteArray header = png.mid(12, 17);
    // After the four letters of the type come the width at index 4 to 7 and the height at 8 to 11,
    // highest byte first. For 60000, which is 0xEA60, the shifts by 24, 16, 8 and 0 give 00 00 EA
    // 60.
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = char(width >> (24 - 8 * i));
        header[8 + i] = char(height >> (24 - 8 * i));
    }
    // The checksum of a PNG chunk covers its type and data but not its length. It has to be
    // computed after the new sizes are in place, or a reader would reject the header as damaged.
    const quint32 crc = crc32(header);
    QByteArray crcBytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        crcBytes[i] = char(crc >> (24 - 8 * i));
    // The first 12 bytes, 17 of type and data and 4 of checksum make 33, where the next chunk
    // begins. The remaining chunks still describe one pixel, so the file stays tiny whatever it
    // announces.
    return png.left(12) + header + crcBytes + png.mid(33);
}

} // namespace

void TestApp::onlyBoundedRegularIconFilesReachQml_data()
{
    QTest::addColumn<QString>("name");
    // Who the file belongs to: "own" (this user), "other" (another user), "group" (this user, writable
    // by another user's group) or "own group" (this user, writable by its own group, as umask 002 leaves it).
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("small picture") << "small.png" << "own" << true;
    QTest::newRow("embedded resource") << ":/img/app_logo.png" << "own" << true;
    // Opening a FIFO for reading normally blocks until someone writes to it, so this row would
    // hang if the file's kind were not dealt with before reading.
    QTest::newRow("FIFO") << "fifo.png" << "own" << false;
    // The link points to small.png, which is accepted under its own name. It is the link itself
    // that is refused.
    QTest::newRow("link to a picture") << "link.png" << "own" << false;
    QTest::newRow("folder") << "folder.png" << "own" << false;
    QTest::newRow("missing") << "missing.png" << "own" << false;
    QTest::newRow("file larger than an icon") << "large.png" << "own" << false;
    QTest::newRow("header announcing a huge picture") << "bomb.png" << "own" << false;
    QTest::newRow("photograph") << "photo.jpg" << "own" << true;
    // The user's own pictures come in every format Qt reads, whatever their name.
    QTest::newRow("own PNG under another name") << "png.svg" << "own" << true;
    QTest::newRow("own vector picture") << "vector.svg" << "own" << true;
    QTest::newRow("own vector picture under a PNG's name") << "vector.png" << "own" << true;
    QTest::newRow("own text picture") << "text.xpm" << "own" << true;
    QTest::newRow("own vector picture, umask 002") << "vector.svg" << "own group" << true;
    QTest::newRow("own picture larger than an icon") << "big.png" << "own" << true;
    // Another user's are decoded by what the first bytes say, in the raster formats of icons only,
    // and only in an icon's size.
    QTest::newRow("another user's picture") << "small.png" << "other" << true;
    QTest::newRow("another user's photograph") << "photo.jpg" << "other" << true;
    QTest::newRow("another user's PNG under another name") << "png.svg" << "other" << true;
    QTest::newRow("another user's vector picture") << "vector.svg" << "other" << false;
    QTest::newRow("another user's vector picture under a PNG's name") << "vector.png" << "other" << false;
    QTest::newRow("another user's text picture") << "text.xpm" << "other" << false;
    QTest::newRow("another user's picture larger than an icon") << "big.png" << "other" << false;
    // The file still belongs to this user, but a foreign group may change it, so it falls under
    // the stricter rule for other users' files.
    QTest::newRow("vector picture another group can write") << "vector.svg" << "group" << false;
}

void TestApp::onlyBoundedRegularIconFilesReachQml()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(bool, accepted);
    // Giving files away takes root. The check covers every owner but "own", so the "own group" row
    // is skipped as well, although it only changes the mode.
    if (owner != QLatin1String("own") && ::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    // Each row gets a folder of its own with the full set of files, so a changed owner or mode
    // cannot carry over to the next row.
    QTemporaryDir folder;
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("small.png"))));
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.png")));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("small.png")), folder.filePath(QStringLiteral("link.png"))));
    QFile large(folder.filePath(QStringLiteral("large.png")));
    // One byte above the limit is the smallest size that has to be refused. Resizing reaches it
    // without writing any content.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(App::MAX_ICON_FILE_BYTES + 1));
    large.close();
    QFile bomb(folder.filePath(QStringLiteral("bomb.png")));
    QVERIFY(bomb.open(QIODevice::WriteOnly));
    bomb.write(pngAnnouncing(60000, 60000));
    bomb.close();
    // Qt's reader believes the forged header, so a refusal further down comes from App's own limit
    // and not from a damaged file.
    QCOMPARE(QImageReader(bomb.fileName()).size(), QSize(60000, 60000));
    // Twice the pixels an outside picture may have, at 16 bits a channel.
    QImage big(2048, 1024, QImage::Format_RGBA64);
    // 2048 * 1024 is 2097152 pixels, yet one plain colour compresses well, so the file's size in
    // bytes is not what decides this row.
    big.fill(Qt::black);
    QVERIFY(big.save(folder.filePath(QStringLiteral("big.png"))));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    QVERIFY(picture.save(folder.filePath(QStringLiteral("png.svg")), "PNG"));
    QVERIFY(picture.save(folder.filePath(QStringLiteral("text.xpm")), "XPM"));
    const QByteArray vector = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                              "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>";
    for (const QString& name : {QStringLiteral("vector.svg"), QStringLiteral("vector.png")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(vector);
    }
    // Proves that this Qt can decode vector pictures at all. Without that, the rows refusing
    // another user's vector picture would pass for the wrong reason.
    QVERIFY(!QImage(folder.filePath(QStringLiteral("vector.svg"))).isNull());

    const QString path = name.startsWith(QLatin1Char(':')) ? name : folder.filePath(name);
    const QByteArray file = QFile::encodeName(path);
    if (owner == QLatin1String("other")) {
        QCOMPARE(::chown(file.constData(), 65534, 65534), 0);
    } else if (owner == QLatin1String("group")) {
        // Only the group changes while the user stays the owner. Mode 0664 then makes the file
        // writable for that group.
        QCOMPARE(::chown(file.constData(), ::geteuid(), 65534), 0);
        QCOMPARE(::chmod(file.constData(), 0664), 0);
    } else if (owner == QLatin1String("own group")) {
        // The same mode with the group left alone, so that only the group tells this case from the
        // one above.
        QCOMPARE(::chmod(file.constData(), 0664), 0);
    }
    QCOMPARE(App::isIconFile(path), accepted);
    const QUrl url = name.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + name) : QUrl::fromLocalFile(path);
    // The views get a local file through the provider that reads it from a checked descriptor.
    const QUrl viewUrl = name.startsWith(QLatin1Char(':')) ? url : LocalIconImageProvider::urlOf(path);
    // A refused file must give the fallback passed as second argument. An accepted local file must
    // give the provider's address and not its plain file address.
    QCOMPARE(App::viewableIconUrl(url, App::DEFAULT_ICON_URL), accepted ? viewUrl : App::DEFAULT_ICON_URL);
    // Decoding applies the rule by itself, so a caller that never asked isIconFile() still gets a
    // null image for a refused file.
    QCOMPARE(App::imageFromFile(path).isNull(), !accepted);
    QCOMPARE(App::iconFromFile(path).isNull(), !accepted);
    // A running application's icon as the service names it: the views see it only when accepted,
    // while the desktop look-up still gets the path.
    App running(QJsonObject{{QStringLiteral("title"), QStringLiteral("X")}, {QStringLiteral("icon"), path}});
    // The property and the getter differ on purpose: for a refused file the property is empty
    // while iconUrl() keeps the address.
    QCOMPARE(running.property("iconUrl").toUrl().isEmpty(), !accepted);
    QCOMPARE(running.iconUrl(), QUrl::fromLocalFile(path));
}

// Another user's PNG is decoded from the chunks that make its pixels alone: the texts it holds (here
// a few hundred compressed ones before the picture) are never unpacked, and what the reader would
// unpack of them never reaches the image.
void TestApp::anotherUsersPngDecodedWithoutItsExtras()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&encoded, "PNG"));
    const QByteArray png = encoded.data();
    // Keyword, its end, the compression method, then the zlib stream.
    const QByteArray text = "Comment" + QByteArray(1, '\0') + QByteArray(1, '\0')
                            + qCompress(QByteArray(64 * 1024, 'x')).mid(4);
    QByteArray texts;
    // Each text unpacks to 65536 bytes, so the 300 chunks come to 19660800 bytes although the file
    // itself stays small.
    for (int k = 0; k < 300; ++k)
        texts += PngChunks::chunk("zTXt", text);
    // The texts follow the header (signature 8, header chunk 25 bytes).
    const QByteArray crafted = png.left(33) + texts + png.mid(33);
    // Qt's own reader does unpack these texts. The missing text keys at the end are therefore
    // App's doing and not a flaw in the crafted chunks.
    QVERIFY(!QImage::fromData(crafted, "PNG").text(QStringLiteral("Comment")).isEmpty());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("texts.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(crafted) == crafted.size());
    file.close();
    // The owner changes only after the file is written and closed. From here on the rule for
    // another user's files applies.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QVERIFY(App::isIconFile(path));
    const QImage image = App::imageFromFile(path);
    QCOMPARE(image.size(), QSize(64, 64));
    // Leaving chunks out must not cost any of the picture, so a pixel is compared as well as the
    // size.
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::darkCyan));
    QVERIFY(image.textKeys().isEmpty());
}

// Each scan of a progressive JPEG is a pass over the whole picture: one of more scans than an
// encoder writes is not decoded.
void TestApp::jpegOfEndlessScansIsNotDecoded()
{
    QTemporaryDir folder;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // QImage::save() has no setting for progressive output, so the writer is used directly.
    QImageWriter writer(&encoded, "jpeg");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(picture));
    const QString few = folder.filePath(QStringLiteral("few.jpg"));
    const QString many = folder.filePath(QStringLiteral("many.jpg"));
    // Start-of-scan markers past the picture's end: the reader would still decode that file.
    const QByteArray extraScans = QByteArray("\xff\xda\x00\x02", 4).repeated(100);
    // Reports a short write as failure. The file is closed when the helper returns, so its
    // contents are complete for the readers below.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(few, encoded.data()));
    QVERIFY(write(many, encoded.data() + extraScans));
    // The plain Qt reader accepts the lengthened file, so the null image at the end can only come
    // from App's check of the scans.
    QVERIFY(!QImage(many).isNull());
    // Held to the rule when another user wrote them; the user's own file is decoded as it is.
    QCOMPARE(App::imageFromFile(many).size(), QSize(8, 8));
    // Placed after the checks on the user's own file so that those run without root too.
    if (::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    for (const QString& path : {few, many})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    // An ordinary progressive picture from another user is still decoded: the number of scans
    // counts, not the progressive format.
    QCOMPARE(App::imageFromFile(few).size(), QSize(8, 8));
    QVERIFY(App::imageFromFile(many).isNull());
}

void TestApp::iconFilePath_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default resource") << QUrl(QStringLiteral("qrc:/img/app_logo.png")) << QStringLiteral(":/img/app_logo.png");
    QTest::newRow("local file") << QUrl::fromLocalFile(QStringLiteral("/opt/int/icon 1.png")) << QStringLiteral("/opt/int/icon 1.png");
    // The address is percent-decoded on the way to a path, so %20 becomes a blank. Without that
    // the resource would not be found.
    QTest::newRow("encoded resource path") << QUrl(QStringLiteral("qrc:/img/a%20b.png")) << QStringLiteral(":/img/a b.png");
    // An address that is not a local file gets a colon in front of its path. With an empty path
    // only the colon is left, so callers must not test the result for emptiness.
    QTest::newRow("empty") << QUrl() << QStringLiteral(":");
}

void TestApp::iconFilePath()
{
    QFETCH(QUrl, url);
    TestableApp app;
    app.setIconUrl(url);
    QTEST(App::iconFilePath(app), "expected");
}

void TestApp::germanStatusTexts()
{
    QTranslator german;
    // A missing or broken translation has to fail here, not later as an untranslated text.
    QVERIFY(german.load(QStringLiteral(":/translations/translate_german.qm")));
    QCoreApplication::installTranslator(&german);
    App app;
    app.setId(QStringLiteral("com.example.editor"));
    app.setName(QStringLiteral("Editor"));
    app.setStatus(App::CLOSED);
    // Read while the translator is installed. The string keeps its German text after the removal
    // below, so the comparison can wait until then.
    const QString closed = app.statusHelpText();
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(closed, QStringLiteral("Editor wird nicht ausgeführt"));
}

void TestApp::filtersHandedToQmlStayTheApplications()
{
    // The quick-start panel calls getQuickStartFilters(); an object returned by an invokable without
    // an explicit owner would pass to the script engine, whose collector deletes the member object.
    QObject parent;
    // Created on the heap with a parent, which deletes it at the end of the test. The engine is
    // declared later than the parent and so is gone by then.
    auto* app = new App(&parent);
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    engine.globalObject().setProperty(QStringLiteral("app"), engine.newQObject(app));
    const QJSValue filters = engine.evaluate(QStringLiteral("app.getQuickStartFilters()"));
    QCOMPARE(filters.toQObject(), app->getQuickStartFilters());
    // The ownership has to be set explicitly by the time the script has received the object, which
    // is why this follows the call from the script.
    QCOMPARE(QQmlEngine::objectOwnership(app->getQuickStartFilters()), QQmlEngine::CppOwnership);

    engine.evaluate(QStringLiteral("app = null"));
    engine.collectGarbage();
    // Deferred deletions wait for event processing. Sending them here makes any deletion that the
    // collection scheduled happen before the filters are used again below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->getQuickStartFilters()->setSearchText(QStringLiteral("still here"));
    QCOMPARE(app->getQuickStartFilters()->searchText(), QStringLiteral("still here"));
}

FABRANE_TEST_MAIN(TestApp)
#include "tst_app.moc"
