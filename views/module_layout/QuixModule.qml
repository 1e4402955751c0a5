import QtQuick 2.15
import Vellacor.shapes 1.0

// The Rotunel: a wheel around a pad. The wheel's pointer turns two degrees per tick (its frame turns
// with the inner ring and once more on it); the pad's dot follows the finger and fades out near the
// centre.
TwoByTwoModule {
    id: module

    property real rotationAngle: 0
    property real xAxis: 0.5
    property real yAxis: 0.5

    function setAnimation(uuid, ticks, xAxis, yAxis) {
        if (uuid !== module.uuid)
            return
        module.rotationAngle += ticks
        module.xAxis = xAxis
        module.yAxis = yAxis
    }

    RoundShape {
        anchors.centerIn: wheel
        width: wheel.width + 50
        height: width
        radius: 700
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.ledColor
        borderWidth: module.hovering ? 18 : 12
    }

    RoundShape {
        id: wheel
        anchors.centerIn: parent
        width: 700
        height: width
        radius: 700
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: 15
    }

    RoundShape {
        id: innerRing
        objectName: "innerRing"
        anchors.centerIn: wheel
        width: 650
        height: width
        radius: 700
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: 5

        // The ring is round: turning it would only repaint it. Its pointer's frame takes the ring's
        // turn and its own, so the pointer stands at twice the angle all the same.
        Item {
            objectName: "pointerFrame"
            anchors.centerIn: parent
            width: 700
            height: width
            // Twice the wheel's turn on screen, whatever the ring's own turn.
            rotation: 2 * module.rotationAngle - innerRing.rotation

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
    }

    RoundShape {
        anchors.centerIn: wheel
        width: 500
        height: width
        radius: 700
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: 5
    }

    RoundShape {
        id: pad
        anchors.centerIn: wheel
        width: 450
        height: width
        radius: 700
        rotation: module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: 5
    }

    Item {
        id: field
        anchors.fill: pad
        anchors.margins: 100

        Rectangle {
            id: dot
            objectName: "positionDot"
            readonly property real offCentre: Math.abs(0.5 - module.xAxis) + Math.abs(0.5 - module.yAxis)
            x: module.xAxis * field.width - width / 2
            y: module.yAxis * field.height - height / 2
            width: 100
            height: 100
            radius: 50
            color: "transparent"
            border.color: module.lineColor
            border.width: 10
            opacity: offCentre > 0.1 ? 2 * offCentre : 0
        }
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
