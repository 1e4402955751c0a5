import QtQuick 2.15
import "../scripts/brand.js" as Brand

// One of the two buttons on the newer core.
Item {
    id: button

    property bool previewModule: false
    readonly property color lineColor: Brand.GREY
    property bool hovering: false
    property bool pressed: false

    width: 320
    height: 150

    Rectangle {
        id: outline
        anchors.fill: parent
        radius: 20
        color: "transparent"
        border.color: button.lineColor
        border.width: button.hovering ? 18 : 15

        Rectangle {
            anchors.centerIn: parent
            width: 270
            height: 100
            radius: 5
            color: "transparent"
            border.color: button.lineColor
            border.width: button.hovering ? 8 : 5
        }

        Rectangle {
            objectName: "pressedOverlay"
            anchors.fill: parent
            radius: outline.radius
            color: "white"
            opacity: button.pressed ? 0.5 : 0
            // Without a node while released.
            visible: button.pressed
        }
    }
}
