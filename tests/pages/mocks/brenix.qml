import QtQuick 2.15

QtObject {
    property var calls: []

    function startConnecting(appId) {
        calls.push({ "name": "startConnecting", "args": [appId] })
        callsChanged()
    }
}
