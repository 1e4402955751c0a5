#include "AnalyticsCapture.h"
#include "LocalHttpServer.h"
#include "LogTail.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include "shell/UserPreferences.h"
#include "ui/QuorvelNotificationBanner.h"
#include "ui/QuorvelRemoteNotifications.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using Rollouts = QMap<QString, unsigned int>;
Q_DECLARE_METATYPE(Rollouts)

namespace {

QJsonObject notice(const QJsonValue& id, const QString& title, const QString& url = QStringLiteral("https://vellacor.example/news"),
                   const QJsonArray& appTypes = {QStringLiteral("All")}, const QJsonValue& type = 0)
{
    QJsonObject object{{"title", title}, {"url", url}, {"appTypes", appTypes}, {"notificationType", type}};
    if (!id.isUndefined())
        object.insert(QStringLiteral("id"), id);
    return object;
}

QByteArray feed(const QJsonArray& notices, const QJsonObject& rollouts = {})
{
    QJsonObject root{{"notifications", notices}};
    if (!rollouts.isEmpty())
        root.insert(QStringLiteral("rollouts"), rollouts);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray gzip(const QByteArray& data)
{
    QProcess process;
    process.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    process.waitForStarted();
    process.write(data);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

QStringList bannerTexts()
{
    QStringList texts;
    for (QuorvelNotificationBanner* banner : QuorvelNotificationBanner::banners())
        texts << banner->text();
    return texts;
}

QList<int> storedIds()
{
    QList<int> ids;
    for (const QVariant& id : QSettings().value(QuorvelRemoteNotifications::SHOWN_IDS_KEY).toList())
        ids << id.toInt();
    return ids;
}

} // namespace

// The notices feed read from a web server of the test, its banners at the top of a window and the
// roll-outs handed to the preferences.
class TestQuorvelRemoteNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void feedAddress_data();
    void feedAddress();
    void anAddressThatIsNotSecureIsNotRead();
    void addressesAreLoggedWithoutUserInformation();
    void rolloutsGoToThePreferences();
    void compressedBodiesAreNotUnpacked();
    void feedsThatAreNotReadChangeNothing_data();
    void feedsThatAreNotReadChangeNothing();
    void noticesForEveryoneWithAnIdBecomeStackedBanners();
    void clickedOrClosedNoticesNeverShowAgain();
    void onlySecureNoticeAddressesAreOpened();

private:
    // Reads the feed once, as a start of the main view does, and waits for the answer.
    void fetch();
    QSignalSpy* rollouts() { return m_rollouts.get(); }

    LocalHttpServer m_server;
    QWidget m_window;
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<QSignalSpy> m_rollouts;
};

void TestQuorvelRemoteNotifications::initTestCase()
{
    qRegisterMetaType<Rollouts>("QMap<QString,unsigned int>");
    qRegisterMetaType<QNetworkReply*>();
    new UserPreferences(qApp);
    m_layout = new QVBoxLayout(&m_window);
    m_layout->addWidget(new QWidget());
    QuorvelWindow::mainLayout = m_layout;
    m_window.resize(800, 400);
    m_window.show();
}

void TestQuorvelRemoteNotifications::init()
{
    QSettings().setValue(QuorvelRemoteNotifications::FEED_ADDRESS_KEY,
                         m_server.url(QStringLiteral("/public/notifications.json")).toString());
    QSettings().remove(QuorvelRemoteNotifications::SHOWN_IDS_KEY);
    m_server.status = 200;
    m_server.requests.clear();
    m_server.requestHeads.clear();
    m_rollouts = std::make_unique<QSignalSpy>(QuorvelRemoteNotifications::getInstance(),
                                              &QuorvelRemoteNotifications::featureRollouts);
}

void TestQuorvelRemoteNotifications::cleanup()
{
    // Each test is a run of its own.
    delete QuorvelRemoteNotifications::_instance;
    for (QuorvelNotificationBanner* banner : QuorvelNotificationBanner::banners())
        QuorvelNotificationBanner::closeBanner(banner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestQuorvelRemoteNotifications::fetch()
{
    QSignalSpy answered(&m_server, &LocalHttpServer::answered);
    QSignalSpy finished(QuorvelRemoteNotifications::getInstance()->findChild<QNetworkAccessManager*>(),
                        &QNetworkAccessManager::finished);
    QuorvelRemoteNotifications::getInstance()->getRemoteNotifications();
    QVERIFY(finished.wait(5000));
    QCOMPARE(answered.count(), 1);
    QCoreApplication::processEvents();
}

void TestQuorvelRemoteNotifications::feedAddress_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QUrl>("address");
    QTest::newRow("default") << QVariant()
                             << QUrl(QStringLiteral("https://notices.vellacor.example/public/notifications.json"));
    QTest::newRow("https") << QVariant(QStringLiteral("https://cdn.example.org/public/notifications.json"))
                           << QUrl(QStringLiteral("https://cdn.example.org/public/notifications.json"));
    QTest::newRow("http on this machine") << QVariant(QStringLiteral("http://127.0.0.1:8080/public/notifications.json"))
                                          << QUrl(QStringLiteral("http://127.0.0.1:8080/public/notifications.json"));
    QTest::newRow("http by name on this machine") << QVariant(QStringLiteral("http://localhost/public/notifications.json"))
                                                  << QUrl(QStringLiteral("http://localhost/public/notifications.json"));
    QTest::newRow("http elsewhere") << QVariant(QStringLiteral("http://cdn.example.org/public/notifications.json")) << QUrl();
    QTest::newRow("file") << QVariant(QStringLiteral("file:///etc/passwd")) << QUrl();
    QTest::newRow("no host") << QVariant(QStringLiteral("https:///public/notifications.json")) << QUrl();
    QTest::newRow("not an address") << QVariant(QStringLiteral("some words")) << QUrl();
}

void TestQuorvelRemoteNotifications::feedAddress()
{
    QFETCH(QVariant, setting);
    QFETCH(QUrl, address);
    if (setting.isValid())
        QSettings().setValue(QuorvelRemoteNotifications::FEED_ADDRESS_KEY, setting);
    else
        QSettings().remove(QuorvelRemoteNotifications::FEED_ADDRESS_KEY);
    QCOMPARE(QuorvelRemoteNotifications::feedAddress(), address);
}

void TestQuorvelRemoteNotifications::anAddressThatIsNotSecureIsNotRead()
{
    QSettings().setValue(QuorvelRemoteNotifications::FEED_ADDRESS_KEY, QStringLiteral("http://cdn.example.org/x.json"));
    LogTail log;
    QuorvelRemoteNotifications::getInstance()->getRemoteNotifications();
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: QuorvelRemoteNotifications: the notices feed needs an https address, not: "
                       "http://cdn.example.org/x.json")));
    QTest::qWait(100);
    QVERIFY(m_server.requests.isEmpty());
}

