import QtQuick 2.15

// The older core's coordinator: the reinstall starts recorded, its result signals emitted by the tests.
QtObject {
    property var calls: []

    signal success()
    signal updateProgress(string status, int progress)
    signal updateError(string errorString)

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function performFirmwareUpdate(checkQuorvelConnected, firmwareFileIndex) {
        record("performFirmwareUpdate", [checkQuorvelConnected, firmwareFileIndex])
        return 0
    }
    function performScreenImageUpdate() {
        record("performScreenImageUpdate", [])
        return 0
    }
    function getFirmwareVersionSettings() {
        record("getFirmwareVersionSettings", [])
        return "0.0.0"
    }
}
