/*
 * Drives the real heads-up display over a real main window and checks its labels, hide timer,
 * opacity and position. One window and engine are built for the whole run, while the display is a
 * singleton that the tests share, so a small reset before each test or data row hides it and
 * restores the conditions under which it may show. Most tests call show and then read the labels
 * and the timer directly; only the fading test waits for real time to pass. The settings store
 * links the tests with the display: it holds the on/off switch and the stored place. The last test
 * deletes the singleton twice and lets the next access build it again, so pointers to the display
 * or its dialog must not be kept from one test to another.
 */
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "PaintCount.h"

#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "shell/UserPreferences.h"
#include "ui/HeadsUpDisplay.h"
#include "ui/HeadsUpDisplayDialog.h"
#include "ui/QuorvelWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <memory>

using namespace WindowTestSupport;

// The data tables carry this enum through QVariant, so addColumn and QFETCH need it known to the
// meta-type system.
Q_DECLARE_METATYPE(HeadsUpDisplay::EventType)

namespace {

// Finds the timer by type alone, so it relies on the dialog's first QTimer descendant being the
// one that hides it; a second timer in the dialog could be picked instead. It is looked up at each
// call because the dialog can be deleted and rebuilt.
QTimer* hideTimer()
{
    return HeadsUpDisplay::getInstance()->displayDialog()->findChild<QTimer*>();
}

QColor centreOf(const QLabel* label)
{
    // The tag picks the QLabel overload that returns the pixmap by value. The middle pixel is
    // compared because it lies away from edges that scaling could blend.
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// The heads-up display over the main window of one run: what it shows for each kind of event, how
// long, how the user holds and moves it, and where it comes back.
class TestHeadsUpDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultPlace_data();
    void defaultPlace();
    void eachKindHasItsTitleAndTime_data();
    void eachKindHasItsTitleAndTime();
    void textIsOneLineOfPlainTextCutToTheWidth_data();
    void textIsOneLineOfPlainTextCutToTheWidth();
    void actuationShowsTheActiveProfilesTitleAndOwnIcon();
    void offOrBeforeTheMainViewNothingShowsButResetStillMoves();
    void fadesOutAfterItsTimeUnlessHeld();
    void draggedPlaceIsKeptForTheNextRun();

private:
    // Kept as a member so that the engine outlives every test that uses the window.
    std::unique_ptr<GlobalEngine> m_engine;
};

void TestHeadsUpDisplay::initTestCase()
{
    m_engine = std::make_unique<GlobalEngine>(QUrl(QStringLiteral("qrc:/testviews/PlainOnboarding.qml")));
    new UserPreferences(qApp);
    // Stored before the window is initialised, so that the window finds it. If the application
    // view is then absent, the check at the end fails and Qt Test runs none of the tests.
    QSettings().setValue(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM, true);
    QuorvelWindow::initializeWindow(nullptr);
    QVERIFY(QuorvelWindow::hasApplicationView());
}

void TestHeadsUpDisplay::init()
{
    // Without a stored switch the display counts as on, which the tests that do not set it rely
    // on. The flag is set again here because a test that fails halfway would leave it false, and
    // the dialog is hidden so that a later visibility check cannot pass on an earlier showing.
    QSettings().remove(HeadsUpDisplay::SHOW_HUD_KEY);
    QuorvelWindow::applicationViewBuilt = true;
    HeadsUpDisplay::getInstance()->displayDialog()->hide();
}

void TestHeadsUpDisplay::defaultPlace_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("place");
    // Both rows fit x = (width - 300) / 2 and y = 0.9 * (height - 40), cut to whole numbers. For
    // 1920 by 1080 that is 1620 / 2 = 810 and 0.9 * 1040 = 936; for 1281 by 801 it is 490.5 and
    // 684.9, hence 490 and 684.
    QTest::newRow("full HD") << QSize(1920, 1080) << QPoint(810, 936);
    QTest::newRow("odd sizes round down") << QSize(1281, 801) << QPoint(490, 684);
}

void TestHeadsUpDisplay::defaultPlace()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, place);
    QCOMPARE(HeadsUpDisplayDialog::defaultPosition(screen, QSize(300, 80)), place);
}

void TestHeadsUpDisplay::eachKindHasItsTitleAndTime_data()
{
    QTest::addColumn<HeadsUpDisplay::EventType>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("profile") << UserNotices::PROFILE_SWITCHED << "Profile Switched" << 1500;
    QTest::newRow("mode") << UserNotices::MODE_SWITCHED << "App Mode Switched" << 1500;
    QTest::newRow("new profile") << UserNotices::NEW_PROFILE << "New Profile" << 1500;
    QTest::newRow("reset") << UserNotices::HUD_RESET << "Notification Panel" << 3000;
    QTest::newRow("plug-in") << UserNotices::PLUGIN_CONNECTION << "Plugin Status" << 3000;
    // Unknown, yet within the values the kind's type can hold (0 to 7), which anything else is not.
    QTest::newRow("unknown kind") << HeadsUpDisplay::EventType(7) << "" << 1500;
}

