import QtQuick 2.15

// The log uploader: records each upload and answers with a folder address at once.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function uploadLogsToAWS(newCrashEvent) {
        record("uploadLogsToAWS", [newCrashEvent])
        return "https://console.storage.test/logs/" + count("uploadLogsToAWS")
    }
}
