import QtQuick 2.15

// The main window as the pages call it.
QtObject {
    property var calls: []
    property int moduleSettingsWindowX: 0
    property int moduleSettingsWindowY: 0

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function destroyObject(object) { record("destroyObject", [object]) }
    function submitLoginInfo(name, email, store) { record("submitLoginInfo", [name, email, store]) }
    function closeOnboarding() { record("closeOnboarding", []) }
    function setDeviceErrorDialogClosed() { record("setDeviceErrorDialogClosed", []) }
    function closePreviewLayout() { record("closePreviewLayout", []) }
    function enableQuorvelHotkeys(enable) { record("enableQuorvelHotkeys", [enable]) }
    function installAdobeExtension(force) { record("installAdobeExtension", [force]) }
    function setUpModuleSettingsWindow(window) { record("setUpModuleSettingsWindow", [window]) }
    function placeModuleSettingsWindow(window) { record("placeModuleSettingsWindow", [window]) }
    function setIsAppRestarting(restart) { record("setIsAppRestarting", [restart]) }
    function forceClose() { record("forceClose", []) }
}
