import QtQuick 2.15

// A Loader that makes its item the first time it is wanted and keeps it from then on: most of what
// a page could show (tooltips, panels, windows) never shows, and what showed once is cheap to keep.
Loader {
    id: loader

    property bool wanted: false
    // Latched by the handlers below and never inside the update of `active` itself: writing it
    // while the item is being made (as a handler of `loaded` would) re-enters that binding.
    property bool _made: false

    active: _made || wanted
    onWantedChanged: if (wanted) _made = true
    Component.onCompleted: if (wanted) _made = true
}
