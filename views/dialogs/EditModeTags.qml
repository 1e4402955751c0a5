import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vellacor.styles.theme 1.0
import "../components"

// Which of the application's modes the active profile is used with.
Window {
    id: root

    property var profile: ProfileModel.activeProfile
    property var modes: profile && profile.app ? profile.app.modes : []
    readonly property string description:
        qsTr("Fabrane will switch profiles automatically when switching between supported %1 modes. Select the mode(s) you wish to use this profile with below:")
            .arg(profile && profile.app ? profile.app.name : "")

    function initialize() {
        tags.clear()
        width = minimumWidth
        height = minimumHeight
        for (var i = 0; i < modes.length; ++i)
            tags.append({ "name": modes[i], "active": profile ? profile.isTaggedWith(modes[i]) : false })
        filter()
    }

    function filter() {
        var searchText = (search.searchText || "").toLowerCase()
        filtered.clear()
        for (var i = 0; i < tags.count; ++i) {
            if (tags.get(i).name.toLowerCase().indexOf(searchText) !== -1)
                filtered.append({ "tagIndex": i })
        }
    }

    function save() {
        if (profile) {
            for (var i = 0; i < tags.count; ++i) {
                var tag = tags.get(i)
                if (tag.active)
                    profile.addTag(tag.name)
                else
                    profile.removeTag(tag.name)
            }
        }
        hide()
    }

    title: qsTr("Mode Switching")
    minimumWidth: 400
    minimumHeight: 270
    maximumWidth: 600
    maximumHeight: 405
    width: 400
    height: 270
    flags: Qt.Dialog | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: "white"

    Component.onCompleted: initialize()
    onActiveChanged: initialize()

    Connections {
        target: ProfileModel
        ignoreUnknownSignals: true
        function onActiveProfileIdChanged() { root.hide() }
    }

    // Whichever control holds the focus, Escape closes the window without saving, as its close
    // button does.
    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: root.hide()
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ListModel { id: tags }
    ListModel { id: filtered }

    ExpandableSearchTitle {
        id: search
        objectName: "modeSearch"
        anchors.fill: parent
        anchors.margins: 10
        anchors.bottomMargin: 50
        title: root.title
        searchable: true
        expanded: true
        onSearchTextChanged: root.filter()
        sourceComponent: ColumnLayout {
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.description
                color: Theme.vellacorBlue
                wrapMode: Text.WordWrap
            }
            GridView {
                objectName: "modeGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 120
                visible: filtered.count > 0
                clip: true
                cellWidth: 110
                cellHeight: 30
                model: filtered
                delegate: CustomCheckBox {
                    text: tags.get(tagIndex).name
                    checked: tags.get(tagIndex).active
                    onToggled: tags.setProperty(tagIndex, "active", checked)
                }
            }
            Text {
                objectName: "noModes"
                Layout.fillWidth: true
                visible: filtered.count === 0
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 16
                text: qsTr("No matching modes available...")
            }
        }
    }

    CustomButton {
        objectName: "doneButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 60
        height: 30
        text: qsTr("Done")
        onClicked: root.save()
    }
}
