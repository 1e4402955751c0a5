#include "LogTail.h"
#include "S3Peer.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include "diagnostics/AWSS3Utility.h"
#include "diagnostics/CrashFinder.h"
#include "profiles/PresetController.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "ui/QuorvelWindow.h"

#include <QAction>
#include <QApplication>
#include <QHostAddress>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;

} // namespace

// The application after a run that crashed while closing, with the stand-in service and a local
// S3-style store: the crash check puts the logs into the store, and a profile shared from the tabs
// lands in the store and opens its community page.
class TestCloudStorageEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void crashedCloseUploadsTheLogs();
    void profileSharedFromTheTabsReachesTheCommunity();

private:
    std::unique_ptr<S3Peer> m_store;
    std::unique_ptr<CrashFinder> m_crashFinder;
    QPointer<AWSS3Utility> m_startUploader;
    QString m_current;
};

void TestCloudStorageEndToEnd::initTestCase()
{
    const QString missing = S3Peer::missing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_store = std::make_unique<S3Peer>();
    QString error;
    QVERIFY2(m_store->start(&error), qPrintable(error));
    m_store->writeConfiguration();

    Logger::initPLogger();
    const QDir logs(Logger::pLogger->logDir().canonicalPath());
    m_current = Logger::pLogger->logBaseName() + QStringLiteral(".log");
    for (const char* name : {"Vellacor-1000.log", "fabrane-crash.diag"}) {
        QFile file(logs.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from the crashed run: ");
        file.write(name);
    }

    // The previous run crashed while it was closing; the user is registered.
    QSettings settings;
    settings.setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    settings.setValue(QStringLiteral("crashed"), true);
    settings.setValue(QStringLiteral("appClosingStarted"), true);
    m_crashFinder = std::make_unique<CrashFinder>();
    // As the entry point does: the service client and the process-wide uploader exist before the
    // window, which starts the client.
    Brenix::getInstance(qApp);
    m_startUploader = AWSS3Utility::getInstance(qApp);
    QuorvelWindow::initializeWindow(m_crashFinder.get());
}

void TestCloudStorageEndToEnd::cleanupTestCase()
{
    if (!m_store)
        return;
    Brenix::stop();
    QTcpServer port;
    QTRY_VERIFY_WITH_TIMEOUT(port.isListening() || port.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT), kWaitMs);
}

void TestCloudStorageEndToEnd::crashedCloseUploadsTheLogs()
{
    QVERIFY(m_crashFinder->crashHandled);
    const QString address = LogUtilities::getAwsCrashLogsUrl();
    const QString folder = address.mid(address.indexOf(S3Peer::kLogBucket) + S3Peer::kLogBucket.size() + 1);
    QVERIFY(folder.startsWith("public/" + LogUtilities::getAnalyticsUserCid() + "/"));

    QStringList expected{folder + "Vellacor-1000.log", folder + "fabrane-crash.diag", folder + m_current};
    expected.sort();
    QTRY_COMPARE_WITH_TIMEOUT(m_store->keys(S3Peer::kLogBucket, folder), expected, kWaitMs);
    QCOMPARE(m_store->object(S3Peer::kLogBucket, folder + "fabrane-crash.diag").first,
             QByteArray("from the crashed run: fabrane-crash.diag"));
    // Stored, the crashed run's files leave the log folder; the window deletes the uploader that
    // reported the batch, and the process-wide one is a live successor.
    const QDir logs(Logger::pLogger->logDir().canonicalPath());
    QTRY_VERIFY_WITH_TIMEOUT(!logs.exists("Vellacor-1000.log") && !logs.exists("fabrane-crash.diag"), kWaitMs);
    QVERIFY(logs.exists(m_current));
    QTRY_VERIFY_WITH_TIMEOUT(m_startUploader.isNull(), kWaitMs);
    QVERIFY(AWSS3Utility::_instance);
    QCOMPARE(AWSS3Utility::_instance->pendingRequests(), 0);
}

void TestCloudStorageEndToEnd::profileSharedFromTheTabsReachesTheCommunity()
{
    // The service's profiles are in the tabs, and the menu's share entry is on for the current one.
    ProfileModel* profiles = ProfileModel::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(profiles->rowCount() > 0 && !profiles->activeProfileId().isEmpty()
                                 && profiles->activeProfile()->hasApp(),
                             kWaitMs);
    auto* share = QuorvelWindow::getInstance()->menuBar()->findChild<QAction*>(QStringLiteral("shareProfile"));
    QVERIFY(share);
    QTRY_VERIFY_WITH_TIMEOUT(share->isEnabled(), kWaitMs);

    UrlRecorder pages({QStringLiteral("https")});
    const QStringList before = m_store->keys(S3Peer::kProfileBucket);
    share->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(pages.opened.size(), 1, kWaitMs);

    const QUrlQuery query(pages.opened.first());
    const QString uniqueId = query.queryItemValue(QStringLiteral("uniqueid"), QUrl::FullyDecoded);
    const QString fileName = query.queryItemValue(QStringLiteral("filename"), QUrl::FullyDecoded);
    QVERIFY(fileName.endsWith(QStringLiteral(".vellacor")));
    QCOMPARE(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
             ProfileModel::getInstance()->activeProfile()->title() + " for Demo Photo Editor");
    QVERIFY(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains("<b>"));

    const QString key = "public/" + uniqueId + "/" + fileName;
    QCOMPARE(m_store->keys(S3Peer::kProfileBucket), QStringList(before) << key);
    const QByteArray stored = m_store->object(S3Peer::kProfileBucket, key).first;
    QFile copy(PresetController::getAutoLoadFileDir().filePath("temp/" + fileName));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(stored, copy.readAll());
}

FABRANE_TEST_MAIN(TestCloudStorageEndToEnd)
#include "tst_cloudstorage_endtoend.moc"