void TestQuorvelRemoteNotifications::addressesAreLoggedWithoutUserInformation()
{
    QUrl address = m_server.url(QStringLiteral("/public/notifications.json"));
    address.setUserInfo(QStringLiteral("alice:s3cret"));
    QSettings().setValue(QuorvelRemoteNotifications::FEED_ADDRESS_KEY, address.toString());
    LogTail log;
    fetch();
    QVERIFY(log.lines().contains(QStringLiteral("Info: Checking notifications json at: ")
                                 + m_server.url(QStringLiteral("/public/notifications.json")).toString()));

    // Nor when the address is refused.
    QSettings().setValue(QuorvelRemoteNotifications::FEED_ADDRESS_KEY, QStringLiteral("http://bob:pa55@cdn.example.org/x.json"));
    QuorvelRemoteNotifications::getInstance()->getRemoteNotifications();
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: QuorvelRemoteNotifications: the notices feed needs an https address, not: "
                       "http://cdn.example.org/x.json")));
    const QString logged = log.lines().join(QLatin1Char('\n'));
    for (const char* secret : {"alice", "s3cret", "bob", "pa55"})
        QVERIFY2(!logged.contains(QLatin1String(secret)), qPrintable(logged));
}

void TestQuorvelRemoteNotifications::rolloutsGoToThePreferences()
{
    m_server.body = feed({}, {{"SOFTWARE_UPDATE", 50}});
    m_server.body.replace("\"notifications\":[],", "");
    connect(QuorvelRemoteNotifications::getInstance(), &QuorvelRemoteNotifications::featureRollouts,
            UserPreferences::getInstance(), &UserPreferences::setRollouts);
    LogTail log;
    fetch();
    QCOMPARE(m_server.requests, QStringList{QStringLiteral("GET /public/notifications.json HTTP/1.1")});
    QCOMPARE(rollouts()->count(), 1);
    QCOMPARE(rollouts()->first().first().value<Rollouts>(), (Rollouts{{"SOFTWARE_UPDATE", 50}}));
    QVERIFY(bannerTexts().isEmpty());
    QVERIFY(log.lines().contains(QStringLiteral("Info: Checking notifications json at: ")
                                 + m_server.url(QStringLiteral("/public/notifications.json")).toString()));
    QVERIFY(log.lines().contains(QStringLiteral("Info: Feature:SOFTWARE_UPDATE set to:50")));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("rollouts/SOFTWARE_UPDATE")).toUInt(), 50u);

    // Percentages that are not whole numbers from 0 to 100 are left out; the rest still arrive.
    delete QuorvelRemoteNotifications::_instance;
    init();
    connect(QuorvelRemoteNotifications::getInstance(), &QuorvelRemoteNotifications::featureRollouts,
            UserPreferences::getInstance(), &UserPreferences::setRollouts);
    m_server.body = feed({}, {{"ABOVE", 101}, {"BELOW", -1}, {"FRACTION", 2.5}, {"TEXT", "50"}, {"SOFTWARE_UPDATE", 0},
                              {"ZFULL", 100}});
    fetch();
    QCOMPARE(rollouts()->count(), 1);
    QCOMPARE(rollouts()->first().first().value<Rollouts>(), (Rollouts{{"SOFTWARE_UPDATE", 0}}));
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("rollouts/SOFTWARE_UPDATE")).toUInt(), 0u);
    QVERIFY(!settings.contains(QStringLiteral("rollouts/ABOVE")));
    QVERIFY(!settings.contains(QStringLiteral("rollouts/BELOW")));

    // Names of features this application does not know, of any length, are not stored: the
    // settings file keeps its size.
    delete QuorvelRemoteNotifications::_instance;
    init();
    connect(QuorvelRemoteNotifications::getInstance(), &QuorvelRemoteNotifications::featureRollouts,
            UserPreferences::getInstance(), &UserPreferences::setRollouts);
    QJsonObject unknown{{"SOFTWARE_UPDATE", 30}};
    for (int i = 0; i < 50; ++i)
        unknown.insert(QString::number(i) + QString(2000, QLatin1Char('k')), 10);
    m_server.body = feed({}, unknown);
    fetch();
    QCOMPARE(rollouts()->first().first().value<Rollouts>(), (Rollouts{{"SOFTWARE_UPDATE", 30}}));
    settings.sync();
    QCOMPARE(settings.childGroups().contains(QStringLiteral("rollouts")), true);
    settings.beginGroup(QStringLiteral("rollouts"));
    QCOMPARE(settings.childKeys(), QStringList{QStringLiteral("SOFTWARE_UPDATE")});
    settings.endGroup();
    QVERIFY(QFileInfo(settings.fileName()).size() < 4096);

    // Stored directly, an unknown name is refused as well.
    UserPreferences::getInstance()->setRollouts({{QStringLiteral("NOT_A_FEATURE"), 5}});
    settings.sync();
    QVERIFY(!settings.contains(QStringLiteral("rollouts/NOT_A_FEATURE")));

    // An empty roll-out object is still handed on.
    delete QuorvelRemoteNotifications::_instance;
    init();
    m_server.body = feed({}, {});
    m_server.body = "{\"rollouts\": {}}";
    fetch();
    QCOMPARE(rollouts()->count(), 1);
    QVERIFY(rollouts()->first().first().value<Rollouts>().isEmpty());
}

