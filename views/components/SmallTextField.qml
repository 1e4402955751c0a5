import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A one-line input whose frame turns red while its text is not acceptable to its validator, once
// something has been typed: an empty form is not yet wrong.
TextField {
    id: root

    property color priColor: Brand.GREY
    property color focColor: Brand.BLUE
    property color errColor: "red"
    property color bckColor: "white"
    property bool edited: false
    readonly property bool showsError: !acceptableInput && (edited || length > 0)

    // Wider only where a (translated) hint needs it: the hint shows whole, at the size of the text
    // typed, with the same room on both sides.
    width: Math.max(200, Math.ceil(hintMetrics.advanceWidth) + leftPadding + rightPadding)
    height: 40
    font.pixelSize: 14
    leftPadding: 10
    rightPadding: 10
    selectByMouse: true
    selectionColor: priColor
    // The style's placeholder cuts a long hint; the one below is drawn whole.
    placeholderTextColor: "transparent"
    onTextEdited: edited = true

    TextMetrics {
        id: hintMetrics
        font.pixelSize: root.font.pixelSize
        text: root.placeholderText
    }

    background: Rectangle {
        radius: 5
        color: root.bckColor
        border.width: 2
        border.color: root.showsError ? root.errColor : root.focColor
    }

    Text {
        objectName: "placeholder"
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        visible: root.length === 0 && root.preeditText === ""
        verticalAlignment: root.verticalAlignment
        textFormat: Text.PlainText
        text: root.placeholderText
        color: "grey"
        font.pixelSize: root.font.pixelSize
        elide: Text.ElideRight
    }
}
