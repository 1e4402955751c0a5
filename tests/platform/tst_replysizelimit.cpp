/*
 * Checks the deadline that ReplySizeLimit puts on a network reply, and how deadlineFor() stretches
 * it for uploads. Two tests fetch from a local server, call apply() right after the request starts
 * and wait for finished(). The last one only computes.
 */
#include "LocalHttpServer.h"
#include "TestEnvironment.h"

#include "platform/ReplySizeLimit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

class TestReplySizeLimit : public QObject
{
    Q_OBJECT

private slots:
    void deadlineEndsASteadyTrickle();
    void promptReplyIsLeftAlone();
    void uploadDeadlineGrowsWithTheBody_data();
    void uploadDeadlineGrowsWithTheBody();
};

// A server that never falls silent long enough for the transfer time-out still gets no more than
// the deadline.
void TestReplySizeLimit::deadlineEndsASteadyTrickle()
{
    LocalHttpServer server;
    server.body = QByteArray(100000, 'x');
    server.dribbleMs = 20;
    QNetworkAccessManager network;
    QNetworkRequest request(server.url(QStringLiteral("/slow")));
    request.setTransferTimeout(2000);
    QNetworkReply* reply = network.get(request);
    // The body of 100,000 bytes is below the limit of 1 MiB, so only the 400 ms can end this
    // reply.
    ReplySizeLimit::apply(reply, 1024 * 1024, 400);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // A transfer time-out gives the same error code, so the code alone does not show that the
    // deadline struck.
    QVERIFY(ReplySizeLimit::pastDeadline(reply));
    QVERIFY(!ReplySizeLimit::exceeded(reply));
    // What arrived before the deadline stays readable, but it is not the whole body.
    QVERIFY(reply->bytesAvailable() > 0);
    QVERIFY(reply->bytesAvailable() < server.body.size());
    delete reply;
}

void TestReplySizeLimit::promptReplyIsLeftAlone()
{
    LocalHttpServer server;
    server.body = "{}";
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(server.url(QStringLiteral("/prompt"))));
    // The deadline lies beyond the 10 s wait below, so the reply must finish by itself.
    ReplySizeLimit::apply(reply, 1024, 60000);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(!ReplySizeLimit::pastDeadline(reply));
    QCOMPARE(reply->readAll(), QByteArray("{}"));
    delete reply;
}

void TestReplySizeLimit::uploadDeadlineGrowsWithTheBody_data()
{
    QTest::addColumn<qint64>("bodyBytes");
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<int>("deadlineMs");
    QTest::newRow("no body") << qint64(0) << 60000 << 60000;
    QTest::newRow("one second's worth") << ReplySizeLimit::kSlowestUploadBytesPerSecond << 60000 << 61000;
    // 32 MiB in 512 s makes the slowest rate 65,536 bytes a second.
    QTest::newRow("largest log") << qint64(32) * 1024 * 1024 << 500 << 500 + 512000;
    // The time for this body exceeds an int, so the result stops at the largest int instead of
    // wrapping.
    QTest::newRow("beyond any int") << std::numeric_limits<qint64>::max() << 60000 << std::numeric_limits<int>::max();
}

void TestReplySizeLimit::uploadDeadlineGrowsWithTheBody()
{
    QFETCH(qint64, bodyBytes);
    QFETCH(int, baseMs);
    QFETCH(int, deadlineMs);
    QCOMPARE(ReplySizeLimit::deadlineFor(bodyBytes, baseMs), deadlineMs);
}

FABRANE_TEST_MAIN(TestReplySizeLimit)
#include "tst_replysizelimit.moc"
