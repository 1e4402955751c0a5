import QtQuick 2.15
import Vellacor.shapes 1.0

// A push button; in high density it is one of the three buttons of a triple module.
OneByOneModule {
    id: module

    property bool pressed: false
    property bool highDensity: false
    property alias led: ledBorder

    function setAnimation(uuid, pressed) {
        if (uuid === module.uuid)
            module.pressed = pressed
    }

    baseVisible: !highDensity

    Rectangle {
        id: ledBorder
        anchors.centerIn: parent
        width: module.highDensity ? outerButton.width + 50 : module.width - 30
        height: module.highDensity ? outerButton.height + 50 : module.height - 30
        radius: module.highDensity ? outerButton.radius + 17 : 15
        rotation: module.highDensity ? 0 : module.squareTurn
        color: "transparent"
        border.color: module.ledColor
        border.width: module.hovering ? 18 : 12
    }

    RoundShape {
        id: outerButton
        objectName: "outerButton"
        anchors.centerIn: parent
        width: module.highDensity ? 270 : 320
        height: module.highDensity ? 320 * 0.66 : 320
        radius: module.highDensity ? 20 : 175
        rotation: module.highDensity ? 0 : module.squareTurn
        color: "transparent"
        borderColor: module.lineColor
        borderWidth: module.hovering ? 18 : 15

        RoundShape {
            anchors.centerIn: parent
            width: outerButton.width - (module.highDensity ? 50 : 75)
            height: outerButton.height - (module.highDensity ? 50 : 75)
            radius: module.highDensity ? outerButton.radius - 15 : 700
            color: "transparent"
            borderColor: module.lineColor
            borderWidth: module.hovering ? 8 : 5
        }

        RoundShape {
            objectName: "pressedOverlay"
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: module.pressed ? 0.5 : 0
            // Without a node while released.
            visible: module.pressed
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