void TestHeadsUpDisplay::eachKindHasItsTitleAndTime()
{
    QFETCH(HeadsUpDisplay::EventType, type);
    QFETCH(QString, title);
    QFETCH(int, milliseconds);
    HeadsUpDisplay* hud = HeadsUpDisplay::getInstance();
    hud->show(type, QStringLiteral("Text"));
    QVERIFY(hud->displayDialog()->isVisible());
    QCOMPARE(hud->displayDialog()->windowOpacity(), 1.0);
    QCOMPARE(hud->titleLabel()->text(), title);
    QCOMPARE(hud->textLabel()->text(), QStringLiteral("Text"));
    QVERIFY(hideTimer()->isActive());
    QCOMPARE(hideTimer()->interval(), milliseconds);
    // An unknown duration gives 0, unlike an unknown kind of event, which still gets 1500 ms.
    QCOMPARE(HeadsUpDisplay::milliseconds(HeadsUpDisplay::Duration(7)), 0);
}

void TestHeadsUpDisplay::textIsOneLineOfPlainTextCutToTheWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("elided");
    QTest::newRow("line feed becomes a blank") << "Play\nPause" << "Play Pause" << false;
    QTest::newRow("markup stays text") << "<b>Bold</b>" << "<b>Bold</b>" << false;
    QTest::newRow("icon glyph") << QStringLiteral("\uF04B Play") << QStringLiteral("\uF04B Play") << false;
    // 140 characters, well past the width. The expected text stays empty because where the cut
    // falls depends on the font, so the test checks properties of the result instead.
    QTest::newRow("too long") << QString(QStringLiteral("Volume ")).repeated(20) << QString() << true;
}

void TestHeadsUpDisplay::textIsOneLineOfPlainTextCutToTheWidth()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, elided);
    HeadsUpDisplay* hud = HeadsUpDisplay::getInstance();
    hud->show(QStringLiteral("Title"), text, HeadsUpDisplay::SHORT_DISPLAY);
    const QLabel* label = hud->textLabel();
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(hud->titleLabel()->textFormat(), Qt::PlainText);
    if (!elided) {
        QCOMPARE(label->text(), shown);
        return;
    }
    // Exactly one ellipsis, at the end, shows that the text was cut once and on the right. The
    // width is then measured with the label's own font, ellipsis included.
    QCOMPARE(label->text().count(QChar(0x2026)), 1);
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= HeadsUpDisplay::TEXT_WIDTH);
}

