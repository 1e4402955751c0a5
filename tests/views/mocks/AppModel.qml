import QtQuick 2.15

// The application list's invokables as the views call them (tests give views their rows directly).
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }

    function openBundle(path) {
        record("openBundle", [path])
        return true
    }
}
