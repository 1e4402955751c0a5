import QtQuick 2.15

// The main window as the report dialogs call it.
QtObject {
    property var calls: []

    // Its clean-up, as the application quits, closes every dialog.
    signal aboutToQuit()

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function destroyObject(object) { record("destroyObject", [object]) }
    function setLastState(state) { record("setLastState", [state]) }
}
