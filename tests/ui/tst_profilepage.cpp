#include "TestEnvironment.h"
#include "PaintCount.h"

#include "shell/QMLAdder.h"
#include "ui/ProfilePage.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

class TestProfilePage : public QObject
{
    Q_OBJECT

private slots:
    void aFrameOfThePageRepaintsOnlyThePage();
};

// A module moving draws a frame of the page many times a second: the widgets beneath the page's view
// (the tab widget with its style sheet, the page) are not painted again for it.
void TestProfilePage::aFrameOfThePageRepaintsOnlyThePage()
{
    QQmlApplicationEngine engine;
    QMLAdder::setGlobalQMLEngine(&engine);
    QWidget window;
    window.resize(600, 400);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ProfilePage(QUrl(QStringLiteral("data:text/plain,import QtQuick 2.15; Rectangle { color: 'white'; "
                                                     "Rectangle { objectName: 'mover'; width: 20; height: 20; "
                                                     "color: 'red' } }")),
                                 nullptr, QString(), &window);
    layout->addWidget(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QQuickWidget* view = page->build();
    QVERIFY(view->rootObject());
    QQuickItem* mover = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("mover"));
    QVERIFY(mover);
    PaintCount viewPaints(view);
    view->update();
    QTRY_VERIFY_WITH_TIMEOUT(viewPaints.count > 0, 5000);

    PaintCount windowPaints(&window);
    PaintCount pagePaints(page);
    viewPaints.count = 0;
    for (int x = 1; x <= 3; ++x) {
        mover->setX(x * 30);
        QTRY_VERIFY_WITH_TIMEOUT(viewPaints.count >= x, 5000);
    }
    QCOMPARE(pagePaints.count, 0);
    QCOMPARE(windowPaints.count, 0);
    QMLAdder::setGlobalQMLEngine(nullptr);
}

FABRANE_TEST_MAIN(TestProfilePage)

#include "tst_profilepage.moc"
