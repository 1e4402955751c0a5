#include "TestEnvironment.h"

#include "ui/ModuleSettingsPlacement.h"

#include <QApplication>
#include <QtTest>

Q_DECLARE_METATYPE(QVector<QRect>)
Q_DECLARE_METATYPE(QMargins)

class TestModuleSettingsPlacement : public QObject
{
    Q_OBJECT

private slots:
    void framePosition_data();
    void framePosition();
    void reopeningKeepsThePosition_data();
    void reopeningKeepsThePosition();
};

void TestModuleSettingsPlacement::framePosition_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<bool>("hasStored");
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addColumn<QPoint>("expected");

    // One 1600 x 1000 screen whose top 25 pixels are a menu bar; the settings frame is 460 x 450.
    const QVector<QRect> one{QRect(0, 25, 1600, 975)};
    const QVector<QRect> two{QRect(0, 25, 1600, 975), QRect(1600, 0, 1280, 1024)};

    QTest::newRow("beside, on the right") << QRect(100, 100, 900, 700) << false << QPoint() << one << QPoint(1010, 100);
    QTest::newRow("no room on the right: on the left")
        << QRect(600, 100, 900, 700) << false << QPoint() << one << QPoint(130, 100);
    QTest::newRow("no room on either side: centred on the main window")
        << QRect(100, 100, 1400, 800) << false << QPoint() << one << QPoint(570, 275);
    QTest::newRow("main window filling the screen: centred, below the menu bar")
        << QRect(0, 25, 1600, 975) << false << QPoint() << one << QPoint(570, 288);
    QTest::newRow("beside, on the second screen")
        << QRect(1000, 100, 1000, 700) << false << QPoint() << two << QPoint(2010, 100);
    QTest::newRow("no main window: centred on the first screen")
        << QRect() << false << QPoint() << one << QPoint(570, 288);
    QTest::newRow("stored position kept") << QRect(100, 100, 900, 700) << true << QPoint(300, 200) << one
                                          << QPoint(300, 200);
    QTest::newRow("stored at the origin: below the menu bar")
        << QRect(100, 100, 900, 700) << true << QPoint(0, 0) << one << QPoint(0, 25);
    QTest::newRow("stored partly off the right edge") << QRect() << true << QPoint(1400, 900) << one
                                                       << QPoint(1140, 550);
    QTest::newRow("stored on a screen that is gone") << QRect() << true << QPoint(3000, 300) << two
                                                      << QPoint(2420, 300);
    QTest::newRow("stored far above every screen") << QRect() << true << QPoint(200, -2000) << one << QPoint(200, 25);
}

void TestModuleSettingsPlacement::framePosition()
{
    QFETCH(QRect, mainFrame);
    QFETCH(bool, hasStored);
    QFETCH(QPoint, stored);
    QFETCH(QVector<QRect>, screens);
    QFETCH(QPoint, expected);

    const QSize frame(460, 450);
    const QPoint position = ModuleSettingsPlacement::framePosition(mainFrame, frame, hasStored, stored, screens);
    QCOMPARE(position, expected);
    // Whatever the case, the whole frame is on one screen's available area.
    bool onScreen = false;
    for (const QRect& screen : screens)
        onScreen = onScreen || screen.contains(QRect(position, frame));
    QVERIFY(onScreen);
}

void TestModuleSettingsPlacement::reopeningKeepsThePosition_data()
{
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");

    const QMargins titleBar(1, 20, 1, 1);
    QTest::newRow("no frame") << QMargins() << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("title bar") << titleBar << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("title bar, just above the bottom edge") << titleBar << QPoint(300, 579) << QPoint(300, 579);
    // Stored lower than the frame fits: pulled up once, then kept.
    QTest::newRow("title bar, past the bottom edge") << titleBar << QPoint(300, 700) << QPoint(300, 579);
    QTest::newRow("title bar, at the top edge") << titleBar << QPoint(300, 45) << QPoint(300, 45);
}

// A window manager tells the frame only once the window is up: each opening places the window once
// without its margins and once more, when it becomes active, with them. The window remembers its
// client position after each move, as the settings window does.
void TestModuleSettingsPlacement::reopeningKeepsThePosition()
{
    QFETCH(QMargins, margins);
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);

    const QVector<QRect> screens{QRect(0, 25, 1600, 975)};
    const QRect mainFrame(100, 100, 900, 700);
    const QSize client(460, 420);
    QPoint remembered = stored;
    for (int opening = 0; opening < 10; ++opening) {
        for (const QMargins& known : {QMargins(), margins}) {
            remembered = ModuleSettingsPlacement::clientPosition(mainFrame, client, known, true, remembered, screens);
            QVERIFY(screens.first().contains(QRect(remembered, client).marginsAdded(known)));
        }
    }
    QCOMPARE(remembered, expected);
}

FABRANE_TEST_MAIN(TestModuleSettingsPlacement)

#include "tst_modulesettingsplacement.moc"
