#pragma once

// The embedded views, images and icon font, and the theme: the application and the QML test harness
// prepare their engines the same way. Views import each other by relative paths and Qt's own modules
// from the default import paths; "qrc:/" must not join them, or the older controls' private module
// (the tooltip facility) no longer resolves from the embedded views.
class ViewResources
{
public:
    // Makes :/views, :/img and :/fonts reachable and loads the icon font; safe to call again.
    static void registerResources();
    // Registers the theme singleton (Vellacor.styles.theme 1.0) from the embedded views.
    static void registerThemeSingleton();
};
