import QtQuick 2.15

// The self-update checker with canned answers; the calls that act recorded.
QtObject {
    property var calls: []
    property string notes: ""
    property string updateVersion: ""
    property string installedVersion: "4.1.2"

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function checkForUpdateQuiet() {
        record("checkForUpdateQuiet", [])
        return updateVersion !== ""
    }
    // Read by bindings, so not recorded: a binding that touched `calls` would depend on it.
    function getUpdateVersion() { return updateVersion }
    function version() { return installedVersion }
    function releaseNotes() { return notes }
    function relaunchToInstallUpdate() { record("relaunchToInstallUpdate", []) }
}
