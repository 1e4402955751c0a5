import QtQuick 2.15

// The tab widget's calls from the layout view page.
QtObject {
    property var calls: []

    function scheduleAppInstall(appId) {
        calls.push({ "name": "scheduleAppInstall", "args": [appId] })
        callsChanged()
    }
    function getTabTitle() { return "Photo editing" }
}
