/*
 * Sends addresses of the program's own scheme through QDesktopServices, as a click on a link
 * would, and watches what the handler does. The handler is registered once for all rows. Each row
 * then ends in one of two ways: a signal asking for the issue report, or a warning in the log.
 */
#include "TestEnvironment.h"

#include "LogTail.h"
#include "shell/QuorvelProtocolHandler.h"

#include <QDesktopServices>
#include <QSignalSpy>

class TestQuorvelProtocolHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openUrl_data();
    void openUrl();
};

void TestQuorvelProtocolHandler::initTestCase()
{
    // The method is given by name and looked up at run time, so renaming action() would still
    // compile but break the dispatch.
    QDesktopServices::setUrlHandler(QuorvelProtocolHandler::SCHEME, QuorvelProtocolHandler::getInstance(qApp),
                                    "action");
    QCOMPARE(QuorvelProtocolHandler::getInstance(), QuorvelProtocolHandler::getInstance(qApp));
}

void TestQuorvelProtocolHandler::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QuorvelProtocolHandler::SCHEME);
}

void TestQuorvelProtocolHandler::openUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opensIssueReport");
    QTest::newRow("issue") << "quorvel:issue" << true;
    // QUrl decodes %69 to i, so the handler sees the path issue.
    QTest::newRow("encoded issue") << "quorvel:%69ssue" << true;
    // Here the path is /issue, which is not the same as issue.
    QTest::newRow("leading slash") << "quorvel:///issue" << false;
    QTest::newRow("other case") << "quorvel:Issue" << false;
    QTest::newRow("empty path") << "quorvel:" << false;
    QTest::newRow("unknown path") << "quorvel:settings" << false;
}

void TestQuorvelProtocolHandler::openUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, opensIssueReport);

    QSignalSpy issueReports(QuorvelProtocolHandler::getInstance(), &QuorvelProtocolHandler::issueReportRequested);
    // The log is shared by all rows, so only what this call appends is searched.
    const int before = LogTail::allText().size();
    // Holds for unresolved addresses too, since openUrl() reports that the handler was called, not
    // that it knew the path.
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    const QString written = LogTail::allText().mid(before);
    QCOMPARE(issueReports.count(), opensIssueReport ? 1 : 0);
    if (opensIssueReport)
        QCOMPARE(issueReports.first().first().toBool(), false);
    QCOMPARE(written.contains(QStringLiteral("Warning: QuorvelProtocolHandler::action : Could not resolve Fabrane URL ")
                              + QUrl(url).toString()),
             !opensIssueReport);
}

FABRANE_TEST_MAIN(TestQuorvelProtocolHandler)
#include "tst_quorvelprotocolhandler.moc"