void TestQuorvelRemoteNotifications::feedsThatAreNotReadChangeNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");
    const QByteArray good = feed({notice(1, QStringLiteral("News"))}, {{"SOFTWARE_UPDATE", 50}});
    QTest::newRow("not found") << 404 << good << "Debug: QuorvelRemoteNotifications: Response code: 404";
    QTest::newRow("moved") << 301 << good << "Debug: QuorvelRemoteNotifications: Response code: 301";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << "";
    QTest::newRow("array root") << 200 << QByteArray("[{\"rollouts\": {\"A\": 1}}]") << "";
    QTest::newRow("empty") << 200 << QByteArray() << "";
    QTest::newRow("larger than a feed") << 200
                                        << (good.left(good.size() - 1) + ",\"pad\":\""
                                            + QByteArray(int(QuorvelRemoteNotifications::MAX_FEED_BYTES), 'x') + "\"}")
                                        << "";
}

void TestQuorvelRemoteNotifications::compressedBodiesAreNotUnpacked()
{
    // Asked for the body as stored; a server that compresses it anyway sends no feed: unpacked, a
    // megabyte on the wire could become a gigabyte in memory before any size check.
    const QByteArray good = feed({notice(3, QStringLiteral("Packed"))}, {{"SOFTWARE_UPDATE", 50}});
    m_server.body = gzip(good + QByteArray(8 * 1024 * 1024, ' '));
    QVERIFY(m_server.body.size() < int(QuorvelRemoteNotifications::MAX_FEED_BYTES));
    m_server.headers = "Content-Encoding: gzip\r\n";
    fetch();
    m_server.headers.clear();
    QCOMPARE(m_server.requestHeads.size(), 1);
    QVERIFY2(m_server.requestHeads.first().contains("\r\nAccept-Encoding: identity"), m_server.requestHeads.first().constData());
    QCOMPARE(rollouts()->count(), 0);
    QVERIFY(bannerTexts().isEmpty());
}

