import QtQuick 2.15

// The tab's profile with its application, as the layout view page reads them.
QtObject {
    id: profile

    property var calls: []
    property string id: "profile-1"
    property string title: "Photo editing"
    property var tags: []
    property bool showQuickStart: false
    property string selectedModuleType: ""
    property string selectedModuleUuid: ""
    property var selectedAssignment: null
    property bool isCoreButton: false
    property bool hasAdobeExtensionApp: false
    property bool hasApp: true

    property QtObject app: QtObject {
        id: app
        property string id: "com.example.photoedit"
        property string name: "PhotoEdit"
        property int status: 0
        property color statusColor: status === 0 ? "green" : "red"
        property string statusHelpText: status === 0 ? "Connected" : "Not connected"
        property string statusHelpUrl: "https://help.example.org/photoedit"
        property var modes: ["Library", "Develop", "Profile"]
        property var installMessages: []
        property var inputs: [
            { "name": "undo", "label": "Edit.Undo", "action": "undo" },
            { "name": "exposure", "label": "Develop.Exposure" }
        ]
        property var filteredProfiles: []
        property QtObject filters: QtObject {
            property var validNums: ({})
            property var dials: validNums.dial || []
            property var sliders: validNums.slider || []
            property var keys: validNums.button || []
            property var rotunels: validNums.rotunel || []
            property string searchText: ""
            signal moduleNumsCleared()
            function clearValidNums() {
                validNums = {}
                moduleNumsCleared()
            }
        }
        function clearInstallMessages() {
            profile.record("clearInstallMessages", [])
            installMessages = []
        }
    }

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }
    function clearAllModules() { record("clearAllModules", []) }
    function isTaggedWith(tag) { return tags.indexOf(tag) !== -1 }
    function addTag(tag) {
        record("addTag", [tag])
        if (tags.indexOf(tag) === -1)
            tags = tags.concat([tag])
    }
    function removeTag(tag) {
        record("removeTag", [tag])
        tags = tags.filter(function(t) { return t !== tag })
    }
}
