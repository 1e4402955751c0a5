import QtQuick 2.15

// The service client's dispatch.
QtObject {
    property var calls: []

    function dispatch(action) {
        calls.push({ "name": "dispatch", "args": [action] })
        callsChanged()
    }
}
