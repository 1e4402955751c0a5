#include "LogTail.h"
#include "TestEnvironment.h"

#include "profiles/ProfileModel.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "ui/FullViewProbe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTabWidget>

namespace {

// A core with one dial.
const QByteArray kLayout = R"({"u": "Core1", "t": 25, "i": 0, "c": [
    {"u": "Dl0cV8rT", "t": 2, "i": 1, "c": [null, null, null]}, null, null, null, null, null, null]})";

QQuickWidget* page(QQmlEngine* engine)
{
    auto* view = new QQuickWidget(engine, nullptr);
    view->setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick 2.15; Rectangle { color: 'white' }")));
    return view;
}

} // namespace

// The start-up's probe of the first complete view of the window.
class TestFullViewProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageGoneBeforeItsFullView();
};

void TestFullViewProbe::initTestCase()
{
    Logger::initPLogger();
    ProfileModel::getInstance()->sync({QVariantMap{{"id", "p-1"}, {"title", "Edit"}, {"lastActivated", 1.0}}});
    QuorvelLayout::getInstance()->buildFromJSON(QJsonDocument::fromJson(kLayout).object());
    QVERIFY(!QuorvelLayout::getInstance()->getModules().isEmpty());
}

// A profiles update may replace the shown profile before its page was ever drawn: the probe, watching
// that page, sees the events of its destruction and then watches the page that takes its place.
void TestFullViewProbe::pageGoneBeforeItsFullView()
{
    QQmlEngine engine;
    QTabWidget tabs;
    tabs.resize(400, 300);
    FullViewProbe::watch(&tabs);
    QQuickWidget* first = page(&engine);
    QVERIFY(first->rootObject());
    tabs.addTab(first, QStringLiteral("First"));
    // The probe takes the current page a moment after the change.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    LogTail log;
    delete first;
    QCOMPARE(tabs.count(), 0);
    QVERIFY(log.lines().filter(FullViewProbe::LOG_LINE).isEmpty());

    tabs.addTab(page(&engine), QStringLiteral("Second"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QTRY_COMPARE_WITH_TIMEOUT(log.lines().filter(FullViewProbe::LOG_LINE).size(), 1, 10000);
}

FABRANE_TEST_MAIN(TestFullViewProbe)
#include "tst_fullviewprobe.moc"
