import QtQuick 2.15

// The preferences singleton as the pages call it; the values are plain properties the tests set.
QtObject {
    property var calls: []
    property bool animations: true
    property bool notifications: true
    property bool showQuickStart: false
    property bool rememberShowQuickStart: false
    property bool autoSwitch: true
    property bool modeSwitchingEnabled: true
    property bool runAtLoad: false
    property bool closeToTray: true
    property bool dynamicColor: false
    property bool showManualEntry: false
    property var features: ["liveValues"]
    property var featureStates: ({ "liveValues": false })
    property string folderToLoad: ""

    // The translations mock, handed in by the tests: inside this folder its name is the mock's type.
    property var translations: null

    signal restartRequiredChanged(bool required)

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function showAnimations() { return animations }
    function setAnimations(on) { record("setAnimations", [on]); animations = on }
    function isShowNotifications() { return notifications }
    function setShowNotifications(on) { record("setShowNotifications", [on]); notifications = on }
    function setShowQuickStart(on) { record("setShowQuickStart", [on]); showQuickStart = on }
    function setRememberShowQuick(on) { record("setRememberShowQuick", [on]); rememberShowQuickStart = on }
    function isAutoProfileSwitchingEnabled() { return autoSwitch }
    function setAutoProfileSwitchingEnabled(on) { record("setAutoProfileSwitchingEnabled", [on]); autoSwitch = on }
    function isModeSwitchingEnabled() { return modeSwitchingEnabled }
    function setModeSwitchingEnabled(on) { record("setModeSwitchingEnabled", [on]); modeSwitchingEnabled = on }
    function isRunAtLoad() { return runAtLoad }
    function enableLaunchAtStartup() { record("enableLaunchAtStartup", []); runAtLoad = true }
    function disableLaunchAtStartup() { record("disableLaunchAtStartup", []); runAtLoad = false }
    function isCloseToTray() { return closeToTray }
    function setCloseToTray(on) { record("setCloseToTray", [on]); closeToTray = on }
    function getFeatureDescription(name) { return "Show live values" }
    function featurePreferenceEnabled(name) { return featureStates[name] === true }
    function setFeatureEnabled(name, on) { record("setFeatureEnabled", [name, on]); featureStates[name] = on }
    function isDynamicColorEnabled() { return dynamicColor }
    function setDynamicColorEnabled(on) { record("setDynamicColorEnabled", [on]); dynamicColor = on }
    function setManualEntry(on) { record("setManualEntry", [on]); showManualEntry = on }
    function loadApp() { record("loadApp", []); return folderToLoad }
    function removeApp(path) { record("removeApp", [path]) }
    function setShowQuickMap(id, expanded) { record("setShowQuickMap", [id, expanded]) }
    // As the real one: a restart is required while the chosen language is not the run's.
    function languageChanged() {
        record("languageChanged", [])
        restartRequiredChanged(translations !== null
                               && translations.getSelectedLanguage() !== translations.getCurrentLanguage())
    }
}
