import QtQuick 2.15

// The main window: the module count and the deferred deletion of a dialog.
QtObject {
    property var calls: []
    property int numModulesConnected: 0

    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }
    function destroyObject(object) {
        calls.push({ "name": "destroyObject", "args": [object] })
        callsChanged()
    }
}
