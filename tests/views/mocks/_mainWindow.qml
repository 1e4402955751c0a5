import QtQuick 2.15

// The main window as the views call it.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }

    function openVellacorUpdatesPage() { record("openVellacorUpdatesPage", []) }
    function destroyObject(object) { record("destroyObject", [object]) }
}
