#include "LocalHttpServer.h"
#include "TestEnvironment.h"

#include "platform/CrashReportClient.h"
#include "platform/CrashReportDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestCrashReportHandler : public QObject
{
    Q_OBJECT

private slots:
    void waitsWithoutQtThenHandsPendingReportsOn();
    void collectorReplyIsBounded_data();
    void collectorReplyIsBounded();
};

// The handler waits beside the application for the whole run without any Qt library in the process;
// when the application's end of the pipe closes, the pending reports are dealt with (uploads off
// here: they are filed as completed) and the handler ends.
void TestCrashReportHandler::waitsWithoutQtThenHandsPendingReportsOn()
{
    const QString databasePath = TestEnvironment::root() + QStringLiteral("/crashpadDatabase");
    const auto database = CrashReportDatabase::initialize(databasePath);
    QVERIFY(database);
    const QString report = databasePath + QLatin1Char('/') + CrashReportDatabase::PENDING_FOLDER
                           + QStringLiteral("/crash-1-2") + CrashReportDatabase::REPORT_SUFFIX;
    QFile file(report);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();

    int pipeEnds[2];
    QVERIFY(::pipe2(pipeEnds, O_CLOEXEC) == 0);
    ::fcntl(pipeEnds[0], F_SETFD, 0);
    QProcess handler;
    handler.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crashpad_handler"),
                  {CrashReportClient::DATABASE_OPTION + databasePath, CrashReportClient::URL_OPTION,
                   CrashReportClient::CLIENT_FD_OPTION + QString::number(pipeEnds[0])});
    QVERIFY(handler.waitForStarted());
    ::close(pipeEnds[0]);

    // Waiting: the report stays, and the process maps no Qt library.
    QTest::qWait(300);
    QCOMPARE(handler.state(), QProcess::Running);
    QVERIFY(QFile::exists(report));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(handler.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("libQt5"), mapped.constData());

    ::close(pipeEnds[1]);
    QVERIFY(handler.waitForFinished(20000));
    QCOMPARE(handler.exitCode(), 0);
    QVERIFY(!QFile::exists(report));
    QVERIFY(QFile::exists(databasePath + QLatin1Char('/') + CrashReportDatabase::COMPLETED_FOLDER
                          + QStringLiteral("/crash-1-2") + CrashReportDatabase::REPORT_SUFFIX));
}

void TestCrashReportHandler::collectorReplyIsBounded_data()
{
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<bool>("completed");
    QTest::newRow("status document") << 200 << true;
    QTest::newRow("endless reply") << 16 * 1024 * 1024 << false;
}

// The collector's reply to an upload is a short status document. A longer one is cut off rather
// than kept whole, and the report stays pending for the next run.
void TestCrashReportHandler::collectorReplyIsBounded()
{
    QFETCH(int, replyBytes);
    QFETCH(bool, completed);
    const QString databasePath =
        TestEnvironment::root() + QStringLiteral("/uploads-") + QString::fromLatin1(QTest::currentDataTag());
    const auto database = CrashReportDatabase::initialize(databasePath);
    QVERIFY(database);
    QVERIFY(database->setUploadsEnabled(true));
    const QString name = QStringLiteral("/crash-3-4") + CrashReportDatabase::REPORT_SUFFIX;
    const QString report = databasePath + QLatin1Char('/') + CrashReportDatabase::PENDING_FOLDER + name;
    QFile file(report);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();

    LocalHttpServer collector;
    collector.body = QByteArray(replyBytes, 'x');
    QProcess uploader;
    QSignalSpy finished(&uploader, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    uploader.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash-report-uploader"),
                   {CrashReportClient::DATABASE_OPTION + databasePath,
                    CrashReportClient::URL_OPTION + collector.url(QStringLiteral("/minidump")).toString()});
    QVERIFY(finished.wait(40000));
    QCOMPARE(uploader.exitCode(), 0);
    QCOMPARE(collector.requests, QStringList{QStringLiteral("POST /minidump HTTP/1.1")});
    QVERIFY(collector.requestHeads.first().contains("\r\nAccept-Encoding: identity"));
    QCOMPARE(QFile::exists(report), !completed);
    QCOMPARE(QFile::exists(databasePath + QLatin1Char('/') + CrashReportDatabase::COMPLETED_FOLDER + name), completed);
}

FABRANE_TEST_MAIN(TestCrashReportHandler)
#include "tst_crashreporthandler.moc"
