import QtQuick 2.15

// Pales a module that has nothing assigned, so that the assigned ones stand out.
Rectangle {
    property Item module

    anchors.fill: parent
    anchors.margins: 10
    radius: 25
    rotation: module && module.width === module.height ? module.squareTurn : 0
    color: "white"
    opacity: module && module.washedOut ? 0.5 : 0
    visible: module ? !module.previewModule : false
}
