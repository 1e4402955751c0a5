#include "LocalHttpServer.h"
#include "TestEnvironment.h"

#include "shell/LocalOnlyNetworkAccess.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Repeaters' items are only the visual children of their parent.
QQuickItem* itemNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Titles, notes and tags of a shared profile shown by the views: markup in them is shown as written.
// An image address in it is neither fetched from the network nor read from a FIFO (which would hang
// the GUI thread for good), and a huge image size in it does not reach the text layout.
class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileProfileTextsAreShownAsText_data();
    void hostileProfileTextsAreShownAsText();
    void enginesLoadNothingFromTheNetwork();

private:
    LocalHttpServer m_server;
    QTemporaryDir m_folder;
    QString m_fifo;
};

void TestOutsideText::initTestCase()
{
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    m_fifo = m_folder.filePath(QStringLiteral("picture.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
}

void TestOutsideText::hostileProfileTextsAreShownAsText_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::newRow("image from the web")
        << QStringLiteral("<img src=\"%1\">Title").arg(m_server.url(QStringLiteral("/title.png")).toString());
    QTest::newRow("image from a FIFO") << QStringLiteral("<img src=\"file://%1\">Title").arg(m_fifo);
    QTest::newRow("image of a huge size")
        << QStringLiteral("<img width=\"2000000000\" height=\"2000000000\" src=\"qrc:/img/app_logo.png\">Title");
    QTest::newRow("styled text") << QStringLiteral("<b>Bold</b> &amp; <font size=\"200\">big</font>");
}

void TestOutsideText::hostileProfileTextsAreShownAsText()
{
    QFETCH(QString, hostile);
    m_server.requests.clear();

    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("hostile"), hostile);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"qrc:/views/components\"\n"
                      "Window {\n"
                      "    width: 600; height: 400; visible: true\n"
                      "    Row {\n"
                      "        QuickStartIcon { objectName: \"card\"; width: 250; height: 300\n"
                      "            profile: ({title: hostile, notes: hostile, tags: [hostile]}) }\n"
                      "        CustomCheckBox { objectName: \"tag\"; text: hostile }\n"
                      "        DropDownBox { width: 200; title: hostile }\n"
                      "    }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/views/probe.qml")));
    QScopedPointer<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.data());
    QVERIFY(quickWindow);
    QVERIFY(QTest::qWaitForWindowExposed(quickWindow));
    // Drawn, so that every text is laid out and every image it names would be asked for.
    QSignalSpy drawn(quickWindow, &QQuickWindow::frameSwapped);
    quickWindow->update();
    QVERIFY(drawn.wait(5000));
    QTest::qWait(300);

    QVERIFY2(m_server.requests.isEmpty(), qPrintable(m_server.requests.join(QLatin1Char('\n'))));
    // The card's own lines are styled; the profile's values in them are escaped.
    const QObject* notes = itemNamed(quickWindow->contentItem(), QStringLiteral("line5"));
    QVERIFY(notes);
    QVERIFY(notes->property("text").toString().endsWith(hostile.toHtmlEscaped()));
}

void TestOutsideText::enginesLoadNothingFromTheNetwork()
{
    // Also where a view does ask for markup or a web image, the engine's network layer refuses it.
    m_server.requests.clear();
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    QQmlComponent component(&engine);
    const QByteArray web = m_server.url(QStringLiteral("/image.png")).toString().toUtf8();
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                      "Window { width: 200; height: 200; visible: true\n"
                      "    property alias image: image\n"
                      "    Text { textFormat: Text.RichText; text: '<img src=\"" + web + "?rich\">' }\n"
                      "    Image { id: image; source: \"" + web + "?image\" }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/views/probe.qml")));
    QScopedPointer<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto* image = window->property("image").value<QObject*>();
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 3 /* Image.Error */, 5000);
    QTest::qWait(300);
    QVERIFY2(m_server.requests.isEmpty(), qPrintable(m_server.requests.join(QLatin1Char('\n'))));
}

FABRANE_TEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
