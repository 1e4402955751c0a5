#include "ui/ViewResources.h"

#include "shell/Logger.h"

#include <QFontDatabase>
#include <QUrl>
#include <QtQml>

namespace {

const QString kIconFontPath = QStringLiteral(":/fonts/fontawesome-webfont.ttf");

} // namespace

// A static library's resources are linked in only when something refers to them.
// (Q_INIT_RESOURCE can't sit in a namespace.)
static void initViewResources()
{
    Q_INIT_RESOURCE(fabrane_views);
}

void ViewResources::registerResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    initViewResources();
    // Widgets (the heads-up display's text) use the icon font as well as the views, which also load it
    // themselves through FontLoader.
    if (QFontDatabase::addApplicationFont(kIconFontPath) < 0)
        Logger::getStream() << Logger::WARNING << "ViewResources: the icon font could not be loaded" << Qt::endl;
}

void ViewResources::registerThemeSingleton()
{
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/views/styles/Theme.qml")), "Vellacor.styles.theme", 1, 0,
                             "Theme");
}
