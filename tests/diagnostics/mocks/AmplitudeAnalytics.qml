import QtQuick 2.15

// The analytics client: records what would be sent.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function sendEventObject(type, eventProperties, userProperties) {
        record("sendEventObject", [type, eventProperties, userProperties])
    }
    function sendEvent(type, action, label) { record("sendEvent", [type, action, label]) }
}