void TestQuorvelRemoteNotifications::feedsThatAreNotReadChangeNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    m_server.status = status;
    m_server.body = body;
    LogTail log;
    fetch();
    QCOMPARE(rollouts()->count(), 0);
    QVERIFY(bannerTexts().isEmpty());
    QVERIFY(!QSettings().contains(QuorvelRemoteNotifications::SHOWN_IDS_KEY));
    if (!logged.isEmpty())
        QVERIFY(log.lines().contains(logged));
}

void TestQuorvelRemoteNotifications::noticesForEveryoneWithAnIdBecomeStackedBanners()
{
    m_server.body = feed({notice(1, QStringLiteral("First")),
                          notice(2, QStringLiteral("Only for one product"), QString(), {QStringLiteral("Photo")}),
                          notice(3, QStringLiteral("Another kind"), QString(), {QStringLiteral("All")}, 1),
                          notice(QJsonValue::Undefined, QStringLiteral("No id")),
                          notice(4.5, QStringLiteral("Fraction id")),
                          notice(QStringLiteral("5"), QStringLiteral("Text id")),
                          QJsonValue(QStringLiteral("not an object")),
                          notice(1, QStringLiteral("First again")),
                          notice(6, QStringLiteral("Tips & <b>Tricks</b>"))})
                     + QByteArray(1, '\0') + "trailing bytes";
    fetch();
    QCOMPARE(bannerTexts(), (QStringList{QStringLiteral("First"), QStringLiteral("Tips & <b>Tricks</b>")}));
    // The "&" is shown, not taken as the mark of a keyboard shortcut.
    QCOMPARE(QuorvelNotificationBanner::banners().last()->messageButton()->text(),
             QStringLiteral("Tips && <b>Tricks</b>"));
    QCOMPARE(rollouts()->count(), 0);
    // The newest banner is on top of the window.
    QCOMPARE(m_layout->itemAt(0)->layout(), QuorvelNotificationBanner::banners().last());
    QCOMPARE(m_layout->itemAt(1)->layout(), QuorvelNotificationBanner::banners().first());
    QuorvelNotificationBanner* banner = QuorvelNotificationBanner::banners().first();
    QCOMPARE(banner->closeBannerButton()->text(), QStringLiteral("\u00D7"));
    QCOMPARE(banner->messageButton()->height(), 35);

    // Dropped notices were not dismissed by the user: nothing is stored for them.
    QVERIFY(!QSettings().contains(QuorvelRemoteNotifications::SHOWN_IDS_KEY));

    // A second read in the same run shows nothing twice.
    fetch();
    QCOMPARE(bannerTexts().size(), 2);
}

