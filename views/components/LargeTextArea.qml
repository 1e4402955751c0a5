import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A framed multi-line input that scrolls, with a placeholder and an optional length limit.
Rectangle {
    id: root

    property int maxLength: 0
    property string placeholder
    property alias text: area.text
    property alias textArea: area
    property color priColor: Brand.GREY
    property color focColor: Brand.BLUE
    property color bckColor: "white"

    color: bckColor
    radius: 5
    border.width: 2
    border.color: focColor

    // The style's placeholder keeps to one line and cuts the rest: this one wraps like the text.
    Text {
        objectName: "placeholder"
        x: 4 + area.leftPadding
        y: 4 + area.topPadding
        width: root.width - 8 - area.leftPadding - area.rightPadding
        height: root.height - 8 - area.topPadding - area.bottomPadding
        visible: area.length === 0 && area.preeditText === ""
        textFormat: Text.PlainText
        text: root.placeholder
        color: "grey"
        font.pixelSize: area.font.pixelSize
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 4
        clip: true

        TextArea {
            id: area
            objectName: "textArea"
            font.pixelSize: 14
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            textFormat: TextEdit.PlainText
            selectByMouse: true
            selectionColor: root.priColor
            placeholderTextColor: "transparent"
            background: null
            onTextChanged: {
                if (root.maxLength > 0 && length > root.maxLength) {
                    text = text.substring(0, root.maxLength)
                    cursorPosition = length
                }
            }
        }
    }
}
