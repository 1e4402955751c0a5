#pragma once

class QQmlEngine;

// The embedded views, images and icon font, and what every QML engine of the application needs before
// it loads a view: the application itself and the QML test harness prepare their engines the same way.
class ViewResources
{
public:
    // Makes :/views, :/img and :/fonts reachable and loads the icon font; safe to call again.
    static void registerResources();
    // Registers the theme singleton (Vellacor.styles.theme 1.0) from the embedded views.
    static void registerThemeSingleton();
    // The application's QML import paths: the embedded resources' root besides Qt's own.
    static void addImportPaths(QQmlEngine* engine);

    static const char* const ICON_FONT_PATH;
    static const char* const STYLESHEET_PATH;
};
