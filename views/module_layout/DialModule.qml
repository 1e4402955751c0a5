import QtQuick 2.15
import Vellacor.shapes 1.0

// A dial that can also be pressed; its pointer turns three degrees per tick, without wrapping.
OneByOneModule {
    id: module

    property real rotationAngle: 0
    property bool pressed: false
    property bool highDensity: false

    function setAnimation(uuid, ticks, pressed) {
        if (uuid !== module.uuid)
            return
        module.rotationAngle += ticks * 3
        module.pressed = pressed
    }

    baseVisible: !highDensity

    // The LED ring: square round the module alone, round round each dial of a triple module.
    Rectangle {
        anchors.centerIn: parent
        width: module.width - 30
        height: module.height - 30
        radius: 15
        rotation: module.squareTurn
        color: "transparent"
        border.color: module.ledColor
        border.width: module.hovering ? 18 : 12
        visible: !module.highDensity
    }

    RoundShape {
        anchors.centerIn: parent
        width: dialBase.width + 50
        height: dialBase.height + 50
        radius: dialBase.radius
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.ledColor
        borderWidth: module.hovering ? 18 : 12
        visible: module.highDensity
    }

    RoundShape {
        id: dialBase
        objectName: "dialBase"
        anchors.centerIn: parent
        width: module.highDensity ? 230 * 0.8 : 230
        height: width
        radius: 400
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: module.hovering ? 18 : 15

        RoundShape {
            anchors.centerIn: parent
            width: dialBase.width - 50
            height: width
            radius: 700
            color: "transparent"
            borderColor: module.lineColor
            borderWidth: module.hovering ? 8 : 5
        }
    }

    // The base and its rings are round, so only the pointer needs turning: a turn then repaints the
    // pointer's few pixels rather than the whole dial.
    Item {
        id: pointer
        objectName: "dialPointer"
        anchors.fill: dialBase
        rotation: module.rotationAngle

        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 2
            anchors.horizontalCenter: parent.horizontalCenter
            width: 12
            height: 70
            radius: 5
            antialiasing: true
            color: module.lineColor
        }
    }

    RoundShape {
        objectName: "pressedOverlay"
        anchors.fill: dialBase
        radius: dialBase.radius
        rotation: module.squareTurn
        color: "white"
        opacity: module.pressed ? 0.5 : 0
        // Without a node while released.
        visible: module.pressed
    }

    ModuleWashOut {
        module: module
    }

    FunctionLabel {
        anchors.fill: parent
        assignment: module.assignment
        previewModule: module.previewModule
        selected: module.selected
        mainRotation: module.mainRotation
        labelOpacity: module.labelOpacity
        unitSize: module.unitSize
    }
}
