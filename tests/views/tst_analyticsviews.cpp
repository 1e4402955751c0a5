/*
 * Loads QML views, or calls the window's login code, against a live analytics object and checks
 * both the captured frames and the stored settings. Each test function and data row starts with
 * cleared settings and a freshly connected capture, which cleanup destroys again, so event counts
 * start from zero. The QML tests put their objects into the engine's root context before creating
 * the component, because bindings and completion handlers can look those names up during creation.
 * The QML types are registered once, ahead of all engines.
 */
#include "AnalyticsCapture.h"
#include "TestEnvironment.h"

#include "shell/Logger.h"
#include "shell/QuorvelDefinitions.h"
#include "shell/UserPreferences.h"
#include "ui/QuorvelWindow.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml>

namespace {

constexpr int kWaitMs = 10000;

// What the preferences' QML calls on the window when it is dismissed.
class WindowStandIn : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes this callable from QML. The empty body leaves the dialog alive, since the
    // test's QScopedPointer owns it and deletes it.
    Q_INVOKABLE void destroyObject(QObject*) {}
};

} // namespace

// The views' analytics events, read as the frames the service receives: the real analytics object
// is what the views find as "AmplitudeAnalytics".
class TestAnalyticsViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void preferenceToggles_data();
    void preferenceToggles();
    void layoutViewEventFromQml();
    void registrationSendsUserInformation();

private:
    std::unique_ptr<AnalyticsCapture> m_capture;
    WindowStandIn m_window;
};

void TestAnalyticsViews::initTestCase()
{
    Logger::initPLogger();
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
}

void TestAnalyticsViews::init()
{
    // Runs before each data row too, so a preference stored by one row cannot satisfy the checks
    // of the next.
    TestEnvironment::clearSettings();
    m_capture = std::make_unique<AnalyticsCapture>();
    QVERIFY(m_capture->connect(kWaitMs));
}

void TestAnalyticsViews::cleanup()
{
    m_capture.reset();
}

void TestAnalyticsViews::preferenceToggles_data()
{
    QTest::addColumn<bool>("analyticsWorks");
    QTest::addColumn<bool>("from");
    QTest::addColumn<bool>("to");
    QTest::addColumn<int>("events");
    QTest::newRow("changed") << true << true << false << 1;
    // The handler still runs here, but going from false to false must report nothing.
    QTest::newRow("already so") << true << false << false << 0;
    // A client that fails does not keep the choice from being stored.
    QTest::newRow("analytics fails") << false << true << false << 0;
}

void TestAnalyticsViews::preferenceToggles()
{
    QFETCH(bool, analyticsWorks);
    QFETCH(bool, from);
    QFETCH(bool, to);
    QFETCH(int, events);

    // Context properties do not take ownership. Declaring the preferences and the plain object
    // before the engine means they are destroyed after it, so the QML never outlives what it
    // refers to.
    UserPreferences preferences;
    preferences.setAnimations(from);
    // A plain QObject has no analytics methods, so a QML call to one on it raises a TypeError.
    QObject broken;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("_userPreferences"), &preferences);
    engine.rootContext()->setContextProperty(QStringLiteral("_mainWindow"), &m_window);
    engine.rootContext()->setContextProperty(QStringLiteral("AmplitudeAnalytics"),
                                             analyticsWorks ? static_cast<QObject*>(m_capture->analytics) : &broken);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/views/menu_dialogs/Preferences.qml")));
    QScopedPointer<QObject> dialog(component.create());
    QVERIFY2(dialog, qPrintable(component.errorString()));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    // The lookup goes by objectName, so renaming the box in the QML makes this null.
    QObject* box = content->findChild<QObject*>(QStringLiteral("animationsBox"));
    QVERIFY(box);

    // Setting checked from code does not emit toggled, which Qt Quick Controls reserves for user
    // interaction, so the signal is invoked by hand to run the handler.
    box->setProperty("checked", to);
    QVERIFY(QMetaObject::invokeMethod(box, "toggled"));
    QCOMPARE(preferences.showAnimations(), to);
    QCOMPARE(QSettings().value(QStringLiteral("animations")).toBool(), to);

    const QList<QJsonObject> sent = m_capture->events(QStringLiteral("Preferences toggling"));
    // A failed comparison returns from the test, and the guard below skips rows expecting 0, so
    // first() is not reached on an empty list.
    QCOMPARE(sent.size(), events);
    if (events) {
        // "Off" can be a literal because the one row expecting an event goes from true to false. A
        // row that switches on and expects an event would need this value to depend on "to".
        QCOMPARE(sent.first().value(QStringLiteral("event_properties")).toObject(),
                 (QJsonObject{{"Property", "Module animations"}, {"Value", "Off"}, {"Screen Name", "Preferences Dialog"}}));
        QCOMPARE(sent.first().value(QStringLiteral("user_properties")).toObject().value(QStringLiteral("Module animations")),
                 QJsonValue(QStringLiteral("Off")));
    }
}

void TestAnalyticsViews::layoutViewEventFromQml()
{
    // The live layout view's call, as QML makes it: the type alone.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("AmplitudeAnalytics"), m_capture->analytics);
    QQmlComponent component(&engine);
    // onCompleted runs inside create(), so the event has been requested by the time the object is
    // returned.
    component.setData("import QtQml 2.15\nimport QuorvelDefinitions 1.0\n"
                      "QtObject { Component.onCompleted: AmplitudeAnalytics.sendEvent(Definitions.EXTENSION_DISCONNECTED_CLICKED) }",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QList<QJsonObject> sent = m_capture->events(QStringLiteral("Extension Disconnected Clicked"));
    QCOMPARE(sent.size(), 1);
    // With no further argument given, "Profile Type" is still present, as an empty string.
    QCOMPARE(sent.first().value(QStringLiteral("event_properties")).toObject(), (QJsonObject{{"Profile Type", ""}}));
}

void TestAnalyticsViews::registrationSendsUserInformation()
{
    QuorvelWindow::submitLoginInfo(QStringLiteral("Ana"), QStringLiteral("ana@example.com"), QStringLiteral("Other"),
                                   QStringLiteral("Corner Shop"));
    QList<QJsonObject> sent = m_capture->events(QStringLiteral("User Information"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject users = sent.first().value(QStringLiteral("user_properties")).toObject();
    QCOMPARE(users.value(QStringLiteral("Name")).toString(), QStringLiteral("Ana"));
    QCOMPARE(users.value(QStringLiteral("E-mail")).toString(), QStringLiteral("ana@example.com"));
    QCOMPARE(users.value(QStringLiteral("Store")).toString(), QStringLiteral("Other"));
    QCOMPARE(users.value(QStringLiteral("Other Store")).toString(), QStringLiteral("Corner Shop"));
    QVERIFY(QSettings().value(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM).toBool());

    // "Later": no registration mark, but the (empty) details are still reported.
    TestEnvironment::clearSettings();
    // The count below is 1 again, not 2, although this is the second submission on the same
    // capture: the result must not include the event already read above.
    QuorvelWindow::submitLoginInfo(QString(), QString(), QString(), QString());
    sent = m_capture->events(QStringLiteral("User Information"));
    QCOMPARE(sent.size(), 1);
    QVERIFY(!sent.first().value(QStringLiteral("user_properties")).toObject().contains(QStringLiteral("Other Store")));
    QVERIFY(!QSettings().contains(QuorvelWindow::LOGIN_INFO_QSETTING_PARAM));
}

FABRANE_TEST_MAIN(TestAnalyticsViews)
#include "tst_analyticsviews.moc"
