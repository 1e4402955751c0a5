#include "TestEnvironment.h"

#include "profiles/AppModel.h"
#include "profiles/UserApplicationImageProvider.h"
#include "shell/LocalOnlyNetworkAccess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// Stands in for the desktop: one known application with a wide blue icon.
class FakeIconSource : public ApplicationIconSource
{
public:
    struct Request
    {
        QString icon, path, executableName;
    };
    // Shared because the source itself is moved into the provider, while the test still has to
    // read the list. The pointer also lets the const iconImage() append to it.
    std::shared_ptr<QList<Request>> requests = std::make_shared<QList<Request>>();

    QImage iconImage(const QString& icon, const QString& path, const QString& executableName) const override
    {
        requests->append({icon, path, executableName});
        // A null image means that the desktop has no icon, and the provider then has to use the
        // default one.
        if (executableName != QLatin1String("notes"))
            return QImage();
        // Twice as wide as high, so the expected sizes show whether the proportions are kept.
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }
};

// The executable name is also what an image id is matched against.
QJsonObject runningRecord(const QString& title, const QString& executable)
{
    return QJsonObject{{"path", QString(QStringLiteral("/usr/bin/") + executable)},
                       {"title", title},
                       {"icon", QString(QStringLiteral("/icons/") + executable + QStringLiteral(".png"))},
                       {"executableName", executable}};
}

} // namespace

class TestUserApplicationImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pixmaps_data();
    void pixmaps();
    void loadedByQml();

private:
    QQmlEngine* m_engine = nullptr;
    std::shared_ptr<QList<FakeIconSource::Request>> m_requests;
};

void TestUserApplicationImageProvider::init()
{
    AppModel* apps = AppModel::getInstance();
    apps->sync({QVariantMap{{"path", "/apps/photo"}, {"id", "com.photo"}, {"name", "com.photo"}}}, {});
    apps->updateSecondary(QJsonArray{runningRecord("Notes", "notes"), runningRecord("Plain", "plain")});

    auto source = std::make_unique<FakeIconSource>();
    // Has to be fetched before the source is moved away below.
    m_requests = source->requests;
    m_engine = new QQmlEngine();
    LocalOnlyNetworkAccess::install(m_engine);
    // The engine takes ownership of the provider, so deleting the engine in cleanup() removes
    // both.
    m_engine->addImageProvider(QStringLiteral("runningAppIcons"), new UserApplicationImageProvider(std::move(source)));
}

void TestUserApplicationImageProvider::cleanup()
{
    delete m_engine;
    delete AppModel::_instance;
}

void TestUserApplicationImageProvider::pixmaps_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QColor>("colour");

    const QColor own(Qt::blue);
    const QColor fallback(Qt::red);
    // Without a requested size the width becomes 256, and the 100 x 50 icon scales to 256 x 128.
    QTest::newRow("own icon, empty size") << "notes" << QSize() << QSize(256, 128) << own;
    QTest::newRow("own icon, width only") << "notes" << QSize(64, 0) << QSize(64, 32) << own;
    // With both sides given, the icon is fitted into the box: 40 x 40 yields 40 x 20, not a
    // stretched square.
    QTest::newRow("own icon, both sides") << "notes" << QSize(40, 40) << QSize(40, 20) << own;
    // The default icon comes out at 256 x 128 too, so the colour alone tells it from the own icon.
    QTest::newRow("desktop has no icon") << "plain" << QSize() << QSize(256, 128) << fallback;
    QTest::newRow("unknown executable") << "nothing" << QSize(0, 0) << QSize(256, 128) << fallback;
    // AppModel knows this id as an integration, but no running application has it as its
    // executable name.
    QTest::newRow("integration id is no executable") << "com.photo" << QSize() << QSize(256, 128) << fallback;
}

void TestUserApplicationImageProvider::pixmaps()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    QFETCH(QColor, colour);

    auto* provider = static_cast<QQuickImageProvider*>(m_engine->imageProvider(QStringLiteral("runningAppIcons")));
    QSize reported;
    const QPixmap pixmap = provider->requestPixmap(id, &reported, requested);
    // The reported size is the same in every row, whatever size the pixmap has.
    QCOMPARE(reported, QSize(256, 256));
    QCOMPARE(pixmap.size(), expected);
    // The centre pixel lies away from the edges, where scaling could blend the colour.
    QCOMPARE(pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2), colour);
}

void TestUserApplicationImageProvider::loadedByQml()
{
    QQmlComponent component(m_engine);
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      "  property alias known: known\n"
                      "  property alias unknown: unknown\n"
                      "  Image { id: known; source: 'image://runningAppIcons/notes'; sourceSize.width: 64 }\n"
                      "  Image { id: unknown; source: 'image://runningAppIcons/no-such-app' }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    auto* known = root->property("known").value<QObject*>();
    auto* unknown = root->property("unknown").value<QObject*>();
    QTRY_COMPARE_WITH_TIMEOUT(known->property("status").toInt(), 1 /* Image.Ready */, 5000);
    // An unknown id must also end as ready, not as an error, because the provider answers with the
    // default icon.
    QTRY_COMPARE_WITH_TIMEOUT(unknown->property("status").toInt(), 1, 5000);

    // The running application's record went to the desktop look-up.
    QCOMPARE(m_requests->size(), 1);
    QCOMPARE(m_requests->at(0).icon, QStringLiteral("/icons/notes.png"));
    QCOMPARE(m_requests->at(0).path, QStringLiteral("/usr/bin/notes"));
    QCOMPARE(m_requests->at(0).executableName, QStringLiteral("notes"));
    // The item takes its width from the delivered pixmap, 64, not from the reported 256.
    QCOMPARE(known->property("implicitWidth").toReal(), 64.0);
    QVERIFY(unknown->property("implicitWidth").toReal() > 0);
}

// The default icon comes from data/testicons.qrc, built into this test.
FABRANE_TEST_MAIN(TestUserApplicationImageProvider)
#include "tst_userapplicationimageprovider.moc"
