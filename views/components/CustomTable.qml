import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// The custom integrations of the application list: one selectable row each, with a status dot and a
// link to the integration's folder. Signed and secondary applications are not shown.
Item {
    id: root

    property alias model: list.model
    property alias selectedIndex: list.currentIndex
    property alias currentItem: list.currentItem
    readonly property bool hasChildren: list.contentHeight > 0

    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            readonly property bool shown: !model.isSigned && !model.isSecondary
            readonly property bool selected: ListView.isCurrentItem
            readonly property color textColor: selected ? "white" : Brand.BLUE

            width: shown ? ListView.view.width : 0
            height: shown ? 30 : 0
            visible: shown
            radius: 5
            color: selected ? Brand.BLUE : "white"

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Brand.GREY
                opacity: 0.4
                visible: rowArea.containsMouse && !row.selected
            }

            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: list.currentIndex = index
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: 10
                spacing: 10

                Text {
                    objectName: "name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - statusDot.width - folderIcon.width - 2 * parent.spacing - 10
                    textFormat: Text.PlainText
                    text: model.name ? model.name : qsTr("Unknown App")
                    font.pixelSize: 14
                    color: row.textColor
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }

                Rectangle {
                    id: statusDot
                    objectName: "statusDot"
                    readonly property bool inOrder: !model.statusMessage
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.height / 2
                    height: width
                    radius: width / 2
                    color: inOrder ? "#00aa00" : "#ff0000"

                    MouseArea {
                        anchors.fill: parent
                        enabled: !statusDot.inOrder
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onEntered: statusPopup.open()
                        onExited: statusPopup.close()
                    }

                    Popup {
                        id: statusPopup
                        objectName: "statusPopup"
                        modal: false
                        focus: false
                        closePolicy: Popup.NoAutoClose
                        width: 300
                        height: statusText.implicitHeight + 20
                        x: -width - 5
                        y: (statusDot.height - height) / 2
                        padding: 0
                        background: Rectangle {
                            color: "#333333"
                            radius: 5
                        }
                        contentItem: Text {
                            id: statusText
                            textFormat: Text.PlainText
                            text: model.statusMessage ? model.statusMessage : ""
                            color: "white"
                            font.pixelSize: 14
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: 10
                            rightPadding: 10
                        }
                    }
                }

                Text {
                    id: folderIcon
                    objectName: "folderIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 2
                    width: 30
                    text: "\uf115"
                    font.family: "FontAwesome"
                    font.pixelSize: folderArea.containsMouse ? 18 : 15
                    color: row.textColor

                    MouseArea {
                        id: folderArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppModel.openBundle(model.path)
                    }
                }
            }
        }
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: 400
        visible: !root.hasChildren
        text: qsTr("No integrations loaded. Please select an integration using the '+' button.")
        font.pixelSize: 20
        color: Brand.BLUE
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }
}
