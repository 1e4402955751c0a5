import QtQuick 2.15

// The service client's commands.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function send(command, data) { record("send", [command, data]) }
}
