import QtQuick 2.15

// The analytics client: records what would be sent.
QtObject {
    property var calls: []

    function sendEventObject(type, eventProperties, userProperties) {
        calls.push({ "name": "sendEventObject", "args": [type, eventProperties, userProperties] })
        callsChanged()
    }
}
