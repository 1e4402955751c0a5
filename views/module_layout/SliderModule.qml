import QtQuick 2.15

// A slider; its cap travels the slot from x 80 to 720 as the position goes from 0 to 1.
TwoByOneModule {
    id: module

    property real sliderPercentage: 0.3
    property bool highDensity: false

    function setAnimation(uuid, percentage) {
        if (uuid !== module.uuid)
            return
        module.sliderPercentage = Math.max(0, Math.min(1, percentage))
    }

    baseVisible: !highDensity

    Rectangle {
        anchors.centerIn: parent
        width: module.highDensity ? slot.width + 50 : module.width - 30
        height: module.highDensity ? slot.height + 50 : module.height - 30
        radius: module.highDensity ? slot.radius + 20 : 15
        color: "transparent"
        border.color: module.ledColor
        border.width: module.hovering ? 18 : 12
    }

    Rectangle {
        id: slot
        anchors.centerIn: parent
        width: 700
        height: 25
        radius: 20
        color: module.lineColor
    }

    Rectangle {
        id: cap
        objectName: "cap"
        x: 80 + module.sliderPercentage * (slot.width - width + 40)
        anchors.verticalCenter: parent.verticalCenter
        width: 100
        height: 250
        radius: 125
        color: module.previewModule ? "#2d2d2d" : "white"
        border.color: module.lineColor
        border.width: module.hovering ? 13 : 10

        Rectangle {
            anchors.centerIn: parent
            width: cap.width - 35
            height: cap.height - 35
            radius: width / 2
            color: "transparent"
            border.color: module.lineColor
            border.width: module.hovering ? 8 : 5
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
