import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// The standard push button: a rounded frame in the brand blue with optional icons around its text.
RoundButton {
    id: control

    property string leadingIcon
    property string tailingIcon
    property color highlightedColor: Brand.BLUE
    property string thoughtText
    property alias thoughtBubble: bubble
    property alias mouseArea: clickArea
    property bool hovering: false

    readonly property color _contentColor: highlighted ? "white" : highlightedColor

    highlighted: checkable && checked
    opacity: enabled ? 1 : 0.3
    radius: 5
    padding: 0
    font.pixelSize: 14
    // Measured in the hover weight, so that hovering never changes the width.
    implicitWidth: textMetrics.advanceWidth + 20 + leadingMetrics.advanceWidth + tailingMetrics.advanceWidth
    implicitHeight: 36

    TextMetrics {
        id: textMetrics
        font.pixelSize: 14
        font.weight: Font.DemiBold
        text: control.text
    }
    TextMetrics {
        id: leadingMetrics
        font.family: "FontAwesome"
        font.pixelSize: 14
        text: control.leadingIcon
    }
    TextMetrics {
        id: tailingMetrics
        font.family: "FontAwesome"
        font.pixelSize: 14
        text: control.tailingIcon
    }

    background: Rectangle {
        radius: 5
        border.width: 2
        border.color: Brand.BLUE
        color: control.highlighted ? Brand.BLUE : "white"
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent

            Text {
                objectName: "leadingIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                textFormat: Text.PlainText
                text: control.leadingIcon
                font.family: "FontAwesome"
                font.pixelSize: control.hovering ? 15 : 14
                color: control._contentColor
            }
            Text {
                objectName: "label"
                readonly property real room: control.width - 20 - leadingMetrics.advanceWidth - tailingMetrics.advanceWidth
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                width: Math.min(textMetrics.advanceWidth, room)
                textFormat: Text.PlainText
                text: control.text
                font.pixelSize: 14
                // Hovering sets the text in the bolder weight only where it still fits whole.
                font.weight: control.hovering && textMetrics.advanceWidth <= room ? Font.DemiBold : Font.Normal
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: control._contentColor
            }
            Text {
                objectName: "tailingIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                textFormat: Text.PlainText
                text: control.tailingIcon
                font.family: "FontAwesome"
                font.pixelSize: control.hovering ? 15 : 14
                color: control._contentColor
            }
        }
    }

    MouseArea {
        id: clickArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: control.hovering = true
        onExited: control.hovering = false
        onClicked: control.clicked()
    }

    ThoughtBubble {
        id: bubble
        visible: control.thoughtText !== ""
        text: control.thoughtText
        textPixelSize: 14
        padding: 10
        onMouseAreaEntered: control.hovering = true
        onMouseAreaExited: control.hovering = false
    }
}
