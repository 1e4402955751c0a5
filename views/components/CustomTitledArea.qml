import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../scripts/brand.js" as Brand

// A framed area under a brand-blue title bar.
ColumnLayout {
    id: root

    property alias title: titleText.text
    property alias content: contentLoader.sourceComponent
    property alias addedContents: addedLoader.sourceComponent

    spacing: 0

    Rectangle {
        id: titleBar
        Layout.fillWidth: true
        Layout.preferredHeight: 35
        color: Brand.BLUE
        radius: 5

        // Squares the bar's bottom corners, so that it joins the frame below.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: parent.color
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: 5
            anchors.leftMargin: 10

            Text {
                id: titleText
                Layout.fillWidth: true
                Layout.topMargin: 3
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
            }

            Loader {
                id: addedLoader
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            }
        }
    }

    Rectangle {
        objectName: "frame"
        Layout.fillWidth: true
        Layout.fillHeight: true
        color: "transparent"
        border.width: 2
        border.color: Brand.BLUE
        radius: 5

        Loader {
            id: contentLoader
            anchors.fill: parent
            anchors.margins: 10
            clip: true
        }
    }
}
