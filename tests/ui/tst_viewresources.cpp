/*
 * Checks the application's look by its results: resources are looked up by path, theme colours are
 * evaluated in a small QML object, and widgets are grabbed as images or asked for their geometry.
 * initTestCase() runs once and prepares what the others share, namely the registered resources,
 * the theme singleton and the style sheet set on the application. The widget tests set no style of
 * their own and depend on that sheet.
 */
#include "TestEnvironment.h"

#include "shell/LocalOnlyNetworkAccess.h"
#include "ui/ViewResources.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>

// The embedded views, the icon font, the theme and the application style sheet as start-up applies them.
class TestViewResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewsImagesAndIconFontAreEmbedded_data();
    void viewsImagesAndIconFontAreEmbedded();
    void themeNamesTheBrandColours_data();
    void themeNamesTheBrandColours();
    void tabsMergeWithTheContentAndLightenUnderThePointer();
    void longTabTitleStaysClearOfTheIcon();
    void verticalScrollBarsHaveNoStepButtons();
};

// Resources are registered before the style sheet is opened, as its path lies inside them. If a
// check fails here, Qt Test runs none of the test functions.
void TestViewResources::initTestCase()
{
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    QFile styleSheet(QStringLiteral(":/views/stylesheet/stylesheet.qss"));
    QVERIFY(styleSheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
}

void TestViewResources::viewsImagesAndIconFontAreEmbedded_data()
{
    QTest::addColumn<QString>("path");
    for (const char* path : {":/views/styles/Theme.qml", ":/views/scripts/brand.js", ":/views/components/CustomButton.qml",
                             ":/views/tab_content_loader/ToastMessages.qml", ":/img/tabs/close_button1.png",
                             ":/img/tabs/new_tab_button2.png", ":/fonts/fontawesome-webfont.ttf"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestViewResources::viewsImagesAndIconFontAreEmbedded()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    // For the font, being embedded is not enough: it must also be loaded into the font database.
    // The family name searched for comes from inside the font, not from its file name.
    if (path.endsWith(QLatin1String(".ttf")))
        QVERIFY(QFontDatabase().families().contains(QStringLiteral("FontAwesome")));
}

void TestViewResources::themeNamesTheBrandColours_data()
{
    // Expected values are written as #AARRGGBB. Opaque colours start with ff, while cc in the
    // highlight row is 204 of 255, or 80 percent opacity.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("colour");
    QTest::newRow("vellacorBlue") << "Theme.vellacorBlue" << "#ff1a2456";
    // The same value is expected from the script as from the theme in the row above, so the two
    // sources can't drift apart unnoticed.
    QTest::newRow("Brand.BLUE") << "Brand.BLUE" << "#ff1a2456";
    QTest::newRow("vellacorGrey") << "Theme.vellacorGrey" << "#ffcbd2d7";
    QTest::newRow("vellacorLightGrey") << "Theme.vellacorLightGrey" << "#fff0f0f0";
    QTest::newRow("status.error") << "Theme.status.error" << "#ffb81f34";
    QTest::newRow("status.warning is the brand yellow") << "Theme.status.warning" << "#fff5b335";
    QTest::newRow("status.success") << "Theme.status.success" << "#ff008000";
    QTest::newRow("text.warning") << "Theme.text.warning" << "#ffe57755";
    QTest::newRow("background.standard") << "Theme.background.standard" << "#ffffffff";
    QTest::newRow("background.highlight is translucent") << "Theme.background.highlight" << "#ccffffff";
    QTest::newRow("Brand.PINK") << "Brand.PINK" << "#ffefc2b3";
    QTest::newRow("Brand.GREEN") << "Brand.GREEN" << "#ff5a7f71";
    QTest::newRow("Brand.ORANGE") << "Brand.ORANGE" << "#ffff8d6b";
    QTest::newRow("Brand.GREY") << "Brand.GREY" << "#ffc4beb6";
}

// Each row compiles a one-property object around its expression. Because the property is declared
// as color, a colour string and a colour value both arrive as a QColor and compare alike.
void TestViewResources::themeNamesTheBrandColours()
{
    QFETCH(QString, expression);
    QFETCH(QString, colour);
    QQmlEngine engine;
    // Installed before the component is given its source, so that the imports are resolved with it
    // in place.
    LocalOnlyNetworkAccess::install(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Vellacor.styles.theme 1.0\n"
                      "import \"qrc:/views/scripts/brand.js\" as Brand\n"
                      "QtObject { property color value: "
                          + expression.toUtf8() + " }",
                      QUrl(QStringLiteral("qrc:/views/probe.qml")));
    // create() returns null when the source doesn't compile, for instance on a failed import, and
    // errorString() then tells why. The caller owns the object; being declared after the engine,
    // it is destroyed before it.
    QScopedPointer<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    // HexArgb keeps the alpha channel. The default form would turn #ccffffff into #ffffff and lose
    // the translucency.
    QCOMPARE(probe->property("value").value<QColor>().name(QColor::HexArgb), colour);
}

// The widgets are drawn with the application style sheet and sampled in the middle of each tab.
// The tab bar shortens a long title to fit its place measured in the bar's own font, and the tabs
// draw it in their font: the two must be one, or the shortened title runs under the tab's icon.
void TestViewResources::longTabTitleStaysClearOfTheIcon()
{
    QTabBar bar;
    bar.setIconSize(QSize(28, 28));
    bar.addTab(QStringLiteral("Photo Editing"));
    // Applies the style sheet's font without showing the bar; until then font() may still give the
    // default.
    bar.ensurePolished();
    // QFontInfo reports the size of the font actually used, whereas QFont::pixelSize() gives -1
    // for a font set in points.
    QCOMPARE(QFontInfo(bar.font()).pixelSize(), 14);
}

// Three grabs are compared: at rest, with the pointer over the other tab, and with it over the
// selected one.
void TestViewResources::tabsMergeWithTheContentAndLightenUnderThePointer()
{
    QTabBar bar;
    bar.addTab(QStringLiteral("Selected"));
    bar.addTab(QStringLiteral("Other"));
    bar.setCurrentIndex(0);
    bar.resize(400, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // 35 inside the 1 px borders.
    QCOMPARE(bar.tabRect(0).height(), 35 + 2);
    // bottom() is the last pixel row inside the tab. In a tab 37 high that starts at 0 it is 36,
    // so the sample sits at 32, above the border and low enough to miss the title.
    const QPoint selectedSample(bar.tabRect(0).center().x(), bar.tabRect(0).bottom() - 4);
    const QPoint otherSample(bar.tabRect(1).center().x(), bar.tabRect(1).bottom() - 4);

    // A grab is a snapshot, so a new one is needed after each hover event. Widget positions serve
    // directly as image positions, which holds at a device pixel ratio of 1.
    QImage image = bar.grab().toImage();
    QCOMPARE(image.pixelColor(selectedSample).name(), QStringLiteral("#ffffff"));
    QCOMPARE(image.pixelColor(otherSample).name(), QStringLiteral("#eae8e6"));
    // The selected tab's bottom border is white, so it joins the content below.
    QCOMPARE(image.pixelColor(selectedSample.x(), bar.tabRect(0).bottom()).name(), QStringLiteral("#ffffff"));

    // Hover events are sent straight to the bar, so the real pointer need not move. The old
    // position (-1, -1) lies outside the bar, as for a pointer just coming in.
    QHoverEvent enter(QEvent::HoverEnter, bar.tabRect(1).center(), QPoint(-1, -1));
    QCoreApplication::sendEvent(&bar, &enter);
    QHoverEvent move(QEvent::HoverMove, bar.tabRect(1).center(), QPoint(-1, -1));
    QCoreApplication::sendEvent(&bar, &move);
    image = bar.grab().toImage();
    QCOMPARE(image.pixelColor(otherSample).name(), QStringLiteral("#e3e3e3"));

    // The pointer passes from the other tab to the selected one, which must stay white: the hover
    // colour may not override the selected colour.
    QHoverEvent hoverSelected(QEvent::HoverMove, bar.tabRect(0).center(), bar.tabRect(1).center());
    QCoreApplication::sendEvent(&bar, &hoverSelected);
    image = bar.grab().toImage();
    QCOMPARE(image.pixelColor(selectedSample).name(), QStringLiteral("#ffffff"));
}

void TestViewResources::verticalScrollBarsHaveNoStepButtons()
{
    QScrollBar scrollBar(Qt::Vertical);
    // With a page step of 1 in a range of 1000, a proportional handle on a 300 px bar would be
    // about 0.3 px long, so the minimum length decides.
    scrollBar.setRange(0, 1000);
    scrollBar.setPageStep(1);
    scrollBar.resize(scrollBar.sizeHint().width(), 300);
    scrollBar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scrollBar));
    QCOMPARE(scrollBar.sizeHint().width(), 10);

    QStyleOptionSlider option;
    // initFrom() fills in only what all widgets share, such as rectangle and state. The slider
    // fields are copied by hand below, since the style works out the handle from them.
    option.initFrom(&scrollBar);
    option.orientation = Qt::Vertical;
    option.minimum = scrollBar.minimum();
    option.maximum = scrollBar.maximum();
    option.pageStep = scrollBar.pageStep();
    option.sliderPosition = scrollBar.sliderPosition();
    option.sliderValue = scrollBar.value();
    option.subControls = QStyle::SC_All;
    QStyle* style = scrollBar.style();
    // The widget is passed along because style sheet rules are matched against it. AddLine is the
    // button at the lower end and SubLine the one at the upper end.
    QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &scrollBar).height(), 0);
    QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &scrollBar).height(), 0);
    // A long range shrinks the handle to its minimum: 35 inside its 1 px outline.
    QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &scrollBar).height(),
             35 + 2);
}

FABRANE_TEST_MAIN(TestViewResources)
#include "tst_viewresources.moc"
