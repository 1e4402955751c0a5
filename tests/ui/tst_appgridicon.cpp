/*
 * Creates the real tile view from the embedded resources and checks its texts, its badge and the
 * effect of its select function. The engine is built once, and the recording objects below are put
 * into its root context under the names the view looks up. Each test makes an application, hands
 * it to a tile, invokes select and then reads what the recorders collected. The recorders are
 * shared by all tests, so they are emptied before each one.
 */
#include "TabTestSupport.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include "profiles/App.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQuickItem>

namespace {

// The tab's profile as a tile sees it: records the applications it is given.
class RecordingTabProfile : public QObject
{
    Q_OBJECT

public:
    // The key is stored as the variant QML passed, so it can be compared directly with the
    // application's own key.
    Q_INVOKABLE void selectApp(QVariant appKey) { selected.append(appKey); }
    Q_INVOKABLE bool shouldShowIntro() const { return true; }
    QVariantList selected;
};

// Stands in for `_userPreferences`. Its constant false, together with the profile's constant true,
// is the state in which a selection is expected to reach the window's intro.
class QuickStartPreferences : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool rememberShowQuick() const { return false; }
};

// Stands in for `_mainWindow` and keeps the key of each intro asked for, in order, so a repeated
// request would show as a second entry.
class IntroWindow : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void showQuickStartIntro(QVariant appKey) { intros.append(appKey); }
    QVariantList intros;
};

} // namespace

// One tile of the application grid: what it shows for an application's state, and what a click does.
class TestAppGridIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before each data row.
    void init();
    void failedIntegrationShowsUnknownAndStillSelects();
    void promotionalTileOpensOnlyWebPages_data();
    void promotionalTileOpensOnlyWebPages();

private:
    // Returns null if the view cannot be created or its root is not a visual item. The tile only
    // points at `app`, which the caller has to keep alive for longer than the tile.
    std::unique_ptr<QQuickItem> createTile(App* app);

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    RecordingTabProfile m_profile;
    QuickStartPreferences m_preferences;
    IntroWindow m_window;
};

void TestAppGridIcon::initTestCase()
{
    Logger::initPLogger();
    m_engine = makeTabEngine();
    QQmlContext* context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("tabProfile"), &m_profile);
    context->setContextProperty(QStringLiteral("_userPreferences"), &m_preferences);
    context->setContextProperty(QStringLiteral("_mainWindow"), &m_window);
}

void TestAppGridIcon::init()
{
    // Without this, the key selected in the failed integration test would still be listed when the
    // promotional test checks that nothing was selected.
    m_profile.selected.clear();
    m_window.intros.clear();
}

std::unique_ptr<QQuickItem> TestAppGridIcon::createTile(App* app)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/views/app_grid/AppGridIcon.qml")));
    // The application is set as an initial property, so it is already in place when the view's
    // bindings are first evaluated.
    QObject* tile = component.createWithInitialProperties({{QStringLiteral("tileApp"), QVariant::fromValue(app)}});
    // The component's errors are logged here because the caller sees only a null tile.
    if (!tile)
        qWarning() << component.errors();
    return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(tile));
}

void TestAppGridIcon::failedIntegrationShowsUnknownAndStillSelects()
{
    // The second argument maps an application's path to its problems. The key matches the path
    // appRecord builds from the name, which is how the record ends up known by its id and yet not
    // valid.
    AppModel::getInstance()->sync({appRecord(QStringLiteral("org.example.broken"), QStringLiteral("Broken Tool"))},
                                   {{QStringLiteral("/apps/Broken Tool"), QStringList{QStringLiteral("manifest unreadable")}}});
    const QSharedPointer<App> app = AppModel::getInstance()->getById(QStringLiteral("org.example.broken"));
    QVERIFY(app && !app->valid());
    const std::unique_ptr<QQuickItem> tile = createTile(app.data());
    QVERIFY(tile);
    QCOMPARE(tile->findChild<QObject*>(QStringLiteral("name"))->property("text").toString(), QStringLiteral("Unknown"));
    QObject* badge = tile->findChild<QObject*>(QStringLiteral("badge"));
    QVERIFY(badge->property("visible").toBool());
    QCOMPARE(badge->property("text").toString(), QStringLiteral("\uf071"));
    QVERIFY(badge->property("tooltipText").toString().contains(QStringLiteral("'Broken Tool' failed to load")));
    // The menu path the hint names is this platform's.
    QVERIFY(badge->property("tooltipText").toString().contains(QStringLiteral("See File > Preferences > Integrations")));
    // The hint lies within the tile's width and below its top, whatever its length: the grid cuts off
    // what leaves it.
    tile->setSize(QSizeF(200, 200));
    // The bubble is made when it first shows.
    badge->property("tooltip").value<QObject*>()->setProperty("startVisible", true);
    auto* bubble = badge->findChild<QQuickItem*>(QStringLiteral("bubble"));
    QVERIFY(bubble);
    // The bubble's rectangle is converted to the tile's coordinates, so it can be held against 0
    // and the width of 200 set above. The bottom edge is printed on failure but has no limit.
    const QRectF place = bubble->mapRectToItem(tile.get(), QRectF(0, 0, bubble->width(), bubble->height()));
    QVERIFY2(place.left() >= 0 && place.right() <= tile->width() && place.top() >= 0,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(place.left()).arg(place.top()).arg(place.right()).arg(place.bottom())));

    // The function is defined in QML and can only be reached by name. The call runs directly in
    // this thread, so the recorders can be read right after it.
    QMetaObject::invokeMethod(tile.get(), "select");
    // Comparing whole lists also proves that one select gives exactly one selection and one intro.
    QCOMPARE(m_profile.selected, QVariantList{app->key()});
    QCOMPARE(m_window.intros, QVariantList{app->key()});
}

void TestAppGridIcon::promotionalTileOpensOnlyWebPages_data()
{
    // The columns have to exist before the rows, and their names and types have to match the
    // QFETCH lines of the test.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/engine" << true;
    // QUrl lowercases the scheme, so this address is matched by the recorder's "http" handler and
    // still equals the URL built from the same text.
    QTest::newRow("http, upper case") << "HTTP://example.org/post" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "smb://server/share" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppGridIcon::promotionalTileOpensOnlyWebPages()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    // The schemes that must be refused are recorded too: a file or share opened by mistake is then
    // counted here instead of being handed to the desktop.
    UrlRecorder urls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("smb")});
    // Declared before the tile so that it is destroyed after it.
    App promotion(QStringLiteral("Now Available:<br></br> Game Engine"), QStringLiteral("A new integration"),
                  QStringLiteral(":/img/tray.png"), address);
    const std::unique_ptr<QQuickItem> tile = createTile(&promotion);
    QVERIFY(tile);
    // The name's line break is shown as one, not as markup.
    QCOMPARE(tile->findChild<QObject*>(QStringLiteral("name"))->property("text").toString(),
             QStringLiteral("Now Available:\nGame Engine"));
    QMetaObject::invokeMethod(tile.get(), "select");
    // The exact count catches an address opened twice, and it guards the access to the first entry
    // below.
    QCOMPARE(urls.opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(urls.opened.first(), QUrl(address));
    // The profile is left as it was.
    QVERIFY(m_profile.selected.isEmpty());
}

FABRANE_TEST_MAIN(TestAppGridIcon)

#include "tst_appgridicon.moc"
