/*
 * Runs the crash report programs as separate processes against databases in the test's temporary
 * folder, and judges them by exit code, by the requests a local server receives and by the folder
 * each report ends up in. Each test first initialises a database and plants files in its pending
 * folder, then starts the program. The servers live in the test process, so the upload tests wait
 * in ways that keep the event loop running. Every test, and every data row, has a database folder
 * of its own.
 */
#include "LocalHttpServer.h"
#include "TestEnvironment.h"

#include "platform/CrashReportClient.h"
#include "platform/CrashReportDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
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
    void uploadsOnlyItsOwnReportFiles();
};

namespace {

// Takes multipart posts and answers each with 200 once its body has come whole.
class UploadReceiver : public QObject
{
public:
    QTcpServer server;
    QList<QByteArray> requests;

    UploadReceiver()
    {
        // No port is given, so the system picks a free one; the test reads it from serverPort()
        // and checks isListening().
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // One buffer for each connection, as a request may arrive in several pieces; it is
                // deleted with its socket.
                auto* buffer = new QByteArray;
                connect(socket, &QObject::destroyed, [buffer]() { delete buffer; });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
                    buffer->append(socket->readAll());
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray headers = buffer->left(end).toLower();
                    const int at = headers.indexOf("content-length:");
                    // The name with its colon is 15 characters long, so the value runs from at +
                    // 15 to the end of that line. For "content-length: 42" this cuts out " 42",
                    // which is trimmed and read as 42. Without the header the body counts as
                    // empty.
                    const int length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf('\r', at) - at - 15).trimmed().toInt();
                    // The 4 is the blank line's "\r\n\r\n": with end at 120 and a length of 42,
                    // the request is whole at 166 bytes.
                    if (buffer->size() < end + 4 + length)
                        return;
                    requests.append(*buffer);
                    // Emptied so that a later readyRead on this connection does not record the
                    // same request twice.
                    buffer->clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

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
    // Both ends are made to close on exec, then the flag is cleared for the read end alone, so the
    // handler inherits just that one. If it also held the write end, it would keep its own pipe
    // open and never see the end of it.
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
    // The kernel lists here every file mapped into the process, so a loaded Qt 5 library would
    // show by its file name.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(handler.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("libQt5"), mapped.constData());

    ::close(pipeEnds[1]);
    // The test held the write end, so closing it is what ends the handler's wait.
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
    // The limit itself is not pinned down: it only has to lie between 200 bytes and 16 MiB.
    QTest::newRow("status document") << 200 << true;
    QTest::newRow("endless reply") << 16 * 1024 * 1024 << false;
}

// The collector's reply to an upload is a short status document. A longer one is cut off rather
// than kept whole, and the report stays pending for the next run.
void TestCrashReportHandler::collectorReplyIsBounded()
{
    QFETCH(int, replyBytes);
    QFETCH(bool, completed);
    // The row's tag is part of the folder name, so the report of one row can't be found by the
    // other.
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
    // The event loop runs during this wait. A program that can't be started emits no finished(),
    // so the wait then times out and the test fails.
    QVERIFY(finished.wait(40000));
    QCOMPARE(uploader.exitCode(), 0);
    QCOMPARE(collector.requests, QStringList{QStringLiteral("POST /minidump HTTP/1.1")});
    // Asks for an uncompressed reply, so that its size on the wire is also its real size.
    QVERIFY(collector.requestHeads.first().contains("\r\nAccept-Encoding: identity"));
    // The report must be in one folder and not the other: completed after the short reply, still
    // pending after the long one.
    QCOMPARE(QFile::exists(report), !completed);
    QCOMPARE(QFile::exists(databasePath + QLatin1Char('/') + CrashReportDatabase::COMPLETED_FOLDER + name), completed);
}

// Links planted in the pending folder upload nothing they name: a link to a file, or a second name
// of it, are left where they are, and only the report the application wrote goes.
void TestCrashReportHandler::uploadsOnlyItsOwnReportFiles()
{
    const QString databasePath = TestEnvironment::root() + QStringLiteral("/linkedDatabase");
    const auto database = CrashReportDatabase::initialize(databasePath);
    QVERIFY(database);
    QVERIFY(database->setUploadsEnabled(true));
    const QString pending = databasePath + QLatin1Char('/') + CrashReportDatabase::PENDING_FOLDER + QLatin1Char('/');
    const QString secret = TestEnvironment::root() + QStringLiteral("/secret.txt");
    for (const auto& [path, content] : {std::pair<QString, QByteArray>{pending + "crash-1-1" + CrashReportDatabase::REPORT_SUFFIX, "the report"},
                                        std::pair<QString, QByteArray>{secret, "the secret"}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString symbolic = pending + "crash-2-2" + CrashReportDatabase::REPORT_SUFFIX;
    // Unlike the symbolic link, this second name is a regular file by its type; what gives it away
    // is its link count, 2 here. Both names must be on one file system, which the shared temporary
    // root provides.
    const QString hard = pending + "crash-3-3" + CrashReportDatabase::REPORT_SUFFIX;
    QVERIFY(QFile::link(secret, symbolic));
    QCOMPARE(::link(QFile::encodeName(secret).constData(), QFile::encodeName(hard).constData()), 0);

    UploadReceiver receiver;
    QVERIFY(receiver.server.isListening());
    QProcess handler;
    // No pipe is passed this time, so the handler has no application to wait for and is expected
    // to end by itself.
    handler.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crashpad_handler"),
                  {CrashReportClient::DATABASE_OPTION + databasePath,
                   CrashReportClient::URL_OPTION + QStringLiteral("http://127.0.0.1:%1/").arg(receiver.server.serverPort())});
    QVERIFY(handler.waitForStarted());
    // Polls while events are processed. waitForFinished() would block this thread, and the
    // receiver could not answer the upload.
    QTRY_VERIFY_WITH_TIMEOUT(handler.state() == QProcess::NotRunning, 30000);
    QCOMPARE(handler.exitCode(), 0);

    QCOMPARE(receiver.requests.size(), 1);
    QVERIFY(receiver.requests.first().contains("the report"));
    // Asks about the link itself, where exists() would follow it to the file it names.
    QVERIFY(QFileInfo(symbolic).isSymLink());
    QVERIFY(QFile::exists(hard));
}

FABRANE_TEST_MAIN(TestCrashReportHandler)
#include "tst_crashreporthandler.moc"
