import QtQuick 2.15

// The profile-file controller; `saveResult` is what save() answers (false: the user cancelled).
QtObject {
    property var calls: []
    property bool saveResult: true

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }
    function load() { record("load", []); return true }
    function save() { record("save", []); return saveResult }
    function sendCurrentProfile(title) { record("sendCurrentProfile", [title]) }
    function customizeProfileIcon(title) { record("customizeProfileIcon", [title]) }
}
