import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A combo box with a caption above it.
Item {
    id: root

    property string title
    property alias text: box.displayText
    property alias model: box.model
    property alias currentIndex: box.currentIndex
    property alias box: box
    property int pixelSize: 14

    height: 50

    Column {
        anchors.fill: parent
        spacing: 5

        Text {
            objectName: "caption"
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: 14
            color: Brand.BLUE
            elide: Text.ElideRight
        }

        ComboBox {
            id: box
            width: parent.width
            height: 30
            model: ListModel {}

            background: Rectangle {
                objectName: "frame"
                color: "transparent"
                radius: 5
                border.width: 2
                border.color: box.activeFocus ? Brand.PINK : Brand.BLUE
            }

            indicator: Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 30
                text: "\uf078"
                font.family: "FontAwesome"
                font.pixelSize: 20
                color: Brand.BLUE
            }

            contentItem: Text {
                leftPadding: 10
                rightPadding: 60
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: box.displayText
                font.pixelSize: root.pixelSize
                color: Brand.BLUE
                elide: Text.ElideRight
            }
        }
    }
}
