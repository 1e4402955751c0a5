import QtQuick 2.15

// The profile-file controller as the views call it.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }

    function load(fileName, isAutoLoaded, inCurrentTab, isQuickStart) {
        record("load", [fileName, isAutoLoaded, inCurrentTab, isQuickStart])
        return true
    }
}
