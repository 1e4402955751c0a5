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
            placeholderText: root.placeholder
            placeholderTextColor: "grey"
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
