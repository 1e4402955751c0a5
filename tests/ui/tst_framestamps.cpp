/*
 * Shows a small QML page and checks that its painting writes time stamps to a file, while painting
 * an ordinary widget adds none. The file's path travels through an environment variable, which
 * therefore has to be set before the stamping is installed.
 */
#include "TestEnvironment.h"

#include "ui/FrameStamps.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTemporaryDir>

#include <ctime>

class TestFrameStamps : public QObject
{
    Q_OBJECT

private slots:
    void eachPaintOfAPageIsStamped();
};

// The benchmark of the running application reads these stamps against the stand-in service's clock.
void TestFrameStamps::eachPaintOfAPageIsStamped()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("frames"));
    qputenv(FrameStamps::VARIABLE, QFile::encodeName(path));
    FrameStamps::installFromEnvironment();

    // Read before the page exists, so no stamp can be earlier. In nanoseconds, 12 s and 5 ns
    // become 12000000005.
    timespec before {};
    ::clock_gettime(CLOCK_MONOTONIC, &before);
    QQuickWidget page;
    page.setResizeMode(QQuickWidget::SizeRootObjectToView);
    page.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick 2.15; Rectangle { color: 'red' }")));
    page.resize(100, 100);
    page.show();
    QFile stamps(path);
    QTRY_VERIFY_WITH_TIMEOUT(stamps.exists() && stamps.size() > 0, 5000);
    QVERIFY(stamps.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = stamps.readAll().split('\n');
    const qint64 first = lines.first().toLongLong();
    QVERIFY(first >= qint64(before.tv_sec) * 1000000000 + before.tv_nsec);
    // A single stamp with its line end splits into two parts, the second empty, so the order is
    // compared only when there are more.
    QVERIFY(lines.size() == 2 || lines.at(1).toLongLong() >= first);

    // Other widgets' paints are not frames of a page.
    QWidget plain;
    plain.show();
    const qint64 size = stamps.size();
    QTest::qWait(100);
    // Paints at once rather than on a later event, so the size can be read straight away.
    plain.repaint();
    QCOMPARE(QFile(path).size(), size);
}

FABRANE_TEST_MAIN(TestFrameStamps)

#include "tst_framestamps.moc"