void TestHeadsUpDisplay::actuationShowsTheActiveProfilesTitleAndOwnIcon()
{
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString iconPath = TestEnvironment::root() + QStringLiteral("/red.png");
    QVERIFY(red.save(iconPath));
    // The profile's application has an icon of its own, which the profile's replaces.
    AppModel::getInstance()->sync({QVariantMap{{"path", "/apps/Grading"}, {"id", "org.example.grading"},
                                               {"name", "Grading"}}},
                                  {});
    // The active profile is the one activated last: 500 beats 100, so the title must come from
    // p-1.
    ProfileModel::getInstance()->sync({QVariantMap{{"id", "p-1"}, {"title", "Colour grading"},
                                                   {"lastActivated", 500.0}, {"icon", iconPath},
                                                   {"app", "org.example.grading"}},
                                       QVariantMap{{"id", "p-2"}, {"title", "Older"}, {"lastActivated", 100.0}}});

    HeadsUpDisplay* hud = HeadsUpDisplay::getInstance();
    hud->show(UserNotices::MODULE_ACTUATION, QStringLiteral("Exposure +1"));
    QCOMPARE(hud->titleLabel()->text(), QStringLiteral("Colour grading"));
    QCOMPARE(hideTimer()->interval(), 1500);
    QCOMPARE(centreOf(hud->iconLabel()), QColor(Qt::red));

    // A record every 10 ms while a module moves: the same record again paints nothing anew.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Counting starts only after the paints still owed from the first showing are delivered;
    // otherwise they would be counted against the second one.
    PaintCount paints(hud->iconLabel());
    hud->show(UserNotices::MODULE_ACTUATION, QStringLiteral("Exposure +1"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    QCOMPARE(centreOf(hud->iconLabel()), QColor(Qt::red));
}

void TestHeadsUpDisplay::offOrBeforeTheMainViewNothingShowsButResetStillMoves()
{
    HeadsUpDisplay* hud = HeadsUpDisplay::getInstance();
    QuorvelWindow* window = QuorvelWindow::getInstance();
    window->move(100, 50);
    window->resize(1000, 700);
    // Taken from the window as it really is, since the platform may not grant the geometry asked
    // for. If it does, x is 100 + 500 - 150 = 450 and y is 630 + 50 - 40 = 640. Here the 40 comes
    // off after the factor 0.9, unlike in the default place on a screen.
    const QPoint expected(window->pos().x() + window->width() / 2 - 150,
                          int(window->height() * 0.9 + window->pos().y() - 40));

    QSettings().setValue(HeadsUpDisplay::SHOW_HUD_KEY, false);
    // Moved away first, so that the reset has a visible effect even though the display is switched
    // off.
    hud->displayDialog()->move(0, 0);
    hud->resetHUDGeometry();
    QCOMPARE(hud->displayDialog()->pos(), expected);
    hud->show(UserNotices::PROFILE_SWITCHED, QStringLiteral("x"));
    // Also covers the reset above: had it shown the dialog, the dialog would still be visible.
    QVERIFY(!hud->displayDialog()->isVisible());

    QSettings().setValue(HeadsUpDisplay::SHOW_HUD_KEY, true);
    // Now the switch is on and only the main view is missing, which shows that each condition
    // alone is enough to block a showing.
    QuorvelWindow::applicationViewBuilt = false;
    QVERIFY(!HeadsUpDisplay::isEnabled());
    hud->show(UserNotices::PROFILE_SWITCHED, QStringLiteral("x"));
    QVERIFY(!hud->displayDialog()->isVisible());
    QuorvelWindow::applicationViewBuilt = true;

    hud->resetHUDGeometry();
    QVERIFY(hud->displayDialog()->isVisible());
    QCOMPARE(hud->titleLabel()->text(), QStringLiteral("Notification Panel"));
    QCOMPARE(hud->textLabel()->text(), QStringLiteral("You can drag me!"));
    QCOMPARE(hideTimer()->interval(), 3000);
}

void TestHeadsUpDisplay::fadesOutAfterItsTimeUnlessHeld()
{
    HeadsUpDisplay* hud = HeadsUpDisplay::getInstance();
    HeadsUpDisplayDialog* dialog = hud->displayDialog();
    hud->show(UserNotices::PROFILE_SWITCHED, QStringLiteral("Held"));
    QVERIFY(dialog->isVisible());

    // Held: no timer, full opacity, however long.
    QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(!hideTimer()->isActive());
    // 200 ms longer than the 1500 ms the notice would normally stay.
    QTest::qWait(1700);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowOpacity(), 1.0);

    // Released: the full time again, then the fade, then hidden.
    QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(hideTimer()->isActive());
    QCOMPARE(hideTimer()->interval(), 1500);
    // Leaves 2500 ms beyond the timer for the fade to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 4000);

    // A new showing during the fade stops it.
    hud->show(UserNotices::PROFILE_SWITCHED, QStringLiteral("Again"));
    // Starts the fade at once instead of waiting for the timer.
    dialog->hideDialog();
    hud->show(UserNotices::PLUGIN_CONNECTION, QStringLiteral("Connected"));
    QCOMPARE(dialog->windowOpacity(), 1.0);
    QCOMPARE(hideTimer()->interval(), 3000);
    // Waits until the interrupted fade would have ended; had it gone on, the dialog would be
    // hidden by now.
    QTest::qWait(QuorvelOverlayDialog::FADE_MILLISECONDS + 100);
    QVERIFY(dialog->isVisible());
}

void TestHeadsUpDisplay::draggedPlaceIsKeptForTheNextRun()
{
    // Turns null when the dialog is destroyed, which is checked below.
    QPointer<HeadsUpDisplayDialog> dialog = HeadsUpDisplay::getInstance()->displayDialog();
    dialog->move(200, 200);
    HeadsUpDisplay::getInstance()->show(UserNotices::NEW_PROFILE, QStringLiteral("Drag"));
    QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    // The global position is set 100, 50 away from what the local one implies, so the result tells
    // which of them the drag follows. Global is (340, 280); less the grip point (20, 10) that
    // gives (320, 270).
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(dialog->pos() + QPoint(40, 30) + QPoint(100, 50)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    QCOMPARE(dialog->pos(), QPoint(200 + 40 - 20 + 100, 200 + 30 - 10 + 50));
    QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    const QPoint dragged = dialog->pos();

    // The clean-up deletes the display; its window goes with it and stores its place.
    delete HeadsUpDisplay::getInstance();
    QCOMPARE(HeadsUpDisplay::_instance, nullptr);
    // Deferred deletions are not carried out by themselves while a test function runs, so they are
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY(!QSettings().value(HeadsUpDisplayDialog::GEOMETRY_KEY).toByteArray().isEmpty());

    QCOMPARE(HeadsUpDisplay::getInstance()->displayDialog()->pos(), dragged);

    // A stored place that cannot be read gives the default place.
    delete HeadsUpDisplay::getInstance();
    // The old dialog must be gone before the setting is overwritten: it stores its place as it is
    // destroyed and would replace the unreadable value.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings().setValue(HeadsUpDisplayDialog::GEOMETRY_KEY, QByteArray("garbage"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(HeadsUpDisplay::getInstance()->displayDialog()->pos(),
             HeadsUpDisplayDialog::defaultPosition(screen, QSize(300, 80)));
}

FABRANE_TEST_MAIN(TestHeadsUpDisplay)
#include "tst_headsupdisplay.moc"
