#include "LogTail.h"
#include "TestEnvironment.h"

#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QSettings>

class TestQuorvelWindow : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowEndsTheRunInOrder();
};

void TestQuorvelWindow::closingTheWindowEndsTheRunInOrder()
{
    QSettings().setValue(QStringLiteral("crashed"), true);
    QuorvelWindow::initializeWindow(nullptr);
    QuorvelWindow* window = QuorvelWindow::getInstance();
    QVERIFY(window);
    QVERIFY(window->isVisible());

    LogTail log;
    window->close();

    QTRY_VERIFY_WITH_TIMEOUT(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Finished")),
                             5000);
    QVERIFY(log.lines().contains(QStringLiteral("Warning: QuorvelWindow::forceClose() : Started")));
    QCOMPARE(QSettings().value(QStringLiteral("crashed")).toBool(), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QuorvelWindow::getInstance());
}

FABRANE_TEST_MAIN(TestQuorvelWindow)
#include "tst_quorvelwindow.moc"
