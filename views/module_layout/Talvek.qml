import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The newer core: cable, screen and two buttons that are inputs of their own
// ("<core uuid>::button1" above, "::button2" below).
OneByTwoModule {
    id: module

    property int screenHeight: 398
    property int screenWidth: 398
    property string color1: "#ffffff"
    property string color2: Brand.GREY
    property string color3: Brand.GREY
    property string color4: Brand.GREY

    function setAnimation(uuid, pressed) {
        if (uuid === upperButton.uuid)
            upperDrawing.pressed = pressed
        else if (uuid === lowerButton.uuid)
            lowerDrawing.pressed = pressed
    }

    CoreCable {
        height: 100
        color1: module.color1
        color2: module.color2
        color3: module.color3
    }

    Rectangle {
        id: screen
        anchors.top: parent.top
        anchors.topMargin: 25
        anchors.horizontalCenter: parent.horizontalCenter
        width: module.screenWidth
        height: module.screenHeight
        radius: 20
        color: "#aa777777"

        CoreScreenPanel {
            id: screenPanel
            core: module
            radius: screen.radius
            hovered: screenArea.containsMouse
        }

        MouseArea {
            id: screenArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: screenPanel.editProfileIcon()
        }
    }

    Item {
        id: block
        anchors.bottom: parent.bottom
        width: module.unitSize
        height: module.unitSize

        Rectangle {
            id: buttonsLed
            anchors.centerIn: parent
            width: upperButton.width + 50
            height: upperButton.height + lowerButton.height + 50
            radius: 40
            color: "transparent"
            border.color: module.ledColor
            border.width: module.hovering ? 18 : 12

            Rectangle {
                anchors.fill: parent
                anchors.margins: 10
                radius: 25
                color: "white"
                opacity: module.washedOut ? 0.5 : 0
                visible: !module.previewModule
            }
        }

        BaseModule {
            id: upperButton
            anchors.bottom: parent.verticalCenter
            anchors.bottomMargin: 2
            anchors.horizontalCenter: parent.horizontalCenter
            width: upperDrawing.width
            height: upperDrawing.height
            uuid: module.uuid === "" ? "" : module.uuid + "::button1"
            mainRotation: module.mainRotation
            previewModule: module.previewModule

            TalvekButtonModule {
                id: upperDrawing
                previewModule: upperButton.previewModule
                hovering: upperButton.hovering
            }

            ModuleWashOut {
                module: upperButton
                anchors.margins: -4
            }
        }

        BaseModule {
            id: lowerButton
            anchors.top: parent.verticalCenter
            anchors.topMargin: 2
            anchors.horizontalCenter: parent.horizontalCenter
            width: lowerDrawing.width
            height: lowerDrawing.height
            uuid: module.uuid === "" ? "" : module.uuid + "::button2"
            mainRotation: module.mainRotation
            previewModule: module.previewModule

            TalvekButtonModule {
                id: lowerDrawing
                previewModule: lowerButton.previewModule
                hovering: lowerButton.hovering
            }

            ModuleWashOut {
                module: lowerButton
                anchors.margins: -4
            }
        }
    }

    FunctionLabel {
        x: 0
        y: module.height / 2
        width: module.width
        height: module.height * 3 / 4 - y
        assignment: upperButton.assignment
        previewModule: module.previewModule
        selected: upperButton.selected
        mainRotation: module.mainRotation
        labelOpacity: module.labelOpacity
        unitSize: 450
    }

    FunctionLabel {
        x: 0
        y: module.height * 3 / 4
        width: module.width
        height: module.height - y
        assignment: lowerButton.assignment
        previewModule: module.previewModule
        selected: lowerButton.selected
        mainRotation: module.mainRotation
        labelOpacity: module.labelOpacity
        unitSize: 450
    }
}