void TestQuorvelRemoteNotifications::clickedOrClosedNoticesNeverShowAgain()
{
    UrlRecorder urls({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")});
    m_server.body = feed({notice(7, QStringLiteral("Clicked"), QStringLiteral("https://vellacor.example/a")),
                          notice(8, QStringLiteral("Closed"), QStringLiteral("https://vellacor.example/b")),
                          notice(9, QStringLiteral("Ignored"))});
    fetch();
    QCOMPARE(bannerTexts().size(), 3);
    AnalyticsCapture analytics;
    QVERIFY(analytics.connect());

    QTest::mouseClick(QuorvelNotificationBanner::banners().at(0)->messageButton(), Qt::LeftButton);
    QCOMPARE(urls.opened, QList<QUrl>{QUrl(QStringLiteral("https://vellacor.example/a"))});
    QTest::mouseClick(QuorvelNotificationBanner::banners().at(0)->closeBannerButton(), Qt::LeftButton);
    QCOMPARE(urls.opened.size(), 1);
    QCOMPARE(bannerTexts(), QStringList{QStringLiteral("Ignored")});
    QCOMPARE(storedIds(), (QList<int>{7, 8}));
    // Both the click and the dismissal are reported, the id as a number.
    const QList<QJsonObject> events = analytics.events(QStringLiteral("Remote Notification"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value(QStringLiteral("event_properties")).toObject(),
             (QJsonObject{{"Action", "Clicked"}, {"Title", "Clicked"}, {"URL", "https://vellacor.example/a"}, {"ID", 7}}));
    QCOMPARE(events.at(1).value(QStringLiteral("event_properties")).toObject(),
             (QJsonObject{{"Action", "Closed"}, {"Title", "Closed"}, {"URL", "https://vellacor.example/b"}, {"ID", 8}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_layout->count(), 2);

    // The next start shows only the notice the user left alone.
    cleanup();
    fetch();
    QCOMPARE(bannerTexts(), QStringList{QStringLiteral("Ignored")});
}

void TestQuorvelRemoteNotifications::onlySecureNoticeAddressesAreOpened()
{
    UrlRecorder urls({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"), QStringLiteral("ssh")});
    m_server.body = feed({notice(10, QStringLiteral("Plain web"), QStringLiteral("http://vellacor.example/")),
                          notice(11, QStringLiteral("Local file"), QStringLiteral("file:///etc/passwd")),
                          notice(12, QStringLiteral("Other program"), QStringLiteral("ssh://host")),
                          notice(13, QStringLiteral("No address"), QString())});
    fetch();
    QCOMPARE(bannerTexts().size(), 4);
    LogTail log;
    while (!QuorvelNotificationBanner::banners().isEmpty())
        QTest::mouseClick(QuorvelNotificationBanner::banners().first()->messageButton(), Qt::LeftButton);
    QVERIFY(urls.opened.isEmpty());
    QCOMPARE(storedIds(), (QList<int>{10, 11, 12, 13}));
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: QuorvelRemoteNotifications: not opening the notice address file:///etc/passwd")));
}

FABRANE_TEST_MAIN(TestQuorvelRemoteNotifications)
#include "tst_quorvelremotenotifications.moc"
