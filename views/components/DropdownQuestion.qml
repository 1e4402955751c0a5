import QtQuick 2.15
import "../scripts/brand.js" as Brand

// One question with its answers in a drop-down list; the empty first entry means "not answered".
Row {
    id: root

    property string key
    property string value
    property var options: []
    readonly property string selected: list.text
    // The answers' width: at least what they need to show whole; a page of questions gives all its
    // lists the widest one's.
    readonly property real answersFittingWidth: Math.max(250, list.fittingWidth)
    property real answersWidth: answersFittingWidth

    spacing: 20

    // The answers get the wider share: a translated answer shows whole at the size of the texts
    // around it, and the question wraps instead.
    Text {
        // What the answers need beyond their usual width is taken from the question, which wraps.
        width: 280 - (root.answersWidth - 250)
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: root.value
        font.pixelSize: 14
        color: Brand.BLUE
    }
    DropDownBox {
        id: list
        objectName: "answers_" + root.key
        width: root.answersWidth
        height: 30
        anchors.verticalCenter: parent.verticalCenter
        model: [""].concat(root.options)
        currentIndex: 0
    }
}
