import QtQuick 2.15

// The language list and choice as the pages call them: the run speaks `current`; a choice only
// moves `selectedIndex`.
QtObject {
    property var calls: []
    property var names: ["english", "german"]
    property string current: "english"
    property int selectedIndex: 0

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    function getUserDisplayedLanguages() { return ["English", "Deutsch"] }
    function getCurrentLanguage() { return current }
    function getSelectedLanguageIndex() { return selectedIndex }
    function getSelectedLanguage() { return selectedIndex >= 0 && selectedIndex < names.length ? names[selectedIndex] : "" }
    function setAppLanguage(index) {
        record("setAppLanguage", [index])
        if (index >= 0 && index < names.length)
            selectedIndex = index
    }
}
