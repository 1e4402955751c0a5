import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A one-line input whose frame turns red while its text is not acceptable to its validator.
TextField {
    id: root

    property color priColor: Brand.GREY
    property color focColor: Brand.BLUE
    property color errColor: "red"
    property color bckColor: "white"

    width: 200
    height: 40
    font.pixelSize: 14
    selectByMouse: true
    selectionColor: priColor
    placeholderTextColor: "grey"

    background: Rectangle {
        radius: 5
        color: root.bckColor
        border.width: 2
        border.color: root.acceptableInput ? root.focColor : root.errColor
    }
}
