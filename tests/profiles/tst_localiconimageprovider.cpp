/*
 * Loads icons through a real QML Image and checks that a path whose file was exchanged after the
 * check ends in an error. A test writes a small picture, has App::viewableIconUrl turn its path
 * into a URL, and passes that URL to loadedStatus, which reports how the load ended. The swap has
 * to happen between those two steps. init gives each test a fresh folder and engine, and cleanup
 * uses m_fifo to release a reader that is still waiting.
 */
#include "TestEnvironment.h"

#include "profiles/App.h"
#include "profiles/LocalIconImageProvider.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// An icon checked for the views and then swapped by someone else before the views read it.
class TestLocalIconImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void swappedIconIsNeverOpened_data();
    void swappedIconIsNeverOpened();
    void pathsWithUrlCharactersReachTheProvider();

private:
    // Loads `url` into an asynchronous Image and waits until it has stopped loading.
    int loadedStatus(const QUrl& url, QSize* loadedSize = nullptr);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QQmlEngine> m_engine;
    QString m_fifo;
};

namespace {

// The numbers QML uses for Image.status, since the property is read back as a plain int; they have
// to stay as QtQuick defines them.
enum ImageStatus { Null = 0, Ready = 1, Loading = 2, Error = 3 };

} // namespace

void TestLocalIconImageProvider::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_engine = std::make_unique<QQmlEngine>();
    // The engine takes ownership of the provider, so nothing here deletes it.
    m_engine->addImageProvider(LocalIconImageProvider::PROVIDER_NAME, new LocalIconImageProvider());
    m_fifo.clear();
}

void TestLocalIconImageProvider::cleanup()
{
    // A reader stuck in opening the FIFO is let go, so that a failure does not hang the whole run.
    if (!m_fifo.isEmpty()) {
        // A non-blocking open for writing succeeds while a reader is waiting on the FIFO, which
        // wakes that reader. Without one it fails at once with ENXIO, so cleanup does not block
        // either.
        const int writer = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    m_engine.reset();
    m_folder.reset();
}

// Gives -1 if the QML object could not be created, and Loading if ten seconds were not enough.
int TestLocalIconImageProvider::loadedStatus(const QUrl& url, QSize* loadedSize)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.15\nImage { asynchronous: true; cache: false }", QUrl());
    std::unique_ptr<QObject> image(component.create());
    if (!image)
        return -1;
    image->setProperty("source", url);
    if (!QTest::qWaitFor([&image]() { return image->property("status").toInt() != Loading; }, 10000))
        return Loading;
    if (loadedSize)
        *loadedSize = QSize(image->property("implicitWidth").toInt(), image->property("implicitHeight").toInt());
    return image->property("status").toInt();
}

void TestLocalIconImageProvider::swappedIconIsNeverOpened_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<int>("status");
    QTest::newRow("left alone") << "none" << int(Ready);
    QTest::newRow("replaced by a FIFO") << "fifo" << int(Error);
    QTest::newRow("replaced by a link to a picture") << "link" << int(Error);
    QTest::newRow("replaced by a folder") << "folder" << int(Error);
    QTest::newRow("grown beyond an icon") << "large" << int(Error);
}

void TestLocalIconImageProvider::swappedIconIsNeverOpened()
{
    QFETCH(QString, swap);
    const QString path = m_folder->filePath(QStringLiteral("icon.png"));
    const QString elsewhere = m_folder->filePath(QStringLiteral("elsewhere.png"));
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(path));
    QVERIFY(QImage(16, 16, QImage::Format_RGB32).save(elsewhere));

    const QUrl url = App::viewableIconUrl(QUrl::fromLocalFile(path), App::DEFAULT_ICON_URL);
    QVERIFY(url != App::DEFAULT_ICON_URL);

    const QByteArray name = QFile::encodeName(path);
    // The name has to be free first, because mkfifo, link and mkdir fail on an existing one.
    if (swap != QLatin1String("none"))
        QVERIFY(QFile::remove(path));
    if (swap == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        m_fifo = path;
    } else if (swap == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, path));
    } else if (swap == QLatin1String("folder")) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
    } else if (swap == QLatin1String("large")) {
        // One byte over the limit, the smallest size that counts as too large.
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(App::MAX_ICON_FILE_BYTES + 1));
    }

    QSize size;
    QTEST(loadedStatus(url, &size), "status");
    // The 8x8 size tells the icon from the 16x16 picture the link row points to.
    if (swap == QLatin1String("none"))
        QCOMPARE(size, QSize(8, 8));
}

void TestLocalIconImageProvider::pathsWithUrlCharactersReachTheProvider()
{
    // Unescaped, the # would start a fragment, the ? a query, and %41 would decode to A, so each
    // of them would lead to a different file name. The 5x3 size below proves that the right file
    // was read.
    const QString path = m_folder->filePath(QStringLiteral("a #b?c=%41 é.png"));
    QVERIFY(QImage(5, 3, QImage::Format_RGB32).save(path, "PNG"));
    const QUrl url = App::viewableIconUrl(QUrl::fromLocalFile(path));
    QCOMPARE(url.scheme(), QStringLiteral("image"));
    QSize size;
    QCOMPARE(loadedStatus(url, &size), int(Ready));
    QCOMPARE(size, QSize(5, 3));
    // The provider serves local files only, not the application's embedded ones.
    QCOMPARE(loadedStatus(LocalIconImageProvider::urlOf(QStringLiteral(":/img/app_logo.png"))), int(Error));
}

FABRANE_TEST_MAIN(TestLocalIconImageProvider)

#include "tst_localiconimageprovider.moc"
