import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import QuorvelDefinitions 1.0
import "../components"

// Offers a newer version of the application with its release notes; Install hands over to the
// maintenance tool.
Dialog {
    id: root

    property bool isCleanedUp: false
    property bool acceptedUpdate: false

    function cleanup() {
        close()
    }

    function install() {
        // Set before the hand-over: it ends the application, and the hide that causes must not
        // count as declining.
        acceptedUpdate = true
        SoftwareUpdater.relaunchToInstallUpdate()
        cleanup()
    }

    title: qsTr("Software Update")
    width: 600
    height: 480

    onVisibleChanged: {
        if (visible || isCleanedUp)
            return
        isCleanedUp = true
        if (!acceptedUpdate)
            AmplitudeAnalytics.sendEventObject(Definitions.SOFTWARE_UPDATING,
                                               { "Action": "Rejected", "Version": SoftwareUpdater.version() })
        close()
        _mainWindow.destroyObject(root)
    }

    contentItem: Rectangle {
        implicitWidth: 600
        implicitHeight: 480
        color: "white"

        // Whichever control holds the focus, Escape declines as Cancel does.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: root.cleanup()
        }

        Rectangle {
            id: frame
            objectName: "downloadUpdateContent"
            anchors.fill: parent
            anchors.margins: 15
            color: "white"

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 6
                anchors.bottomMargin: 0
                spacing: 10

                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    color: "black"
                    textFormat: Text.PlainText
                    text: qsTr("Please download the latest version to get all the new features and bug fixes.")
                }
                Text {
                    objectName: "releaseNotesLink"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    color: "black"
                    textFormat: Text.RichText
                    text: qsTr("For the full list of features since your last update, please visit the <a href=\"%1\">Release Notes</a>.")
                          .arg(_quorvelDefinitions.releaseNotesURL())
                    onLinkActivated: Qt.openUrlExternally(link)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
                ScrollView {
                    Layout.preferredWidth: frame.width - 10
                    Layout.maximumWidth: frame.width - 10
                    Layout.fillHeight: true
                    Layout.minimumHeight: 140
                    Layout.alignment: Qt.AlignHCenter

                    TextArea {
                        objectName: "releaseNotes"
                        readOnly: true
                        wrapMode: TextEdit.WordWrap
                        // Rich text composed by the updater, which escapes the repository's texts.
                        textFormat: TextEdit.RichText
                        text: SoftwareUpdater.releaseNotes()
                    }
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 6
                    spacing: 10

                    CustomButton {
                        objectName: "installButton"
                        text: qsTr("Install")
                        onClicked: root.install()
                    }
                    CustomButton {
                        objectName: "cancelButton"
                        text: qsTr("Cancel")
                        onClicked: root.cleanup()
                    }
                }
            }
        }
    }
}
