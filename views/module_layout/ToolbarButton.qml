import QtQuick 2.15
import "../components"
import "../scripts/brand.js" as Brand

// A square icon button of the toolbars, with a hover tooltip.
Rectangle {
    id: root

    property string text
    property string tooltipText: "Default Tooltip"
    property alias tooltipFormat: bubble.textFormat
    property int tooltipAnchor: bubble.alignLeft
    property alias tooltip: bubble
    property alias tooltipVisible: bubble.active
    property var onClickCallback: function() {}
    property bool inverseColors: false

    signal buttonEntered()

    width: 30
    height: 30
    radius: 5
    color: inverseColors ? Brand.BLUE : "white"
    border.width: inverseColors ? 0 : 1
    border.color: Brand.BLUE

    FontLoader {
        source: "qrc:/fonts/fontawesome-webfont.ttf"
    }

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.text
        font.family: "FontAwesome"
        font.pixelSize: area.containsMouse || bubble.active ? 18 : 15
        color: root.inverseColors ? "white" : Brand.BLUE
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.onClickCallback()

        ThoughtBubble {
            id: bubble
            text: root.tooltipText
            alignment: root.tooltipAnchor
            onMouseAreaEntered: root.buttonEntered()
        }
    }
}
