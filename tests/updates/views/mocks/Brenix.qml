import QtQuick 2.15

// The service client's firmware side: the versions and error as properties the tests set, the
// progress and status signals the tests emit, and the calls recorded.
QtObject {
    property var calls: []
    property string currentFirmwareVersion: ""
    property string latestFirmwareVersion: ""
    property string firmwareUpdateError: ""

    signal firmwareUpdateProgressChanged(real progress)
    signal firmwareUpdateStatusChanged(int status)

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function send(command, data) { record("send", [command, data]) }
    function startFirmwareUpdate() { record("startFirmwareUpdate", []) }
}
